#include "ecf/EcfTaxTotals.h"

#include <QMap>

namespace quorbit {

void EcfTaxTotals::add(int rate, Money base, Money tax)
{
    if (rate == 18) {
        tax18 = (tax18 + tax).roundTo2Decimals();
        base18 = (base18 + base).roundTo2Decimals();
        totalBase = (totalBase + base).roundTo2Decimals();
    } else if (rate == 16) {
        tax16 = (tax16 + tax).roundTo2Decimals();
        base16 = (base16 + base).roundTo2Decimals();
        totalBase = (totalBase + base).roundTo2Decimals();
    }
}

void EcfTaxTotals::addExempt(Money amount) { exempt = (exempt + amount).roundTo2Decimals(); }

int DeclaredRate(int rate, Money tax) { return tax > Money() ? rate : 0; }

QList<EcfItemFigures> EcfItems(const QList<EcfItemLine>& lines, bool withItbis)
{
    QList<EcfItemFigures> items;
    items.reserve(lines.size());
    // What the items kept at their four-decimal price miss by, by billing indicator and
    // in all.
    QMap<int, Money> missOfIndicator;
    Money missOfAll;
    const auto within = [](Money miss) { return miss.abs() <= kEcfItemTolerance; };
    for (const EcfItemLine& line : lines) {
        const Money declared = (withItbis ? line.net : line.amount).roundTo2Decimals();
        const Money ownDiscount = withItbis ? Money() : line.discount.roundTo2Decimals();
        // The unit price as exact as a double holds it: the amount with ITBIS per unit, or
        // the price as typed.
        const double exactUnitPrice = withItbis ? line.net.toDouble() / line.quantity : line.price;
        const Money unitPrice = Money::fromDouble(exactUnitPrice, Rounding::RoundToDecimals(4));
        const auto pricedAt = [&line](Money unit) {
            return Money::fromProduct(line.quantity, unit.toDouble(), Rounding::RoundTo2Decimals());
        };
        const Money miss = pricedAt(unitPrice) - ownDiscount - declared;
        Money& indicatorMiss = missOfIndicator[line.indicator];
        if (!within(miss) || !within(indicatorMiss + miss) || !within(missOfAll + miss)) {
            // The next ten-thousandth up, so that the price times the quantity is not
            // below the amount and the difference is a discount. Only the rounding of
            // the price is bridged so (at most a ten-thousandth per unit and a cent): a
            // line whose saved amounts disagree by more is written as saved.
            const Money roundedUp =
                unitPrice.toDouble() < exactUnitPrice ? unitPrice + Money::fromUnits(1) : unitPrice;
            const Money bridge = pricedAt(roundedUp) - ownDiscount - declared;
            const Money rounding =
                Money::fromProduct(line.quantity, 0.0001, Rounding::RoundTo2Decimals()) + Money::fromUnits(100);
            if (bridge >= Money() && bridge <= rounding) {
                items.append({PriceText(roundedUp.toDouble()), ownDiscount + bridge, declared});
                continue;
            }
        }
        indicatorMiss += miss;
        missOfAll += miss;
        items.append({PriceText(unitPrice.toDouble()), ownDiscount, declared});
    }
    return items;
}

}  // namespace quorbit
