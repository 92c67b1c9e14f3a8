#include "ecf/InvoiceEcfFiller.h"

#include "platform/Errors.h"

namespace quorbit {

void GeneraFacturaXML_Local_E31(SessionContext, EcfIssueValues&)
{
    throw UserError(QStringLiteral("El llenado del e-CF no está disponible."));
}

void GeneraXMLResumenFCE(SessionContext, EcfIssueValues&)
{
    throw UserError(QStringLiteral("El llenado del resumen no está disponible."));
}

}  // namespace quorbit
