#include "pos/PosAmounts.h"

#include "sales/InvoiceAmounts.h"

namespace quorbit {

namespace {

// A product held as a four-decimal fixed-point number, then rounded to cents halves
// away from zero.
Money Cents(double a, double b)
{
    return Money::fromProduct(a, b, Rounding::TiesToEven()).roundTo2Decimals();
}

Money Cents(Money amount, double factor)
{
    return amount.times(factor, Rounding::TiesToEven()).roundTo2Decimals();
}

// The line carries ITBIS by the sales engine's rule, the invoice's: a taxed article,
// sold at an NCF location to a customer who pays ITBIS, on neither the special
// regime nor an export. The counter's ITBIS does not hang on the document type's
// fiscal flag, so the sale is taken as a fiscal document.
bool BearsItbis(const PosTaxRules& rules, const PosLine& line)
{
    SaleDocument doc;
    doc.customerPaysItbis = rules.customerPaysItbis;
    doc.settings.locationIssuesNcf = rules.locationIssuesNcf;
    doc.documentIssuesNcf = true;
    doc.receiptType = rules.receiptTypeDigits;
    SaleLine saleLine;
    saleLine.taxable = line.taxed;
    return LineIsTaxable(doc, saleLine);
}

// The typed price included ITBIS, which came out of the price without ITBIS. At a
// location that issues fiscal receipts the counter's price of a taxed article holds
// its ITBIS whether or not prices are transparent, so that the line declares the
// ITBIS the customer pays inside that price; only a customer who pays no ITBIS
// where prices are not transparent pays the price as typed, without ITBIS. The
// special regime always has it taken out.
bool ItbisTakenOut(const PosTaxRules& rules, const PosLine& line)
{
    const bool priceHoldsItbis =
        rules.locationIssuesNcf && line.taxed && (rules.transparentItbis || rules.customerPaysItbis);
    return priceHoldsItbis || rules.specialRegime();
}

// A line that bears no ITBIS on its price as typed (an exempt article, a customer who
// pays none where the price holds none): its amount is what the customer is shown,
// never corrected through an ITBIS it does not have.
bool PricedAsShown(const PosTaxRules& rules, const PosLine& line)
{
    return !BearsItbis(rules, line) && !ItbisTakenOut(rules, line);
}

}  // namespace

double PosPriceWithoutItbis(const PosTaxRules& rules, const PosLine& line, double price)
{
    return ItbisTakenOut(rules, line) ? price / (1 + line.itbisPercent / 100) : price;
}

Money PosLineShownAmount(const PosLine& line)
{
    const Money unit = Money::fromDouble(line.price, Rounding::RoundToDecimals(2));
    const Money netUnit = unit - unit.times(line.discountPercent / 100, Rounding::RoundToDecimals(2));
    return Cents(line.quantity, netUnit.toDouble());
}

Money PosLineGross(const PosLine& line)
{
    return Cents(line.quantity, line.priceWithoutItbis);
}

Money PosLineDiscount(const PosLine& line)
{
    return Cents(PosLineGross(line), line.discountPercent / 100);
}

void ComputePosLineAmounts(const PosTaxRules& rules, PosLine& line)
{
    line.priceWithoutItbis = PosPriceWithoutItbis(rules, line, line.price);
    const Money gross = PosLineGross(line);
    const Money discount = PosLineDiscount(line);
    line.discount.reset();
    line.itbis = BearsItbis(rules, line) ? Cents(gross - discount, line.itbisPercent / 100) : Money();
    line.net = (line.itbis + gross - discount).roundTo2Decimals();
}

Money ApplyEntryCorrection(const PosTaxRules& rules, PosLine& line, Money shownSubtotal)
{
    const Money discount = PosLineDiscount(line);
    Money target = discount > Money() ? shownSubtotal : Cents(line.quantity, line.price);
    if (PricedAsShown(rules, line)) {
        // quantity x (price less its unit discount); the discount is what the gross
        // loses to it, so that gross - discount = amount with no ITBIS.
        line.itbis = Money();
        line.net = target;
        line.discount = PosLineGross(line) - target;
        return shownSubtotal;
    }
    const bool ownAmount = ItbisTakenOut(rules, line) && !BearsItbis(rules, line);
    if (ownAmount) {
        const Money amount = Money::fromProduct(line.quantity, line.priceWithoutItbis, Rounding::TiesToEven());
        target = (line.itbis + amount - discount).roundTo2Decimals();
    }
    if (line.net != target) {
        const Money difference = target - line.net;
        line.itbis += difference;
        line.net += difference;
    }
    return ownAmount ? target : shownSubtotal;
}

PosTotals PosTotalsOf(const QList<PosLine>& lines)
{
    PosTotals totals;
    Money sumOfNets;
    for (const PosLine& line : lines) {
        sumOfNets += line.net;
        const Money gross = PosLineGross(line);
        totals.gross = (totals.gross + gross).roundTo2Decimals();
        totals.discount = (totals.discount + line.discount.value_or(PosLineDiscount(line))).roundTo2Decimals();
        totals.itbis = (totals.itbis + line.itbis).roundTo2Decimals();
        totals.cost += Money::fromProduct(line.quantity, line.unitCost, Rounding::TiesToEven());
        if (line.hasArticle())
            ++totals.itemCount;
    }
    totals.grossLessDiscount = (totals.gross - totals.discount).roundTo2Decimals();
    totals.total = (totals.grossLessDiscount + totals.itbis).roundTo2Decimals();
    if (sumOfNets != totals.total) {
        const Money difference = sumOfNets - totals.total;
        totals.itbis += difference;
        totals.total += difference;
    }
    totals.rowCount = int(lines.size()) + 1;
    return totals;
}

void ApplyGlobalDiscount(QList<PosLine>& lines, double percent)
{
    if (percent <= 0)
        return;
    for (PosLine& line : lines)
        if (line.allowsDiscount)
            line.discountPercent = percent;
}

void RemoveLineDiscounts(QList<PosLine>& lines)
{
    for (PosLine& line : lines)
        line.discountPercent = 0;
}

PosTotals RecomputePosAmounts(const PosTaxRules& rules, QList<PosLine>& lines)
{
    for (PosLine& line : lines) {
        ComputePosLineAmounts(rules, line);
        ApplyEntryCorrection(rules, line, PosLineShownAmount(line));
    }
    return PosTotalsOf(lines);
}

}  // namespace quorbit
