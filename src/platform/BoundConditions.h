#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quorbit {

// A statement and its bound values.
struct BoundQuery {
    QString sql;
    QVariantList params;
};

// A WHERE clause built up condition by condition, every value a bound parameter.
struct BoundConditions {
    QString sql;  // " WHERE ... AND ..."; empty while there is no condition
    QVariantList params;

    void add(const QString& condition, const QVariantList& values = {});
    // "column IN (?, ?, ...)", one placeholder per value; nothing for an empty list.
    void addIn(const QString& column, const QStringList& values);
};

}  // namespace quorbit
