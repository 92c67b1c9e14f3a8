#pragma once

#include "ecf/EcfFillerText.h"
#include "platform/Money.h"

namespace quorbit {

// The taxable bases, ITBIS and exempt amount of a document's lines, by rate (18 % and
// 16 %, the rates the schemas have an indicator for), as the Totales group of every
// e-CF declares them. Each sum is rounded to the cent after every addition.
struct EcfTaxTotals {
    Money base18, tax18, base16, tax16, totalBase, exempt;

    // A line taxed at `rate`: its base and tax go to that rate's sums and the base to
    // the total base; a line at any other rate adds nothing here.
    void add(int rate, Money base, Money tax);
    // A line without tax: its amount counts as exempt.
    void addExempt(Money amount);
};

// Writes the totals into a document's Totales group (`sums`), the elements in schema
// order, each one only when its amount is written above 0: the total base, the
// bases by rate, the exempt amount, the rates themselves (where the schema has them:
// the consumer summary has not), the total ITBIS `tax` (unless `writesTaxTotal` is
// false) and the ITBIS by rate. The total amount is left to the caller.
template <class Sums>
void WriteEcfTaxTotals(const Sums& sums, const EcfTaxTotals& totals, Money tax, bool writesTaxTotal = true)
{
    const bool has18 = WrittenAboveZero(totals.tax18);
    const bool has16 = WrittenAboveZero(totals.tax16);
    if (WrittenAboveZero(totals.totalBase))
        sums->Set_MontoGravadoTotal(AmountText(totals.totalBase));
    if (has18)
        sums->Set_MontoGravadoI1(AmountText(totals.base18));
    if (has16)
        sums->Set_MontoGravadoI2(AmountText(totals.base16));
    if (WrittenAboveZero(totals.exempt))
        sums->Set_MontoExento(AmountText(totals.exempt));
    if constexpr (requires { sums->Set_ITBIS1(18); }) {
        if (has18)
            sums->Set_ITBIS1(18);
        if (has16)
            sums->Set_ITBIS2(16);
    }
    if (writesTaxTotal && WrittenAboveZero(tax))
        sums->Set_TotalITBIS(AmountText(tax));
    if (has18)
        sums->Set_TotalITBIS1(AmountText(totals.tax18));
    if (has16)
        sums->Set_TotalITBIS2(AmountText(totals.tax16));
}

}  // namespace quorbit
