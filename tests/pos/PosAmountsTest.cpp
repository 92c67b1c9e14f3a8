/*
 * Checks the arithmetic of a counter sale's lines and totals, without a database. A line first
 * gets its price without ITBIS, its ITBIS and its net from the tax rules, and is then corrected
 * against the amount the customer was shown; the totals add up the finished lines. The tests enter
 * this path at two points: line by line, as when an article is posted, and over the whole grid, as
 * after a change of discount. Both have to end in the same cents.
 */
#include "pos/PosAmounts.h"
#include "pos/PosGridOperations.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The defaults make a taxed line at 18 % that allows a discount. Percentages are whole numbers, 10
// for 10 %, and the amounts are left for the code under test to fill in.
PosLine Line(double quantity, double price, double discount = 0, double rate = 18, bool taxed = true)
{
    PosLine line;
    line.articleCode = QStringLiteral("A1");
    line.quantity = quantity;
    line.price = price;
    line.discountPercent = discount;
    line.itbisPercent = rate;
    line.taxed = taxed;
    line.allowsDiscount = true;
    return line;
}

// The defaults describe a customer who pays ITBIS at a location that issues fiscal receipts, so a
// case spells out only where it departs from that.
PosTaxRules Rules(bool transparent, bool paysItbis = true, const char* digits = "02", bool issuesNcf = true)
{
    PosTaxRules rules;
    rules.transparentItbis = transparent;
    rules.locationIssuesNcf = issuesNcf;
    rules.customerPaysItbis = paysItbis;
    rules.receiptTypeDigits = QString::fromLatin1(digits);
    return rules;
}

// A line posted from the entry fields: amounts, then the correction against what
// the customer was shown (quantity x the unit price less its discount).
PosLine Posted(const PosTaxRules& rules, PosLine line, Money shown = Money())
{
    ComputePosLineAmounts(rules, line);
    // Zero stands for an amount not given, and the amount shown is then worked out here.
    if (shown.isZero()) {
        const Money unit = Money::fromDouble(line.price, Rounding::RoundToDecimals(2));
        // The discount is rounded on the unit, before the quantity multiplies it. 13 x 2.15 less
        // 10 % is therefore 13 x 1.93 = 25.09, while a discount taken on the whole line would
        // leave 25.155.
        const Money netUnit = unit - unit.times(line.discountPercent / 100, Rounding::RoundToDecimals(2));
        shown = Money::fromProduct(line.quantity, netUnit.toDouble(), Rounding::TiesToEven()).roundTo2Decimals();
    }
    ApplyEntryCorrection(rules, line, shown);
    return line;
}

}  // namespace

