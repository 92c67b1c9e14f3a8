#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

namespace quorbit {

// The checks that run before an invoice is saved, in their order, with no
// transaction open: a refusal throws a Refusal whose focus names the box to put the
// cursor in (empty: none); a question answered No throws SilentAbort.
// `totals` are the totals as recalculated for the save. Notices that do not stop the
// save (lines below the minimum price) are shown here too. A credit invoice leaves
// with its agreement completed: an amount of 0 becomes the net total, otherwise the
// agreement counts from the invoice date and the cashier confirms it.
// The refusal of a compulsory agreement not yet typed names this instead of a box:
// the screen opens the agreement frame.
inline constexpr char kOpenAgreementFrame[] = "BitBtn6";

void CheckInvoiceBeforeSave(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals);

// An invoice is saved with at least one line of an article: its document number,
// e-NCF and e-CF are accounted for, and a document without lines would take them for
// nothing. Refusal "Debe especificar al menos un artículo." with the cursor on the
// item grid otherwise. CheckInvoiceBeforeSave runs it first; the save runs it again
// before its transaction begins.
void CheckInvoiceHasLines(const SaleDocument& doc);

}  // namespace quorbit
