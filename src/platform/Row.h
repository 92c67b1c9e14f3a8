#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace quorbit {

// One row read from the database: column name in lower case -> value, with typed
// readers so that every file reads texts, flags, dates and amounts the same way.
// The readers take the column name in any case; a column the row lacks reads as
// NULL.
struct Row : QVariantMap {
    using QVariantMap::QVariantMap;
    Row() = default;
    Row(const QVariantMap& map) : QVariantMap(map) {}

    // The column's value as text without trailing blanks (CHAR columns come back
    // padded on PostgreSQL and SQL Server); leading blanks are kept. NULL: "".
    QString text(const QString& column) const;
    // 'S' or 's', blanks around it ignored.
    bool flag(const QString& column) const;
    // From a date or date-time value, or from a text starting "yyyy-MM-dd" (how
    // SQLite returns them) or "dd/MM/yyyy"; a null QDate for NULL or anything else.
    QDate date(const QString& column) const;
    // The amount, read exactly from the text of a NUMERIC value (Money::fromVariant).
    // NULL and a blank text: 0.
    Money money(const QString& column) const;
    // A rate, percentage or quantity. NULL and a blank text: 0; a text that is no
    // number throws UserError.
    double number(const QString& column) const;
    // A whole number (also from a text or a numeric value without fraction). NULL
    // and a blank text: 0; anything else throws UserError.
    qint64 integer(const QString& column) const;

    // The value as read, the column named in any case.
    QVariant valueOf(const QString& column) const { return value(column.toLower()); }
};

}  // namespace quorbit