// Runs each line through both steps, the computation and the correction. 2 x 250.00 less 10 % is
// shown as 450.00: without ITBIS it is 423.73 less 42.37, that is 381.36, and the ITBIS on that is
// 68.64, which gives 450.00 again.
TEST(PosLineAmounts, PostedLinesTakeTheirPriceWithoutItbisItbisAndNet)
{
    struct Case {
        const char* name;
        PosTaxRules rules;
        PosLine line;
        double priceWithoutItbis;
        const char* itbis;
        const char* net;
    };
    // Transparent prices matter only for a customer who pays no ITBIS: there the setting decides
    // whether 118 becomes 100 or stays 118. For one who pays it, and for the receipt types 44 and
    // 46, the ITBIS comes out of the price either way. An untaxed article, or a location without
    // fiscal receipts, keeps the price as typed.
    const Case cases[] = {
        {"transparent ITBIS: the price includes it", Rules(true), Line(1, 118), 100, "18.00", "118.00"},
        {"not transparent: the counter's price includes it all the same", Rules(false), Line(1, 118), 100, "18.00",
         "118.00"},
        {"250.00 with transparent ITBIS: 38.14 inside", Rules(true), Line(1, 250), 250 / 1.18, "38.14", "250.00"},
        {"250.00 without transparent ITBIS: 38.14 inside", Rules(false), Line(1, 250), 250 / 1.18, "38.14",
         "250.00"},
        {"a line discount, not transparent: ITBIS inside the discounted amount", Rules(false), Line(2, 250, 10),
         250 / 1.18, "68.64", "450.00"},
        {"location without fiscal receipts: price as typed, no ITBIS", Rules(false, true, "02", false), Line(1, 118),
         118, "0.00", "118.00"},
        {"location without fiscal receipts, transparent", Rules(true, true, "02", false), Line(1, 118), 118, "0.00",
         "118.00"},
        {"special regime 44: price without ITBIS, none added", Rules(false, true, "44"), Line(1, 118), 100, "0.00",
         "100.00"},
        {"special regime 44 with transparent ITBIS", Rules(true, true, "44"), Line(2, 59), 50, "0.00", "100.00"},
        {"export 46: the same as the invoice, price without ITBIS, none added", Rules(false, true, "46"),
         Line(1, 118), 100, "0.00", "100.00"},
        {"export 46 with transparent ITBIS", Rules(true, true, "46"), Line(2, 59), 50, "0.00", "100.00"},
        {"customer who pays no ITBIS", Rules(false, false), Line(3, 10), 10, "0.00", "30.00"},
        {"customer who pays no ITBIS where prices include it: it comes out, none comes back", Rules(true, false),
         Line(1, 118), 100, "0.00", "100.00"},
        {"untaxed article at a transparent location", Rules(true), Line(1, 118, 0, 18, false), 118, "0.00",
         "118.00"},
        {"rounding of the ITBIS lands in the ITBIS, net as shown", Rules(true), Line(1, 10), 10 / 1.18, "1.53",
         "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosLine line = Posted(c.rules, c.line);
        // The price without ITBIS is kept unrounded: 250 / 1.18 is 211.8644..., and a price
        // rounded to 211.86 would fail this tolerance.
        EXPECT_NEAR(line.priceWithoutItbis, c.priceWithoutItbis, 1e-9);
        EXPECT_EQ(line.itbis, M(c.itbis));
        EXPECT_EQ(line.net, M(c.net));
    }
}

// Only the first step runs here, so these are the amounts before they are matched to what was
// shown. 118 less 10 % is 100 - 10 = 90, plus 16.20 of ITBIS. In the last case half of 0.05 is
// 0.025, rounded up to a discount of 0.03, which leaves 0.02.
TEST(PosLineAmounts, ComputedAmountsBeforeTheEntryCorrection)
{
    struct Case {
        const char* name;
        PosTaxRules rules;
        PosLine line;
        const char* itbis;
        const char* net;
    };
    const Case cases[] = {
        {"ITBIS inside the price", Rules(false), Line(1, 118), "18.00", "118.00"},
        {"ITBIS on the discounted amount without ITBIS", Rules(false), Line(1, 118, 10), "16.20", "106.20"},
        {"discount rounded half away from zero", Rules(false, false), Line(1, 0.05, 50), "0.00", "0.02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are constant and the computation writes into the line, so it works on a copy.
        PosLine line = c.line;
        ComputePosLineAmounts(c.rules, line);
        EXPECT_EQ(line.itbis, M(c.itbis));
        EXPECT_EQ(line.net, M(c.net));
    }
}

// 118 less 10 % is shown as 106.20, but without its ITBIS the line is worth 100 - 10 = 90.00. The
// correction must not raise the net to 106.20, as the difference of 16.20 would end up as ITBIS on
// a line that bears none.
TEST(PosLineAmounts, SpecialRegimeShowsTheLinesOwnAmountAsItsSubtotal)
{
    PosLine line = Line(1, 118, 10);
    const PosTaxRules rules = Rules(false, true, "44");
    ComputePosLineAmounts(rules, line);
    const Money shown = ApplyEntryCorrection(rules, line, M("106.20"));
    EXPECT_EQ(shown, M("90.00"));
    EXPECT_EQ(line.net, M("90.00"));
    EXPECT_EQ(line.itbis, M("0.00"));
}

// A line that bears no ITBIS although its price had it taken out shows its own
// amount as the entry's subtotal; any other line keeps the subtotal shown.
TEST(PosLineAmounts, SubtotalShownAfterTheEntryCorrection)
{
    struct Case {
        const char* name;
        PosTaxRules rules;
        PosLine line;
        const char* shown;
        const char* subtotal;
    };
    // The second and third cases differ only in the transparent prices. Where the price includes
    // ITBIS, 59 becomes 50 and two of them show 100.00; where it does not, nothing was taken out
    // and 118.00 stays.
    const Case cases[] = {
        {"special regime with a discount", Rules(false, true, "44"), Line(1, 118, 10), "106.20", "90.00"},
        {"customer who pays no ITBIS where prices include it", Rules(true, false), Line(2, 59), "118.00", "100.00"},
        {"customer who pays no ITBIS, prices without it", Rules(false, false), Line(2, 59), "118.00", "118.00"},
        {"customer who pays ITBIS where prices include it", Rules(true), Line(2, 59), "118.00", "118.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosLine line = c.line;
        ComputePosLineAmounts(c.rules, line);
        // The amount returned for the screen and the net kept in the line have to agree.
        EXPECT_EQ(ApplyEntryCorrection(c.rules, line, M(c.shown)), M(c.subtotal));
        EXPECT_EQ(line.net, M(c.subtotal));
    }
}

TEST(PosTotals, TotalsAddRoundedSectionsAndCountRowsAndItems)
{
    // The first line is 100.00 + 18.00. The second is 100.00 less 10.00, plus 16.20. The total is
    // 224.20, of which 34.20 is ITBIS.
    QList<PosLine> lines{Posted(Rules(true), Line(1, 118)), Posted(Rules(true), Line(2, 59, 10))};
    // Only the second line has a cost: 2 x 30 = 60.
    lines[1].unitCost = 30;
    const PosTotals totals = PosTotalsOf(lines);
    EXPECT_EQ(totals.gross, M("200.00"));
    EXPECT_EQ(totals.discount, M("10.00"));
    EXPECT_EQ(totals.grossLessDiscount, M("190.00"));
    EXPECT_EQ(totals.total, lines[0].net + lines[1].net);
    EXPECT_EQ(totals.itbis, totals.total - totals.grossLessDiscount);
    EXPECT_EQ(totals.cost, M("60"));
    EXPECT_EQ(totals.rowCount, 3);  // the empty entry row is a row of the grid
    EXPECT_EQ(totals.itemCount, 2);
}

TEST(PosTotals, TotalIsTheSumOfTheLineNetsWhenSectionsDoNotAddUp)
{
    // Line nets as a loaded sale keeps them: the sections computed from quantity and
    // price differ from them by a cent, which the ITBIS total absorbs.
    QList<PosLine> lines{Posted(Rules(true), Line(1, 10)), Posted(Rules(true), Line(1, 10))};
    // Each line is 8.47 + 1.53 = 10.00, and this cent makes the second net 10.01. The sections
    // still give 2 x 8.47 = 16.94, so the ITBIS total is 20.01 - 16.94 = 3.07 and not 3.06.
    lines[1].net += M("0.01");
    const PosTotals totals = PosTotalsOf(lines);
    EXPECT_EQ(totals.total, M("20.01"));
    EXPECT_EQ(totals.itbis, M("3.07"));
    EXPECT_EQ(totals.grossLessDiscount, M("16.94"));
}

TEST(PosTotals, DeletingARowKeepsTheTotalEqualToTheSumOfTheLineNets)
{
    struct Case {
        const char* name;
        QList<PosLine> lines;
        int deleted;
        const char* total;
    };
    // 2.5 x 1.01 less 50 %: gross 2.53, discount 1.27, net 1.26; an unrounded
    // discount (1.2625) would show a total of 1.27.
    const PosTaxRules noItbis = Rules(false, false);
    // The weighed line is given its 1.26 because no unit price in whole cents leads to it: 2.5 x
    // 0.50 is 1.25 and 2.5 x 0.51 is 1.275.
    const Case cases[] = {
        {"the only item: nothing left", {Posted(noItbis, Line(1, 5))}, 0, "0.00"},
        {"a weighed line with a discount stays",
         {Posted(noItbis, Line(1, 5)), Posted(noItbis, Line(2.5, 1.01, 50), M("1.26"))},
         0,
         "1.26"},
        {"a middle row", {Posted(noItbis, Line(1, 5)), Posted(noItbis, Line(1, 7)), Posted(noItbis, Line(1, 11))}, 1,
         "16.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosSale sale;
        sale.lines = c.lines;
        // Deleting a row also refreshes the totals of the sale; nothing else in this test computes
        // them.
        DeletePosRow(sale, c.deleted);
        EXPECT_EQ(sale.lines.size(), c.lines.size() - 1);
        Money sumOfNets;
        for (const PosLine& line : sale.lines)
            sumOfNets += line.net;
        EXPECT_EQ(sale.totals.total, M(c.total));
        EXPECT_EQ(sale.totals.total, sumOfNets);
        EXPECT_EQ(sale.totals.itemCount, int(sale.lines.size()));
    }
}

// Setting or removing a discount is followed by a recomputation, and the amounts are read only
// after it. With 10 % on the first line alone the total is 106.20 + 118.00 = 224.20.
TEST(PosTotals, GlobalDiscountGoesToLinesThatAllowItAndItsRemovalToAll)
{
    QList<PosLine> lines{Line(1, 118), Line(1, 118)};
    lines[1].allowsDiscount = false;
    ApplyGlobalDiscount(lines, 10);
    const PosTotals discounted = RecomputePosAmounts(Rules(false), lines);
    EXPECT_EQ(lines[0].discountPercent, 10);
    EXPECT_EQ(lines[1].discountPercent, 0);
    // The ITBIS is on the discounted amount without ITBIS, inside the discounted
    // price.
    EXPECT_EQ(lines[0].itbis, M("16.20"));
    EXPECT_EQ(lines[0].net, M("106.20"));
    EXPECT_EQ(discounted.total, M("224.20"));

    RemoveLineDiscounts(lines);
    const PosTotals removed = RecomputePosAmounts(Rules(false), lines);
    EXPECT_EQ(lines[0].discountPercent, 0);
    EXPECT_EQ(removed.discount, M("0.00"));
}

namespace {

// A line recomputed ("Recalcular", after a global discount or "Quitar Descto") comes
// back to quantity x price less its discount, in cents, as the entry showed it:
// 250.00 with 18 % inside is 211.86 + 38.13 = 249.99 before the correction, and 10 %
// off it 190.67 + 34.32 = 224.99; the cent goes into the ITBIS.
TEST(PosTotals, RecomputedLinesKeepQuantityTimesPriceLessTheirDiscount)
{
    struct Case {
        const char* name;
        PosTaxRules rules;
        PosLine line;
        const char* itbis;
        const char* net;
    };
    // In the fourth case the unit discount is 3.33, so the line is 3 x 30.00 = 90.00, where 10 %
    // off 99.99 would leave 89.99. Without ITBIS it is 84.74 - 8.47 = 76.27, and the ITBIS of
    // 13.73 completes the 90.00.
    const Case cases[] = {
        {"no discount", Rules(true), Line(1, 250), "38.14", "250.00"},
        {"10 %", Rules(true), Line(1, 250, 10), "34.33", "225.00"},
        {"prices not transparent, 10 %", Rules(false), Line(1, 250, 10), "34.33", "225.00"},
        {"three at 33.33 less 10 %: 3 x 30.00", Rules(true), Line(3, 33.33, 10), "13.73", "90.00"},
        {"a customer who pays no ITBIS: 2 x 53.10", Rules(false, false), Line(2, 59, 10), "0.00", "106.20"},
        {"special regime keeps its own amount", Rules(false, true, "44"), Line(1, 118, 10), "0.00", "90.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PosLine> lines{c.line};
        const PosTotals totals = RecomputePosAmounts(c.rules, lines);
        EXPECT_EQ(lines[0].itbis, M(c.itbis));
        EXPECT_EQ(lines[0].net, M(c.net));
        EXPECT_EQ(totals.total, lines[0].net);
        // Under the special regime the amount shown stays at the price with its ITBIS, 106.20,
        // while the net is 90.00. For the other lines the two are equal.
        EXPECT_EQ(PosLineShownAmount(lines[0]), c.rules.specialRegime() ? M("106.20") : M(c.net));
    }

    // "Quitar Descto" gives the line rung up at 250.00 its 250.00 back.
    QList<PosLine> lines{Line(1, 250, 10)};
    RecomputePosAmounts(Rules(true), lines);
    RemoveLineDiscounts(lines);
    RecomputePosAmounts(Rules(true), lines);
    EXPECT_EQ(lines[0].net, M("250.00"));
    EXPECT_EQ(lines[0].itbis, M("38.14"));
}

// A line that bears no ITBIS (an exempt article) never takes one through a rounding
// cent: its amount is quantity x (price less its unit discount), its discount the
// gross less that amount, and gross - discount + ITBIS = net on every line and in the
// totals, so that the sale's entry balances. 13 x 2.15 less 10 %: the unit discount
// 0.22, 13 x 1.93 = 25.09, a discount of 27.95 - 25.09 = 2.86 (not 2.80 and an ITBIS
// of -0.06).
TEST(PosTotals, AnExemptLineCarriesNoItbisAndItsDiscountIsItsGrossLessItsAmount)
{
    // How the discount reaches the lines. Line takes the path of the entry fields, the others
    // recompute the whole grid, and the same 10 % must give the same cents both ways.
    enum class Discount { None, Line, Global, GlobalThenRemoved };
    struct Case {
        const char* name;
        QList<PosLine> lines;
        Discount discount;
        QList<const char*> itbis;  // per line
        QList<const char*> net;
        QList<const char*> lineDiscount;
        const char* total;
    };
    const PosLine exempt = Line(13, 2.15, 0, 0, false);
    const PosLine taxed = Line(1, 250);
    // The taxed line less 10 % is 211.86 - 21.19 = 190.67, plus 34.33 of ITBIS, which is 225.00.
    // Together with the exempt line the gross is 239.81 and the discount 24.05; the 215.76 left
    // plus 34.33 make 250.09.
    const Case cases[] = {
        {"exempt, no discount", {exempt}, Discount::None, {"0.00"}, {"27.95"}, {"0.00"}, "27.95"},
        {"exempt, a line discount of 10 %", {exempt}, Discount::Line, {"0.00"}, {"25.09"}, {"2.86"}, "25.09"},
        {"exempt, \"Descto Global\" 10 %", {exempt}, Discount::Global, {"0.00"}, {"25.09"}, {"2.86"}, "25.09"},
        {"exempt, \"Quitar Descto\" after the global discount", {exempt}, Discount::GlobalThenRemoved, {"0.00"},
         {"27.95"}, {"0.00"}, "27.95"},
        {"taxed, a line discount of 10 %", {taxed}, Discount::Line, {"34.33"}, {"225.00"}, {"21.19"}, "225.00"},
        {"exempt and taxed, \"Descto Global\" 10 %", {exempt, taxed}, Discount::Global, {"0.00", "34.33"},
         {"25.09", "225.00"}, {"2.86", "21.19"}, "250.09"},
        {"exempt and taxed, \"Quitar Descto\"", {exempt, taxed}, Discount::GlobalThenRemoved, {"0.00", "38.14"},
         {"27.95", "250.00"}, {"0.00", "0.00"}, "277.95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosTaxRules rules = Rules(true);
        QList<PosLine> lines;
        PosTotals totals;
        if (c.discount == Discount::Line) {
            // Posted from the entry fields, the subtotal shown as the entry shows it.
            for (PosLine line : c.lines) {
                line.discountPercent = 10;
                lines << Posted(rules, line);
            }
            totals = PosTotalsOf(lines);
        } else {
            lines = c.lines;
            if (c.discount != Discount::None)
                ApplyGlobalDiscount(lines, 10);
            totals = RecomputePosAmounts(rules, lines);
            // The grid is recomputed with the discount and then without it, so a cent left over
            // from the first pass would show in the second.
            if (c.discount == Discount::GlobalThenRemoved) {
                RemoveLineDiscounts(lines);
                totals = RecomputePosAmounts(rules, lines);
            }
        }
        // Stops the test on a wrong number of lines, since the loop reads the expected lists by
        // the same index.
        ASSERT_EQ(lines.size(), c.itbis.size());
        for (int i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const PosLine& line = lines.at(i);
            // A discount kept in the line goes before the one worked out from it. The exempt line
            // needs this, as its 2.86 is not 10 % of its gross.
            const Money discount = line.discount.value_or(PosLineDiscount(line));
            EXPECT_EQ(line.itbis, M(c.itbis.at(i)));
            EXPECT_EQ(line.net, M(c.net.at(i)));
            EXPECT_EQ(discount, M(c.lineDiscount.at(i)));
            EXPECT_EQ(PosLineGross(line) - discount + line.itbis, line.net);
        }
        EXPECT_EQ(totals.total, M(c.total));
        EXPECT_EQ(totals.grossLessDiscount + totals.itbis, totals.total);
        EXPECT_EQ(totals.gross - totals.discount, totals.grossLessDiscount);
    }
}

}  // namespace
