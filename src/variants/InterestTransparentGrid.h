#pragma once

#include "sales/InterestRule.h"
#include "sales/InvoiceAmounts.h"
#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"
#include "sales/ItemGridRuleSet.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace quorbit {

// The item grid of the invoice that shows the financing interest inside each item's
// price: the price is typed without interest ("Precio S.I."), and the interest rule
// (sales/InterestRule.h) spreads the down payment over the lines and builds the
// interest into the price the line is sold at ("Precio"). The rules work on the
// SaleDocument's lines and read the header values the document carries (document
// type and its credit and stock flags, fiscal receipt type, NCF, customer's ITBIS
// and offers, currency rate, date, price list, credit application, the settings) and
// the state below; they refuse with a Refusal whose focus is the field of the cell
// the cursor goes to, and show their plain messages and questions through the
// session's prompt (never inside a transaction).

// 29 columns: "Alm", "Artículo", "Descripción del Artículo", "Serie", "UNM",
// "Cantidad", "Precio S.I.", "Precio", "%Des", "ITBIS", "Total", "RETIRO", then
// hidden: stock control, stock, unit cost, ITBIS flag, base quantity, commission,
// net price, line, sub-line, comment, standard cost, the initial's share and the
// ITBIS percent; the price permission shown without heading at the row's end; and
// hidden again the outside-limits and out-of-stock marks and the first proposed
// price.
const ItemGridLayout& InterestTransparentItemGridLayout();

// What the grid's rules read of the screen beyond the document, and what they keep.
struct InterestTransparentGridState {
    // The header's financing boxes, as read before each rule runs: the initial amount
    // (down payment), the interest percent per instalment and the instalments.
    Money initialAmount;
    double interestPercent = 0;
    double instalments = 0;
    // ExternalCodesFlag: the lines carry no interest, the financed balance does.
    bool externalCodes = false;
    // The customer buys at the wholesale minimum margin (clt_precio_pormayor).
    bool customerWholesalePrice = false;
    // The save button is enabled: the out-of-stock message of the recalculation is
    // shown only then.
    bool saveEnabled = true;

    // What the rules keep. The terms the lines were last priced with: a change of
    // the interest percent takes effect at the next accepted price, so that the save
    // can tell whether the lines must be priced again.
    std::optional<InterestTerms> pricedTerms;
    // The articles the last recalculation with the stock check found without stock.
    QStringList articlesWithoutStock;

    // The terms of the header as they stand now.
    InterestTerms terms() const { return {initialAmount.toDouble(), interestPercent, instalments, externalCodes}; }
};

// Loads the settings the grid reads: the invoice settings of the session's user (no
// user row gives neither right), whether typed prices include ITBIS, the maximum
// discount's check over the price, the values shown beside the line, and the stock
// control of the billing parameters overridden by the division's own ("S" on, "N"
// off, anything else keeps the parameter); the external-codes flag of the session.
void LoadInterestTransparentGridSettings(SessionContext ctx, SaleDocument& doc, InterestTransparentGridState& state);

// ---------------------------------------------------------------------------
// The cells' rules, in the order the grid runs them. Each works on doc.lines[row].

// Leaving the warehouse cell with a code: the warehouse must exist for the user
// (entry.findWarehouse), invoice and belong to the current location; a refused code
// is emptied.
void InterestTransparentWarehouseLeave(SessionContext ctx, SaleDocument& doc, int row, const CellLeaveEntry& entry);

// Leaving the article cell with a code: a credit document needs its instalments
// first; then the invoice's checks before an article (another row, document type,
// credit application). A bar code or serial number becomes its article's code, an
// unknown code opens the lookup; an article not in use (or still unknown) is refused
// and emptied. The line takes the article's description, delivery flag, ITBIS flag
// and percent (none on the special regime; the company's rate when the article has
// none), price permission, standard-cost fraction and unit; the price without
// interest is proposed (offer price, else the list price of the header's price list
// with the offer's discount) for another article, or for the same one without a
// price when it is not priced by unit; then the stock flag, commission, line and
// sub-line, the credit application's check and the warehouse's stock and cost (in
// the invoice's currency). The offer of the invoice's date for the line's quantity
// gives the minimum margin. Returns the article row, nothing for an empty cell.
std::optional<Row> InterestTransparentArticleLeave(SessionContext ctx, SaleDocument& doc,
                                                   const InterestTransparentGridState& state, int row,
                                                   const CellLeaveEntry& entry);

