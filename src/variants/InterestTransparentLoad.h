#pragma once

#include "invoicing/InvoiceHeader.h"
#include "sales/ReferenceDocuments.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"
#include "variants/InterestTransparentGrid.h"
#include "variants/InterestTransparentHeader.h"

namespace quorbit {

// What the interest-transparent invoice screen adds to the invoice's load, its
// imports and its advances: the standard routines (InvoiceNumberExit,
// ReferenceNumberExit, CreditApplicationExit, the advance rules) run first, and these
// put this screen's values beside what they brought: each line's price without
// interest and share of the initial, the header's interest, initial and instalments,
// and the terms the lines were priced with. Every value is bound; a failing query
// throws DatabaseError.

// A saved invoice the standard load put into the document (doc.loadedKey): each
// line's price without interest, share of the initial, ITBIS percent and price
// permission, and the plan's grace instalments. With a stored plan the header shows
// its initial plus the advance taken into it ("#,0.00"), its instalments and, when
// above 0, its financing percent; the lines count as priced with those terms, so that
// saving the invoice again keeps their prices. Without a plan the header is left
// as the exits made it.
void ApplyInterestTransparentInvoiceLoad(SessionContext ctx, SaleDocument& doc, InterestTransparentHeader& header,
                                         InterestTransparentGridState& grid);

// A quotation or pre-invoice the standard import put into the document. A quotation
// brings prices that carry no interest: each becomes its line's price without interest
// and the header's three boxes stay as they are. A pre-invoice brings its interest,
// initial and instalments into the header and its lines' prices without interest and
// shares (ReadPreInvoice); its prices with interest count as priced with those terms.
// Every line takes its article's ITBIS percent (the company's when the article has
// none, none on the special regime) and price permission.
void ApplyInterestTransparentReference(SessionContext ctx, const ReferenceDocument& ref, SaleDocument& doc,
                                       InterestTransparentHeader& header, InterestTransparentGridState& grid);

// Pre-invoices the picker merged: each line keeps its price without interest (its
// price when it has none: a pre-invoice without interest) and share, and takes its
// article's ITBIS percent and price permission. The header stays as it is: pre-invoices
// of other terms may have been merged, so the save prices the lines with the header's.
void ApplyInterestTransparentMergedPreInvoices(SessionContext ctx, SaleDocument& doc,
                                               InterestTransparentGridState& grid);

// A credit application the standard import accepted (doc.creditApplicationNumber):
// its goods become the lines at the application's own price (the price without
// interest, the price and the net price), without discount or ITBIS and with the
// application's line total, the stock of the line's warehouse and the stock control;
// a stock-controlled line asking more than the stock is marked sold without it. The
// header takes the application's initial ("#,###,##0.00") and instalments, both
// accepted. Nothing is recomputed: the next price accepted or the save does it.
void ApplyInterestTransparentCreditApplication(SessionContext ctx, SaleDocument& doc,
                                               InterestTransparentHeader& header, InterestTransparentGridState& grid);

// "Anticipo" on a credit document whose initial is not above 0: Refusal "Antes debe
// digiar el monto del inicial." in the initial box.
void CheckInterestTransparentAdvancesMayOpen(const SaleDocument& doc, const InterestTransparentHeader& header);

}  // namespace quorbit
