/*
 * Drives the login window, the first-administrator dialog, the supervisor approval and the
 * company, location and inventory type windows against the users and companies of LoginFixture.
 * Some tests build a window and press its buttons without running it modally, then read its
 * result, the messages in prompt and the fields of the session. Others call a function that waits
 * on a modal dialog, and they must queue the user's actions with WhenModal before that call. The
 * approval and selection tests first log a user in, because they check that the session stays as
 * it was or returns to it.
 */
#include "platform/Errors.h"
#include "session/ui/Login.h"
#include "schema/BaseSchema.h"
#include "session/ui/LoginFixture.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// These texts are compared whole, accents and trailing spaces included.
const QString kInvalid = "Nombre de usuario o clave de acceso Inválido";
const QString kDenied = "Acceso Negado ... ";
const QString kInactive = "Error... Este usuario ha sido inactivado, consulte con el administrador";
const QString kUnknown = "Usuario no encontrado.";

// Types a user and password into the window and presses "&Aceptar" the way a
// person does: leaving the user edit first enables the button.
void Press(TFPassWord& w, const QString& user, const QString& password)
{
    child<QLineEdit>(&w, "UserName")->setText(user);
    // Setting the text moves no focus, so the exit handler is called by hand.
    w.UserNameExit();
    child<QLineEdit>(&w, "Password")->setText(password);
    // Clicking a disabled button does nothing in Qt, so after an unknown or blank user this press
    // never reaches the password check.
    child<QPushButton>(&w, "btnOK")->click();
}

class LoginWindow : public LoginFixture {};

struct PressCase {
    const char* name;
    QList<QStringList> presses;  // user, password
    bool accepted;
    bool denied;
    QString lastMessage;        // empty: no message at all
    // Counts the presses that reach the check, the successful one included: a right password at
    // once gives 1.
    int attempts;
};

