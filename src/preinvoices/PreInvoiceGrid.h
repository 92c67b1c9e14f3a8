#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceGridRules.h"
#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"
#include "sales/ItemGridRuleSet.h"
#include "sales/SaleDocument.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorbit {

// The pre-invoice's item grid: its 20 columns, its line rules and its totals. The
// rules work on the SaleDocument's lines and on the window's grid state below; they
// show their plain messages through the session's prompt (never inside a
// transaction) and refuse with a Refusal whose focus is the field of the cell the
// cursor goes to. A pre-invoice has no fiscal receipt type: a line bears ITBIS when
// the customer pays it, the article bears it and the location issues NCF, and a
// typed price includes it when the billing parameters show ITBIS apart as well.

// "Artículo", "Descripción del Artículo", "Referencia", "UNM", "Cantidad", "Precio",
// "%D.", "Impuesto", "Total", "RETIRO", then ten hidden columns: stock control,
// stock, unit cost, ITBIS flag, base quantity, net price, the price as entered, the
// maximum discount, the price-change permission and the minimum price.
const ItemGridLayout& PreInvoiceItemGridLayout();

// What the grid's rules read of the pre-invoice window beyond the document.
struct PreInvoiceGridState {
    QString warehouse;          // the header's warehouse: stock and cost of every line
    bool delivery = false;      // "DELIVERY" ticked: every new article goes out by delivery note
    bool stockControl = false;  // par_controlar_existencia_pos
    double interestRate = 0;    // par_porciento_interes, percent per instalment
    QString stateWord;          // "P" a document that may be saved, "A" authorised or applied, "N" rejected
    // The save buttons: off after a quantity refused for the stock, on again after a
    // confirmed quantity of a document that may be saved.
    bool saveEnabled = true;
};

// Loads the window's settings the grid reads: the invoice settings, the operator's
// right to change prices at the current location (none without a row of
// usuarios_localidades), and from the billing parameters whether typed prices include
// ITBIS, the values shown beside the line, the stock control and the interest rate.
void LoadPreInvoiceGridSettings(SessionContext ctx, SaleDocument& doc, PreInvoiceGridState& state);

// The currency the pre-invoices' prices were entered in: the currency of the first
// currency exit of the session, kept for every pre-invoice window of the session.
class PreInvoicePriceCurrency {
public:
    const QString& code() const { return m_code; }
    // A currency exit with a currency: the first sets it; it is never cleared.
    void noteCurrencyExit(const QString& currency);

private:
    QString m_code;
};

// ---------------------------------------------------------------------------
// The cells' rules, in the order the grid runs them. Each works on doc.lines[row].

// Leaving the article cell. Empty: the line bears ITBIS, nothing else. A code needs a
// payment term; a code on another row is refused; a bar code or serial number becomes
// its article's code, an unknown code opens the lookup (entry.lookupArticle) and an
// article still unknown is refused. Then the line takes the article's description,
// reference, unit, maximum discount, price permission, delivery flag (always "S"
// while DELIVERY is ticked), ITBIS and stock-control flags; its price is proposed
// (offer price, else the list price with the offer's discount) unless the same
// article keeps a price it has, and the stock and cost come from the header's
// warehouse, the cost in the document's currency. Returns the article row, nothing
// for an empty cell.
std::optional<Row> PreInvoiceArticleLeave(SessionContext ctx, SaleDocument& doc, const PreInvoiceGridState& state,
                                          int row, const CellLeaveEntry& entry);

// Leaving the unit cell: the unit must exist and, when it is not the article's own,
// have a conversion (without one the unit is emptied); both refusals send the cursor
// to the quantity. An article priced by unit takes its price in the unit.
void PreInvoiceUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& unitBeforeEdit);

// Leaving the quantity cell: a line with an article needs a quantity above 0
// ("Debe especificar una cantidad.", the cursor staying). With a quantity: the list price of an article whose price
// may not be changed, the offer for the quantity, the unit's factor (a missing
// conversion is shown, the unit emptied and the unit field returned: the cursor goes
// there), a related party's price at cost + 1, the cost and quantity in base units,
// then the stock: a stock-controlled quantity above it empties the quantity, turns
// the save off and refuses; a confirmed quantity turns it on for a pending document.
std::optional<LineField> PreInvoiceQuantityLeave(SessionContext ctx, SaleDocument& doc, PreInvoiceGridState& state,
                                                 int row);

// Leaving the price cell: the price must be above the cost unless the article may be
// sold below it, and (unless the customer is a related party) not below the minimum
// by the margin of the payment term, which the line keeps; a refused price goes back
// to the list price. Then the net price and the price as entered.
void PreInvoicePriceLeave(SessionContext ctx, SaleDocument& doc, int row);

// Leaving the discount cell: a discount below 0 is refused ("Descuento no valido para
// esta localidad"); one above the article's maximum is shown and set to 0; one above
// the location's maximum is refused.
void PreInvoiceDiscountLeave(SessionContext ctx, SaleDocument& doc, int row);

