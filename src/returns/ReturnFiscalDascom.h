#pragma once

#include "output/FiscalPrinterSetup.h"
#include "returns/ReturnPrint.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorbit {

// The fiscal credit note of a return or credit note on the DASCOM printer
// (PuntoVenta_ifdascom): a fixed list of SendCmd texts on the printer the window
// opened. The receipt class is checked on the stored three-character ncf_codigo.
// A document already marked printed or holding a nif_factura row gets no second
// note: the report prints instead. A price or quantity that does not fit its 10 or 8
// digits is refused before the first command; a command answered with a non-zero
// status or error ends the list there and names the command, nothing marked. A note
// that went out marks the document printed (dev_impresa 'S') in a short transaction
// of its own. Refuses to run inside an open transaction. shownRnc gives the RNC the
// window shows (editrnc) at the time of the print; unset or blank, the id is the
// invoice's walk-in cédula.
std::unique_ptr<ReturnFiscalOutput> MakeReturnDascomOutput(FiscalPrinterSetup& printer,
                                                           std::function<QString()> shownRnc = {});

// The DASCOM commands of the document, in order, from "iS0" to "199"; customerName is
// the name the window shows, shownRnc its RNC. Throws UserError for an amount that
// does not fit.
QStringList ReturnDascomCommands(SessionContext ctx, const ReturnPrintData& data, const QString& customerName,
                                 const QString& shownRnc);

// "/2" when the stored invoice NCF is of the B01 series, else "/3" (an e-NCF, E31
// included): the rule of the invoice's own receipt (DascomTaxCreditSeries), so that a
// document and its credit note go out as the same kind.
QString ReturnDascomReceiptKind(const QString& invoiceNcf);

}  // namespace quorbit
