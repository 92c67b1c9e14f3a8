#pragma once

#include "platform/Money.h"

#include <QString>
#include <QStringList>
#include <limits>

namespace quorbit {

// What the VMAX fiscal receipts of invoices and the credit notes of returns share:
// the control's integers and the cutting of an item's description.

// The control's integers: quantities, prices and amounts are 32-bit, the tax rate and
// the payment form 16-bit.
constexpr qint64 kVmaxLargestAmount = std::numeric_limits<qint32>::max();
constexpr qint64 kVmaxLargestSmall = std::numeric_limits<qint16>::max();

// How a value with more than two decimals reaches the control: refused (a price
// cut to cents would print another amount), or rounded to the nearest hundredth.
enum class VmaxFraction { Refuse, Round };

// A value times 100 as the whole number the control takes. A value too large for the
// control (`largest`), or with `Refuse` one that is not whole in hundredths, throws
// UserError: "<what> no se puede enviar a la impresora fiscal: debe ser un valor
// entero en centésimas, no mayor de <largest / 100>." (`what` names the value: "La
// cantidad 0.005 del artículo A1").
qint64 VmaxHundredths(double value, qint64 largest, const QString& what, VmaxFraction fraction = VmaxFraction::Refuse);
// An amount in cents, worked out from the exact amount; the same refusals.
qint64 VmaxCents(const Money& amount, qint64 largest, const QString& what,
                 VmaxFraction fraction = VmaxFraction::Refuse);

// A description, as its printable text (PrintableText), cut into the control's pieces
// of 20 characters (80 at most): the nine
// sDescripcion1..9 texts and the last, printed, sDescripcion. The last piece is the
// printed one; the earlier ones go to the lines above it, nearest first: 21 to 40
// characters give sDescripcion1 = 1-20; 41 to 60 give sDescripcion2 = 1-20,
// sDescripcion1 = 21-40; over 60 give sDescripcion3, 2 and 1.
struct VmaxDescription {
    QStringList texts;
    QString description;
};
VmaxDescription SplitVmaxDescription(const QString& text);

}  // namespace quorbit