TEST_P(LoginWindow, PressesOfAceptar)
{
    // Four failures leave one try. A fifth wrong press ends in kDenied, while a right one is
    // accepted and the last message is still the kInvalid of the fourth; both cases count 5.
    const QList<QStringList> wrong4{{"ANA", "MALA"}, {"ANA", "MALA"}, {"ANA", "MALA"}, {"ANA", "MALA"}};
    const PressCase cases[] = {
        {"right password", {{"ANA", "CLAVE"}}, true, false, "", 1},
        {"typed in lower case", {{"ana", "clave"}}, true, false, "", 1},
        {"wrong password stays open", {{"ANA", "MALA"}}, false, false, kInvalid, 1},
        {"unknown user: the button stays disabled", {{"NADIE", "CLAVE"}}, false, false, kUnknown, 0},
        {"five failures end the login", wrong4 + QList<QStringList>{{"ANA", "OTRA"}}, false, true, kDenied, 5},
        {"right password on the fifth press", wrong4 + QList<QStringList>{{"ANA", "CLAVE"}}, true, false, kInvalid, 5},
        {"inactive user with the right password", {{"INA", "VIEJA"}}, false, false, kInactive, 1},
        {"inactive user with a wrong password", {{"INA", "MALA"}}, false, false, kInvalid, 1},
        {"blank user is not a press", {{"", "CLAVE"}}, false, false, "", 0},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        s.CurrentUser.clear();
        // A new window for each case, so the count of attempts starts again at zero.
        TFPassWord w(dm, TFPassWord::Use::Login);
        for (const QStringList& p : c.presses)
            Press(w, p[0], p[1]);
        // A dialog that was never finished and one that was rejected give the same result, so only
        // acceptance is compared here.
        EXPECT_EQ(w.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(w.accessDenied(), c.denied);
        EXPECT_EQ(w.LoginAttempts(), c.attempts);
        EXPECT_EQ(prompt.shown.isEmpty() ? QString() : prompt.shown.last(), c.lastMessage) << prompt.shown.join(" | ").toStdString();
        // Cleared before each case, so a name here can only come from this login; "ana" must
        // arrive as ANA.
        EXPECT_EQ(s.CurrentUser, c.accepted ? "ANA" : "");
        EXPECT_FALSE(terminated);  // ending the program is the caller's decision
        for (const QString& text : prompt.shown)
            EXPECT_FALSE(text.contains("CLAVE") || text.contains("MALA"));  // no password is ever shown
    }
}

TEST_P(LoginWindow, UnknownUserIsNamedAndTheButtonStaysDisabled)
{
    TFPassWord w(dm, TFPassWord::Use::Login);
    auto* ok = child<QPushButton>(&w, "btnOK");
    EXPECT_FALSE(ok->isEnabled());
    child<QLineEdit>(&w, "UserName")->setText("NADIE");
    w.UserNameExit();
    EXPECT_FALSE(ok->isEnabled());
    // The message comes from leaving the user box, before any press, and appears once.
    EXPECT_EQ(prompt.shown, QStringList{kUnknown});
    child<QLineEdit>(&w, "UserName")->setText("ANA");
    w.UserNameExit();
    EXPECT_TRUE(ok->isEnabled());
}

TEST_P(LoginWindow, PressWithAnUnknownUserCountsAsAFailure)
{
    TFPassWord w(dm, TFPassWord::Use::Login);
    child<QLineEdit>(&w, "UserName")->setText("NADIE");
    // The button is disabled for an unknown user, so the handler is called directly to reach the
    // check behind it.
    for (int i = 0; i < 5; ++i)
        w.btnOKClick();
    // The first try gives two messages, the unknown user and then the general refusal; the fifth
    // ends with kDenied.
    EXPECT_EQ(prompt.shown.mid(0, 2), (QStringList{kUnknown, kInvalid}));
    EXPECT_EQ(prompt.shown.last(), kDenied);
    EXPECT_TRUE(w.accessDenied());
}

// Enter in the user box moves to the password; Enter in the password presses
// "Aceptar". An Enter in the user box is never a try with an empty password.
TEST_P(LoginWindow, EnterMovesToThePasswordAndSubmitsFromThere)
{
    struct Case {
        const char* name;
        const char* user;
        const char* password;  // nullptr: Enter in the user box only
        bool accepted;
        int attempts;
        QStringList shown;
    };
    const Case cases[] = {
        {"Enter after the user", "ana", nullptr, false, 0, {}},
        {"Enter after the right password", "ana", "clave", true, 1, {}},
        {"Enter after a wrong password", "ana", "mala", false, 1, {kInvalid}},
        {"Enter after an unknown user", "nadie", nullptr, false, 0, {kUnknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        s.CurrentUser.clear();
        TFPassWord w(dm, TFPassWord::Use::Login);
        w.show();
        w.activateWindow();
        // Focus and key events depend on an active window. Without this wait the focus checks
        // below could fail for reasons that have nothing to do with the login.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto* user = child<QLineEdit>(&w, "UserName");
        auto* password = child<QLineEdit>(&w, "Password");
        user->setFocus();
        QTest::keyClicks(user, c.user);
        QTest::keyClick(user, Qt::Key_Return);
        // Focus moves on even when the user is unknown; the button, not the focus, is what holds
        // back the press.
        EXPECT_TRUE(password->hasFocus());
        if (c.password) {
            QTest::keyClicks(password, c.password);
            QTest::keyClick(password, Qt::Key_Return);
        }
        EXPECT_EQ(w.result() == QDialog::Accepted, c.accepted);
        // Enter in the user box must leave this at 0. If that key also reached the default button,
        // an empty password would be counted as a try.
        EXPECT_EQ(w.LoginAttempts(), c.attempts);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(s.CurrentUser, c.accepted ? "ANA" : "");
    }
}

TEST_P(LoginWindow, EditsTakeUpperCaseAndTheUserCanBeMasked)
{
    TFPassWord w(dm, TFPassWord::Use::Login);
    auto* user = child<QLineEdit>(&w, "UserName");
    auto* password = child<QLineEdit>(&w, "Password");
    // Typed key by key, because the change to upper case is meant for what a person enters. The
    // password changes too, which is why the fixture's passwords are in capitals.
    QTest::keyClicks(user, "ana");
    QTest::keyClicks(password, "clave");
    EXPECT_EQ(user->text(), "ANA");
    EXPECT_EQ(password->text(), "CLAVE");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Ticking the box hides the user name, and unticking it shows the name again.
    child<QCheckBox>(&w, "chkShow")->setChecked(true);
    EXPECT_EQ(user->echoMode(), QLineEdit::Password);
    child<QCheckBox>(&w, "chkShow")->setChecked(false);
    EXPECT_EQ(user->echoMode(), QLineEdit::Normal);
}

TEST_P(LoginWindow, EditsHoldNoMoreThanTheirColumns)
{
    TFPassWord login(dm, TFPassWord::Use::Login);
    FirstAdministratorDialog first(dm);
    // The casts give the list one element type, so that both dialogs go through the same checks.
    for (QWidget* w : {static_cast<QWidget*>(&login), static_cast<QWidget*>(&first)}) {
        auto* user = child<QLineEdit>(w, "UserName");
        // Thirty letters are typed and twenty must remain, so a longer code can never be sent to
        // the column.
        QTest::keyClicks(user, QString(30, 'A'));
        EXPECT_EQ(user->text().size(), 20);  // usuarios.usr_codigo
        EXPECT_EQ(child<QLineEdit>(w, "Password")->maxLength(), 255);
    }
}

TEST_P(LoginWindow, AcceptedLoginSetsTheUserAndWhereHeWorks)
{
    TFPassWord w(dm, TFPassWord::Use::Login);
    Press(w, "BETO", "BETO1");
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(s.CurrentUser, "BETO");
    EXPECT_TRUE(s.UserIsAdministrator);
    EXPECT_FALSE(s.UserIsCashier);
    // BETO has usr_ver_costo set to S, so costs are shown in the same format as amounts; for ANA,
    // who has not, the format is a lone asterisk.
    EXPECT_EQ(s.CostFormat, s.AmountFormat);
    EXPECT_EQ(s.UserDefaultLocation, "002");
    EXPECT_EQ(s.UserCompanyCodes, QStringList({"01", "02"}));
    EXPECT_EQ(dm.qry_companias.recordCount(), 2);
    // He has no default company, so the first of his two becomes current.
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CurrentLocation, "002");  // his default location
    EXPECT_EQ(s.LocationDescription, "ALMACEN");
    EXPECT_EQ(s.UserLocationCodes, QStringList({"001", "002"}));
    EXPECT_EQ(dm.qryUsuarios.text("usr_codigo"), "BETO");
}

TEST_P(LoginWindow, DefaultCompanyLimitsTheCompanies)
{
    // With company 02 as default and the other defaults blank, only that company is offered, and
    // the location and inventory type fall to the ones it has, 001 and T9.
    db().execute("UPDATE usuarios SET cia_defecto = ?, loc_defecto = ?, tpi_defecto = ? WHERE usr_codigo = ?",
                 {"02", "", "", "BETO"});
    TFPassWord w(dm, TFPassWord::Use::Login);
    Press(w, "BETO", "BETO1");
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(dm.qry_companias.recordCount(), 1);
    EXPECT_EQ(s.CurrentCompany, "02");
    EXPECT_EQ(s.CurrentLocation, "001");
    EXPECT_EQ(s.CurrentInventoryType, "T9");
    EXPECT_EQ(s.CostFormat, s.AmountFormat);
}

TEST_P(LoginWindow, UserWithoutCompaniesSeesEveryCompanyAndCostsStayHidden)
{
    TFPassWord w(dm, TFPassWord::Use::Login);
    Press(w, "ANA", "CLAVE");
    ASSERT_EQ(w.result(), QDialog::Accepted);
    // ANA has no rows in usuario_compania. An empty list means no restriction, so both companies
    // are offered, but her locations are still limited to 001.
    EXPECT_TRUE(s.UserCompanyCodes.isEmpty());
    EXPECT_EQ(dm.qry_companias.recordCount(), 2);
    EXPECT_EQ(s.CostFormat, "*");
    EXPECT_EQ(s.UserLocationCodes, QStringList({"001"}));
}

TEST_P(LoginWindow, StartupCancelLeavesNoUser)
{
    // A user left over in the session must not survive a cancelled login.
    s.CurrentUser = "ALGUIEN";
    // Queued first, because RunStartupLogin does not return until its dialog is closed.
    WhenModal<TFPassWord>([](TFPassWord* w) { child<QPushButton>(w, "btnCancelBtn")->click(); });
    EXPECT_FALSE(RunStartupLogin(dm, nullptr));
    EXPECT_EQ(s.CurrentUser, "");
    EXPECT_FALSE(s.LoginDone);
}

TEST_P(LoginWindow, StartupLoginEndsAfterFiveFailures)
{
    // Nothing here cancels the dialog: the fifth failure must close it by itself, or the call
    // below would not return.
    WhenModal<TFPassWord>([](TFPassWord* w) {
        for (int i = 0; i < 5; ++i)
            Press(*w, "ANA", "MALA");
    });
    EXPECT_FALSE(RunStartupLogin(dm, nullptr));
    EXPECT_EQ(prompt.shown.last(), kDenied);
    EXPECT_EQ(s.CurrentUser, "");
}

TEST_P(LoginWindow, StartupLoginAcceptsAndMarksTheLogin)
{
    WhenModal<TFPassWord>([](TFPassWord* w) { Press(*w, "ANA", "CLAVE"); });
    EXPECT_TRUE(RunStartupLogin(dm, nullptr));
    EXPECT_TRUE(s.LoginDone);
    EXPECT_EQ(s.CurrentUser, "ANA");
}

// Supervisor approval --------------------------------------------------------

struct SessionSnapshot {
    // Keeps copies of the session's user, company, location, rights and formats, so a later change
    // to the session cannot alter them. A session field that an approval could disturb is guarded
    // only if it is listed here.
    explicit SessionSnapshot(const Session& s)
        : values{s.CurrentUser, s.CurrentCompany, s.CurrentLocation, s.CurrentInventoryType, s.CostFormat,
                 s.UserCompanyCodes.join(','), s.UserLocationCodes.join(','), s.UserDefaultCompany, s.UserDefaultLocation,
                 s.UserDefaultInventoryType, s.LocationDescription, s.CompanyName}
        , flags{s.UserIsAdministrator, s.UserIsCashier, s.UserFollowUp, s.UserMaySeveralSessions, s.LoginDone}
    {
    }
    // Compares both lists member by member; a difference in one entry makes the snapshots unequal.
    bool operator==(const SessionSnapshot&) const = default;
    QStringList values;
    QList<bool> flags;
};

class SupervisorApproval : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // BETO works at 01/002 with his own rights; the approvers are others.
        TFPassWord login(dm, TFPassWord::Use::Login);
        // A real login fills the session and the user data set, which the tests later expect to
        // find unchanged.
        Press(login, "BETO", "BETO1");
        ASSERT_EQ(s.CurrentUser, "BETO");
        // Set by hand, since the window is used directly here and RunStartupLogin, which marks the
        // login, is not called.
        s.LoginDone = true;
        // Starts the tests with no messages, so that what they find comes from the approval.
        prompt.clear();
    }
};

