/*
 * Prices the lines of an instalment sale by reducing them to quantity, price and unit cost,
 * running the rule over them together and writing share and price back by position, with a last
 * step that repeats this only when the terms have changed.
 */
#include "sales/InterestRule.h"

#include "sales/InvoiceLines.h"

namespace quorbit {

QList<std::optional<InterestPrice>> ApplyInterestRule(const InterestTerms& terms, const QList<InterestRow>& rows)
{
    double costSum = 0;
    for (const InterestRow& row : rows)
        costSum += row.unitCost;
    // With no cost on any row, dividing by 1 gives every row weight 0, so no down payment is
    // shared out and interest runs on the whole price.
    if (!(costSum > 0))
        costSum = 1;

    QList<std::optional<InterestPrice>> prices;
    prices.reserve(rows.size());
    for (const InterestRow& row : rows) {
        if (!(row.quantity > 0)) {
            prices << std::nullopt;
            continue;
        }
        const double weight = SixDecimals(row.unitCost / costSum);
        InterestPrice price;
        // Unit costs 30 and 10 weigh 0.75 and 0.25; an initial of 100 over quantities 2 and 1
        // gives shares of 37.5 and 25 per unit.
        price.initialShare = SixDecimals(terms.initial * weight / row.quantity);
        const double interest =
            SixDecimals((row.priceWithoutInterest - price.initialShare) * terms.percent / 100 * terms.instalments);
        price.priceWithInterest =
            terms.externalCodes ? row.priceWithoutInterest : TwoDecimals(row.priceWithoutInterest + interest);
        prices << price;
    }
    return prices;
}

void PriceLinesWithInterest(const InterestTerms& terms, QList<SaleLine>& lines)
{
    QList<InterestRow> rows;
    rows.reserve(lines.size());
    for (const SaleLine& line : std::as_const(lines))
        rows << InterestRow{line.quantity, line.priceWithoutInterest, line.unitCost};
    const QList<std::optional<InterestPrice>> prices = ApplyInterestRule(terms, rows);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!prices.at(i))
            continue;
        lines[i].initialShare = prices.at(i)->initialShare;
        lines[i].price = prices.at(i)->priceWithInterest;
    }
}

bool PriceLinesAgainWithTerms(const InterestTerms& current, std::optional<InterestTerms>& priced,
                              QList<SaleLine>& lines)
{
    if (priced && *priced == current)
        return false;
    // Pricing again does not compound the interest, because the rule starts from
    // priceWithoutInterest and never from the price it wrote.
    PriceLinesWithInterest(current, lines);
    priced = current;
    return true;
}

}  // namespace quorbit
