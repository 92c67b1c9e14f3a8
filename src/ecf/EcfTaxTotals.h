#pragma once

#include "ecf/EcfFillerText.h"
#include "platform/Money.h"

#include <QList>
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
    QString quantity;  // CantidadItem (EcfDeclaredQuantity)
};

// The quantity an item declares (CantidadItem): its line's to two decimals, the most
// the schemas take; a quantity above 0 that rounds to 0.00 as 0.01, the least they
// take (its price is then fitted to its amount, as any rounded quantity's is).
Money EcfDeclaredQuantity(double quantity);

// The rate a line is declared at: its own while it bears ITBIS; a line without tax
// counts as exempt whatever its rate, in its item's billing indicator as in the
// totals.
int DeclaredRate(int rate, Money tax);

// A line as its item is written from: its quantity, its unit price as saved (`price`),
// its discount, its amount after the discount (`amount`: its base or exempt amount),
// its total with ITBIS (`net`, after any discount) and its item's billing indicator.
struct EcfItemLine {
    double quantity = 0;
    double price = 0;
    Money discount;
    Money amount;
    Money net;
    int indicator = 0;
};

// How far the tax authority lets an item's unit price times its quantity less its
// discount miss the item's amount, and the items so priced miss the document's totals.
inline constexpr Money kEcfItemTolerance = Money::fromUnits(Money::UnitsPerWhole);

// The items of a document's lines, in their order. An item's amount is always its
// line's own, the amount the totals add up. Without ITBIS (`withItbis` false: amount
// indicator 0, or a special regime) its unit price is the line's as saved, its discount
// apart and its amount after the discount: 1 x 400.00 less 40.00 is 360.00. With ITBIS
// (indicator 1) the price is the line's total with ITBIS (`net`, after any discount, so
// no discount of its own) over the quantity, and that total is the amount (3 x 33.3333
// = 100.00). The price is written to four decimals, which times a large quantity may
// miss the amount (1,000 x 39.3333 is 39,333.30 of 39,333.33). The item keeps that price
// and only the user's discount while its miss is within the authority's tolerance
// (kEcfItemTolerance) and the misses of the items kept so far, of its billing indicator
// and of the whole document, stay within it too. Beyond either limit the price is
// rounded up to the next ten-thousandth and what that gives above the amount is written
// as the item's discount (100,000 x 0.3334 less 6.65 is 33,333.35), so that the item
// holds to the cent. A line whose saved amounts disagree by more than the rounding of
// its price is written as saved. Every item is priced at the quantity it declares
// (EcfDeclaredQuantity): a quantity of more than two decimals (1.2345, a weighed
// 1.235) is written rounded, and its price is its amount before the discount (with
// ITBIS at indicator 1) over that written quantity, fitted and bridged by the same
// rule: 1.2345 x 100.00 is written 1.23 x 100.3659 = 123.45. A price that comes out
// with two decimals or fewer holds exactly, or is bridged.
QList<EcfItemFigures> EcfItems(const QList<EcfItemLine>& lines, bool withItbis);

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
