#pragma once

#include "ecf/EcfFillerText.h"
#include "platform/Money.h"

#include <QString>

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

// One item of an e-CF as written: its unit price (PrecioUnitarioItem), its discount
// (DescuentoMonto, none when 0) and its amount (MontoItem), so that the amount is the
// price times the quantity less the discount and the items add up to the totals.
struct EcfItemFigures {
    QString price;
    Money discount;
    Money amount;
};

// The rate a line is declared at: its own while it bears ITBIS; a line without tax
// counts as exempt whatever its rate, in its item's billing indicator as in the
// totals.
int DeclaredRate(int rate, Money tax);

// The item of a line of `quantity` units; its amount is always the line's own, the
// amount the totals add up. Without ITBIS (amount indicator 0, or a special regime)
// the line's unit price as saved (`price`), its discount apart and its amount after
// the discount (`amount`): 1 x 400.00 less 40.00 is 360.00. With ITBIS (indicator 1)
// the line's total with ITBIS (`net`, after any discount, so no discount of its own)
// over the quantity, to four decimals, and that total as the amount (3 x 33.3333 =
// 100.00). A price of four decimals times a large quantity may miss the amount (at
// 1,000 units, 39.3333 gives 39,333.30 of 39,333.33; at 100,000 units, by several
// pesos): the price is then rounded up to the next ten-thousandth and what that gives
// above the amount is written as the item's discount (1,000 x 39.3334 less 0.07 is
// 39,333.33), so that the item holds to the cent and adds up to the totals.
EcfItemFigures EcfItem(double quantity, double price, Money discount, Money amount, Money net, bool withItbis);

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
