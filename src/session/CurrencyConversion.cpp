#include "session/CurrencyConversion.h"

#include "session/CodeLookups.h"

#include <cmath>
#include <cstdlib>

namespace quorbit {

bool IsForeignCurrency(const QString& currency, const QString& companyCurrency)
{
    const QString code = currency.trimmed();
    return !code.isEmpty() && code != companyCurrency.trimmed();
}

DocumentRate SavedDocumentRate(Database& db, const QString& currency, const QString& companyCurrency, double rate,
                               QDate date)
{
    if (!IsForeignCurrency(currency, companyCurrency))
        return {};
    const ExchangeRate pair = FindExchangeRate(db, currency.trimmed(), companyCurrency.trimmed(), date);
    return {rate, pair.inverse()};
}

double InCompanyCurrency(double value, const DocumentRate& rate)
{
    if (rate.rate <= 0)
        return value;
    return rate.inverse ? value / rate.rate : value * rate.rate;
}

Money InCompanyCurrency(Money amount, const DocumentRate& rate)
{
    if (rate.rate <= 0)
        return amount.roundTo2Decimals();
    if (rate.inverse)
        return Money::fromDouble(amount.toDouble() / rate.rate, Rounding::RoundTo2Decimals());
    return amount.times(rate.rate, Rounding::RoundTo2Decimals());
}

namespace {

// `percent` % of `amount`, to the cent, halves away from zero; exact for a whole
// percentage.
Money PercentOf(Money amount, double percent)
{
    const double whole = std::round(percent);
    if (whole != percent)
        return amount.times(percent / 100.0, Rounding::RoundTo2Decimals());
    // amount x percent / 100 in ten-thousandths, rounded to hundreds of them (cents).
    const qint64 scaled = amount.units() * qint64(whole);  // ten-thousandths x 100
    const qint64 cents = (std::llabs(scaled) + 5000) / 10000;
    return Money::fromUnits((scaled < 0 ? -cents : cents) * 100);
}

}  // namespace

LineInCompanyCurrency ConvertDocumentLine(Money amount, Money discount, Money tax, double taxPercent,
                                          const DocumentRate& rate)
{
    LineInCompanyCurrency line;
    line.amount = InCompanyCurrency(amount, rate);
    line.discount = InCompanyCurrency(discount, rate);
    if (!tax.isZero())
        line.tax = taxPercent > 0 ? PercentOf(line.amount, taxPercent) : InCompanyCurrency(tax, rate);
    return line;
}

}  // namespace quorbit