// The save's check of a row that holds anything: an article that exists ("Articulo no
// encontrado."), a quantity ("Debe especificar una cantidad.") and a price
// ("Debe especificar un precio.") above 0, and no discount below 0; each refused with
// the cell to correct. `priceField` is the price the clerk types (the price without
// interest on a grid that builds the interest into its prices).
void PreInvoiceRowComplete(SessionContext ctx, const SaleDocument& doc, int row,
                           LineField priceField = LineField::Price);

// Where Enter, Up and Down take the cursor (NextCellStep's contract): the article and
// unit cells to the quantity, the cells before the discount one to the right, from
// the discount on to the next row's article cell, appending a row on the last; a
// line without quantity or price is shown, one without quantity refused.
std::optional<NextCell> PreInvoiceNextCell(SessionContext ctx, const SaleDocument& doc, const ItemGridLayout& layout,
                                           int row, int column);

// The cursor leaving the grid from `row`: its price checked against the cost and the
// minimum by margin (a refused price goes back to the list price), then every line
// with an article needs a quantity and a price.
std::optional<GridExitStop> PreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row);
// The same with the minimum by the articulos column `marginColumn` (empty: the payment
// term's), refused with `belowMinimum`.
std::optional<GridExitStop> PreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row,
                                               const QString& marginColumn, const QString& belowMinimum);

// The price checks of the price cell and of the cursor leaving the grid on a line's
// price (`line.price`): above the cost unless the article may be sold below it
// ("El precio debe ser mayor que el costo."), then, with a margin above 0, not below
// the minimum (cost + cost × markupPercent / 100) × (1 + margin / 100), which the line
// keeps, unless `exempt` (`belowMinimum` otherwise). A refused price goes back to the
// article's list price, and the refusal's focus is the price.
void CheckPreInvoicePrice(SaleLine& line, const Row& article, double margin, const QString& belowMinimum,
                          double markupPercent, bool exempt);

// A character typed into the price cell, after the price approval: only a line whose
// article lets its price be typed takes it.
bool PreInvoicePriceTypable(const SaleDocument& doc, int row);

// ---------------------------------------------------------------------------
// Recalculation and currency

struct PreInvoiceRecalculation {
    InvoiceTotals totals;
    Money expected;                      // what a credit pre-invoice must reach (aMinimo only)
    bool interestBelowExpected = false;  // the save must ask before it goes on
};

// `recalcular`: every line's net price, ITBIS and total, then the totals (each sum
// taken to cents as it is added). With aMinimo (the save) on a credit term, the
// expected total: each line's cost with the margin of the term and the article's
// ITBIS, plus the interest of the instalments on what the down payment leaves;
// a net below it, for a customer that is not a related party, must be confirmed.
PreInvoiceRecalculation recalcular(SessionContext ctx, SaleDocument& doc, const PreInvoiceGridState& state,
                                   bool aMinimo);

// The save's question when the interest is below the expected: true when the save
// goes on (no question needed, or Yes).
bool ConfirmPreInvoiceInterest(SessionContext ctx, const PreInvoiceRecalculation& recalculation);

// `RecalcularTasa`: the prices as entered taken from the pre-invoices' price currency
// into the document's (at the rate between them on the document's date; unchanged
// when the currencies are the same, the document has no rate or none is found), the
// costs read again in the document's currency, then the lines and totals recomputed.
PreInvoiceRecalculation RecalcularTasa(SessionContext ctx, SaleDocument& doc, const PreInvoiceGridState& state,
                                       const PreInvoicePriceCurrency& priceCurrency);

// The prices as entered taken from the pre-invoices' price currency into the
// document's, into the price the grid shows (`shownPrice`), and the costs read again
// in the document's currency: RecalcularTasa without the recalculation.
void ConvertPreInvoicePrices(SessionContext ctx, SaleDocument& doc, const PreInvoicePriceCurrency& priceCurrency,
                             double SaleLine::*shownPrice);

// The header's currency exit, once the document holds the currency and its rate:
// the first currency of the session becomes the price currency; the prices follow.
PreInvoiceRecalculation PreInvoiceCurrencyChanged(SessionContext ctx, SaleDocument& doc,
                                                  const PreInvoiceGridState& state,
                                                  PreInvoicePriceCurrency& priceCurrency);

// ---------------------------------------------------------------------------
// The grid's policy

// The item-grid policy of the pre-invoice: the rules above over the state the window
// keeps (shared with it), stock and minimum price refused, the location's discount
// limit, "RETIRO" toggled by a double click, lines deleted without a right. Without
// a price check only the operator's own right to change prices lets a price be typed.
ItemGridPolicy PreInvoiceItemGridPolicy(std::shared_ptr<PreInvoiceGridState> state,
                                        PriceEntryCheck priceCheck = PriceEntryCheck());

}  // namespace quorbit
