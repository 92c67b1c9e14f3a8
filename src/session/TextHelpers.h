#pragma once

#include "platform/Money.h"
#include "platform/TypedNumber.h"  // AmountTextToNumber, the one reader of typed numbers

#include <QChar>
#include <QString>
#include <QtGlobal>


namespace quorbit {

// Amount in upper-case Spanish words, as promissory notes, contracts and receipts
// print it ("CIENTO UN PESOS CON 00/100"). The wording keeps the blanks of the
// printed documents: "CIEN  MIL" has two. Amounts from 0 to 999,999,999.99; a
// negative amount is written as its absolute value preceded by "MENOS"; larger
// amounts throw UserError. Cents are rounded halves away from zero.
QString AmountInWords(bool withCurrency, Money amount);

// Day count of the day of the month in lower-case words with a trailing blank
// ("un dia ", "trenta y un dias "); empty outside 1..31.
QString DaysInWords(int days);

// "Enero" .. "Diciembre"; empty outside 1..12.
QString MonthName(int month);

// Fixed-width text for tickets and fiscal-printer lines. Modes: 0 centred (one short
// when the difference is odd), 1 right-aligned, 2 left-aligned, 5 half fill before,
// 6 half fill after. A text at least as long as the width is cut to the width.
QString PadText(QChar fillChar, const QString& text, int mode, quint16 width);

// The value written with two decimals and read back. Rounds the decimal form of the
// value (15 significant digits) half away from zero, so 2.675 gives 2.68. Values
// beyond Money's range throw UserError.
double RoundTo2Decimals(double value);

// Multiply by 10^decimals, add 0.5 (subtract for negatives), drop the fraction,
// divide back: halves away from zero.
double RoundToDecimals(int decimals, double value);

// RNC and cédula numbers without dashes.
QString StripDashes(const QString& text);

// Percent-encoded UTF-8: letters, digits and "-._~" pass; every other byte, "%"
// included, becomes "%" and two upper-case hexadecimal digits.
QString UrlEncode(const QString& text);

// True when the text holds an ASCII letter.
bool ContainsLetter(const QString& text);

// A new random GUID as 32 upper-case hexadecimal characters (the invoice token).
QString NewGuidToken();

// The user's documents folder; empty when the system cannot give one.
QString MyDocumentsFolder();

// At the first "." of the text: the part before it and at most `digits` characters
// after it, without the point ("125.50", 2 -> "12550"). Empty without a ".".
QString DecimalDigitsWithoutPoint(const QString& text, int digits);

}  // namespace quorbit
