#include "ecf/EcfTaxTotals.h"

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

EcfItemFigures EcfItem(double quantity, double price, Money discount, Money amount, Money net, bool withItbis)
{
    const Money declared = (withItbis ? net : amount).roundTo2Decimals();
    const Money ownDiscount = withItbis ? Money() : discount.roundTo2Decimals();
    // The unit price as exact as a double holds it: the amount with ITBIS per unit, or the
    // price as typed.
    const double exactUnitPrice = withItbis ? net.toDouble() / quantity : price;
    const Money unitPrice = Money::fromDouble(exactUnitPrice, Rounding::RoundToDecimals(4));
    const auto pricedAt = [quantity](Money unit) {
        return Money::fromProduct(quantity, unit.toDouble(), Rounding::RoundTo2Decimals());
    };
    if (pricedAt(unitPrice) - ownDiscount == declared)
        return {PriceText(unitPrice.toDouble()), ownDiscount, declared};
    // The next ten-thousandth up, so that the price times the quantity is not below
    // the amount and the difference is a discount. Only the rounding of the price is
    // bridged so (at most a ten-thousandth per unit and a cent): a line whose saved
    // amounts disagree by more is written as saved.
    const Money roundedUp = unitPrice.toDouble() < exactUnitPrice ? unitPrice + Money::fromUnits(1) : unitPrice;
    const Money bridge = pricedAt(roundedUp) - ownDiscount - declared;
    const Money rounding = Money::fromProduct(quantity, 0.0001, Rounding::RoundTo2Decimals()) + Money::fromUnits(100);
    if (bridge < Money() || bridge > rounding)
        return {PriceText(unitPrice.toDouble()), ownDiscount, declared};
    return {PriceText(roundedUp.toDouble()), ownDiscount + bridge, declared};
}

}  // namespace quorbit
