#pragma once

#include "ecf/EcfMonitor.h"
#include "platform/Row.h"
#include "session/SearchPageModel.h"

#include <QList>

namespace quorbit {

class Database;

// The monitor's list of e-CF state records, read a page at a time as the grid
// scrolls: the grid's columns first, under the grid's titles, then those only the
// monitor's actions read (the view hides them). Amounts show with two decimals,
// amounts and document numbers aligned right, every text without blanks around it.
class EcfMonitorListModel : public SearchPageModel {
    Q_OBJECT
public:
    explicit EcfMonitorListModel(QObject* parent = nullptr);

    // How many of the columns the grid shows (the leading ones).
    static int shownColumns();

    // Lists the records of the filter from the first page on. The access is chosen
    // once for the search, for its first page, and each page is read with it; a
    // failure is thrown and leaves the list empty.
    void search(Database& db, const EcfMonitorFilter& filter);

    // The record of a row read so far, with every column of the query (as text); an
    // empty Row outside the rows read.
    Row record(int row) const;
    // Reads every page that remains (the automatic mode works through all of them).
    void fetchAll();
    // The records read so far, in grid order.
    QList<Row> records() const;

    // The grid's columns stand under their titles before the first search too.
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

}  // namespace quorbit
