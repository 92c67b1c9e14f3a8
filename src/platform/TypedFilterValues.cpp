/*
 * Reads what a user typed into a field as a number, a date or a list of codes. Blank input means
 * no value, and input that cannot be read throws a Refusal carrying the field to focus, so callers
 * only see a valid value or none.
 */
#include "platform/TypedFilterValues.h"

#include "platform/Errors.h"

namespace quorbit {

std::optional<qint64> TypedWholeNumber(const QString& typed, const QString& field)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Refuses "12.5" as well as numbers beyond 64 bits.
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("'%1' no es un número entero válido.").arg(text)).withFocus(field);
    return n;
}

namespace {

// "dd/mm/yyyy", day and month with one digit or two; an invalid date otherwise.
QDate ParseTypedDate(const QString& text)
{
    // "05/03/2024" fits the first pattern and "5/3/2024" the second; "31/02/2024" fails both.
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    return date;
}

}  // namespace

std::optional<QDate> TypedFilterDate(const QString& typed, const QString& field)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate date = ParseTypedDate(text);
    if (!date.isValid())
        throw Refusal(QStringLiteral("'%1' no es una fecha válida.").arg(text)).withFocus(field);
    return date;
}

// Differs from TypedFilterDate() only in the refusal, which also names the field by its caption.
std::optional<QDate> TypedFieldDate(const QString& typed, const QString& caption, const QString& field)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate date = ParseTypedDate(text);
    if (!date.isValid())
        throw Refusal(QStringLiteral("\"%1\" no es una fecha válida en %2.").arg(text, caption)).withFocus(field);
    return date;
}

QStringList CodeLines(const QString& memo)
{
    QStringList codes;
    for (const QString& line : memo.split(QLatin1Char('\n'))) {
        // Trimming also drops the "\r" of Windows line ends: "A1\r\n\r\n B2" gives A1 and B2.
        // Order and duplicates are kept.
        const QString code = line.trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

}  // namespace quorbit
