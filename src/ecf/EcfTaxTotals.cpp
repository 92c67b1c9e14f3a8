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

}  // namespace quorbit
