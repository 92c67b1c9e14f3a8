/*
 * Identifies users and loads what depends on them into the session. At startup an empty user table
 * first gets its administrator, then the password dialog checks the entry with CheckCredentials
 * and hands the user's row to ApplyLogin, which fills the session, limits the companies and opens
 * the queries. AuthoriseRight uses the same dialog to read one right of whoever signs in there,
 * leaving the session's user as it was. The dialogs upper-case codes and passwords while they are
 * typed and again before use.
 */
#include "session/Login.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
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

// The codes and passwords of this window are typed in upper case.
void makeUpperCase(QLineEdit* edit)
{
    // textEdited fires for the user's typing but not for setText, so the replacement below does
    // not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const QString upper = typed.toUpper();
        if (upper == typed)
            return;
        // setText moves the cursor to the end; putting it back lets the user go on typing in the
        // middle of the text.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QLineEdit* newEdit(QWidget* parent, const char* name, bool secret)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(50);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    makeUpperCase(edit);
    return edit;
}

// With a code stored for companies 01 and 02 and 02 current, the CASE sorts 02 as 0 and 01 as 1.
// When no row belongs to the current company, the lowest company code comes first.
std::optional<Row> findUser(Tfdatamodulo& dm, const QString& code)
{
    // A code may be repeated per company; the current company's row comes first.
    return dm.db().row(QStringLiteral("SELECT * FROM usuarios WHERE usr_codigo = ? "
                                      "ORDER BY CASE WHEN cia_codigo = ? THEN 0 ELSE 1 END, cia_codigo"),
                       {code, dm.session().CurrentCompany});
}

}  // namespace

// ---------------------------------------------------------------------------

CredentialCheck CheckCredentials(Tfdatamodulo& dm, const QString& userCode, const QString& password, Row* user)
{
    // Only the code is trimmed here. The password is compared as it is passed, so the caller must
    // upper-case it as the dialogs do.
    const auto row = findUser(dm, userCode.trimmed());
    if (!row)
        return CredentialCheck::UnknownUser;
    // Stored scrambled, compared exactly; other programs read the same column.
    if (dm.EncodePassword(password) != row->value(QStringLiteral("usr_password")).toString())
        return CredentialCheck::WrongPassword;
    // Tested after the password, so that a user is reported as inactive only to someone who gave
    // the right password.
    if (row->text(QStringLiteral("usr_estado")).trimmed() != QLatin1String("A"))
        return CredentialCheck::Inactive;
    // The caller's row is written only on acceptance; after any other result it keeps what it
    // held.
    if (user)
        *user = *row;
    return CredentialCheck::Accepted;
}

// Companies 01 and 02 give "cia_codigo = '01' or cia_codigo = '02'"; a user without company rows
// gives an empty text.
QString BuildUserCompanyFilter(Database& db, const QString& user)
{
    QStringList terms;
    const auto rows =
        db.rows(QStringLiteral("SELECT cia_codigo FROM usuario_compania WHERE usr_codigo = ? ORDER BY cia_codigo"),
                {user});
    for (const Row& r : rows)
        terms << QStringLiteral("cia_codigo = '%1'").arg(r.value(QStringLiteral("cia_codigo")).toString().trimmed());
    return terms.join(QStringLiteral(" or "));
}

// Reads the user's locations in the company and keeps their codes in the session as a quoted list,
// such as '01','02'. The list is stored before ReopenLocations is called; without rows it is
// empty.
void LoadUserLocations(Tfdatamodulo& dm, const QString& company, const QString& user, bool reopen)
{
    dm.qryLocalidadesusuario.close();
    dm.qryLocalidadesusuario.open({company, user});
    QStringList codes;
    for (const Row& r : dm.qryLocalidadesusuario.rows())
        codes << QStringLiteral("'%1'").arg(r.value(QStringLiteral("loc_codigo")).toString().trimmed());
    dm.session().UserLocationList = codes.join(QLatin1Char(','));
    if (reopen)
        dm.ReopenLocations();
}

