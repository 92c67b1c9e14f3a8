#pragma once

#include "preinvoices/PreInvoiceGrid.h"
#include "sales/InterestRule.h"
#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"
#include "sales/ItemGridRuleSet.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <memory>
#include <optional>

namespace quorbit {

// The item grid of the pre-invoice that shows the financing interest inside each
// line's price. The price is typed without interest ("Precio"); the interest rule
// (sales/InterestRule.h) spreads the header's initial amount over the lines by their
// costs and builds the interest of the instalments into a hidden price with interest,
// from which the line's net price, ITBIS, total and the footer are computed. The
// pre-invoice's own cell rules do the rest, on the price without interest.

// 21 columns: "Código", "Descripción del Artículo", "UNM", "Cant.", "Precio",
// "%Descto", "ITBIS", "Total", "RETIRO", then hidden: stock control, stock, unit cost,
// ITBIS flag, base quantity, net price, the price without interest as entered (the
// base of a change of currency), the maximum discount, the price permission, the
// price with interest, the initial's share of one unit and the article's reference.
const ItemGridLayout& InterestTransparentPreInvoiceItemGridLayout();

// The pre-invoice grid's state, with the header's interest block.
struct InterestTransparentPreInvoiceGridState : PreInvoiceGridState {
    // The header's boxes as read before each rule runs: the initial amount, the
    // interest percent per instalment and the instalments (an empty box reads 0).
    Money initialAmount;
    double interestPercent = 0;
    double instalments = 0;
    // ExternalCodesFlag: the lines carry no interest, the financed balance does.
    bool externalCodes = false;
    // The terms the lines were last priced with: a change of the header's boxes takes
    // effect at the next accepted price (or the save), a load sets the stored ones.
    std::optional<InterestTerms> pricedTerms;

    InterestTerms terms() const { return {initialAmount.toDouble(), interestPercent, instalments, externalCodes}; }
};

// Every line priced with the header's terms (the rule's share and price with
// interest, for each line with a quantity), which the state keeps as the priced ones.
void PricePreInvoiceLinesWithInterest(SaleDocument& doc, InterestTransparentPreInvoiceGridState& state);

// Leaving the price cell with a price without interest: the cost read again (in the
// document's currency and the line's unit); the article must exist ("Articulo no
// encontrado."); the price must be above the cost unless the article may be sold
// below it, and reach the minimum of the article's cost markup and minimum sale
// margin ("Precio de venta no válido. Verifique margen mínimo."); a refused price
// goes back to the list price. Then every line priced with interest, the line's net
// price, and the price as entered (without interest) kept for a change of currency.
void InterestTransparentPreInvoicePriceLeave(SessionContext ctx, SaleDocument& doc,
                                             InterestTransparentPreInvoiceGridState& state, int row);

// The cursor leaving the grid from `row`: its price checked against the cost and the
// minimum sale margin (cost × (1 + margin / 100)), then every line with an article
// needs a quantity and a price.
std::optional<GridExitStop> InterestTransparentPreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row);

// A line deleted: the lines that remain priced again with the terms they were priced
// with (the header's when they never were), then recomputed.
PreInvoiceRecalculation InterestTransparentPreInvoiceLineDeleted(SessionContext ctx, SaleDocument& doc,
                                                                 InterestTransparentPreInvoiceGridState& state);

// The header's currency exit: the prices without interest converted from the price
// as entered, the costs read again in the document's currency, every line priced
// again with the terms it was priced with, then the lines and totals recomputed.
PreInvoiceRecalculation InterestTransparentPreInvoiceCurrencyChanged(SessionContext ctx, SaleDocument& doc,
                                                                     InterestTransparentPreInvoiceGridState& state,
                                                                     PreInvoicePriceCurrency& priceCurrency);

// Before a save: lines priced with other terms than the header's are priced again
// with the header's, then every line and the totals are recomputed. On instalments
// the payment plan keeps those terms: the header's instalments, its initial when the
// plan splits none, and the plan recomputed on the new total.
PreInvoiceRecalculation PrepareInterestTransparentPreInvoiceSave(SessionContext ctx, SaleDocument& doc,
                                                                 InterestTransparentPreInvoiceGridState& state);

// The item-grid policy: the pre-invoice's rules on the price without interest, the
// price cell and the grid's exit above, deleting a line re-prices the rest.
ItemGridPolicy InterestTransparentPreInvoiceItemGridPolicy(
    std::shared_ptr<InterestTransparentPreInvoiceGridState> state, PriceEntryCheck priceCheck = PriceEntryCheck());

}  // namespace quorbit
