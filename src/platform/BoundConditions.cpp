/*
 * Grows the WHERE text and its parameter list together, since each '?' takes its value by
 * position.
 */
#include "platform/BoundConditions.h"

namespace quorbit {

void BoundConditions::add(const QString& condition, const QVariantList& values)
{
    sql += sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    sql += condition;
    params += values;
}

void BoundConditions::addIn(const QString& column, const QStringList& values)
{
    // Without values the column goes unfiltered, rather than matching no row; a caller wanting no
    // rows must handle that itself.
    if (values.isEmpty())
        return;
    QStringList marks;
    for (const QString& value : values) {
        marks << QStringLiteral("?");
        params << value;
    }
    // The values are already in params: add the condition alone.
    sql += sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    sql += column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace quorbit
