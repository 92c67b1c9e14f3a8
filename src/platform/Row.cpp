/*
 * Turns the raw values of a database row into texts, flags, dates, amounts and numbers. Each
 * reader fetches its value through valueOf(), which looks the column up in lower case, so the
 * row's keys must be lower case too. NULL gives a neutral result instead of an error. Unreadable
 * input is handled by type: a bad date becomes a null QDate, while a bad number ends in
 * throwNotNumber().
 */
#include "platform/Row.h"

#include "platform/Errors.h"

#include <QLocale>
#include <cmath>

namespace quorbit {

namespace {

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// The three texts are filled in by one arg() call, so a value that itself holds "%2" is shown as
// it is and not taken for a marker.
[[noreturn]] void throwNotNumber(const QString& column, const QVariant& value, const char* what)
{
    throw UserError(QStringLiteral("El valor '%1' de %2 no es %3.")
                        .arg(value.toString(), column, QString::fromUtf8(what)));
}

}  // namespace

QString Row::text(const QString& column) const
{
    const QVariant value = valueOf(column);
    // A typed null (PostgreSQL's driver gives one for a NULL number) reads as "0"
    // through toString(): NULL is the empty text on every engine.
    if (value.isNull())
        return QStringLiteral("");
    QString result = value.toString();
    qsizetype end = result.size();
    // Only the space character is cut: "AB  " goes from 4 characters to 2, but a final tab or line
    // break stays.
    while (end > 0 && result.at(end - 1) == QLatin1Char(' '))
        --end;
    result.truncate(end);
    return result.isNull() ? QStringLiteral("") : result;
}

bool Row::flag(const QString& column) const
{
    const QString value = text(column).trimmed();
    return value == QLatin1String("S") || value == QLatin1String("s");
}

QDate Row::date(const QString& column) const
{
    const QVariant value = valueOf(column);
    if (isNull(value))
        return QDate();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // Ten characters hold the date part of either format: "2024-03-05 10:20:30" is cut to
    // "2024-03-05" before parsing.
    const QString head = value.toString().trimmed().left(10);
    const QDate iso = QDate::fromString(head, Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(head, QStringLiteral("dd/MM/yyyy"));
}

Money Row::money(const QString& column) const
{
    return Money::fromVariant(valueOf(column));
}

double Row::number(const QString& column) const
{
    const QVariant value = valueOf(column);
    if (isNull(value))
        return 0;
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double d = QLocale::c().toDouble(t, &ok);
        if (!ok)
            throwNotNumber(column, value, "un número");
        return d;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throwNotNumber(column, value, "un número");
    return d;
}

qint64 Row::integer(const QString& column) const
{
    const QVariant value = valueOf(column);
    if (isNull(value))
        return 0;
    switch (value.metaType().id()) {
    // Integer types are converted directly; the rest, unsigned 64-bit values included, go through
    // their text below.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    default: break;
    }
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 whole = t.toLongLong(&ok);
    if (ok)
        return whole;
    // A numeric value without fraction ("12.00", 12.0).
    const double d = QLocale::c().toDouble(t, &ok);
    // "12.00" passes as 12, while "12.50" fails because truncation changes it. From 2^53 on a
    // double can no longer tell neighbouring integers apart, so such values are refused here;
    // plain integer texts that large were already read exactly by toLongLong().
    if (!ok || std::trunc(d) != d || std::fabs(d) >= 9007199254740992.0)
        throwNotNumber(column, value, "un número entero");
    return qint64(d);
}

}  // namespace quorbit
