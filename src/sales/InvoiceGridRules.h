#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "sales/InvoiceLines.h"
#include "sales/InvoicePricing.h"
#include "sales/SalePriceCheck.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace quorbit {

class Tfdatamodulo;

// The rules of the invoice item grid that are not pricing: what happens when the
// cursor leaves a warehouse, article, unit or quantity cell, where Enter takes it,
// and what keeps the cursor in the grid. Each works on doc.lines[row]; the screen
// copies its grid into the document before and back after. Messages go through the
// session's prompt (never inside a transaction); a refusal's focus is the field of
// the cell the cursor goes to (LineFieldFocus) or the object name of a header box
// that must be filled first. The re-issue mode fills the lines without the checks
// and questions. The rules address the line's fields; only where Enter takes the
// cursor reads the grid's layout. Where sales differ the rules follow the item-grid
// policy (by default the standard invoice's).

// Leaving the warehouse cell with a code: the warehouse must exist (with the user's
// access check; "Almacén no encontrado: " otherwise), be one that invoices and
// belong to the current location. A warehouse refused for either of the last two is
// emptied.
void CheckWarehouseLeave(Tfdatamodulo& dm, SaleDocument& doc, int row);

// The article a typed code names, in the current company and inventory type: by its
// code, else by its bar code, else (with serialNumbers) by a serial number of
// articulo_serie. Nothing when none of them knows the code.
std::optional<Row> ResolveArticleCode(SessionContext ctx, const QString& typed, bool serialNumbers = true);

// Before a code in the article cell is looked at: refuses a code already on another
// row, an invoice without a document type (the cursor goes to the type) and a credit
// document whose type needs a credit application without one (the cursor goes to
// the application's box).
void CheckArticleEntryAllowed(SessionContext ctx, const SaleDocument& doc, int row);

// The line and sub-line of the row's article; a generic article from the third row
// on takes those of the row above.
void TakeArticleLineAndSubline(SaleDocument& doc, int row, const Row& article);

// The credit application entered on the document must list the article; a missing
// one is only shown.
void CheckCreditApplicationArticle(SessionContext ctx, const SaleDocument& doc, const QString& article);

// What the article cell's leave rule needs from the screen.
struct ArticleEntryHooks {
    // The article lookup started with the typed text; the code chosen, or the typed
    // text when the lookup was cancelled.
    std::function<QString(const QString& typed)> lookup;
    // The grid's recalculation without the stock check, after a price proposal.
    std::function<void()> recalculate;
    // The cost of an assembled article (company currency).
    AssembledCost assembledCost;
};

// Leaving the article cell with a code: refuses a code already on another row, and
// (before anything else happens to the row) an invoice without a document type or a
// credit document that needs a credit application without one. A bar code or serial
// number is replaced by its article's code; an unknown code opens the lookup. An
// article not in use ("A") is refused and emptied. Then the line is filled: offer,
// description, reference, delivery flag, standard-cost fraction and base unit; the
// price proposal when the article changed since the cell was entered (or has no price
// and is not priced by unit), then the customer's price and discount; the ITBIS flag
// (none on the special regime), the stock flag (none when the document moves no
// stock), commission, line and sub-line (a generic article from row 2 on takes the
// row above's), the check against the credit application (a message only), and the
// stock and cost of the line's warehouse. A policy that taxes lines at the article's
// rate takes the article's ITBIS percent into the line (none on the special regime).
// A policy that gives entered articles a quantity puts it on the line when the
// article changed, before the offer is looked up; one without serial numbers reads
// a typed code as an article or bar code only.
// Returns the article row (the screen shows its other price, cost and stock),
// nothing when the cell is empty.
std::optional<Row> CheckArticleLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& handoffArticle,
                                     const ArticleEntryHooks& hooks, const ItemGridPolicy& policy = ItemGridPolicy());

// Leaving the unit cell: an article priced by unit needs a unit; the unit must exist;
// a unit other than the base unit needs a conversion (without one the unit is emptied
// and the cursor goes to the quantity); then an article priced by unit takes its
// price in that unit (PriceOnUnitLeave).
void CheckUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& unitWhenEntered);

