#pragma once

#include "session/SessionContext.h"

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// ---------------------------------------------------------------------------
// Routines behind the login window

// Outcome of one press of "&Aceptar".
enum class CredentialCheck { Accepted, UnknownUser, WrongPassword, Inactive };

// Looks the user up by code (whatever his state) and compares the scrambled
// password with usr_password exactly; a user without a stored password (empty or
// none) never passes (WrongPassword). On Accepted, *user holds his row.
CredentialCheck CheckCredentials(Tfdatamodulo& dm, const QString& userCode, const QString& password,
                                 Row* user = nullptr);

// The user of that code, whatever his state; a code repeated per company gives the
// current company's row first.
std::optional<Row> FindLoginUser(SessionContext ctx, const QString& code);

// The companies of the user's usuario_compania rows, in company order; empty when
// there is none.
QStringList UserCompanyCodes(Database& db, const QString& user);

// The session's UserLocationCodes := the user's location codes of the company; with
// reopen, the user's locations of the current company are reopened.
void LoadUserLocations(Tfdatamodulo& dm, const QString& company, const QString& user, bool reopen);

// Makes the accepted user the session's user: identity and rights, defaults,
// company filter, the company, location and inventory type he starts on, his
// location list, and qryUsuarios on his row.
void ApplyLogin(Tfdatamodulo& dm, const Row& user);

// The operator of a screen that asks who is typing: the row of the user of that
// code and password when he is active and may work at the current company and
// location (a row of usuarios_localidades); nothing otherwise, whichever check failed.
std::optional<Row> FindLocationOperator(Tfdatamodulo& dm, const QString& userCode, const QString& password);

// Makes the user the session's user as a login does (identity, rights, his
// locations), the company, location and inventory type in use kept.
void SwitchSessionUser(Tfdatamodulo& dm, const Row& user);

// True when the usuarios table has no user at all.
bool NoUserDefined(Database& db);

// Creates the first administrator (active, administrator flag set) with the
// password stored scrambled, a member of the current company and of each of its
// locations. Refuses (Refusal) a blank code or password, and when a user exists by
// now.
void CreateFirstAdministrator(Tfdatamodulo& dm, const QString& userCode, const QString& password);

// The user's usuarios_localidades row of that company and location (the caller
// reads the per-location rights from it).
std::optional<Row> UserHasLocation(SessionContext ctx, const QString& company, const QString& location,
                                   const QString& user);

// True when no user is logged in or the current user may work at that location of
// the current company.
bool UserMayUseLocation(Tfdatamodulo& dm, const QString& location);

// Throws Refusal "Usted no tiene acceso a esta localidad." when the logged-in user
// may not work at that location.
void CheckLocationAccess(Tfdatamodulo& dm, const QString& location);

}  // namespace quorbit
