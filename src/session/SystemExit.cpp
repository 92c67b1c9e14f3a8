/*
 * Ends the program by marking the session as leaving, logging the exit with company and location,
 * and finally closing the data module.
 */
#include "session/SystemExit.h"

#include "session/AuditLog.h"
#include "session/DataModule.h"

namespace quorbit {

void LeaveSystem(Tfdatamodulo& dm)
{
    Session& s = dm.session();
    s.Leaving = true;
    LogProcess(dm, QStringLiteral("salidadelsistema"), QStringLiteral("erp"), QStringLiteral("0"),
               s.CompanyName + QStringLiteral(" | ") + s.LocationDescription, false);
    dm.CloseAndTerminate();
}

}  // namespace quorbit
