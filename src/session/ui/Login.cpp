/*
 * Runs the sign-in window used at start-up and for a supervisor's approval, and the window that
 * creates the first user of an empty usuarios table. RunStartupLogin shows the creation window
 * when it is needed and then the login, while AuthoriseRight goes through AuthoriseApprover, which
 * opens the same sign-in window in its other use and hands back the accepted row. Leaving the user
 * field looks the code up and enables the OK button; pressing that button checks the password,
 * counts the attempt and, for a login alone, writes the session. User codes and passwords are put
 * in upper case before they are checked or stored.
 */
#include "session/ui/Login.h"

#include "platform/Errors.h"
#include "platform/ActionHandler.h"
#include "platform/ui/OwnEnterKey.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// An edit of the user code or of a password, as wide as its column of usuarios.
QLineEdit* newEdit(QWidget* parent, const char* name, bool secret)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The limit is read from the schema, so a change of the column's width reaches the edit
    // without a change here.
    edit->setMaxLength(ColumnWidth(QStringLiteral("usuarios"),
                                   secret ? QStringLiteral("usr_password") : QStringLiteral("usr_codigo")));
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    MakeUpperCase(edit);
    return edit;
}

}  // namespace

// ---------------------------------------------------------------------------

TFPassWord::TFPassWord(Tfdatamodulo& dm, Use use, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_use(use)
    , m_userName(newEdit(this, "UserName", false))
    , m_password(newEdit(this, "Password", true))
    , m_chkShow(new QCheckBox(this))
    , m_btnOK(new QPushButton(QStringLiteral("&Aceptar"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("&Cancelar"), this))
    , m_btnRefresh(new QPushButton(QStringLiteral("Reconectar"), this))
{
    setObjectName(QStringLiteral("FPassWord"));
    setWindowTitle(QStringLiteral("Acceso al Sistema"));
    setModal(true);
    m_chkShow->setObjectName(QStringLiteral("chkShow"));
    m_chkShow->setToolTip(QStringLiteral("Ocultar usuario"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setEnabled(false);
    m_btnCancel->setObjectName(QStringLiteral("btnCancelBtn"));
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_btnRefresh->setToolTip(QStringLiteral("Reconectar al sistema"));

    auto* form = new QFormLayout;
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(m_userName);
    userRow->addWidget(m_chkShow);
    form->addRow(QStringLiteral("Usuario :"), userRow);
    form->addRow(QStringLiteral("Password :"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnRefresh);
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window takes the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter goes from the user to the password and presses "Aceptar" from the password
    // only: no button takes Enter while the user is still being typed.
    for (QPushButton* button : {m_btnOK, m_btnCancel, m_btnRefresh})
        button->setAutoDefault(false);
    // The check box stands between the two edits on screen; this order takes Tab straight from the
    // user to the password.
    QWidget::setTabOrder(m_userName, m_password);
    // The main window's event filter turns Enter in a plain edit into Tab unless the edit keeps
    // its own Enter key. Without this call an approval opened later would lose the returnPressed
    // handlers below.
    KeepOwnEnterKey(this);
    connect(m_userName, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (m_btnOK->isEnabled())
            m_btnOK->click();
    });
    // editingFinished comes with Enter and with the loss of focus, so the code is looked up
    // whichever way the user leaves the field.
    connect(m_userName, &QLineEdit::editingFinished, this, &TFPassWord::UserNameExit);
    connect(m_chkShow, &QCheckBox::toggled, this, &TFPassWord::chkShowExit);
    connect(m_btnOK, &QPushButton::clicked, this, &TFPassWord::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TFPassWord::btnCancelBtnClick);
    connect(m_btnRefresh, &QPushButton::clicked, this, &TFPassWord::btnRefreshClick);
    m_userName->setFocus();
}

// The OK button is disabled before anything else, so an empty code, an unknown one or a lookup
// that breaks off leaves it disabled; only a user that is found enables it. The code is trimmed
// and put in upper case as in btnOKClick, so " ana " is looked up as "ANA" in both places.
void TFPassWord::UserNameExit()
{
    m_btnOK->setEnabled(false);
    const QString code = m_userName->text().trimmed().toUpper();
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [this, &code] {
        if (FindLoginUser(m_dm, code))
            m_btnOK->setEnabled(true);
        else
            m_dm.prompt().warning(QStringLiteral("Usuario no encontrado."));
    });
}

// A checked box masks the user code and a cleared one shows it, as the tool tip says. The box
// starts cleared, so the code is readable at first. The password's masking is not touched.
void TFPassWord::chkShowExit()
{
    m_userName->setEchoMode(m_chkShow->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

// Expects btnOKClick to have counted the present press already. With MaximumAttempts at 5, a wrong
// password on presses 1 to 4 gives the warning and leaves the window open; on press 5 the count is
// no longer below 5, so access is refused and the window closes.
void TFPassWord::failedAttempt()
{
    if (m_attempts < MaximumAttempts) {
        m_dm.prompt().warning(QStringLiteral("Nombre de usuario o clave de acceso Inválido"));
        return;
    }
    m_dm.prompt().error(QStringLiteral("Acceso Negado ... "));
    // Set before the window closes, so that accessDenied() already tells a refusal from a plain
    // Cancel when exec() returns.
    m_denied = true;
    reject();
}

void TFPassWord::btnOKClick()
{
    Prompt& prompt = m_dm.prompt();
    const QString code = m_userName->text().trimmed().toUpper();
    if (code.isEmpty()) {
        prompt.warning(QStringLiteral("Debe especificar el usuario"));
        return;
    }
    // Counted before the check, because failedAttempt compares the count with this press included.
    // A press without a user code has returned above and does not count.
    ++m_attempts;
    RunAction(prompt, [this, &prompt, &code] {
        Row user;
        switch (CheckCredentials(m_dm, code, m_password->text().toUpper(), &user)) {
        case CredentialCheck::UnknownUser:
            m_userName->setFocus();
            prompt.warning(QStringLiteral("Usuario no encontrado."));
            failedAttempt();
            return;
        case CredentialCheck::WrongPassword:
            failedAttempt();
            return;
        // An inactive user is told so and the window stays open; failedAttempt is not called, so
        // this press cannot close the window.
        case CredentialCheck::Inactive:
            prompt.warning(QStringLiteral("Error... Este usuario ha sido inactivado, consulte con el administrador"));
            return;
        case CredentialCheck::Accepted:
            break;
        }
        // Kept before accept(), since acceptedUser() is read once exec() has returned. If
        // ApplyLogin throws, accept() is not reached and the window stays open.
        m_user = user;
        // An approval only answers whether this user holds a right: the working
        // user's session stays as it is.
        if (m_use == Use::Login)
            ApplyLogin(m_dm, user);
        accept();
    });
}

void TFPassWord::btnCancelBtnClick()
{
    reject();
}

// Cancel, Esc and the refusal after the last attempt all come through here. A login leaves no
// current user behind, which startSessionSteps of the main window tests; an approval must leave
// the working user's session alone.
void TFPassWord::reject()
{
    if (m_use == Use::Login)
        m_dm.session().CurrentUser.clear();
    QDialog::reject();
}

// The company, location and user are kept aside and put back whether or not the connection
// succeeds, so reconnecting does not change what the session had selected.
void TFPassWord::btnRefreshClick()
{
    Session& s = m_dm.session();
    const QString company = s.CurrentCompany;
    const QString location = s.CurrentLocation;
    const QString user = s.CurrentUser;
    m_dm.ConnectDatabases(false);  // shows its own message when it fails
    s.CurrentCompany = company;
    s.CurrentLocation = location;
    s.CurrentUser = user;
}

// ---------------------------------------------------------------------------

FirstAdministratorDialog::FirstAdministratorDialog(Tfdatamodulo& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_user(newEdit(this, "UserName", false))
    , m_password(newEdit(this, "Password", true))
    , m_repeat(newEdit(this, "PasswordAgain", true))
{
    setObjectName(QStringLiteral("FirstAdministrator"));
    setWindowTitle(QStringLiteral("Crear el administrador del sistema"));
    setModal(true);
    auto* info = new QLabel(
        QStringLiteral("No existe ningún usuario. Indique el usuario y el password del administrador."), this);
    info->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Usuario :"), m_user);
    form->addRow(QStringLiteral("Password :"), m_password);
    form->addRow(QStringLiteral("Repita el password :"), m_repeat);
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter walks the user and the two passwords and presses "Aceptar" from the last.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Keeps the main window's filter from turning Enter into Tab, so the three handlers below
    // decide where it goes.
    KeepOwnEnterKey(this);
    connect(m_user, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, m_repeat, [this] { m_repeat->setFocus(); });
    connect(m_repeat, &QLineEdit::returnPressed, this, &FirstAdministratorDialog::btnOKClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &FirstAdministratorDialog::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The checks run in the order of the fields, and each one that fails puts the focus on the field
// to correct. The user code is trimmed but the password is not, so blanks in it count. Both
// passwords are compared in upper case: "Abc1" and "ABC1" match.
void FirstAdministratorDialog::btnOKClick()
{
    Prompt& prompt = m_dm.prompt();
    const QString code = m_user->text().trimmed().toUpper();
    const QString password = m_password->text().toUpper();
    if (code.isEmpty()) {
        prompt.warning(QStringLiteral("Debe especificar el usuario"));
        m_user->setFocus();
        return;
    }
    if (password.isEmpty()) {
        prompt.warning(QStringLiteral("Debe especificar el password."));
        m_password->setFocus();
        return;
    }
    if (m_repeat->text().toUpper() != password) {
        prompt.warning(QStringLiteral("Las dos entradas del password no coinciden."));
        m_repeat->clear();
        m_repeat->setFocus();
        return;
    }
    // The window closes only when the user was created; after a failure it stays open with what
    // was typed, ready for another try.
    if (RunAction(prompt, [this, &code, &password] { CreateFirstAdministrator(m_dm, code, password); }))
        accept();
}

// ---------------------------------------------------------------------------

bool RunStartupLogin(Tfdatamodulo& dm, QWidget* parent)
{
    // There is always a login: a database without users first gets its
    // administrator from the person at the keyboard.
    bool noUser = false;
    // A failed query leaves noUser false, which would read as "there are users"; returning here
    // keeps that apart from a real answer.
    if (!RunAction(dm.prompt(), [&dm, &noUser] { noUser = NoUserDefined(dm.db()); }))
        return false;
    if (noUser) {
        FirstAdministratorDialog first(dm, parent);
        if (first.exec() != QDialog::Accepted)
            return false;
    }
    // Creating the administrator does not sign him in: he goes through the same login as other
    // users.
    TFPassWord login(dm, TFPassWord::Use::Login, parent);
    if (login.exec() != QDialog::Accepted)
        return false;
    dm.session().LoginDone = true;
    return true;
}

bool AuthoriseRight(Tfdatamodulo& dm, const QString& rightColumn, QWidget* parent)
{
    // The column name goes into no SQL text, but a misspelt right must not pass
    // unnoticed as "not held".
    static const QRegularExpression rightName(QStringLiteral("^usr_[a-z0-9_]+$"));
    // The right is checked before a window opens. "USR_X" becomes "usr_x" and passes the pattern,
    // "x" without the prefix does not, and a name that passes must still be a column of usuarios.
    const QString column = rightColumn.trimmed().toLower();
    if (!rightName.match(column).hasMatch() || !dm.db().hasColumn(QStringLiteral("usuarios"), column))
        throw UserError(QStringLiteral("Derecho de usuario desconocido: ") + rightColumn);

    const std::optional<Row> approver = AuthoriseApprover(dm, parent);
    // The test of approver comes first because a cancelled or refused window gives no row to read.
    // A value other than "S" after trimming, an empty one included, means the right is not held.
    return approver && approver->value(column).toString().trimmed() == QLatin1String("S");
}

std::optional<Row> AuthoriseApprover(Tfdatamodulo& dm, QWidget* parent)
{
    TFPassWord approval(dm, TFPassWord::Use::Authorisation, parent);
    if (approval.exec() != QDialog::Accepted)
        return std::nullopt;
    // The row is copied into the result, as the window that holds it is destroyed on return.
    return approval.acceptedUser();
}

}  // namespace quorbit
