#pragma once

// How GoogleTest prints the program's values in a failed assertion: a date as
// 2027-01-05, an amount as 590.00, a text in quotes, a row as its columns, instead of
// the bytes of the object. Every test file gets these (the tests' CMakeLists includes
// this header first in each of them), so that all agree on one printer per type.

#include "platform/Money.h"
#include "platform/Row.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

inline void PrintTo(const QDate& date, std::ostream* os)
{
    if (date.isNull())
        *os << "QDate(null)";
    else if (!date.isValid())
        *os << "QDate(invalid)";
    else
        *os << date.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QDateTime& dateTime, std::ostream* os)
{
    if (dateTime.isNull())
        *os << "QDateTime(null)";
    else if (!dateTime.isValid())
        *os << "QDateTime(invalid)";
    else
        *os << dateTime.toString(Qt::ISODateWithMs).toStdString();
}

// The value and its type: 590 (double), "590.00" (QString), NULL.
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid() || value.isNull()) {
        *os << "NULL";
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString: PrintTo(value.toString(), os); return;
    case QMetaType::QDate: PrintTo(value.toDate(), os); return;
    case QMetaType::QDateTime: PrintTo(value.toDateTime(), os); return;
    default: *os << value.toString().toStdString() << " (" << value.typeName() << ')';
    }
}

QT_END_NAMESPACE

namespace quorbit {

inline void PrintTo(const Money& amount, std::ostream* os)
{
    // Cents as written on documents; ten-thousandths beyond them as they are (186.625
    // is not 186.63).
    *os << (amount.units() % 100 == 0 ? amount.toPlainText(2) : amount.toDecimalText()).toStdString();
}

// {column: value, ...} in the order of the column names.
inline void PrintTo(const Row& row, std::ostream* os)
{
    *os << '{';
    bool first = true;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        *os << (first ? "" : ", ") << it.key().toStdString() << ": ";
        PrintTo(it.value(), os);
        first = false;
    }
    *os << '}';
}

}  // namespace quorbit