struct ApprovalCase {
    const char* name;
    QList<QStringList> presses;  // empty list: the prompt is cancelled
    // Name of the usuarios column that the approver must hold.
    const char* right;
    bool approved;
    QString lastMessage;
};

TEST_P(SupervisorApproval, ApprovesOnlyAUserWhoHoldsTheRightAndLeavesTheSessionAlone)
{
    const QList<QStringList> wrong5(5, QStringList{"SUP", "MALA"});
    // Users holding the right whose password was never stored: empty, or none.
    for (const char* code : {"VACIO", "NULO"}) {
        // The helper always stores an encoded password, so the update below replaces it with an
        // empty text or with null. Both users get the right, so only the password check can turn
        // them down.
        addUser(code, "X", "A", {"01"}, {{"01", "001"}});
        db().execute("UPDATE usuarios SET usr_modifica_precio = ?, usr_password = ? WHERE usr_codigo = ?",
                     {"S", QString(code) == "VACIO" ? QVariant(QString("")) : QVariant(), code});
    }
    const ApprovalCase cases[] = {
        {"supervisor holds the right", {{"SUP", "JEFE"}}, "usr_modifica_precio", true, ""},
        {"supervisor lacks the right", {{"SUP", "JEFE"}}, "usr_borra_item", false, ""},
        {"user without rights", {{"ANA", "CLAVE"}}, "usr_modifica_precio", false, ""},
        {"inactive user holding the right", {{"INA", "VIEJA"}}, "usr_modifica_precio", false, kInactive},
        {"wrong password then right", {{"SUP", "MALA"}, {"SUP", "JEFE"}}, "usr_modifica_precio", true, kInvalid},
        {"five failures refuse", wrong5, "usr_modifica_precio", false, kDenied},
        {"password alone is not enough", {{"", "JEFE"}}, "usr_modifica_precio", false, ""},
        {"an empty stored password never approves", {{"VACIO", ""}}, "usr_modifica_precio", false, kInvalid},
        {"nor does a missing one", {{"NULO", ""}}, "usr_modifica_precio", false, kInvalid},
        {"cancelled", {}, "usr_modifica_precio", false, ""},
    };
    for (const ApprovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        const SessionSnapshot before(s);
        // The action runs later from a timer, so it takes its own copy of the presses.
        const QList<QStringList> presses = c.presses;
        WhenModal<TFPassWord>([presses](TFPassWord* w) {
            for (const QStringList& p : presses)
                if (w->isVisible())
                    Press(*w, p[0], p[1]);
            // Wrong passwords, blank users and inactive users leave the window open. It must be
            // cancelled, or AuthoriseRight would go on waiting.
            if (w->isVisible())
                child<QPushButton>(w, "btnCancelBtn")->click();
        });
        // Set for the length of the call only; the snapshot does not include this field.
        s.CurrentFormName = "fpropuntoventa";
        // SUP with usr_borra_item shows the two steps: the password is accepted, but the right is
        // N, so the answer is false without any message.
        EXPECT_EQ(AuthoriseRight(dm, c.right, nullptr), c.approved);
        s.CurrentFormName.clear();
        EXPECT_TRUE(SessionSnapshot(s) == before);
        EXPECT_EQ(s.CurrentUser, "BETO");
        // The approver's row must not be left in the shared data set, because the cashier's rights
        // are read from there.
        EXPECT_EQ(dm.qryUsuarios.text("usr_codigo"), "BETO");
        EXPECT_FALSE(terminated);  // the cashier's sale stays on screen
        EXPECT_EQ(prompt.shown.isEmpty() ? QString() : prompt.shown.last(), c.lastMessage)
            << prompt.shown.join(" | ").toStdString();
    }
}

