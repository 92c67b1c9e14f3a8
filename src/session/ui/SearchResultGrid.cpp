/*
 * Fills a table widget from a SearchResult and reads the chosen row back by query column name.
 * ShowSearchResult leaves two things behind for CurrentResultText: the column names in the grid's
 * "queryColumns" property and the unformatted text of each cell under Qt::UserRole. A view over a
 * SearchPageModel takes another path, where the model itself is asked for the text.
 */
#include "session/ui/SearchResultGrid.h"

#include "session/SearchPageModel.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

namespace quorbit {

void MakeResultGrid(QTableView& grid)
{
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.verticalHeader()->hide();
}

void ShowSearchResult(QTableWidget& grid, const SearchResult& result, const QStringList& amountColumns)
{
    const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    grid.clear();
    grid.setColumnCount(int(result.columns.size()));
    grid.setHorizontalHeaderLabels(result.columns);
    grid.setProperty("queryColumns", result.columns);
    grid.setRowCount(int(result.rows.size()));
    for (int r = 0; r < result.rows.size(); ++r) {
        const Row& row = result.rows.at(r);
        for (int c = 0; c < result.columns.size(); ++c) {
            const QString& column = result.columns.at(c);
            const bool amount = amountColumns.contains(column, Qt::CaseInsensitive);
            // An amount of 1234.5 is displayed as 1,234.50, while the user role below keeps the
            // row's own text, so readers of the grid never get the grouping commas.
            const QString text = amount ? grouping.toString(row.number(column), 'f', 2) : row.text(column);
            auto* item = new QTableWidgetItem(text);
            item->setData(Qt::UserRole, row.text(column));
            if (amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid.setItem(r, c, item);
        }
    }
    if (grid.rowCount() > 0)
        grid.setCurrentCell(0, 0);
}

QString CurrentResultText(const QTableView& grid, const QString& column)
{
    const int r = grid.currentIndex().row();
    if (r < 0)
        return {};
    if (const auto* pages = qobject_cast<const SearchPageModel*>(grid.model()))
        return pages->text(r, column);
    // The asked name is lowercased and the match is case-sensitive, so the stored column names
    // must be in lower case to be found.
    const int c = grid.property("queryColumns").toStringList().indexOf(column.toLower());
    if (c < 0)
        return {};
    return grid.model()->index(r, c).data(Qt::UserRole).toString();
}

void SelectFirstRow(QTableView& grid)
{
    if (grid.model() && grid.model()->rowCount() > 0)
        grid.setCurrentIndex(grid.model()->index(0, 0));
}

}  // namespace quorbit