void ApplyLogin(Tfdatamodulo& dm, const Row& user)
{
    Session& s = dm.session();
    // Set before anything else, as the company filter and the company list below are read for this
    // user.
    s.CurrentUser = user.text(QStringLiteral("usr_codigo")).trimmed();
    s.UserDefaultCompany = user.text(QStringLiteral("cia_defecto")).trimmed();
    s.UserDefaultLocation = user.text(QStringLiteral("loc_defecto")).trimmed();
    s.UserDefaultInventoryType = user.text(QStringLiteral("tpi_defecto")).trimmed();
    s.UserIsAdministrator = user.flag(QStringLiteral("usr_ind_administrador"));
    s.UserIsCashier = user.flag(QStringLiteral("usr_ind_cajero"));
    s.UserFollowUp = user.flag(QStringLiteral("indicador_seguimiento"));
    s.UserMaySeveralSessions = user.flag(QStringLiteral("usr_multiples_sesiones"));
    // A user without the right to see costs gets "*" in place of the amount format. AmountFormat
    // is read at this moment, so it must be set before the login.
    s.CostFormat = user.flag(QStringLiteral("usr_ver_costo")) ? s.AmountFormat : QStringLiteral("*");
    s.UserCompanyFilter = BuildUserCompanyFilter(dm.db(), s.CurrentUser);

    // Companies: the default company alone, else the user's companies (none: all).
    QStringList companies;
    if (!s.UserDefaultCompany.isEmpty()) {
        companies << s.UserDefaultCompany;
    } else {
        const auto rows = dm.db().rows(
            QStringLiteral("SELECT cia_codigo FROM usuario_compania WHERE usr_codigo = ? ORDER BY cia_codigo"),
            {s.CurrentUser});
        for (const Row& r : rows)
            companies << r.value(QStringLiteral("cia_codigo")).toString().trimmed();
    }
    // The filter goes in before the queries are opened, so that they open with the user's
    // companies.
    dm.SetCompanyFilter(companies);
    dm.OpenSessionQueries();  // the first company's handler reopens the user's locations

    // The defaults can be located only once the queries are open; a user without a default stays
    // where opening them left the session.
    if (!s.UserDefaultLocation.isEmpty())
        dm.qryLocalidades.locate(QStringLiteral("loc_codigo"), s.UserDefaultLocation);
    if (!s.UserDefaultInventoryType.isEmpty())
        dm.qry_tipos_inventario.locate(QStringLiteral("tpi_codigo"), s.UserDefaultInventoryType);

    // Read for the company that is current now. The locations are not reopened, as their query has
    // just been placed on the user's default.
    LoadUserLocations(dm, s.CurrentCompany, s.CurrentUser, false);
    dm.qryUsuarios.close();
    dm.qryUsuarios.open({s.CurrentUser});
}

bool NoUserDefined(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios")).toInt() == 0;
}