// Leaving the quantity cell: a line with an article needs a quantity above 0
// (CheckQuantityAboveZero; not in the re-issue mode). With a quantity: the price and offer for the new
// quantity (PriceOnQuantityLeave), then the warehouse, unit factor, cost and stock
// (CheckQuantityLeave). Returns the unit field when the unit's conversion is missing
// (the unit was emptied and the message shown): the cursor goes there.
std::optional<LineField> CheckQuantityCellLeave(SessionContext ctx, SaleDocument& doc, int row,
                                                const AssemblyStockCheck& checkAssemblyStock,
                                                const ItemGridPolicy& policy = ItemGridPolicy());

// A line with an article needs a quantity above 0: else `text` is refused, the cursor
// in the quantity cell (a sale never takes stock back in).
void CheckQuantityAboveZero(const SaleLine& line, const QString& text);

// Enter on the discount cell: the line needs a warehouse, an article (one that exists,
// when `articleExists` is given: "Artículo no encontrado.!"), a quantity and a price
// above 0; refuses with the cell to fill.
void CheckRowComplete(const SaleDocument& doc, int row,
                      const std::function<bool(const QString& article)>& articleExists = {});

// Whether a row holds anything beyond the warehouse the article cell proposes: an
// article, a quantity, a price or a discount. A save takes only such rows, each whole.
bool LineHoldsAnything(const SaleLine& line);

// Why a line with an article may not leave the grid as it stands: a price (or, with
// interest columns, a price without interest) or a quantity not above 0; the grid's
// stop text and the cell to correct.
std::optional<std::pair<QString, LineField>> LineZeroFigureStop(const SaleLine& line,
                                                                const ItemGridPolicy& policy = ItemGridPolicy());

// A row the save takes must be whole: complete (CheckRowComplete, its article one that
// exists; with interest columns, the price without interest and the one with it
// above 0, the cursor sent to the first), and
// without a discount below 0; refuses with the cell to correct. A whole line meets
// none of the grid's leave stops (LineZeroFigureStop).
void CheckLineWhole(SessionContext ctx, const SaleDocument& doc, int row,
                    const ItemGridPolicy& policy = ItemGridPolicy());

// Where Enter (and the Up and Down arrows) take the cursor from a cell of the layout:
// the article and unit cells go to the quantity, other cells before the discount one
// cell to the right, the discount to the next row's article cell (checking the row is
// complete), or on the last row to the entry cell (the warehouse's, else the
// article's) of a new row. Nothing after the discount.
struct NextCell {
    int row = 0;
    int column = 0;
    bool appendRow = false;  // a new empty row is added first
};
std::optional<NextCell> NextCellStep(const SaleDocument& doc, const ItemGridLayout& layout, int row, int column);

// Why the cursor may not leave the grid from a row, or nothing: a line with an
// article but no price or no quantity, a filled line that has not been confirmed
// (its article is not the one the cursor entered the article cell with), or a grid
// whose every row holds a priced article, i.e. no new row was appended by Enter.
// A grid whose policy shows interest columns needs the price without interest too.
// The re-issue mode lets the cursor go.
std::optional<QString> GridExitRefusal(const SaleDocument& doc, int row, const QString& handoffArticle,
                                       const ItemGridPolicy& policy = ItemGridPolicy());

// Typing a price into the grid: an article whose price may not be changed discards
// every character (nothing is asked); otherwise the grid's shared price check asks
// for the right once per price entry (SalePriceCheck), a refusal throwing. True when
// the character may go into the cell.
bool PriceKeyAllowed(SessionContext ctx, const SaleDocument& doc, int row, int column, const QString& priceText,
                     SalePriceCheck& check, const SupervisorAuthorisation& authorise);

// The cost of one base unit of a line whose cell holds the cost of one unit of the
// line: the unit cost divided by the unit's factor (base quantity / quantity), the
// unit cost itself before a quantity was entered.
double BaseUnitCostOf(const SaleLine& line);

// The fiscal receipt type of an NCF type as typed: its characters 2 and 3 ("B01"
// gives "01", "E32" gives "32").
QString ReceiptTypeOfNcf(const QString& ncfType);

// The cursor entering the item grid: the fiscal receipt type is taken from the NCF
// type (not in the re-issue mode), and a missing currency or a rate not above 0 is
// shown.
void EnterItemGrid(SessionContext ctx, SaleDocument& doc);

}  // namespace quorbit
