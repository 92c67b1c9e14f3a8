/*
 * Turns an item's amounts and texts into one DASCOM command string and tells the receipt kind from
 * the NCF. Both amounts are checked before the string is assembled, so an oversized one throws and
 * no partial command results. Nothing is sent or stored here.
 */
#include "output/DascomCommands.h"

#include "output/AnsiText.h"
#include "platform/Errors.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

constexpr int kPriceDigits = 10;
constexpr int kQuantityDigits = 8;

}  // namespace

QString DascomField(const QString& text)
{
    // Replacing last also catches a '|' still present after PrintableText; one left in would shift
    // the fields after it.
    return PrintableText(text).replace(QLatin1Char('|'), QLatin1Char(' '));
}

QString DascomItemCommand(const Money& price, double quantity, const QString& article, const QString& unit,
                          const QString& description)
{
    const QString priceDigits = price.toPlainText(2).remove(QLatin1Char('.'));
    if (priceDigits.size() > kPriceDigits)
        throw UserError(QStringLiteral("El precio %1 del artículo %2 no cabe en los %3 dígitos de la impresora fiscal "
                                       "DASCOM. No se envió nada a la impresora.")
                            .arg(price.toText(2), article)
                            .arg(kPriceDigits));
    // Dropping the point leaves hundredths: 2.5 becomes "2.50", then "250", sent as 00000250. The
    // largest that fits is 999999.99.
    const QString quantityDigits = QString::number(quantity, 'f', 2).remove(QLatin1Char('.'));
    if (quantityDigits.size() > kQuantityDigits)
        throw UserError(QStringLiteral("La cantidad %1 del artículo %2 no cabe en los %3 dígitos de la impresora "
                                       "fiscal DASCOM. No se envió nada a la impresora.")
                            .arg(QString::number(quantity, 'f', 2), article)
                            .arg(kQuantityDigits));
    return QStringLiteral("\"") + PadText(QLatin1Char('0'), priceDigits, 1, kPriceDigits) +
           PadText(QLatin1Char('0'), quantityDigits, 1, kQuantityDigits) + QLatin1Char('|') + DascomField(article) +
           QLatin1Char('|') + DascomField(unit) + QLatin1Char('|') + DascomField(description);
}

bool DascomTaxCreditSeries(const QString& ncf)
{
    // Only the first 'B' counts. Without one, as in "E31..." or an empty text, the result is
    // false.
    const int b = ncf.indexOf(QLatin1Char('B'));
    const QString series = b >= 0 ? ncf.mid(b, 3) : ncf.left(3);
    return series == QLatin1String("B01");
}

}  // namespace quorbit