// The approver's own row comes back (a step reads his limits from it); the cashier's
// session stays as it was.
TEST_P(SupervisorApproval, TheApproverHandsBackHisOwnRowAndLeavesTheSessionAlone)
{
    struct Case {
        const char* name;
        QStringList press;  // empty: the prompt is cancelled
        // Also says what to expect: a value means that a row must come back, none means that the
        // approval was cancelled.
        std::optional<double> limit;
    };
    const Case cases[] = {
        {"supervisor", {"SUP", "JEFE"}, 15},
        {"cancelled", {}, std::nullopt},
    };
    // The fixture sets no discount, so the 15 read back can only come from SUP's own row.
    db().execute("UPDATE usuarios SET usr_descuento_venta = ? WHERE usr_codigo = ?", {15, "SUP"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionSnapshot before(s);
        const QStringList press = c.press;
        WhenModal<TFPassWord>([press](TFPassWord* w) {
            if (!press.isEmpty())
                Press(*w, press[0], press[1]);
            if (w->isVisible())
                child<QPushButton>(w, "btnCancelBtn")->click();
        });
        const std::optional<Row> approver = AuthoriseApprover(dm, nullptr);
        // Asserted before the limit is read, since both are optional and reading an empty one is
        // undefined.
        ASSERT_EQ(approver.has_value(), c.limit.has_value());
        if (approver) {
            EXPECT_EQ(approver->text("usr_codigo"), "SUP");
            EXPECT_DOUBLE_EQ(approver->number("usr_descuento_venta"), *c.limit);
        }
        EXPECT_TRUE(SessionSnapshot(s) == before);
        EXPECT_EQ(dm.qryUsuarios.text("usr_codigo"), "BETO");
    }
}

TEST_P(SupervisorApproval, UnknownRightIsAnError)
{
    // A name that is no column, a name with a second statement behind it, and a real column that
    // is not a right. No dialog action is queued, so the refusal must come before a window opens.
    for (const char* right : {"usr_no_existe", "usr_modifica_precio; DROP TABLE usuarios", "cia_codigo"}) {
        SCOPED_TRACE(right);
        EXPECT_THROW(AuthoriseRight(dm, right, nullptr), UserError);
    }
}

// First start without users -------------------------------------------------

class FirstStart : public LoginFixture {
protected:
    // LoginFixture::SetUp asks this before adding users; the companies, locations and inventory
    // types are still created.
    bool withUsers() const override { return false; }

    static void Fill(FirstAdministratorDialog* d, const QString& user, const QString& p1, const QString& p2)
    {
        child<QLineEdit>(d, "UserName")->setText(user);
        child<QLineEdit>(d, "Password")->setText(p1);
        child<QLineEdit>(d, "PasswordAgain")->setText(p2);
        child<QPushButton>(d, "btnOK")->click();
    }
};

TEST_P(FirstStart, AsksForTheAdministratorThenForTheLogin)
{
    QStringList stillOpen;
    // All three tries happen in one showing of the dialog. Each refused one must leave it open,
    // which stillOpen records; it is captured by reference and outlives the call that runs the
    // dialog.
    WhenModal<FirstAdministratorDialog>([&stillOpen](FirstAdministratorDialog* d) {
        Fill(d, "admin", "secreto", "secretx");
        if (d->isVisible())
            stillOpen << "mismatch";
        Fill(d, "", "SECRETO", "SECRETO");
        if (d->isVisible())
            stillOpen << "blank user";
        // The two entries differ only in case and must count as equal, because both boxes turn
        // what they get into capitals.
        Fill(d, "admin", "secreto", "SECRETO");
        // Queued only now, because the login window opens after this dialog has closed; WhenModal
        // keeps trying until a window of that class is showing.
        WhenModal<TFPassWord>([](TFPassWord* w) { Press(*w, "ADMIN", "SECRETO"); });
    });
    ASSERT_TRUE(RunStartupLogin(dm, nullptr));
    EXPECT_EQ(stillOpen, (QStringList{"mismatch", "blank user"}));
    EXPECT_TRUE(prompt.contains("Las dos entradas del password no coinciden."));
    EXPECT_EQ(s.CurrentUser, "ADMIN");
    EXPECT_TRUE(s.UserIsAdministrator);
    EXPECT_TRUE(s.LoginDone);

    const auto user = db().row("SELECT * FROM usuarios");
    ASSERT_TRUE(user);
    // What is stored is the encoded form of the text in capitals, not the text as typed.
    EXPECT_EQ(user->value("usr_password").toString(), dm.EncodePassword("SECRETO"));
    EXPECT_NE(user->value("usr_password").toString(), "SECRETO");
    EXPECT_EQ(user->value("usr_estado").toString(), "A");
    for (const char* right : {"usr_crea_cliente", "usr_modifica_cliente", "usr_borra_cliente"})
        EXPECT_EQ(user->value(right).toString(), "S") << right;
    // Three presses, one user: the two refused tries must not have written anything.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuario_compania WHERE usr_codigo = ? AND cia_codigo = ?",
                          {"ADMIN", "01"}).toInt(), 1);
    // Company 01 has the locations 001 and 002, and the administrator gets both.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios_localidades WHERE usr_codigo = ? AND cia_codigo = ?",
                          {"ADMIN", "01"}).toInt(), 2);
    EXPECT_EQ(s.UserLocationCodes, QStringList({"001", "002"}));
}

