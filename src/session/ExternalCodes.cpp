/*
 * Fills the session's external company and location codes from one row of `localidades`, each
 * falling back on its own to the session's current code when blank.
 */
#include "session/ExternalCodes.h"

#include "platform/Database.h"

namespace quorbit {

void LoadExternalCodes(SessionContext ctx, const QString& location)
{
    Session& s = ctx.session;
    const auto row = ctx.db.row(QStringLiteral("SELECT COALESCE(cia_codigo_externa, '') cia_codigo_externa, "
                                                "COALESCE(loc_codigo_externa, '') loc_codigo_externa "
                                                "FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
                                 {s.CurrentCompany, location});
    // A missing row and a blank column both end as an empty string here, so one test below covers
    // both. COALESCE and trimming make null or spaces count as blank.
    const QString company = row ? row->text(QStringLiteral("cia_codigo_externa")).trimmed() : QString();
    const QString externalLocation = row ? row->text(QStringLiteral("loc_codigo_externa")).trimmed() : QString();
    s.ExternalCompanyCode = company.isEmpty() ? s.CurrentCompany : company;
    if (externalLocation.isEmpty()) {
        s.ExternalLocationCode = s.CurrentLocation;
        s.ExternalCodesFlag = false;
    } else {
        s.ExternalLocationCode = externalLocation;
    }
}

}  // namespace quorbit
