#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace quorbit {

// The bounds a user types into a report's or a query's filter, read before anything
// is asked of the database: a refusal names the text and puts the focus on `field`.

// A typed whole number; empty when the field is blank. Anything else (letters,
// decimals, a number too large) is refused with "'<text>' no es un número entero
// válido.".
std::optional<qint64> TypedWholeNumber(const QString& typed, const QString& field);

// A typed date "dd/mm/yyyy" (day and month may have one digit); empty when blank.
// Anything else is refused with "'<text>' no es una fecha válida.".
std::optional<QDate> TypedFilterDate(const QString& typed, const QString& field);

// The same date of a field the message names by its caption: anything but a date is
// refused with "\"<text>\" no es una fecha válida en <caption>.".
std::optional<QDate> TypedFieldDate(const QString& typed, const QString& caption, const QString& field);

// The codes of a memo with one code a line: its non-empty lines, trimmed, in order.
QStringList CodeLines(const QString& memo);

}  // namespace quorbit