// Enter walks the user and the two passwords; from the repeated password it presses
// "Aceptar" and the administrator is created.
TEST_P(FirstStart, EnterWalksTheBoxesAndSubmitsFromTheLast)
{
    FirstAdministratorDialog d(dm);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    struct Step {
        const char* box;
        const char* typed;
        const char* focusAfter;  // nullptr: the dialog is accepted
    };
    const Step steps[] = {
        {"UserName", "admin", "Password"},
        {"Password", "secreto", "PasswordAgain"},
        {"PasswordAgain", "secreto", nullptr},
    };
    child<QLineEdit>(&d, "UserName")->setFocus();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.box);
        auto* box = child<QLineEdit>(&d, step.box);
        QTest::keyClicks(box, step.typed);
        QTest::keyClick(box, Qt::Key_Return);
        // No step may give a message; one after the first or second Enter would mean that the
        // dialog was submitted too early.
        EXPECT_EQ(prompt.shown, QStringList());
        if (step.focusAfter) {
            EXPECT_TRUE(child<QLineEdit>(&d, step.focusAfter)->hasFocus());
            // Until the last box is left with Enter, the user must not exist.
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios").toInt(), 0);
        }
    }
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios WHERE usr_codigo = ?", {"ADMIN"}).toInt(), 1);
    // The main window's quick-access panel shows to him.
    EXPECT_EQ(db().scalar("SELECT usr_accesos_operaciones FROM usuarios WHERE usr_codigo = ?", {"ADMIN"}).toString(),
              "S");
}

