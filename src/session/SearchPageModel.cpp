/*
 * Feeds a table view from a query that is read page by page. start resets the model and reads the
 * first page; the view then asks canFetchMore and calls fetchMore, which appends the next page
 * through readPage. The first page also fixes the columns: m_columns, m_queryColumn and m_isAmount
 * run in parallel, and the values of each row in m_rows follow the same order. Since pages are
 * requested by row offset, the query has to sort its rows the same way each time, or rows would be
 * repeated or skipped.
 */
#include "session/SearchPageModel.h"

#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"

#include <QDebug>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace quorbit {

namespace {

// A value as text: NULL is empty, trailing blanks (CHAR columns on the servers) are dropped.
QString valueText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("");
    QString text = value.toString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // Leading blanks stay: "  AB  " becomes "  AB".
    text.truncate(end);
    return text;
}

}  // namespace

SearchPageModel::SearchPageModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SearchPageModel::setPageSize(int rows)
{
    // At least 1, because with a size of 0 an empty page would count as full in readPage and the
    // view would be told without end that more rows follow.
    m_pageSize = qMax(1, rows);
}

void SearchPageModel::start(Database& db, PageQuery query)
{
    beginResetModel();
    // Only the pointer is kept, so the database object must outlive the paging.
    m_db = &db;
    m_query = std::move(query);
    m_columns.clear();
    m_queryColumn.clear();
    m_isAmount.clear();
    m_rows.clear();
    m_more = false;
    try {
        m_more = readPage(0);
    } catch (...) {
        // The reset must be ended on this path too, and the model is left empty rather than half
        // filled. Without m_query no further page can be requested; the caller gets the exception.
        m_columns.clear();
        m_queryColumn.clear();
        m_isAmount.clear();
        m_rows.clear();
        m_query = {};
        endResetModel();
        throw;
    }
    endResetModel();
}

void SearchPageModel::clear()
{
    beginResetModel();
    // With no query function canFetchMore answers false, so the m_db that stays set is not used.
    m_query = {};
    m_columns.clear();
    m_queryColumn.clear();
    m_isAmount.clear();
    m_rows.clear();
    m_more = false;
    endResetModel();
}

bool SearchPageModel::readPage(int offset)
{
    const BoundStatement statement = m_query(offset, m_pageSize);
    QSqlQuery query = m_db->exec(statement.sql, statement.params);
    if (m_columns.isEmpty()) {
        // The query's columns, the leading ones first in the order given.
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i).toLower();
        // Adds a query column by position unless it is unknown (-1) or already taken. For a query
        // giving a, b, c with c as the leading column, m_columns becomes c, a, b and m_queryColumn
        // 2, 0, 1.
        auto take = [this, &names](int at) {
            if (at < 0 || std::find(m_queryColumn.begin(), m_queryColumn.end(), at) != m_queryColumn.end())
                return;
            m_columns << names.at(at);
            m_queryColumn.push_back(at);
        };
        for (const QString& leading : m_leading)
            take(int(names.indexOf(leading.toLower())));
        for (int i = 0; i < names.size(); ++i)
            take(i);
        for (const QString& column : m_columns)
            m_isAmount.push_back(m_amounts.contains(column, Qt::CaseInsensitive));
    }
    int read = 0;
    std::vector<std::vector<QVariant>> page;
    while (query.next()) {
        std::vector<QVariant> values;
        values.reserve(m_queryColumn.size());
        for (int at : m_queryColumn)
            values.push_back(query.value(at));
        page.push_back(std::move(values));
        ++read;
    }
    query.finish();
    if (!page.empty()) {
        // The first page is read between beginResetModel and endResetModel, where rows must not be
        // announced as inserted as well. Later pages are collected first because beginInsertRows
        // needs the final row numbers.
        const bool inModel = !m_columns.isEmpty() && offset > 0;
        if (inModel)
            beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size()) - 1);
        for (auto& values : page)
            m_rows.push_back(std::move(values));
        if (inModel)
            endInsertRows();
    }
    // A full page suggests that more follows. With a page size of 50, 120 rows are read as 50, 50
    // and 20; exactly 100 rows cost a third read, which finds nothing and ends the paging.
    return read == m_pageSize;
}

QString SearchPageModel::text(int row, const QString& column) const
{
    const int c = int(m_columns.indexOf(column.toLower()));
    if (c < 0 || row < 0 || row >= int(m_rows.size()))
        return {};
    return valueText(m_rows[size_t(row)][size_t(c)]);
}

int SearchPageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SearchPageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SearchPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_columns.size()))
        return {};
    const QVariant& value = m_rows[size_t(index.row())][size_t(index.column())];
    const bool amount = m_isAmount[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: {
        if (!amount)
            return valueText(value);
        static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
        // An amount of 1234.5 is shown as 1,234.50 and an empty one as 0.00; text that is no
        // number is shown unchanged.
        const QString text = valueText(value).trimmed();
        if (text.isEmpty())
            return grouping.toString(0.0, 'f', 2);
        bool number = false;
        const double amount = QLocale::c().toDouble(text, &number);
        return number ? grouping.toString(amount, 'f', 2) : text;
    }
    // The text without grouping or added decimals, so an amount of 1234.5 stays 1234.5 here.
    case Qt::UserRole: return valueText(value);
    case Qt::TextAlignmentRole:
        return amount ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant SearchPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SearchPageModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more && m_query;
}

void SearchPageModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Called by the view while it lays out or scrolls: a failure must not leave here.
    m_more = false;
    // m_more is already false at this point, so a failed read leaves it false and the view does
    // not repeat the failing query with every scroll; only start begins again. The offset is the
    // number of rows loaded, which stays right even if the page size has changed.
    const int offset = int(m_rows.size());
    auto read = [this, offset] { m_more = readPage(offset); };
    // With a prompt set, RunAction carries out the read; otherwise a failure is only logged and
    // the rows loaded so far remain.
    if (m_prompt) {
        RunAction(*m_prompt, read);
        return;
    }
    try {
        read();
    } catch (const DatabaseError& e) {
        qWarning() << "search page not read:" << e.text();
    } catch (const std::exception& e) {
        qWarning() << "search page not read:" << e.what();
    }
}

}  // namespace quorbit
