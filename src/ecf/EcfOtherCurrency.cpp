/*
 * Gives the e-CF its currency check, its exchange rate text and the unit price of a converted
 * line, all computed from the arguments and a fixed list of codes, with no database read.
 */
#include "ecf/EcfOtherCurrency.h"

#include "platform/Errors.h"

#include <QStringList>

namespace quorbit {

namespace {

// The currencies the e-CF can name (TipoMonedaType of the schemas).
const QStringList kEcfCurrencies = {QStringLiteral("BRL"), QStringLiteral("CAD"), QStringLiteral("CHF"),
                                    QStringLiteral("CHY"), QStringLiteral("XDR"), QStringLiteral("DKK"),
                                    QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("JPY"),
                                    QStringLiteral("NOK"), QStringLiteral("SCP"), QStringLiteral("SEK"),
                                    QStringLiteral("USD"), QStringLiteral("VEF"), QStringLiteral("HTG"),
                                    QStringLiteral("MXN"), QStringLiteral("COP")};

}  // namespace

void RequireEcfCurrency(const QString& currency, const QString& companyCurrency)
{
    // The code is trimmed but compared with its case, so for a foreign currency "USD " passes and
    // "usd" throws.
    if (!IsForeignCurrency(currency, companyCurrency) || kEcfCurrencies.contains(currency.trimmed()))
        return;
    throw UserError(QStringLiteral("La moneda %1 no tiene código en el comprobante electrónico (%2). Verifique el "
                                   "código de la moneda de la factura.")
                        .arg(currency.trimmed(), kEcfCurrencies.join(QStringLiteral(", "))));
}

QString EcfExchangeRateText(const DocumentRate& rate) { return PriceText(InCompanyCurrency(1.0, rate)); }

double FittedUnitPrice(const LineInCompanyCurrency& line, double quantity, double converted)
{
    // The quotient stays an unrounded double: a gross of 100.00 over 3 gives 33.3333..., which
    // times 3 is the gross again. Quantity 0 has no quotient.
    return quantity == 0 ? converted : line.gross().toDouble() / quantity;
}

}  // namespace quorbit