TEST_P(FirstStart, CancellingCreatesNobodyAndEndsTheStart)
{
    WhenModal<FirstAdministratorDialog>(
        [](FirstAdministratorDialog* d) { child<QPushButton>(d, "btnCancel")->click(); });
    // No action is queued for a login window, so the start must end here instead of going on to
    // ask for a user.
    EXPECT_FALSE(RunStartupLogin(dm, nullptr));
    EXPECT_TRUE(NoUserDefined(db()));
    EXPECT_EQ(s.CurrentUser, "");
}

TEST_P(FirstStart, LoginWindowNeverLetsAnyoneInWithoutUsers)
{
    TFPassWord w(dm, TFPassWord::Use::Login);
    // No user and an empty password: an empty table must not count as a match.
    Press(w, "X", "");
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(s.CurrentUser, "");
}

// The administrator of a new database works at each of its companies, at every one of
// their locations, whichever company was current when he was created: the login then
// offers him the choice.
TEST_P(FirstStart, TheAdministratorWorksAtEveryCompany)
{
    for (const char* current : {"01", "02"}) {
        SCOPED_TRACE(current);
        // CreateFirstAdministrator refuses when a user exists, so each pass removes the last one,
        // with the rows that refer to him going first.
        db().execute("DELETE FROM usuarios_localidades WHERE usr_codigo = ?", {"ADMIN"});
        db().execute("DELETE FROM usuario_compania WHERE usr_codigo = ?", {"ADMIN"});
        db().execute("DELETE FROM usuarios WHERE usr_codigo = ?", {"ADMIN"});
        // Moves the data module to the company that is to be current, the one thing that differs
        // between the two passes.
        ASSERT_TRUE(dm.qry_companias.locate("cia_codigo", current));
        CreateFirstAdministrator(dm, "admin", "SECRETO");
        EXPECT_EQ(UserCompanyCodes(db(), "ADMIN"), QStringList({"01", "02"}));
        // The fixture gives company 01 two locations and company 02 one.
        const std::pair<const char*, int> locations[] = {{"01", 2}, {"02", 1}};
        for (const auto& [company, count] : locations)
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios_localidades WHERE usr_codigo = ? AND cia_codigo = ? "
                                  "AND usr_factura_contado = 'S' AND usr_factura_credito = 'S'",
                                  {"ADMIN", company})
                          .toInt(),
                      count)
                << company;
    }
}

