#pragma once

#include <QDate>
#include <QString>

namespace quorbit {

// Values typed into a search window's criteria, checked before they are bound.

// A typed "dd/mm/yyyy" (day and month may have one digit); an invalid date when the
// text is no date.
QDate ParseTypedDate(const QString& typed);

// A typed whole number; anything else (decimals, letters, SQL, past 64 bits) is
// refused with "El <what> debe ser un número entero: <text>", the cursor in `control`.
qint64 CriterionWholeNumber(const QString& typed, const QString& what, const QString& control);

}  // namespace quorbit
