/*
 * Drives the password dialog through its own fields and buttons and checks what each attempt
 * leaves in the session. Set-up logs ANA in, Press fills both fields and clicks OK, and the tests
 * then read the dialog's result, the messages recorded in prompt and the session s. An accepted
 * operator replaces ANA in s while company 01 and location 001 stay; a refusal leaves her there.
 * The last test goes through the modal routine instead of a dialog it builds itself.
 */
#include "preinvoices/ui/TFGetPassword.h"
#include "session/LoginRoutines.h"
#include "session/ui/LoginFixture.h"

#include <QPushButton>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// One text answers a wrong password, an unknown user, an inactive one and one of another location,
// so the message does not tell which check failed.
const QString kNotValid = "Identificación no Válida o no Existe. Por favor inténtelo nuevamente.";

// ANA works at company 01, location 001 when the operator is asked for.
class OperatorIdentification : public LoginFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the login below already needs dm and its users. A
        // failed ASSERT in SetUp keeps the test body from running against the wrong company or
        // location.
        LoginFixture::SetUp();
        ApplyLogin(dm, *FindLoginUser(dm, "ANA"));
        ASSERT_EQ(s.CurrentCompany, "01");
        ASSERT_EQ(s.CurrentLocation, "001");
        prompt.clear();
    }

    static void Press(TFGetPassword& d, const QString& user, const QString& password)
    {
        child<QLineEdit>(&d, "editusuario")->setText(user);
        child<QLineEdit>(&d, "editbuscar")->setText(password);
        // click() runs the connected handlers before it returns, so callers can read the result,
        // messages and session at once.
        child<QPushButton>(&d, "btnOK")->click();
    }
};

TEST_P(OperatorIdentification, OnlyAnActiveUserOfThisLocationWithHisOwnPasswordIsAccepted)
{
    struct Case {
        const char* name;
        QString user, password;
        QString message;  // the last one shown; empty: none
        bool accepted;
    };
    const Case cases[] = {
        {"his code and password", "SUP", "JEFE", "", true},
        {"typed in lower case", "sup", "jefe", "", true},
        {"another user's password", "SUP", "CLAVE", kNotValid, false},
        {"a password alone names nobody", "", "JEFE", "Debe especificar el usuario", false},
        {"no password", "SUP", "  ", "STOP!!! Debe especificar una contraseña", false},
        {"unknown user", "NADIE", "JEFE", kNotValid, false},
        {"inactive user", "INA", "VIEJA", kNotValid, false},
        {"a user of another location only", "CARLA", "CARLA", kNotValid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted row leaves SUP in the session, so ANA is logged in again before each row;
        // otherwise a later refusal could not be told by CurrentUser.
        ApplyLogin(dm, *FindLoginUser(dm, "ANA"));
        prompt.clear();
        // A new dialog per row keeps the refusals of earlier rows from adding up to the five that
        // close it.
        TFGetPassword d(dm);
        Press(d, c.user, c.password);
        // result() is Rejected from the start, so a dialog that refused and is still open also
        // counts as not accepted.
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(prompt.shown.isEmpty() ? QString() : prompt.shown.last(), c.message);
        EXPECT_EQ(s.CurrentUser, c.accepted ? "SUP" : "ANA");
        // No message may repeat the typed password. The blank one is left out because contains()
        // is true for an empty text.
        for (const QString& text : prompt.shown)
            EXPECT_FALSE(text.contains(c.password.trimmed()) && !c.password.trimmed().isEmpty());
    }
}

// The operator takes the session with his own rights and locations, while the
// company and location in use stay (BETO's default location is 002).
TEST_P(OperatorIdentification, TheOperatorTakesTheSessionWhereItIs)
{
    // ANA is no administrator, so the true value expected below can only have come with BETO.
    EXPECT_FALSE(s.UserIsAdministrator);
    TFGetPassword d(dm);
    Press(d, "BETO", "BETO1");
    ASSERT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(s.CurrentUser, "BETO");
    EXPECT_TRUE(s.UserIsAdministrator);
    EXPECT_EQ(s.CostFormat, s.AmountFormat);
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CurrentLocation, "001");
    EXPECT_EQ(s.LocationDescription, "TIENDA");
    EXPECT_EQ(s.UserLocationCodes, QStringList({"001", "002"}));
    EXPECT_EQ(dm.qryUsuarios.text("usr_codigo"), "BETO");
}

// A user whose login would start him in another company keeps the one in use.
TEST_P(OperatorIdentification, TheCompanyInUseStaysForAUserWhoseDefaultIsAnother)
{
    // The default becomes company 02, location 001. That location code equals the one in use, so
    // CurrentCompany is the check that shows whether the default was wrongly applied.
    db().execute("UPDATE usuarios SET cia_defecto = ?, loc_defecto = ? WHERE usr_codigo = ?", {"02", "001", "BETO"});
    TFGetPassword d(dm);
    Press(d, "BETO", "BETO1");
    ASSERT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(s.CurrentUser, "BETO");
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CurrentLocation, "001");
}

TEST_P(OperatorIdentification, FiveFailuresCloseTheDialog)
{
    TFGetPassword d(dm);
    // Without show() isVisible() would be false from the beginning and the checks on closing would
    // prove nothing.
    d.show();
    for (int i = 0; i < 4; ++i)
        Press(d, "SUP", "MALA");
    EXPECT_EQ(prompt.shown.last(), kNotValid);
    EXPECT_TRUE(d.isVisible());
    Press(d, "SUP", "MALA");
    EXPECT_FALSE(d.isVisible());
    // Rejected is also the initial result, so it is the visibility going from true to false that
    // proves the fifth failure closed the dialog.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(prompt.shown.last(), "Acceso Negado ... ");
    EXPECT_EQ(d.failedAttempts(), 5);
    EXPECT_EQ(s.CurrentUser, "ANA");
}

// Every button the dialog has is one the operator can see and press.
TEST_P(OperatorIdentification, NoButtonIsHidden)
{
    TFGetPassword d(dm);
    // Child widgets count as visible only once their window is shown.
    d.show();
    QStringList names;
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        names << b->objectName();
    }
    // Sorted so that the comparison does not depend on the order in which the buttons were
    // created.
    names.sort();
    EXPECT_EQ(names, QStringList({"btnCancel", "btnOK"}));
    EXPECT_EQ(d.windowTitle(), "Control de Digitación");
    EXPECT_EQ(child<QLineEdit>(&d, "editbuscar")->echoMode(), QLineEdit::Password);
}

TEST_P(OperatorIdentification, TheModalRoutineAnswersWhetherSomeoneWasIdentified)
{
    // The action has to be set up before the call, because the routine returns its answer only
    // after the dialog is finished.
    WhenModal<TFGetPassword>([](TFGetPassword* d) { Press(*d, "SUP", "JEFE"); });
    EXPECT_TRUE(IdentifyPreInvoiceOperator(dm, nullptr));
    EXPECT_EQ(s.CurrentUser, "SUP");
    WhenModal<TFGetPassword>([](TFGetPassword* d) { child<QPushButton>(d, "btnCancel")->click(); });
    EXPECT_FALSE(IdentifyPreInvoiceOperator(dm, nullptr));
    // Cancelling keeps the operator of the first call, SUP; it does not go back to ANA.
    EXPECT_EQ(s.CurrentUser, "SUP");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(OperatorIdentification);