// The sample's drawer is open in a shift made before any user existed: whatever code the
// first administrator takes, the shift becomes his, so his movements close with it.
TEST_P(FirstStart, TheSamplesOpenShiftBecomesTheAdministrators)
{
    db().execute("DELETE FROM cuadre_caja_moneda");
    // Two rows that differ in state and caj_codigo: 01 with state A and 03 with state C, both
    // under the user ADMIN.
    for (const char* state : {"A", "C"})
        db().insert(BaseTable("cuadre_caja_moneda"), Row{{"cia_codigo", "01"},
                                                         {"div_codigo", "01"},
                                                         {"loc_codigo", "01"},
                                                         {"usr_codigo", "ADMIN"},
                                                         {"caj_codigo", state == QString("A") ? "01" : "03"},
                                                         {"mon_codigo", "DOP"},
                                                         {"cca_fecha_inicio", QDate(2026, 1, 2)},
                                                         {"cca_turno", "1"},
                                                         {"cca_estado", state}});
    // The code is not ADMIN on purpose: with the same code, nobody could tell whether the row had
    // changed hands.
    CreateFirstAdministrator(dm, "juan", "SECRETO");
    EXPECT_EQ(db().scalar("SELECT usr_codigo FROM cuadre_caja_moneda WHERE caj_codigo = '01'").toString(), "JUAN");
    // The row with state C keeps its old user; only the one with state A is handed over.
    EXPECT_EQ(db().scalar("SELECT usr_codigo FROM cuadre_caja_moneda WHERE caj_codigo = '03'").toString(), "ADMIN");
}

TEST_P(FirstStart, SecondAdministratorIsRefused)
{
    CreateFirstAdministrator(dm, "UNO", "A");
    // The check is for any user at all, not for the same code, and the refused call must leave the
    // table with one row.
    EXPECT_THROW(CreateFirstAdministrator(dm, "DOS", "B"), UserError);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios").toInt(), 1);
}

// Location access and the selection windows -----------------------------------

class LocationSelection : public LoginFixture {
protected:
    // Logs in through the window's own controls without showing it. A failed assertion ends only
    // this helper, so the tests check the session again where they depend on it.
    void login(const QString& user, const QString& password)
    {
        TFPassWord w(dm, TFPassWord::Use::Login);
        Press(w, user, password);
        ASSERT_EQ(w.result(), QDialog::Accepted);
        prompt.clear();
    }
};

TEST_P(LocationSelection, CheckUserLocationAccessRefuses)
{
    struct Case {
        const char* name;
        const char* user;     // empty: nobody logged in
        const char* location;
        bool allowed;
    } cases[] = {
        {"own location", "ANA", "001", true},
        {"other location", "ANA", "002", false},
        {"unknown location", "ANA", "999", false},
        {"nobody logged in", "", "002", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        // Put straight into the session: the check needs only the user's code, and an empty one
        // stands for nobody logged in, who is let through even for 002.
        s.CurrentUser = c.user;
        QLineEdit edit;
        edit.setText(c.location);
        if (c.allowed) {
            EXPECT_NO_THROW(CheckUserLocationAccess(dm, &edit));
            EXPECT_TRUE(prompt.shown.isEmpty());
        } else {
            // The message has already been shown when SilentAbort is thrown, so the exception only
            // has to stop the caller.
            EXPECT_THROW(CheckUserLocationAccess(dm, &edit), SilentAbort);
            EXPECT_EQ(prompt.shown, QStringList{"Usted no tiene acceso a esta localidad."});
        }
    }
}

TEST_P(LocationSelection, UserHasLocationGivesTheRowWithItsRights)
{
    // Changes one right, so that the row returned can be seen to carry the user's values for that
    // location.
    db().execute("UPDATE usuarios_localidades SET usr_factura_credito = ? WHERE usr_codigo = ?", {"S", "ANA"});
    const auto row = UserHasLocation(dm, "01", "001", "ANA");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("usr_factura_credito").toString(), "S");
    // No row for the pair gives an empty optional, which is how a caller learns that access is
    // missing.
    EXPECT_FALSE(UserHasLocation(dm, "01", "002", "ANA"));
}

