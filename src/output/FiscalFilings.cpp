#include "output/FiscalFilings.h"

#include "platform/Errors.h"

namespace quorbit {

FiscalFilingResult Get607(SessionContext, const FiscalFilingRequest&)
{
    throw UserError(QStringLiteral("Opción no disponible."));
}

FiscalFilingResult Get608(SessionContext, const FiscalFilingRequest&)
{
    throw UserError(QStringLiteral("Opción no disponible."));
}

ReportDocument GetAnexoIT1(SessionContext, const FiscalFilingRequest&)
{
    throw UserError(QStringLiteral("Opción no disponible."));
}

}  // namespace quorbit
