/*
 * Runs a statement, keeps all its rows in memory and moves a current position over them, telling a
 * handler where it stands. open must come before the rows can be read; close drops the rows but
 * keeps the statement and its values, so reopen can run them again.
 */
#include "session/SharedQuery.h"

#include "platform/Errors.h"

namespace quorbit {

void SharedQuery::open(const QVariantList& params)
{
    // m_db refers to the owner's pointer, so a connection set after construction is seen here.
    if (!m_db)
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    m_params = params;
    m_rows = m_db->rows(m_sql, params);
    m_open = true;
    m_pos = m_rows.isEmpty() ? -1 : 0;
    if (afterScroll)
        afterScroll(*this);
}

void SharedQuery::close()
{
    m_rows.clear();
    m_pos = -1;
    m_open = false;
}

void SharedQuery::moveTo(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        m_pos = m_rows.size();  // past the end: eof
        return;
    }
    m_pos = index;
    if (afterScroll)
        afterScroll(*this);
}

bool SharedQuery::locate(const QString& column, const QVariant& value)
{
    const QString key = column.toLower();
    // Both sides are compared as text, so a NULL column matches an empty value.
    const QString wanted = value.toString().trimmed();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(key).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

QVariant SharedQuery::value(const QString& column) const
{
    if (eof())
        return QVariant();
    return m_rows.at(m_pos).value(column.toLower());
}

const Row& SharedQuery::row() const
{
    // Static, so the returned reference stays valid when there is no current row.
    static const Row empty;
    return eof() ? empty : m_rows.at(m_pos);
}

}  // namespace quorbit
