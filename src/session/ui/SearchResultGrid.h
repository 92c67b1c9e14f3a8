#pragma once

#include "session/SearchWindowsQueries.h"

#include <QStringList>

class QTableView;
class QTableWidget;

namespace quorbit {

// A read-only result grid of the search windows: one column per query column, one
// row per result, the first row current. The named columns show as amounts
// ("#,0.00"); every value is kept in its cell's user data as read.
void ShowSearchResult(QTableWidget& grid, const SearchResult& result, const QStringList& amountColumns = {});
// The value of the column (by query name) in the grid's current row; empty when none.
// The grid is one that ShowSearchResult filled or a view over a SearchPageModel.
QString CurrentResultText(const QTableView& grid, const QString& column);
// A grid that selects whole rows and cannot be edited.
void MakeResultGrid(QTableView& grid);
// Makes the first row of the grid current (none when it is empty).
void SelectFirstRow(QTableView& grid);

}  // namespace quorbit
