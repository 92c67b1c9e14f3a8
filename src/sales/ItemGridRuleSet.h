#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceGridRules.h"
#include "sales/ItemGridLayout.h"
#include "sales/SaleDocument.h"
#include "session/CodeLookups.h"
#include "session/SessionContext.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

// What the item grid knows of the cell being left beyond the line: the article and
// unit the cell held when the cursor entered it, and the article lookup started
// with a typed text (it returns the code chosen, or the typed text when cancelled).
struct CellLeaveEntry {
    QString articleBeforeEdit;
    QString unitBeforeEdit;
    std::function<QString(const QString& typed)> lookupArticle;
    // The warehouse of a code with the user's access check (the lookup's own refusal
    // when it does not exist or the user may not use it).
    std::function<LookupResult(const QString& code)> findWarehouse;
};

// What a leave rule hands back to the grid: where the cursor goes instead of where
// it was going (nothing: it goes on), the values shown beside the line (each only
// when given) and the totals when the rule recomputed them.
struct CellLeaveOutcome {
    std::optional<LineField> cursorTo;
    bool showValues = false;
    std::optional<double> otherPrice;
    std::optional<double> cost;
    std::optional<double> stock;
    std::optional<InvoiceTotals> totals;
};

// Why the cursor may not leave the grid: the text shown and the cell it goes back to.
struct GridExitStop {
    QString text;
    int row = 0;
    std::optional<LineField> field;  // nothing: the cell it was on
};

// The approval of a price entry in a grid with its own rules: the sales grids'
// shared price check plugs in here.
struct PriceEntryCheck {
    // A character typed into the price cell of `row`, asked before it goes in: true
    // when it may.
    std::function<bool(SessionContext ctx, SaleDocument& doc, int row)> keyTyped;
    // The price cell of `row` left, before the price checks: refuses (having put the
    // old price back) a changed price that was never approved.
    std::function<void(SessionContext ctx, SaleDocument& doc, int row)> cellLeft;
};

// The line rules of a sale document whose grid does not follow the invoice's: each
// rule set here replaces the invoice's rule of that kind, the others stay. The rules
// work on the document's lines, refuse with a Refusal whose focus is the field of the
// cell the cursor goes to (LineFieldFocus), and show their plain messages through
// the session's prompt (never inside a transaction).
struct ItemGridRuleSet {
    // Leaving the cell of `field` on `row` (called for every column the layout shows).
    std::function<CellLeaveOutcome(SessionContext ctx, SaleDocument& doc, int row, LineField field,
                                   const CellLeaveEntry& entry)>
        leaveCell;
    // A character typed into the price cell of `row`: true when it may go in.
    std::function<bool(SessionContext ctx, SaleDocument& doc, int row)> priceKey;
    // The grid's own price check (SalePriceCheck, with the screen's supervisor
    // authorisation) approves a price entry as on the invoice's grid: before the
    // first character that priceKey lets in, and when the price cell is left with a
    // price never approved (a refusal puts the entry's first price back), before the
    // leave rule runs.
    bool sharedPriceCheck = false;
    // Where Enter, Up and Down take the cursor from a cell (NextCellStep's contract).
    std::function<std::optional<NextCell>(SessionContext ctx, SaleDocument& doc, const ItemGridLayout& layout,
                                          int row, int column)>
        nextCell;
    // The cursor entering the grid. A document with its own rules and none here does
    // nothing on entering it.
    std::function<void(SessionContext ctx, SaleDocument& doc)> enterGrid;
    // The cursor leaving the grid from `row`: nothing when it may go.
    std::function<std::optional<GridExitStop>(SessionContext ctx, SaleDocument& doc, int row)> exitGrid;
    // The save's check that a row holding anything is whole, by the document's own row
    // rules (its quantities and prices above 0 included): refuses with the cell to
    // correct. Nothing: the invoice's (CheckLineWhole).
    std::function<void(SessionContext ctx, const SaleDocument& doc, int row)> rowComplete;
    // Every line and the totals recomputed, the stock checked when asked; the
    // messages of the result are shown.
    std::function<RecalculationResult(SessionContext ctx, SaleDocument& doc, bool checkStock)> recalculate;
    // A line was deleted (Ctrl+Delete): the lines that remain and the totals
    // recomputed; the messages of the result are shown. Nothing: the cursor's walk
    // over the row that took the deleted one's place recomputes what it does.
    std::function<RecalculationResult(SessionContext ctx, SaleDocument& doc)> lineDeleted;
};

}  // namespace quorbit
