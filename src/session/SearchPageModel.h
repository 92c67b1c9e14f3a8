#pragma once

#include "session/FieldLookup.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace quorbit {

class Database;
class Prompt;

// The rows of a search window's query, read a page at a time: the first page when
// the query starts, each further one when the view scrolls to the end of what it
// has (canFetchMore/fetchMore). Only the pages read are held, so what the window
// costs follows what the user looked at, not the size of the table searched.
//
// One column per query column, named by the query (lower case), those of
// setLeadingColumns() first; the amount columns show as "#,0.00", aligned right.
// Qt::UserRole gives every value as read (as Row::text gives it).
class SearchPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The statement of at most `rows` rows from row `offset` (counted from 0) on, in
    // one fixed order, so that consecutive pages neither repeat nor skip a row.
    using PageQuery = std::function<BoundStatement(int offset, int rows)>;

    static constexpr int kDefaultPageSize = 100;

    explicit SearchPageModel(QObject* parent = nullptr);

    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    void setLeadingColumns(const QStringList& columns) { m_leading = columns; }
    void setAmountColumns(const QStringList& columns) { m_amounts = columns; }
    // Where a page read on scroll reports a database failure (as a screen action
    // does); without one the failure is only logged. Either way no more pages are read.
    void setPrompt(Prompt* prompt) { m_prompt = prompt; }

    // Replaces the rows with the first page of the query; a failure is thrown and
    // leaves the model empty.
    void start(Database& db, PageQuery query);
    // No rows, no columns, nothing more to read.
    void clear();

    QStringList columns() const { return m_columns; }
    // The value of the column (by query name) in that row as text; empty when either
    // is missing.
    QString text(int row, const QString& column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    // Reads the page from row `offset` on; true when it was a whole page (more may follow).
    bool readPage(int offset);

    Database* m_db = nullptr;
    PageQuery m_query;
    Prompt* m_prompt = nullptr;
    int m_pageSize = kDefaultPageSize;
    QStringList m_leading;
    QStringList m_amounts;
    QStringList m_columns;
    std::vector<int> m_queryColumn;  // model column -> position in the query's record
    std::vector<bool> m_isAmount;
    std::vector<std::vector<QVariant>> m_rows;  // values in the model's column order
    bool m_more = false;
};

}  // namespace quorbit
