#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace quorbit {

// A named query of the data module that the screens share: a statement with its
// bound values, the rows it returned and a current row. Opening it or moving it
// runs its after-scroll handler, which is how the session follows the company,
// location and inventory type the query stands on.
class SharedQuery {
public:
    SharedQuery(Database*& db, QString name, QString sql)
        : m_db(db), m_name(std::move(name)), m_sql(std::move(sql)) {}

    const QString& name() const { return m_name; }
    const QString& sql() const { return m_sql; }
    void setSql(const QString& sql) { m_sql = sql; }

    // Runs the statement with the values, stands on the first row and runs the
    // after-scroll handler (also when there is no row).
    void open(const QVariantList& params = {});
    void reopen() { open(m_params); }
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int position() const { return m_pos; }
    bool eof() const { return m_pos < 0 || m_pos >= m_rows.size(); }

    void first() { moveTo(0); }
    void next() { moveTo(m_pos + 1); }
    void moveTo(int index);
    // Moves to the first row whose column equals the value (texts compared trimmed,
    // case-insensitive); false and no move when none does.
    bool locate(const QString& column, const QVariant& value);

    QVariant value(const QString& column) const;
    // The current row's typed readers (Row); past the end every column reads NULL.
    QString text(const QString& column) const { return row().text(column); }
    bool flag(const QString& column) const { return row().flag(column); }
    const Row& row() const;
    const QList<Row>& rows() const { return m_rows; }

    std::function<void(SharedQuery&)> afterScroll;

private:
    Database*& m_db;
    QString m_name;
    QString m_sql;
    QVariantList m_params;
    QList<Row> m_rows;
    int m_pos = -1;
    bool m_open = false;
};

}  // namespace quorbit
