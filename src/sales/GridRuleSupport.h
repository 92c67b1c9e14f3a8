#pragma once

#include "sales/InvoiceGridRules.h"
#include "sales/ItemGridLayout.h"
#include "sales/ItemGridRuleSet.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

// What the line rules of every sale grid share.

// The line of a grid row; std::out_of_range for a row the document does not have.
SaleLine& GridLine(SaleDocument& doc, int row);
const SaleLine& GridLine(const SaleDocument& doc, int row);

// A message of a grid rule after which entry goes on. Never shown with rows locked:
// std::logic_error inside a transaction.
void ShowGridMessage(SessionContext ctx, const QString& text);

// True when another line of the document holds the row's article code.
bool ArticleOnAnotherLine(const SaleDocument& doc, int row);

// The article of the code typed on the row (ResolveArticleCode: by code, bar code or
// serial number); an unknown code opens the lookup (entry.lookupArticle) starting
// from what was typed, and the code chosen goes into the row. Nothing when the code
// is still unknown.
std::optional<Row> ResolveRowArticle(SessionContext ctx, SaleDocument& doc, int row, const CellLeaveEntry& entry);

// The values shown beside a line whose article cell was left: the article's other
// price, the line's cost and stock, each only where the settings show it.
void ShowArticleValues(CellLeaveOutcome& outcome, const SaleDocument& doc, int row, const Row& article);

// Where Enter takes the cursor within its row: the article and unit cells to the
// quantity, a cell before the discount one cell to the right; nothing from the
// discount on (the document's own step decides).
std::optional<NextCell> NextCellInRow(const ItemGridLayout& layout, int row, int column);

}  // namespace quorbit