// Writes the user and its company and location rows in one transaction, so a failure part way
// leaves no administrator without them. The code is upper-cased here but the password is not: the
// caller must pass it in upper case, as the login dialog upper-cases what is typed before
// comparing.
void CreateFirstAdministrator(Tfdatamodulo& dm, const QString& userCode, const QString& password)
{
    const QString code = userCode.trimmed().toUpper();
    if (code.isEmpty() || password.isEmpty())
        throw UserError(QStringLiteral("Debe especificar el usuario y el password."));
    Database& db = dm.db();
    const QString company = dm.session().CurrentCompany;
    Transaction t(db);
    // Asked again inside the transaction, since another workstation may have added a user while
    // the dialog stood open; the throw skips the commit.
    if (!NoUserDefined(db))
        throw UserError(QStringLiteral("Ya existe un usuario en el sistema."));
    // The row is written to pass CheckCredentials: the password in its encoded form and the state
    // "A". The code also serves as the name.
    db.execute(QStringLiteral("INSERT INTO usuarios (usr_codigo, usr_nombre, cia_codigo, usr_password, usr_estado, "
                              "usr_ind_administrador, usuarioid) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {code, code, company, dm.EncodePassword(password), QStringLiteral("A"), QStringLiteral("S"), 1});
    // Without a current company only the user row is written.
    if (!company.isEmpty()) {
        db.execute(QStringLiteral("INSERT INTO usuario_compania (cia_codigo, usr_codigo) VALUES (?, ?)"),
                   {company, code});
        const auto locations =
            db.rows(QStringLiteral("SELECT loc_codigo FROM localidades WHERE cia_codigo = ? ORDER BY loc_codigo"),
                    {company});
        // Every location of the company is opened to the administrator, with the four document
        // rights set to "S".
        for (const Row& l : locations)
            db.execute(QStringLiteral("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo, "
                                      "usr_factura_contado, usr_factura_credito, usr_recibo_ingreso, "
                                      "usr_recibo_inicial) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {company, l.value(QStringLiteral("loc_codigo")), code, QStringLiteral("S"),
                        QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")});
    }
    t.commit();
}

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
    m_btnOK->setDefault(true);
    // Stays disabled until UserNameExit has found the typed code.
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // editingFinished comes on Enter or when the field loses focus, so the code is looked up once
    // and not at each key.
    connect(m_userName, &QLineEdit::editingFinished, this, &TFPassWord::UserNameExit);
    connect(m_chkShow, &QCheckBox::toggled, this, &TFPassWord::chkShowExit);
    connect(m_btnOK, &QPushButton::clicked, this, &TFPassWord::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TFPassWord::btnCancelBtnClick);
    connect(m_btnRefresh, &QPushButton::clicked, this, &TFPassWord::btnRefreshClick);
    m_userName->setFocus();
}

void TFPassWord::UserNameExit()
{
    // Disabled first, so that an empty or unknown code, or a failed lookup, does not keep the
    // button enabled from an earlier code.
    m_btnOK->setEnabled(false);
    const QString code = m_userName->text().trimmed().toUpper();
    if (code.isEmpty())
        return;
    try {
        if (findUser(m_dm, code))
            m_btnOK->setEnabled(true);
        else
            m_dm.prompt().warning(QStringLiteral("Usuario no encontrado."));
    } catch (const UserError& e) {
        m_dm.prompt().error(e.text());
    }
}

void TFPassWord::chkShowExit()
{
    // A checked box hides the user name, as its tooltip says and contrary to what its name
    // suggests.
    m_userName->setEchoMode(m_chkShow->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void TFPassWord::failedAttempt()
{
    // m_attempts already includes the present try. If the maximum were 3, the first and second
    // failures would warn and the third would deny access and close the dialog.
    if (m_attempts < MaximumAttempts) {
        m_dm.prompt().warning(QStringLiteral("Nombre de usuario o clave de acceso Inválido"));
        return;
    }
    m_dm.prompt().error(QStringLiteral("Acceso Negado ... "));
    // Set before the dialog closes, so that a denial can be told from a cancel afterwards.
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
    // Counted before the check, so a try that ends in an inactive user or a database error counts
    // too; an empty code has already returned and does not.
    ++m_attempts;
    try {
        Row user;
        switch (CheckCredentials(m_dm, code, m_password->text().toUpper(), &user)) {
        // Two messages follow: this one, then the general warning or the denial from
        // failedAttempt.
        case CredentialCheck::UnknownUser:
            m_userName->setFocus();
            prompt.warning(QStringLiteral("Usuario no encontrado."));
            failedAttempt();
            return;
        case CredentialCheck::WrongPassword:
            failedAttempt();
            return;
        // Leaves the dialog open without going through failedAttempt, so this result never denies
        // access by itself.
        case CredentialCheck::Inactive:
            prompt.warning(QStringLiteral("Error... Este usuario ha sido inactivado, consulte con el administrador"));
            return;
        case CredentialCheck::Accepted:
            break;
        }
        // Kept for both uses: AuthoriseRight reads the right from this row once the dialog has
        // closed.
        m_user = user;
        // An approval only answers whether this user holds a right: the working
        // user's session stays as it is.
        if (m_use == Use::Login)
            ApplyLogin(m_dm, user);
        // Reached only when ApplyLogin has succeeded; a UserError from it is shown and the dialog
        // stays open for another try.
        accept();
    } catch (const UserError& e) {
        prompt.error(e.text());
    }
}

void TFPassWord::btnCancelBtnClick()
{
    reject();
}

// The Cancel button, the Esc key and a denial all end here. A login broken off leaves no current
// user, even if ApplyLogin had set one before it failed, while an approval keeps the working user.
void TFPassWord::reject()
{
    if (m_use == Use::Login)
        m_dm.session().CurrentUser.clear();
    QDialog::reject();
}

void TFPassWord::btnRefreshClick()
{
    Session& s = m_dm.session();
    // The three codes are saved around the reconnection and put back whether or not it succeeds,
    // so that the session stays on the same company, location and user.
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
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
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

void FirstAdministratorDialog::btnOKClick()
{
    Prompt& prompt = m_dm.prompt();
    const QString code = m_user->text().trimmed().toUpper();
    // Upper-cased as in TFPassWord, so the password stored is the one a later login compares.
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
    // Both entries are compared in upper case, so a difference of case alone is accepted.
    if (m_repeat->text().toUpper() != password) {
        prompt.warning(QStringLiteral("Las dos entradas del password no coinciden."));
        m_repeat->clear();
        m_repeat->setFocus();
        return;
    }
    // A refusal, such as a user created meanwhile, is shown and leaves the dialog open.
    try {
        CreateFirstAdministrator(m_dm, code, password);
        accept();
    } catch (const UserError& e) {
        prompt.error(e.text());
    }
}

// ---------------------------------------------------------------------------

bool RunStartupLogin(Tfdatamodulo& dm, QWidget* parent)
{
    // There is always a login: a database without users first gets its
    // administrator from the person at the keyboard.
    try {
        // Cancelling the first administrator, or failing to read the users, ends the startup with
        // false before a login is shown.
        if (NoUserDefined(dm.db())) {
            FirstAdministratorDialog first(dm, parent);
            if (first.exec() != QDialog::Accepted)
                return false;
        }
    } catch (const UserError& e) {
        dm.prompt().error(e.text());
        return false;
    }
    // Shown also right after the administrator was created: creating the user fills no session,
    // only this login does.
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
    // Lowered before the test, so USR_VER_COSTO is accepted as usr_ver_costo, while ver_costo
    // lacks the prefix and throws.
    const QString column = rightColumn.trimmed().toLower();
    if (!rightName.match(column).hasMatch() || !dm.db().hasColumn(QStringLiteral("usuarios"), column))
        throw UserError(QStringLiteral("Derecho de usuario desconocido: ") + rightColumn);

    TFPassWord approval(dm, TFPassWord::Use::Authorisation, parent);
    // A cancelled or denied approval gives the same answer as a right that is not held.
    if (approval.exec() != QDialog::Accepted)
        return false;
    // Only "S" grants the right; an empty or null column counts as not held.
    return approval.acceptedUser().value(column).toString().trimmed() == QLatin1String("S");
}

}  // namespace quorbit
