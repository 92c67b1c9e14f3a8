/*
 * Checks user codes and passwords against usuarios and turns an accepted row into the state of the
 * running session. CheckCredentials finds the row through FindLoginUser; ApplyLogin copies it into
 * the Session, sets the company filter and opens the queries that decide where the user starts.
 * SwitchSessionUser runs the same login and then puts back the place in use, while
 * FindLocationOperator only reads the session. The rest creates the first administrator inside one
 * transaction and answers whether a user may work at a location.
 */
#include "session/LoginRoutines.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"

namespace quorbit {

// With 02 current and the code present in companies 01, 02 and 03, the order is 02, 01, 03. The
// second sort key settles which row comes first when the current company has none.
std::optional<Row> FindLoginUser(SessionContext ctx, const QString& code)
{
    // A code may be repeated per company; the current company's row comes first.
    return ctx.db.row(QStringLiteral("SELECT * FROM usuarios WHERE usr_codigo = ? "
                                      "ORDER BY CASE WHEN cia_codigo = ? THEN 0 ELSE 1 END, cia_codigo"),
                       {code, ctx.session.CurrentCompany});
}

// The checks run in the order code, password, state, so Inactive is only reported to someone who
// gave the right password. *user is written on Accepted alone; after any other result the caller's
// row is as it was.
CredentialCheck CheckCredentials(Tfdatamodulo& dm, const QString& userCode, const QString& password, Row* user)
{
    // Only the code is trimmed. The password goes to the encoding exactly as typed, so a space in
    // it counts.
    const auto row = FindLoginUser(dm, userCode.trimmed());
    if (!row)
        return CredentialCheck::UnknownUser;
    // Stored scrambled, compared exactly; other programs read the same column. A user
    // without a stored password is let in by no password at all: an empty one would
    // otherwise match it and approve anything the user holds the right to.
    const QString stored = row->value(QStringLiteral("usr_password")).toString();
    // The trim serves the blank test only; the comparison takes the column's text as it stands.
    if (stored.trimmed().isEmpty() || dm.EncodePassword(password) != stored)
        return CredentialCheck::WrongPassword;
    if (row->text(QStringLiteral("usr_estado")).trimmed() != QLatin1String("A"))
        return CredentialCheck::Inactive;
    // Callers that need just the verdict pass no row.
    if (user)
        *user = *row;
    return CredentialCheck::Accepted;
}

// The codes are trimmed so that they can be compared with the other trimmed codes of the session.
// ApplyLogin hands an empty list on as "no restriction".
QStringList UserCompanyCodes(Database& db, const QString& user)
{
    QStringList codes;
    const auto rows =
        db.rows(QStringLiteral("SELECT cia_codigo FROM usuario_compania WHERE usr_codigo = ? ORDER BY cia_codigo"),
                {user});
    for (const Row& r : rows)
        codes << r.value(QStringLiteral("cia_codigo")).toString().trimmed();
    return codes;
}

// The query is closed first so that it runs again with the new company and user. The list is built
// apart and then replaces the old one whole, so no location of a previous user stays in it. Both
// callers here pass reopen as false, having already placed qryLocalidades where they want it.
void LoadUserLocations(Tfdatamodulo& dm, const QString& company, const QString& user, bool reopen)
{
    dm.qryLocalidadesusuario.close();
    dm.qryLocalidadesusuario.open({company, user});
    QStringList codes;
    for (const Row& r : dm.qryLocalidadesusuario.rows())
        codes << r.value(QStringLiteral("loc_codigo")).toString().trimmed();
    dm.session().UserLocationCodes = codes;
    if (reopen)
        dm.ReopenLocations();
}

// The order matters: the user code is needed to read his companies, the companies to set the
// filter, and the filter must stand before the queries open. The default location and inventory
// type can only be looked for once those queries are open.
void ApplyLogin(Tfdatamodulo& dm, const Row& user)
{
    Session& s = dm.session();
    s.CurrentUser = user.text(QStringLiteral("usr_codigo")).trimmed();
    s.UserDefaultCompany = user.text(QStringLiteral("cia_defecto")).trimmed();
    s.UserDefaultLocation = user.text(QStringLiteral("loc_defecto")).trimmed();
    s.UserDefaultInventoryType = user.text(QStringLiteral("tpi_defecto")).trimmed();
    s.UserIsAdministrator = user.flag(QStringLiteral("usr_ind_administrador"));
    s.UserIsCashier = user.flag(QStringLiteral("usr_ind_cajero"));
    s.UserFollowUp = user.flag(QStringLiteral("indicador_seguimiento"));
    s.UserMaySeveralSessions = user.flag(QStringLiteral("usr_multiples_sesiones"));
    // Without the right to see costs the format is a bare asterisk. With it, costs use the format
    // of amounts, so AmountFormat has to be filled in before a login.
    s.CostFormat = user.flag(QStringLiteral("usr_ver_costo")) ? s.AmountFormat : QStringLiteral("*");
    s.UserCompanyCodes = UserCompanyCodes(dm.db(), s.CurrentUser);

    // Companies: the default company alone, else the user's companies (none: all).
    dm.SetCompanyFilter(s.UserDefaultCompany.isEmpty() ? s.UserCompanyCodes : QStringList{s.UserDefaultCompany});
    dm.OpenSessionQueries();  // the first company's handler reopens the user's locations

    // An empty default is not looked for, which leaves the query on the row where opening it put
    // it.
    if (!s.UserDefaultLocation.isEmpty())
        dm.qryLocalidades.locate(QStringLiteral("loc_codigo"), s.UserDefaultLocation);
    if (!s.UserDefaultInventoryType.isEmpty())
        dm.qry_tipos_inventario.locate(QStringLiteral("tpi_codigo"), s.UserDefaultInventoryType);

    // s is a reference, so CurrentCompany is read here as it stands after the queries were opened,
    // not as it was on entry.
    LoadUserLocations(dm, s.CurrentCompany, s.CurrentUser, false);
    dm.qryUsuarios.close();
    dm.qryUsuarios.open({s.CurrentUser});
}

// Nothing is written to the session: the person is identified but not logged in. A caller that
// wants him as the session's user passes the row to SwitchSessionUser.
std::optional<Row> FindLocationOperator(Tfdatamodulo& dm, const QString& userCode, const QString& password)
{
    Row user;
    if (CheckCredentials(dm, userCode, password, &user) != CredentialCheck::Accepted)
        return std::nullopt;
    const Session& s = dm.session();
    // The code comes from the row found, not from what was typed, so the membership is looked up
    // with the stored spelling.
    if (!UserHasLocation(dm, s.CurrentCompany, s.CurrentLocation, user.text(QStringLiteral("usr_codigo")).trimmed()))
        return std::nullopt;
    return user;
}

void SwitchSessionUser(Tfdatamodulo& dm, const Row& user)
{
    Session& s = dm.session();
    // These must be copies taken before ApplyLogin, which moves the session to the new user's own
    // defaults.
    const QString company = s.CurrentCompany;
    const QString location = s.CurrentLocation;
    const QString inventoryType = s.CurrentInventoryType;
    ApplyLogin(dm, user);
    // The login's companies are the user's own; the one in use stays even when it is
    // not among them, since he was found working at it.
    if (!company.isEmpty() && !dm.qry_companias.locate(QStringLiteral("cia_codigo"), company)) {
        // For example, a user of companies 01 and 02 takes over at 05: the lookup fails, the
        // filter becomes 05 alone and the queries open again on it.
        dm.SetCompanyFilter({company});
        dm.OpenSessionQueries();
    }
    // Location and inventory type are restored after the company, because changing the company
    // reopens the locations.
    if (!location.isEmpty())
        dm.qryLocalidades.locate(QStringLiteral("loc_codigo"), location);
    if (!inventoryType.isEmpty())
        dm.qry_tipos_inventario.locate(QStringLiteral("tpi_codigo"), inventoryType);
    // ApplyLogin loaded the list for the company it landed on; the restored company may be another
    // one, so the list is read again.
    LoadUserLocations(dm, s.CurrentCompany, s.CurrentUser, false);
}

// Users of every company and state are counted, so a single inactive one is enough to make this
// false.
bool NoUserDefined(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios")).toInt() == 0;
}

void CreateFirstAdministrator(Tfdatamodulo& dm, const QString& userCode, const QString& password)
{
    // Trimming comes before the empty test, so a code of spaces alone is refused; " ana " is
    // stored as "ANA".
    const QString code = userCode.trimmed().toUpper();
    if (code.isEmpty() || password.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar el usuario y el password."));
    Database& db = dm.db();
    const QString company = dm.session().CurrentCompany;
    Transaction t(db);
    // Asked again inside the transaction, because a user may have been added since the caller last
    // looked.
    if (!NoUserDefined(db))
        throw Refusal(QStringLiteral("Ya existe un usuario en el sistema."));
    const QString yes = QStringLiteral("S");
    db.insert(BaseTable(QStringLiteral("usuarios")), {{"usr_codigo", code},
                                                      {"usr_nombre", code},
                                                      {"cia_codigo", company},
                                                      {"usr_password", dm.EncodePassword(password)},
                                                      {"usr_estado", QStringLiteral("A")},
                                                      {"usr_ind_administrador", yes},
                                                      // the customer window asks for these rights
                                                      {"usr_crea_cliente", yes},
                                                      {"usr_modifica_cliente", yes},
                                                      {"usr_borra_cliente", yes},
                                                      // the main window's quick-access panel
                                                      {"usr_accesos_operaciones", yes},
                                                      {"usuarioid", 1}});
    // He works at every company of the new database, at each of its locations: the
    // one current at the first start comes first in the login's company selection.
    QStringList companies;
    // With 02 current and companies 01, 02 and 03 the list becomes 02, 01, 03; the contains test
    // keeps 02 from getting a second membership row. Without a current company the list stays
    // empty and the user is created with no memberships.
    if (!company.isEmpty()) {
        companies << company;
        for (const Row& c : db.rows(QStringLiteral("SELECT cia_codigo FROM companias ORDER BY cia_codigo"))) {
            const QString other = c.text(QStringLiteral("cia_codigo")).trimmed();
            if (!companies.contains(other))
                companies << other;
        }
    }
    for (const QString& each : companies) {
        db.insert(BaseTable(QStringLiteral("usuario_compania")), {{"cia_codigo", each}, {"usr_codigo", code}});
        QList<Row> memberships;
        const auto locations =
            db.rows(QStringLiteral("SELECT loc_codigo FROM localidades WHERE cia_codigo = ? ORDER BY loc_codigo"),
                    {each});
        for (const Row& l : locations)
            memberships << Row{{"cia_codigo", each},          {"loc_codigo", l.text(QStringLiteral("loc_codigo"))},
                               {"usr_codigo", code},          {"usr_factura_contado", yes},
                               {"usr_factura_credito", yes},  {"usr_recibo_ingreso", yes},
                               {"usr_recibo_inicial", yes}};
        // A company without locations still gets its usuario_compania row, but there is no batch
        // to insert.
        if (!memberships.isEmpty())
            db.insertBatch(BaseTable(QStringLiteral("usuarios_localidades")), memberships);
    }
    // A new database's sample opens its drawer in a shift made before anyone could log
    // in: the shift (and so its partial close and count) becomes the administrator's.
    db.execute(QStringLiteral("UPDATE cuadre_caja_moneda SET usr_codigo = ? WHERE cca_estado = ? AND "
                              "usr_codigo NOT IN (SELECT usr_codigo FROM usuarios)"),
               {code, QStringLiteral("A")});
    // User, memberships and shift are committed together; an exception on the way never gets here.
    t.commit();
}

// The values are compared as given, so trimming is up to the caller. FindLocationOperator uses the
// result only as a yes or no.
std::optional<Row> UserHasLocation(SessionContext ctx, const QString& company, const QString& location,
                                   const QString& user)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM usuarios_localidades WHERE cia_codigo = ? AND loc_codigo = ? "
                                      "AND usr_codigo = ?"),
                       {company, location, user});
}

// Each check with a user logged in reopens the shared qryUsuariosLocalidad and leaves it on the
// location asked about. Its parameters go in the order company, user, location, unlike those of
// UserHasLocation.
bool UserMayUseLocation(Tfdatamodulo& dm, const QString& location)
{
    const Session& s = dm.session();
    if (s.CurrentUser.trimmed().isEmpty())
        return true;
    dm.qryUsuariosLocalidad.close();
    dm.qryUsuariosLocalidad.open({s.CurrentCompany, s.CurrentUser, location.trimmed()});
    return !dm.qryUsuariosLocalidad.isEmpty();
}

void CheckLocationAccess(Tfdatamodulo& dm, const QString& location)
{
    if (!UserMayUseLocation(dm, location))
        throw Refusal(QStringLiteral("Usted no tiene acceso a esta localidad."));
}

}  // namespace quorbit
