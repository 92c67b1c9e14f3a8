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

EcfItemFigures EcfItem(double quantity, double price, Money discount, Money amount, Money net, bool withItbis)
{
    if (!withItbis)
        return {PriceText(price), discount.roundTo2Decimals(), amount.roundTo2Decimals()};
    const Money unitPrice = Money::fromDouble(net.toDouble() / quantity, Rounding::RoundToDecimals(4));
    const Money priced = Money::fromProduct(quantity, unitPrice.toDouble(), Rounding::RoundTo2Decimals());
    const Money total = net.roundTo2Decimals();
    return {PriceText(unitPrice.toDouble()), Money(), priced == total ? total : priced};
}

}  // namespace quorbit
