#pragma once

#include "sales/ItemGridPolicy.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorbit {

// The totals shown under the item grid.
struct InvoiceTotals {
    Money gross;     // "Monto Bruto": sum of quantity x net price
    Money discount;  // "Monto Descuento"
    Money subtotal;  // "Sub Total": gross - discount
    Money itbis;     // "Monto Impuesto"
    Money net;       // "Monto Neto": the invoice total
    Money cost;      // sum of quantity x unit cost, to 1/10000
};

// A line bears ITBIS when the customer pays it, the article bears it, the location
// issues NCF, the document type is fiscal and the receipt is neither of the special
// regime ("44") nor an export ("46").
bool LineIsTaxable(const SaleDocument& doc, const SaleLine& line);

// The ITBIS rate of a line, percent, by the policy: the company's, or the line's own
// (the article's) when it has one.
double LineTaxPercent(const SaleDocument& doc, const SaleLine& line, const ItemGridPolicy& policy = ItemGridPolicy());

// The unit price without ITBIS. A typed price includes the ITBIS when ITBIS is shown
// apart on a taxable line; on the special regime the ITBIS is taken out of the price
// as well and not charged. Such a division (by the line's rate) is kept to six
// decimals (to full precision in the re-issue mode); any other price is the net
// price as it stands.
double NetPrice(const SaleDocument& doc, const SaleLine& line, const ItemGridPolicy& policy = ItemGridPolicy());

// A line's gross and discount, each rounded to the cent once: the gross is quantity x
// net price taken to whole 1/10000 units (ties to even) and then to cents, the
// discount its percent of that same product, to cents. The screen's totals, the
// stored line and the header all take them from here, so the lines add up to it.
struct LineGrossAndDiscount {
    Money gross;
    Money discount;
};
LineGrossAndDiscount LineGrossAndDiscountOf(double quantity, double netPrice, double discountPercent);

// The line's ITBIS and total as the grid computes them when a discount is left: in
// whole 1/10000 units, each product rounded to the nearest unit with ties to even;
// the ITBIS is the rate on the base before it is taken to cents, rounded once, and
// the total the gross less the discount (LineGrossAndDiscountOf) plus the ITBIS.
// 3 x 33.333333 less 10 % gives 90.00: the gross 999999.99 units becomes 1000000
// before the discount is taken.
void ComputeLineAmounts(const SaleDocument& doc, SaleLine& line, const ItemGridPolicy& policy = ItemGridPolicy());

// Whether the line's figures fit what an amount, and the columns that store it, can
// hold: quantity x price (the typed price, the net price and the price without
// interest alike), its discount, ITBIS and total in both the grid's and the
// recalculation's forms, and quantity x cost. A number that reads in range alone may
// still give a line beyond it (a quantity of thirteen nines at a price of 100): such a
// line is refused with "Monto fuera de rango.", the refusal's focus `focus` (the cell
// being left), before anything computes it and fails. The same for the document's
// totals (gross, discount, ITBIS, net and cost of every line of `doc`, the line among
// them, each at the largest of its prices): lines each in range may add up beyond it.
void CheckLineFiguresInRange(const SaleDocument& doc, const SaleLine& line, const QString& focus,
                             const ItemGridPolicy& policy = ItemGridPolicy());

// The totals of the discount cell: every line's gross and discount
// (LineGrossAndDiscountOf) and ITBIS added up.
InvoiceTotals EntryTotals(const SaleDocument& doc);

// The same line amounts in the recalculation's form: the ITBIS from the floating-point
// base, rounded to cents; the total the gross less the discount (LineGrossAndDiscountOf)
// plus the ITBIS.
void RecalculateLineAmounts(const SaleDocument& doc, SaleLine& line,
                            const ItemGridPolicy& policy = ItemGridPolicy());

// The recalculation's totals: each line's gross and discount (LineGrossAndDiscountOf)
// and ITBIS added up. With allButLast the last row is left out (the totals after picking
// pre-invoices, whose last row is the empty one the picker leaves).
InvoiceTotals RecalculatedTotals(const SaleDocument& doc, bool allButLast = false);

// The warning when a cash invoice's total exceeds the location's maximum sale; none
// on a credit document, without a maximum or in the re-issue mode.
std::optional<QString> LocationMaximumWarning(const SaleDocument& doc, const InvoiceTotals& totals);

// A warehouse cost (company currency) in the invoice's currency, by the document's
// rate: a direct pair ("*", company units per invoice unit) divides by it, an inverse
// pair ("/", invoice units per company unit) multiplies; left as it is when the rate
// is 0 or less (the grid warns about such a rate when it is entered). Every cost
// enters a line through this conversion, once.
double CostInInvoiceCurrency(double companyCurrencyCost, const SaleDocument& doc);

// The cost of one unit of an article in a warehouse, company currency, by the cost
// method ("P" average, "U" last, anything else standard), from articulos_almacen;
// nothing without the row.
std::optional<double> WarehouseArticleCost(SessionContext ctx, const QString& warehouse, const QString& article,
                                           const QString& costMethod);

// The cost of an assembled article in a warehouse, company currency (its
// components' costs); the caller provides it.
using AssembledCost = std::function<double(const QString& warehouse, const QString& article)>;

struct RecalculationResult {
    InvoiceTotals totals;
    QStringList outOfStock;  // article codes of lines with more quantity than stock
    Money expectedTotal;     // cost, ITBIS, margin and financing interest the invoice must reach
    bool interestBelowExpected = false;
    // Messages for the caller to show once the recalculation has ended, in order.
    QStringList messages;
};

// Recomputes every line and the totals. Lines whose cost is 0 or less, or every line
// with an article when checkStock is set, have their cost, stock flag and expected
// margin refreshed from the database first. On a credit invoice whose total falls
// below the expected total every line is marked for authorisation, unless the
// customer is a related party. Shows nothing: the messages (missing unit conversion,
// out-of-stock list when listOutOfStock is set, interest below the expected) are in
// the result.
RecalculationResult Recalculate(SessionContext ctx, SaleDocument& doc, bool checkStock,
                                const AssembledCost& assembledCost, bool listOutOfStock = true,
                                const ItemGridPolicy& policy = ItemGridPolicy());

}  // namespace quorbit