TEST_P(LocationSelection, MovingTheGridsMovesTheSessionAndCancelPutsItBack)
{
    login("BETO", "BETO1");
    ASSERT_EQ(s.CurrentCompany, "01");
    ASSERT_EQ(s.CurrentLocation, "002");
    // Moves off the first type, T1, so that getting T2 back after the cancel proves that the type
    // was remembered and not just reset.
    ASSERT_TRUE(dm.qry_tipos_inventario.locate("tpi_codigo", "T2"));

    // Built after the position is set, because Cancel has to return to the state found when the
    // window opened.
    TFSeleccionarCompania w(dm);
    auto* companies = child<QTableWidget>(&w, "companyGrid");
    auto* locations = child<QTableWidget>(&w, "locationGrid");
    EXPECT_EQ(companies->currentRow(), 0);
    EXPECT_EQ(locations->rowCount(), 2);
    // The grid starts on the session's location: 002 is the second of the two.
    EXPECT_EQ(locations->currentRow(), 1);

    // Choosing a row changes the session at once, before any OK. Company 02 brings its tax rate of
    // 16, its only location 001 and its type T9.
    companies->setCurrentCell(1, 0);
    EXPECT_EQ(s.CurrentCompany, "02");
    EXPECT_DOUBLE_EQ(s.CompanyTaxRate, 16);
    EXPECT_EQ(s.CurrentLocation, "001");
    EXPECT_EQ(s.LocationDescription, "UNICA");
    EXPECT_EQ(s.CurrentInventoryType, "T9");
    ASSERT_EQ(locations->rowCount(), 1);
    EXPECT_EQ(locations->item(0, 1)->text(), "UNICA");

    // Cancel must undo all of it together; putting back the company alone would leave a location
    // or type of company 02 in the session.
    w.reject();
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CompanyName, "PRIMERA");
    EXPECT_DOUBLE_EQ(s.CompanyTaxRate, 18);
    EXPECT_EQ(s.CurrentLocation, "002");
    EXPECT_EQ(s.LocationDescription, "ALMACEN");
    EXPECT_EQ(s.CurrentInventoryType, "T2");
}

TEST_P(LocationSelection, OkWithALocationTheUserMayUseAccepts)
{
    login("BETO", "BETO1");
    TFSeleccionarCompania w(dm);
    // Row 0 is 001, not the default 002, so the accepted choice differs from where the login left
    // him.
    child<QTableWidget>(&w, "locationGrid")->setCurrentCell(0, 0);
    EXPECT_EQ(s.CurrentLocation, "001");
    child<QPushButton>(&w, "btnOK")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(LocationSelection, OkInACompanyWithoutHisLocationsIsRefused)
{
    login("CARLA", "CARLA");
    ASSERT_EQ(s.CurrentLocation, "002");
    TFSeleccionarCompania w(dm);
    child<QTableWidget>(&w, "companyGrid")->setCurrentCell(1, 0);
    EXPECT_EQ(s.CurrentCompany, "02");
    // Company 02 has a location, but CARLA has no access to it, so the grid stays empty: it lists
    // the user's locations, not the company's.
    EXPECT_EQ(child<QTableWidget>(&w, "locationGrid")->rowCount(), 0);
    child<QPushButton>(&w, "btnOK")->click();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no tiene acceso a esta Localidad. Por favor verifique."});
    // The refusal leaves the window open with company 02 in the session, and Cancel still has to
    // bring back 01 and 002.
    w.reject();
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CurrentLocation, "002");
}

TEST_P(LocationSelection, InventoryTypeWindowMovesTheTypeAndCancelPutsItBack)
{
    login("BETO", "BETO1");
    ASSERT_EQ(s.CurrentInventoryType, "T1");
    {
        // Lives in its own block, so that the first window is gone before the second one opens and
        // remembers its starting type.
        TFSeleccionarTipoInv w(dm);
        auto* grid = child<QTableWidget>(&w, "inventoryTypeGrid");
        ASSERT_EQ(grid->rowCount(), 2);
        grid->setCurrentCell(1, 0);
        // The session follows the grid before OK is pressed, so the cancel has something to undo.
        EXPECT_EQ(s.CurrentInventoryType, "T2");
        w.reject();
        EXPECT_EQ(s.CurrentInventoryType, "T1");
    }
    // Starts from T1 again, after the cancel above; this time OK keeps the T2 that the grid has
    // already set.
    TFSeleccionarTipoInv w(dm);
    child<QTableWidget>(&w, "inventoryTypeGrid")->setCurrentCell(1, 0);
    child<QPushButton>(&w, "btnOK")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(s.CurrentInventoryType, "T2");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(LoginWindow);
QUORBIT_ON_ALL_ENGINES(SupervisorApproval);
QUORBIT_ON_ALL_ENGINES(FirstStart);
QUORBIT_ON_ALL_ENGINES(LocationSelection);
