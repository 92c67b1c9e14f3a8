/*
 * Shared steps for the rules that run when a cell of the sale's item grid is left: reaching the
 * line, resolving its article, filling the values to show and choosing the next cell. Row numbers
 * go through GridLine, which throws on one outside the document.
 */
#include "sales/GridRuleSupport.h"

#include "platform/Database.h"
#include "platform/Prompt.h"

#include <stdexcept>

namespace quorbit {

// The reference points into `doc.lines`; do not keep it once lines are added or removed.
SaleLine& GridLine(SaleDocument& doc, int row)
{
    if (row < 0 || row >= doc.lines.size())
        throw std::out_of_range("sale line out of range");
    return doc.lines[row];
}

const SaleLine& GridLine(const SaleDocument& doc, int row)
{
    if (row < 0 || row >= doc.lines.size())
        throw std::out_of_range("sale line out of range");
    return doc.lines.at(row);
}

void ShowGridMessage(SessionContext ctx, const QString& text)
{
    // A warning that waits for the user would hold the transaction open, so this throws before
    // showing it.
    if (ctx.db.inTransaction())
        throw std::logic_error("a grid message shown inside a transaction");
    ctx.prompt.warning(text);
}

bool ArticleOnAnotherLine(const SaleDocument& doc, int row)
{
    // Codes compare trimmed: "A1 " and "A1" match, and so do two blank ones.
    const QString code = GridLine(doc, row).art_codigo.trimmed();
    for (int r = 0; r < doc.lines.size(); ++r)
        if (r != row && doc.lines.at(r).art_codigo.trimmed() == code)
            return true;
    return false;
}

std::optional<Row> ResolveRowArticle(SessionContext ctx, SaleDocument& doc, int row, const CellLeaveEntry& entry)
{
    std::optional<Row> article = ResolveArticleCode(ctx, GridLine(doc, row).art_codigo);
    if (!article && entry.lookupArticle) {
        const QString chosen = entry.lookupArticle(GridLine(doc, row).art_codigo).trimmed();
        // Stored before it is resolved, so the choice stays on the line even when no article is
        // found.
        GridLine(doc, row).art_codigo = chosen;
        article = ResolveArticleCode(ctx, chosen);
    }
    return article;
}

void ShowArticleValues(CellLeaveOutcome& outcome, const SaleDocument& doc, int row, const Row& article)
{
    const InvoiceSettings& s = doc.settings;
    const SaleLine& line = GridLine(doc, row);
    outcome.showValues = true;
    // Values whose setting is off are left untouched in the outcome.
    if (s.showOtherPrice)
        outcome.otherPrice = article.number("art_otro_precio");
    if (s.showCost)
        outcome.cost = line.unitCost;
    if (s.showStock)
        outcome.stock = line.stock;
}

std::optional<NextCell> NextCellInRow(const ItemGridLayout& layout, int row, int column)
{
    const LineField field = layout.fieldAt(column);
    if (field == LineField::Article || field == LineField::Unit)
        return NextCell{row, layout.requiredColumn(LineField::Quantity), false};
    // With Discount in column 6, leaving 4 goes to 5, while leaving 6 gives no cell.
    if (column < layout.requiredColumn(LineField::Discount))
        return NextCell{row, column + 1, false};
    return std::nullopt;
}

}  // namespace quorbit
