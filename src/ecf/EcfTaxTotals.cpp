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

Money EcfDeclaredQuantity(double quantity)
{
    const Money declared = Money::fromDouble(quantity, Rounding::RoundTo2Decimals());
    // The schemas take no item of quantity 0: a quantity above 0 that rounds to it is
    // declared as the least they take.
    if (quantity > 0 && declared.isZero())
        return Money::fromUnits(100);
    return declared;
}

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
        // The quantity as the item writes it, two decimals, which prices the item: a
        // quantity of more decimals takes a price fitted to it, the line's amount before
        // its discount over the written quantity.
        const Money quantityMoney = EcfDeclaredQuantity(line.quantity);
        const double quantity = quantityMoney.toDouble();
        const bool fitted = quantityMoney != Money::fromDouble(line.quantity, Rounding::RoundToDecimals(4));
        const QString quantityText = AmountText(quantityMoney);
        // The unit price as exact as a double holds it: the amount with ITBIS per unit, the
        // amount before the discount per written unit, or the price as typed.
        const double exactUnitPrice = withItbis ? line.net.toDouble() / quantity
                                      : fitted  ? (declared + ownDiscount).toDouble() / quantity
                                                : line.price;
        const Money unitPrice = Money::fromDouble(exactUnitPrice, Rounding::RoundToDecimals(4));
        const auto pricedAt = [quantity](Money unit) {
            return Money::fromProduct(quantity, unit.toDouble(), Rounding::RoundTo2Decimals());
        };
        const Money miss = pricedAt(unitPrice) - ownDiscount - declared;
        // A price written with two decimals or fewer is checked exactly.
        const bool exactPrice = unitPrice.units() % 100 == 0;
        Money& indicatorMiss = missOfIndicator[line.indicator];
        if (!within(miss) || !within(indicatorMiss + miss) || !within(missOfAll + miss) ||
            (exactPrice && !miss.isZero())) {
            // The next ten-thousandth up, so that the price times the quantity is not
            // below the amount and the difference is a discount. Only the rounding of
            // the price is bridged so (at most a ten-thousandth per unit and a cent): a
            // line whose saved amounts disagree by more is written as saved.
            const Money roundedUp =
                unitPrice.toDouble() < exactUnitPrice ? unitPrice + Money::fromUnits(1) : unitPrice;
            const Money bridge = pricedAt(roundedUp) - ownDiscount - declared;
            const Money rounding =
                Money::fromProduct(quantity, 0.0001, Rounding::RoundTo2Decimals()) + Money::fromUnits(100);
            if (bridge >= Money() && bridge <= rounding) {
                items.append({PriceText(roundedUp.toDouble()), ownDiscount + bridge, declared, quantityText});
                continue;
            }
        }
        indicatorMiss += miss;
        missOfAll += miss;
        items.append({PriceText(unitPrice.toDouble()), ownDiscount, declared, quantityText});
    }
    return items;
}

}  // namespace quorbit
