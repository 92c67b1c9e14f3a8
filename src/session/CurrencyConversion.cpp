/*
 * Converts the amounts of a saved document into the company's currency. SavedDocumentRate pairs
 * the document's rate with its direction, and the conversions then divide or multiply by it,
 * ConvertDocumentLine doing so for a whole line.
 */
#include "session/CurrencyConversion.h"

#include "session/CodeLookups.h"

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
    // The stored pair supplies the direction alone; the rate stays the document's own. When no
    // pair is found, inverse() is false and the rate multiplies.
    const ExchangeRate pair = FindExchangeRate(db, currency.trimmed(), companyCurrency.trimmed(), date);
    return {rate, pair.inverse()};
}

double InCompanyCurrency(double value, const DocumentRate& rate)
{
    if (rate.rate <= 0)
        return value;
    // A value of 10 at a direct rate of 50 gives 500; at an inverse rate of 0.02 it also gives
    // 500.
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

LineInCompanyCurrency ConvertDocumentLine(Money amount, Money discount, Money tax, double taxPercent,
                                          const DocumentRate& rate)
{
    LineInCompanyCurrency line;
    line.amount = InCompanyCurrency(amount, rate);
    line.discount = InCompanyCurrency(discount, rate);
    // An amount of 100.00 at 50 becomes 5000.00, and 18 percent of that gives a tax of 900.00.
    if (!tax.isZero())
        line.tax = taxPercent > 0 ? line.amount.times(taxPercent / 100, Rounding::RoundTo2Decimals())
                                  : InCompanyCurrency(tax, rate);
    return line;
}

}  // namespace quorbit
