#pragma once

#include "ecf/EcfIssueValues.h"
#include "session/SessionContext.h"

namespace quorbit {

// Fills the e-CF of the saved invoice of `v` (its type from v.ecfType) from the
// invoice's rows and the values the issue prepared, and writes it unsigned to the
// location's e-CF folder (and, for a consumer invoice under 250,000, the same
// document to the summary folder). Sets v.ecfFilePath, v.fullEcfCopyPath and
// v.fullEcfCopyName (summary case), v.signatureDateText (the FechaHoraFirma text),
// v.totalAmountText, and cuts v.issuerRnc and v.buyerTaxId to 11 characters.
// Throws UserError on a database, data or file failure (a line whose article is
// missing, a type-31 buyer without RNC, text XML cannot carry, a folder that cannot
// be written).
void GeneraFacturaXML_Local_E31(SessionContext ctx, EcfIssueValues& v);

// Fills the consumer-invoice summary (RFCE) of the same invoice after the full e-CF
// was signed (v.securityCode known), and writes it unsigned over the main file
// (v.ecfFilePath). Sets v.totalAmountText.
void GeneraXMLResumenFCE(SessionContext ctx, EcfIssueValues& v);

}  // namespace quorbit