// Leaving the unit cell: an article priced by unit needs a unit; the unit must exist
// and, when not the article's own, have a conversion (without one it is emptied).
// An article priced by unit takes its price in the unit as its price without
// interest (and first proposed price), unless it has a price and the unit is the one
// the cell was entered with.
void InterestTransparentUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& unitBeforeEdit);

// Leaving the quantity cell: a line with an article needs a quantity above 0
// ("Debe especificar una cantidad.!", the cursor staying). Then the offer for the quantity gives the
// minimum margin; a unit without conversion is shown, emptied and the cursor goes to
// it (the step stops there); otherwise the invoice's quantity rule (warehouse, cost
// and quantity in base units, stock, assembled articles).
std::optional<LineField> InterestTransparentQuantityLeave(SessionContext ctx, SaleDocument& doc, int row,
                                                          const ItemGridPolicy& policy);

// Leaving the price cell with a price without interest: the cost read again, in the
// invoice's currency and the line's unit; the price must be above it unless the
// article may be sold below cost, and within the user's maximum discount of the
// first proposed price (question when the discount also limits prices). Then the
// interest rule prices every line with the header's terms, which the state keeps,
// and the lines are recomputed (no stock check). Returns the totals; nothing without
// a price.
std::optional<InvoiceTotals> InterestTransparentPriceLeave(SessionContext ctx, SaleDocument& doc,
                                            InterestTransparentGridState& state, int row);

// Leaving the cell of the price with interest: it must be above 0 (the cursor goes
// to the price without interest) and the line needs an article; the net price by the
// ITBIS rule; the net price must be above the cost unless the article may be sold
// below it; the commission follows the price down from the list price and a
// standard cost follows the net price; a price below the minimum (below the offer's
// price when that is lower) asks whether to send it for authorisation: a Yes marks
// the line, a No sets both prices to 0 and refuses.
void InterestTransparentPriceWithInterestLeave(SessionContext ctx, SaleDocument& doc,
                                               const InterestTransparentGridState& state, int row);

// The minimum price of a line: its cost with the article's cost markup, then the
// running offer's minimum margin; else for a customer at wholesale prices the
// article's wholesale minimum margin when it has one; else the credit markup on a
// credit document or the minimum sale margin on a cash one.
double InterestTransparentMinimumPrice(const SaleDocument& doc, const InterestTransparentGridState& state,
                                       double unitCost, const Row& article);

// Leaving the discount cell: a discount below 0 and one above the location's maximum
// refuse ("Descuento no válido para esta localidad.!"); a discount above the
// offer's and the user's maximum asks (a No empties it and refuses with the cursor on
// the price). Then the line's ITBIS and total, and the totals of every row but the
// last with the location's maximum-sale warning.
InvoiceTotals InterestTransparentDiscountLeave(SessionContext ctx, SaleDocument& doc, int row);

// Where Enter, Up and Down take the cursor: an empty article cell refuses; otherwise
// as on the invoice's grid.
std::optional<NextCell> InterestTransparentNextCell(const SaleDocument& doc, const ItemGridLayout& layout, int row,
                                                    int column);

// `Recalcular`: every line's cost (from the warehouse, in the invoice's currency and
// the line's unit, when it has none or the stock is checked), net price, ITBIS and
// total, then the totals of every row. With checkStock, the articles whose quantity
// exceeds the stock (stock-controlled lines not delivered later, of a document that
// moves stock, without back orders) go to the state's list, which is shown when the
// save is enabled and stock is controlled.
RecalculationResult InterestTransparentRecalculate(SessionContext ctx, SaleDocument& doc,
                                                   InterestTransparentGridState& state, bool checkStock);

// A line deleted: the lines that remain priced again with the terms they were priced
// with (the header's when they never were), then recomputed without the stock check.
RecalculationResult InterestTransparentLineDeleted(SessionContext ctx, SaleDocument& doc,
                                                   InterestTransparentGridState& state);

// ---------------------------------------------------------------------------
// The grid's policy

// The item-grid policy of the interest-transparent invoice: the rules above over the
// state the screen keeps (shared with it), the article's ITBIS rate, offers on the
// article and quantity, deleting a line with the right (a supervisor's without it).
// A typed price is approved by the grid's shared price check unless a check is given
// here (then that check approves it); a line whose article's price may not be typed
// takes no character.
ItemGridPolicy InterestTransparentItemGridPolicy(std::shared_ptr<InterestTransparentGridState> state,
                                                 PriceEntryCheck priceCheck = {});

}  // namespace quorbit
