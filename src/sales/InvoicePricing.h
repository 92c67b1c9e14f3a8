#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "sales/InvoiceLines.h"
#include "sales/SalePriceCheck.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <functional>
#include <optional>

namespace quorbit {

// The screen's settings for the session's user, company and location: the user's
// rights and maximum discount, the billing parameters the pricing and totals read,
// and the session's tax rate, NCF, stock and cost settings. A session without a
// user gets neither the right to change prices nor the right to delete items.
InvoiceSettings LoadInvoiceSettings(SessionContext ctx);

// ---------------------------------------------------------------------------
// Lookups shared with the other sales screens

// The offer of an article for a quantity on a date: the active offer of the highest
// quantity threshold not above the quantity. A customer who does not get offers gets
// none.
std::optional<Row> LineOffer(SessionContext ctx, const SaleDocument& doc, const QString& article,
                             double quantity);

// What an article's offer gives: a discount, a price, a minimum margin of sale.
struct ArticleOffer {
    double threshold = 0;  // cantidad_vendida: the least quantity the offer holds for
    double discountPercent = 0;
    Money price;
    double minimumMargin = 0;
};

// The active offer of the company's article running from `from` to `to` for the
// quantity; none when there is no such offer or it gives nothing (all three 0).
std::optional<ArticleOffer> FindArticleOffer(SessionContext ctx, const QString& company, const QString& article,
                                             const QDate& from, const QDate& to, double quantity);

// The article's row of precio_articulo_division for the current company, inventory
// type and division.
std::optional<Row> FindDivisionPrice(SessionContext ctx, const QString& article);

// The customer's own price of the article (art_precio_pormayor of articulo_cliente),
// 0 without one.
double CustomerArticlePrice(SessionContext ctx, const QString& customer, const QString& article);

// ---------------------------------------------------------------------------
// Rules of a line, in the order the grid runs them. Each works on doc.lines[row],
// shows nothing itself, asks its Yes/No questions through the session's prompt
// (never inside a transaction) and refuses with a Refusal whose focus, when it has
// one, is the field of the cell the cursor goes to (LineFieldFocus). Where the
// sales differ (the stock and minimum-price limits, the tax rate, the discount
// limits, the offers) the rules follow the item-grid policy; the default policy is
// the standard invoice's.

// Leaving the article cell: looks up the offer (setting the offer's minimum
// margin); with proposePrice, proposes the price (offer price, or the wholesale or
// retail list price with the offer's discount) and keeps it as the first proposed
// price; then the customer's own price and, when the line has no discount, the
// customer's discount. The caller recalculates the grid afterwards.
void PriceOnArticleEntry(SessionContext ctx, SaleDocument& doc, int row, const Row& article, bool proposePrice);

// Leaving the article cell: the stock of the line's warehouse and its cost by the
// session's cost method, converted to the invoice's currency, when the article's
// stock is controlled or the document affects cost; an assembled article costs what
// its components cost. A line whose cost is not read this way costs 0, never the
// cost of an article it held before.
void ReadLineStockAndCost(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                          const AssembledCost& assembledCost);

// Checks the stock of an assembled article's components for a quantity in base
// units; refuses (Refusal) when they do not suffice.
using AssemblyStockCheck =
    std::function<void(const QString& warehouse, const QString& article, double baseQuantity)>;

// Leaving the quantity cell with a quantity, after PriceOnQuantityLeave: the default
// warehouse for a line without one, the quantity and the cost in base units (the
// cost the line was entered with times the unit's factor), then the stock: a
// quantity above it is refused, or with back orders allowed accepted on a Yes and
// the line marked as sold without stock (a No empties the quantity and refuses);
// a policy that refuses a quantity above the stock refuses it with back orders too. A
// missing unit conversion is shown, the unit emptied and true returned (the cursor
// goes to the unit cell). The re-issue mode neither checks the stock nor the unit
// conversion (a missing one counts as 1); an assembled article's components are
// checked in both modes.
bool CheckQuantityLeave(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                        const AssemblyStockCheck& checkAssemblyStock, const ItemGridPolicy& policy = ItemGridPolicy());

// Leaving the unit cell of an article priced by unit: its price in that unit, unless
// the line has a price and the unit is the one it had when the cell was entered.
void PriceOnUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                      const QString& unitWhenEntered);

// The list price of an article in a unit (unidades_medidas_articulos), two decimals;
// 0 without one.
double ArticleUnitPrice(SessionContext ctx, const QString& article, const QString& unit);

// Leaving the quantity cell with a quantity: an article whose price may not be
// changed takes its list price; the offer for the new quantity gives the price or the
// discount (also a discount of 0, which removes a customer discount), unless the
// policy looks offers up only when the article is entered.
void PriceOnQuantityLeave(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                          const ItemGridPolicy& policy = ItemGridPolicy());

// Leaving the price cell: the price must be above 0 and within the user's maximum
// discount of the first proposed price (question), the net price is computed, the
// net price must be above the cost and the price not below the minimum by margin
// (question, or a refusal when the policy refuses such a price), the commission
// follows the price and a standard cost follows the net price. A Yes marks the line
// as outside its limits; a No sets the price to 0.00 and refuses. The re-issue mode
// computes without checks or questions.
void CheckPriceLeave(SessionContext ctx, SaleDocument& doc, int row, const ItemGridPolicy& policy = ItemGridPolicy());

// A discount percentage below 0 is refused with `text`, the cursor in the discount
// cell: a line's discount never raises its price (nor the base of its ITBIS).
void CheckDiscountNotNegative(const SaleLine& line, const QString& text);

// Leaving the discount cell: the discount must not be below 0 nor exceed the
// location's and (when the policy limits it by the user too), unless a question is
// answered Yes, the user's maximum; then the line's amounts. The caller computes the totals
// (EntryTotals) and the location-maximum warning.
void CheckDiscountLeave(SessionContext ctx, SaleDocument& doc, int row, const ItemGridPolicy& policy = ItemGridPolicy());

// The most a line's discount may be at the current location (loc_descuento_ventas),
// percent; 0 without the location.
double LocationMaximumDiscount(SessionContext ctx);

// The minimum price of a line by margin, in 1/10000 units, each step rounded to the
// nearest unit with ties to even: base = cost + cost x markup; minimum = base + base
// x margin, the margin being the running offer's minimum margin, else the article's
// credit markup on a credit document, else its minimum sale margin.
Money MinimumPrice(const SaleDocument& doc, double unitCost, const Row& article);

// ---------------------------------------------------------------------------
// Supervisor authorisation

// Typing a price: allowed for a user with the right; otherwise a supervisor must
// authorise with the right, else Refusal "Usted no puede modificar este precio.".
void AuthorisePriceChange(const InvoiceSettings& settings, const SupervisorAuthorisation& authorise);

// Deleting a line: true when allowed (the user's right, or a supervisor with it);
// false when the authorisation was cancelled; Refusal "Usted no puede borrar item."
// when the supervisor lacks the right.
bool AuthoriseItemDeletion(const InvoiceSettings& settings, const SupervisorAuthorisation& authorise);

}  // namespace quorbit
