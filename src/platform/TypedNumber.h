#pragma once

#include "platform/Money.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace quorbit {

// What a clerk types as a number (an amount, a rate, a quantity, a percentage, a
// count), read one strict way in every box and grid cell: blanks around it are
// ignored; a blank reads 0; otherwise one optional leading sign, then digits with
// optional thousands commas in their places ("1,000", "12,345,678") and at most one
// decimal point ("1,000.50", "1000.50", ".50", "500."). Anything else ("1,00",
// "1.000,50", "1e5", "0x10", "RD$ 5", "11--") is no number: it is refused, never read
// as another amount. Document numbers and texts the program wrote itself are not
// typed numbers and have readers of their own.

// The typed text in plain decimal form ("-1000.50"; ".50" gives "0.50", "500." gives
// "500" and a blank "0"); nothing when it is not a number in that form.
std::optional<QString> PlainTypedNumber(QStringView typed);

// The amount typed, for a caller that refuses a text that is no number with a message
// of its own: nothing for such a text; UserError ("Monto fuera de rango.") beyond an
// amount's range.
std::optional<Money> TypedAmountIfNumber(QStringView typed);

// The number typed, for a rate, a quantity, a percentage or a count (an amount is
// read with TypedAmount, below). A text that is no number is refused with "'<text>' no es un
// número válido." and one beyond the range of an amount with "Monto fuera de rango.";
// the refusal's focus is `field` (the box or the grid column's field the cursor goes
// back to; empty leaves the cursor where it is).
double AmountTextToNumber(const QString& typed, const QString& field = {});

// The same reading as an amount, exact to the ten-thousandth (a fifth decimal and
// beyond rounds to the nearest ten-thousandth, ties to even): "0.10" is 0.1000 with no
// binary error.
Money TypedAmount(const QString& typed, const QString& field = {});

// A count typed (copies): read the same strict way ("1,000" is a thousand, a blank 0),
// then a whole number, 0 or more. A text that is no number is refused as above; a
// fraction ("1.5"), a negative count or one too large with "'<text>' no es un número
// entero válido."; the refusal's focus is `field`.
int TypedCount(const QString& typed, const QString& field = {});

}  // namespace quorbit
