#pragma once

#include "output/FiscalPrinterSetup.h"
#include "returns/ReturnPrint.h"
#include "session/FiscalNumbering.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorbit {

// What the Epson credit note takes from the window besides the printed document.
struct ReturnEpsonShown {
    std::function<QString()> taxId;   // editrnc; when filled it is the customer's id
    std::function<int()> copies;      // editcopias read as a count; above 7 reads as 0
};

// The NCF type a receipt type counts as: an e-NCF type as the NCF type it replaces
// (E31 as B01, E32 as B02, E34 as B04); any other is itself.
QString CountsAsNcfType(const QString& receiptType);

// The copy characters of a return's receipt type, the copies typed and the invoice's
// NCF (its type is the reference): the stored types first, then the NCF types they
// count as. Nothing when no row applies.
std::optional<FiscalCopyChars> ReturnCopyChars(SessionContext ctx, const QString& receiptType, int copies,
                                               const QString& invoiceNcf);

// The Epson fiscal credit note of a return or credit note (PuntoVenta_if) on the
// printer the window opened; the port stays as the window opened it. A document
// already printed or with a nif_factura row gets no second note: the report prints
// instead. What can fail (the receipt type, the copies' equivalence, a line without
// quantity, the payment method) is refused before anything is sent; every wait is
// bounded (WaitEpsonReady, `readyTimeoutMs` when 0 or more); a stop writes the
// audit row "errorimpresionfiscal", and once the note is open it is cancelled (0A 07)
// first. The note counts as out only when the printer's last number moved on to a
// non-blank one: then the document is marked printed and that number recorded with
// InsNIF, in a short transaction of its own.
std::unique_ptr<ReturnFiscalOutput> MakeReturnEpsonOutput(FiscalPrinterSetup& printer, ReturnEpsonShown shown = {},
                                                          int readyTimeoutMs = -1);

}  // namespace quorbit
