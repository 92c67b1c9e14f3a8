#include "session/ui/SearchResultGrid.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

namespace quorbit {

void MakeResultGrid(QTableWidget& grid)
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

QString CurrentResultText(const QTableWidget& grid, const QString& column)
{
    const int c = grid.property("queryColumns").toStringList().indexOf(column.toLower());
    const int r = grid.currentRow();
    if (c < 0 || r < 0)
        return {};
    const QTableWidgetItem* item = grid.item(r, c);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace quorbit
