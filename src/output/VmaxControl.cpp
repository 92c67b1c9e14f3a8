/*
 * Converts values to the bounded whole hundredths the fiscal printer's control takes, and cuts
 * item descriptions into its 20-character texts. Both number conversions refuse through the same
 * UserError instead of letting a value overflow.
 */
#include "output/VmaxControl.h"

#include "output/AnsiText.h"
#include "platform/Errors.h"

#include <cmath>

namespace quorbit {

namespace {

// The limit counts hundredths, each worth 100 Money units: 32767 is shown as 327.67.
[[noreturn]] void refuseValue(const QString& what, qint64 largest)
{
    throw UserError(what + QStringLiteral(" no se puede enviar a la impresora fiscal: debe ser un valor entero en "
                                          "centésimas, no mayor de %1.")
                               .arg(Money::fromUnits(largest * 100).toPlainText(2)));
}

}  // namespace

qint64 VmaxHundredths(double value, qint64 largest, const QString& what, VmaxFraction fraction)
{
    const double scaled = value * 100.0;
    const double whole = std::round(scaled);
    // NaN fails every comparison, so it needs its own test before the integer conversion.
    if (!std::isfinite(whole) || std::fabs(whole) > double(largest))
        refuseValue(what, largest);
    // The tolerance absorbs binary error: 0.29 * 100 falls just below 29 and passes, while 0.005
    // gives 0.5 and is refused.
    if (fraction == VmaxFraction::Refuse && std::fabs(scaled - whole) > 1e-6)
        refuseValue(what, largest);
    return qint64(whole);
}

qint64 VmaxCents(const Money& amount, qint64 largest, const QString& what, VmaxFraction fraction)
{
    constexpr qint64 unitsPerCent = Money::UnitsPerWhole / 100;
    if (fraction == VmaxFraction::Refuse && amount.units() % unitsPerCent != 0)
        refuseValue(what, largest);
    const qint64 cents = amount.roundTo2Decimals().units() / unitsPerCent;
    if (cents > largest || cents < -largest)
        refuseValue(what, largest);
    return cents;
}

VmaxDescription SplitVmaxDescription(const QString& text)
{
    const QString description = PrintableText(text).left(80);
    QStringList pieces;
    for (int i = 0; i < description.size(); i += 20)
        pieces << description.mid(i, 20);
    // Keeps last() valid for an empty description.
    if (pieces.isEmpty())
        pieces << QString();
    VmaxDescription split;
    split.texts = QStringList(9, QString());
    for (int i = 0; i + 1 < pieces.size(); ++i)
        split.texts[pieces.size() - 2 - i] = pieces[i];
    split.description = pieces.last();
    return split;
}

}  // namespace quorbit
