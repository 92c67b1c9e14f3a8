/*
 * Checks the arithmetic of sales returns, from picking an invoice line to the limit on what may
 * still be given back. Small builders make invoice lines, sale pools and return lines in memory,
 * and the plain tests pass them to the return functions, which rewrite lines and totals in place.
 * A line that fits a pool takes its share of the pool's stored amounts; other lines are worked out
 * from their own price, percent and tax flag. The database tests at the end write an invoice and
 * hand-made returns, then read back the bound and the pools.
 */
#include "returns/ReturnLines.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Amounts are given as text, so an expected value such as 48.60 reaches Money without passing
// through a binary double.
Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Price 100, net 354.00 and unit cost 60 are fixed whatever the arguments. They add up as an
// invoice line for 3 units with 54.00 of tax (3 x 100 + 54.00), so a test that looks at the net
// should pass those values.
InvoiceLineForReturn SaleLine(double sold, double returned, double priceWithTax, const char* tax,
                                 double taxPercent)
{
    InvoiceLineForReturn l;
    l.warehouse = QStringLiteral("01");
    l.article = QStringLiteral("A1");
    l.description = QStringLiteral("Artículo uno");
    l.unit = QStringLiteral("UND");
    l.quantity = sold;
    l.returnedQuantity = returned;
    l.price = 100;
    l.priceWithTax = priceWithTax;
    l.tax = M(tax);
    l.taxPercent = taxPercent;
    l.net = M("354.00");
    l.unitCost = 60;
    return l;
}

// A pool of A1 sold in UND at a price less a discount percent, nothing of it
// returned yet; its gross is its net less its tax plus its discount.
SalePool Sold(double quantity, double price, double discountPercent, const char* discount, const char* tax,
              const char* net)
{
    SalePool a;
    a.article = QStringLiteral("A1");
    a.unit = QStringLiteral("UND");
    a.price = price;
    a.discountPercent = discountPercent;
    a.items = {1};
    a.quantity = quantity;
    a.discount = M(discount);
    a.tax = M(tax);
    // Tax and discount must be set before this line, because the gross is built from them. For 13
    // units at 2.15 it gives 25.09 - 0 + 2.86 = 27.95, and for the counter sale 250.00 - 38.14 + 0
    // = 211.86, the six-decimal price rounded to the cent.
    a.gross = M(net) - a.tax + a.discount;
    return a;
}

// The unit is left at its default. The share tests expect such a line to match a pool sold in UND,
// so a line that must not match needs its unit set through InUnit.
ReturnLine Line(double quantity, double price, double discountPercent, bool taxed, double taxPercent,
                double unitCost = 0)
{
    ReturnLine l;
    l.article = QStringLiteral("A1");
    l.quantity = quantity;
    l.price = price;
    l.discountPercent = discountPercent;
    l.taxed = taxed;
    l.taxPercent = taxPercent;
    l.unitCost = unitCost;
    return l;
}

}  // namespace

// Chains the subtraction and the formatting: 1500 sold less 265.5 returned is 1234.5, shown with a
// thousands comma and two decimals. A line returned in full shows 0.00 rather than an empty text.
TEST(ReturnPicker, ReturnableQuantityShownWithTwoDecimals)
{
    struct Case {
        double sold;
        double returned;
        const char* expected;
    };
    const Case cases[] = {{3, 3, "0.00"}, {3, 1, "2.00"}, {1500, 265.5, "1,234.50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PickerQuantityText(ReturnableQuantity(SaleLine(c.sold, c.returned, 118, "54.00", 18))),
                  QString::fromLatin1(c.expected));
    }
}

// The line's price is its price without ITBIS as stored, whatever the fiscal number
// and the way prices are shown today.
TEST(ReturnPicker, AcceptedLineTakesTheInvoiceLine)
{
    const PickerPriceSettings settings{18};

    // The stored percent is 0 although the line carries 54.00 of tax. The taxed flag therefore has
    // to follow the tax amount, and the rate has to be taken from the settings.
    InvoiceLineForReturn invoiceLine = SaleLine(3, 1, 118, "54.00", 0);
    invoiceLine.discountPercent = 5;
    const ReturnLine taxed = ReturnLineFromInvoiceLine(invoiceLine, settings);
    EXPECT_EQ(taxed.quantity, 2);
    EXPECT_EQ(taxed.price, 100);
    EXPECT_EQ(taxed.discountPercent, 5);
    // Tax and net are still those of the whole invoice line of 3, although the quantity offered is
    // 3 - 1 = 2. They match the quantity only after a recomputation.
    EXPECT_EQ(taxed.tax, M("54.00"));
    EXPECT_EQ(taxed.net, M("354.00"));
    EXPECT_EQ(taxed.unitCost, 60);
    EXPECT_TRUE(taxed.taxed);
    EXPECT_EQ(taxed.taxPercent, 18);  // the company's rate: the taxed line stored none

    // With no tax on the invoice line the percent stays 0; the 18 in the settings must not turn an
    // untaxed line into a taxed one.
    const ReturnLine untaxed = ReturnLineFromInvoiceLine(SaleLine(3, 0, 100, "0.00", 0), settings);
    EXPECT_FALSE(untaxed.taxed);
    EXPECT_EQ(untaxed.taxPercent, 0);
}

TEST(ReturnLineRecomputation, TaxAndNetByDiscountAndTaxSettings)
{
    struct Case {
        const char* name;
        ReturnLine line;
        ReturnTaxSettings settings;
        const char* tax;
        const char* net;
    };
    // The flags stand, in order, for the customer paying ITBIS, the location issuing NCF and the
    // document type issuing NCF. The cases below switch them off one at a time, and any one of
    // them being off is enough to bring the tax to zero.
    const ReturnTaxSettings all{true, true, true};
    // The discount comes off before the tax: 300 less 10 % is 270, its 18 % is 48.60 and the net
    // 318.60. Rounding is to the cent: 3 x 33.333333 less 10 % is 89.9999991 and becomes 90.00,
    // and 18 % of 10.01 is 1.8018 and becomes 1.80.
    const Case cases[] = {
        {"taxed line", Line(3, 100, 0, true, 18), all, "54.00", "354.00"},
        {"discount before the tax", Line(3, 100, 10, true, 18), all, "48.60", "318.60"},
        {"a negative percent is no discount", Line(3, 100, -5, true, 18), all, "54.00", "354.00"},
        {"customer paying no ITBIS", Line(3, 100, 0, true, 18), {false, true, true}, "0.00", "300.00"},
        {"untaxed line", Line(3, 100, 0, false, 18), all, "0.00", "300.00"},
        {"location without NCF", Line(3, 100, 0, true, 18), {true, false, true}, "0.00", "300.00"},
        {"type without NCF", Line(3, 100, 0, true, 18), {true, true, false}, "0.00", "300.00"},
        {"six-decimal price", Line(3, 33.333333, 10, false, 0), all, "0.00", "90.00"},
        {"tax to two decimals", Line(1, 10.01, 0, true, 18), all, "1.80", "11.81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const and the recomputation writes tax and net into the line it is given,
        // so it works on a copy.
        ReturnLine line = c.line;
        RecomputeReturnLine(line, c.settings);
        EXPECT_EQ(line.tax, M(c.tax));
        EXPECT_EQ(line.net, M(c.net));
    }
}

TEST(ReturnTotals, SumsTheLinesAndKeepsTheItemCount)
{
    // The first line gives 300.00 gross, 30.00 discount and 48.60 tax; the second gives 100.00
    // gross and neither discount nor tax. Mixing the two shows that untaxed amounts enter the
    // subtotal but not the tax.
    QList<ReturnLine> lines{Line(3, 100, 10, true, 18, 60), Line(2, 50, 0, false, 0, 20.5)};
    const ReturnTaxSettings all{true, true, true};
    ReturnTotals totals;
    // Set beforehand because the recomputation must leave this field as it finds it; the other
    // totals are computed.
    totals.itemCount = 2;
    RecomputeReturn(lines, all, totals);
    EXPECT_EQ(totals.itemCount, 2);
    EXPECT_EQ(totals.gross, M("400.00"));
    EXPECT_EQ(totals.discount, M("30.00"));
    EXPECT_EQ(totals.subtotal, M("370.00"));
    EXPECT_EQ(totals.tax, M("48.60"));
    EXPECT_EQ(totals.net, M("418.60"));
    // Cost is quantity times unit cost, with no discount or tax in it: 3 x 60 + 2 x 20.5 = 221. It
    // is a double, unlike the Money totals, hence the different comparison.
    EXPECT_DOUBLE_EQ(totals.cost, 221);
}

// A quantity lowered and saved at once: the save recomputes, so the line and the
// totals carry the new quantity, not the invoice line's tax and net.
TEST(ReturnTotals, LoweredQuantityRecomputedBeforeTheSave)
{
    const PickerPriceSettings settings{18};
    ReturnLine picked = ReturnLineFromInvoiceLine(SaleLine(3, 0, 118, "54.00", 18), settings);
    // At this point the line still holds 54.00 and 354.00, the amounts for 3 units. Saving it
    // without a recomputation would give back the whole sale for one unit.
    picked.quantity = 1;
    QList<ReturnLine> lines{picked};
    ReturnTotals totals;
    // The pool took 54.00 of tax on 3 units, so one unit gives back a third of it, 18.00, and
    // 118.00 in all.
    const SoldArticles sold{Sold(3, 100, 0, "0", "54.00", "354.00")};
    RecomputeReturn(lines, {true, true, true}, totals, sold);
    EXPECT_EQ(lines[0].tax, M("18.00"));
    EXPECT_EQ(lines[0].net, M("118.00"));
    EXPECT_EQ(totals.net, M("118.00"));
}

// Joins the four amounts in a fixed order, so one comparison covers them and a failure shows them
// side by side.
QString Amounts(const ReturnLine& line)
{
    return line.gross.toText(2) + " / " + line.discount.toText(2) + " / " + line.tax.toText(2) + " / " +
           line.net.toText(2);
}

// The flag takes a line out of the sharing: even when its article and unit fit a pool, its own
// price and percent are used.
ReturnLine Typed(ReturnLine line)
{
    line.priceOrDiscountTyped = true;
    return line;
}

ReturnLine InUnit(ReturnLine line, const char* unit)
{
    line.unit = QString::fromLatin1(unit);
    return line;
}

// A line of an article of the invoice gives back its share of what the invoice took:
// its quantity at the price without ITBIS, the discount and the ITBIS in proportion,
// each to the cent, whatever the tax settings are today; the line that brings the
// returned quantity to what was sold gives back what is left. A line whose price or
// discount was typed, or in another unit, is recomputed from what it holds. The totals
// are the sums of the lines, "gross / discount / tax / net".
TEST(ReturnShares, ALineGivesBackWhatItsSaleLineTook)
{
    struct Case {
        const char* name;
        SalePool sold;  // of A1, sold in UND
        QList<ReturnLine> lines;
        ReturnTaxSettings settings;
        QStringList expected;
        const char* totals;
    };
    const ReturnTaxSettings all{true, true, true};
    // The tax settings of this case are all off, yet 38.14 must come back, because a share repeats
    // what the sale charged. A recomputation from the line would give no tax and a net of 211.86.
    const SalePool counterSale = Sold(1, 211.864407, 0, "0", "38.14", "250.00");
    // The stored discount of 2.86 is not 10 % of 27.95, which would round to 2.80. The cases can
    // therefore tell a share from a recomputation: 6 of 13 gives back 2.86 x 6 / 13 = 1.32.
    const SalePool exemptLessTenPercent = Sold(13, 2.15, 10, "2.86", "0", "25.09");
    // The same sale after 6 units came back. The last 7 get the remainder, 27.95 - 12.90 = 15.05
    // gross and 2.86 - 1.32 = 1.54 discount, so both returns together give back exactly what was
    // taken.
    SalePool sixReturned = exemptLessTenPercent;
    sixReturned.returnedQuantity = 6;
    sixReturned.returnedGross = M("12.90");
    sixReturned.returnedDiscount = M("1.32");
    // For 333 of the 1,000 the gross is 333 x 0.282486 = 94.07 and the tax 50.84 x 333 / 1000 =
    // 16.93, each rounded on its own. The net is their sum, 111.00, and is not rounded from a
    // separate share.
    const SalePool thousandThirds = Sold(1000, 0.282486, 0, "0", "50.84", "333.33");
    // Where 6 and 7 units stand in one return, the pool itself records nothing as returned. The
    // second line comes out right only if the recomputation counts what earlier lines of the same
    // return have taken. The typed price shows the opposite path: 26.00 less 2.60 is 23.40, taxed
    // at 4.21 although the sale was exempt.
    const Case cases[] = {
        {"a counter sale of 250.00 returned whole, its customer paying no ITBIS today",
         counterSale,
         {Line(1, 211.864407, 0, true, 18)},
         {false, false, false},
         {"211.86 / 0.00 / 38.14 / 250.00"},
         "211.86 / 0.00 / 38.14 / 250.00"},
        {"13 exempt at 2.15 less the counter's discount, returned whole",
         exemptLessTenPercent,
         {Line(13, 2.15, 10, false, 0)},
         all,
         {"27.95 / 2.86 / 0.00 / 25.09"},
         "27.95 / 2.86 / 0.00 / 25.09"},
        {"6 of the 13", exemptLessTenPercent, {Line(6, 2.15, 10, false, 0)}, all, {"12.90 / 1.32 / 0.00 / 11.58"},
         "12.90 / 1.32 / 0.00 / 11.58"},
        {"the 7 left after a return of 6", sixReturned, {Line(7, 2.15, 10, false, 0)}, all,
         {"15.05 / 1.54 / 0.00 / 13.51"}, "15.05 / 1.54 / 0.00 / 13.51"},
        {"6 and then the 7 left in one return",
         exemptLessTenPercent,
         {Line(6, 2.15, 10, false, 0), Line(7, 2.15, 10, false, 0)},
         all,
         {"12.90 / 1.32 / 0.00 / 11.58", "15.05 / 1.54 / 0.00 / 13.51"},
         "27.95 / 2.86 / 0.00 / 25.09"},
        {"1,000 at 0.333333 with ITBIS inside, returned whole",
         thousandThirds,
         {Line(1000, 0.282486, 0, true, 18)},
         all,
         {"282.49 / 0.00 / 50.84 / 333.33"},
         "282.49 / 0.00 / 50.84 / 333.33"},
        {"333 of the 1,000", thousandThirds, {Line(333, 0.282486, 0, true, 18)}, all,
         {"94.07 / 0.00 / 16.93 / 111.00"}, "94.07 / 0.00 / 16.93 / 111.00"},
        {"a price typed by an administrator", exemptLessTenPercent, {Typed(Line(13, 2, 10, true, 18))}, all,
         {"26.00 / 2.60 / 4.21 / 27.61"}, "26.00 / 2.60 / 4.21 / 27.61"},
        {"a line in another unit than sold", exemptLessTenPercent, {InUnit(Line(1, 25, 0, false, 0), "CJ")}, all,
         {"25.00 / 0.00 / 0.00 / 25.00"}, "25.00 / 0.00 / 0.00 / 25.00"},
        // Without a sale to give back, lines of a third of a peso: the header is the
        // sum of the rounded lines, not a cent above them.
        {"lines recomputed from what they hold",
         SalePool{},
         {Line(1, 0.333333, 0, true, 18), Line(1, 0.333333, 0, false, 0)},
         all,
         {"0.33 / 0.00 / 0.06 / 0.39", "0.33 / 0.00 / 0.00 / 0.33"},
         "0.66 / 0.00 / 0.06 / 0.72"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldArticles sold;
        // The case with an empty SalePool runs without any pool, so its lines have nothing to
        // share in.
        if (c.sold.quantity > 0)
            sold << c.sold;
        QList<ReturnLine> lines = c.lines;
        ReturnTotals totals;
        RecomputeReturn(lines, c.settings, totals, sold);
        QStringList amounts;
        for (const ReturnLine& line : lines)
            amounts << Amounts(line);
        EXPECT_EQ(amounts, c.expected);
        EXPECT_EQ(totals.gross.toText(2) + " / " + totals.discount.toText(2) + " / " + totals.tax.toText(2) + " / " +
                      totals.net.toText(2),
                  QString::fromLatin1(c.totals));
        EXPECT_EQ(totals.subtotal, totals.gross - totals.discount);
    }
}

// A saved line that holds its share is recomputed as a share again; one whose amounts
// were typed keeps being recomputed from them.
TEST(ReturnShares, SavedLinesThatHoldTheirShareStayShares)
{
    const SoldArticles sold{Sold(13, 2.15, 10, "2.86", "0", "25.09")};
    StoredReturnLine share;
    share.article = QStringLiteral("A1");
    share.unit = QStringLiteral("UND");
    share.quantity = 6;
    share.price = 2.15;
    share.discount = M("1.32");
    share.net = M("11.58");
    // For 7 units the share of the discount is 1.54. The 1.51 stored here differs from it, and
    // that difference is what marks the line as typed; the 6 units above hold exactly their share
    // of 1.32.
    StoredReturnLine typed = share;
    typed.quantity = 7;
    typed.discount = M("1.51");
    typed.net = M("13.54");
    QList<ReturnLine> lines{ReturnLineFromStored(share), ReturnLineFromStored(typed)};
    // Must run after loading and before the recomputation, which reads the flag to choose its
    // path. Left unmarked, the second line would be treated as a share and its discount would move
    // from 1.51 to 1.54.
    MarkTypedReturnLines(lines, sold);
    EXPECT_FALSE(lines[0].priceOrDiscountTyped);
    EXPECT_TRUE(lines[1].priceOrDiscountTyped);
    ReturnTotals totals;
    RecomputeReturn(lines, {true, true, true}, totals, sold);
    EXPECT_EQ(Amounts(lines[0]), "12.90 / 1.32 / 0.00 / 11.58");
    EXPECT_EQ(Amounts(lines[1]), "15.05 / 1.51 / 0.00 / 13.54");
}

TEST(ReturnTotals, WarningAboveTheInvoiceBalance)
{
    struct Case {
        const char* net;
        const char* balance;
        bool affectsReceivables;
        bool warns;
    };
    // An excess of up to ten cents over the balance is tolerated: 1000.10 against 1000.00 passes
    // and 1000.11 warns. A return that does not affect receivables gets no warning, however large
    // it is.
    const Case cases[] = {
        {"1000.10", "1000.00", true, false},
        {"1000.11", "1000.00", true, true},
        {"5000.00", "1000.00", false, false},
        {"950.00", "950.00", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        const auto warning = ReturnBalanceWarning(M(c.net), M(c.balance), c.affectsReceivables);
        EXPECT_EQ(warning.has_value(), c.warns);
        if (warning) {
            EXPECT_EQ(*warning, QStringLiteral("El monto es mayor al balance de la factura."));
        }
    }
}

TEST(ReturnQuantityBound, SoldLessReturnedLessOtherPendingReturns)
{
    struct Case {
        const char* name;
        double quantity;
        ReturnQuantityBound bound;
        bool refused;
    };
    // A bound lists the quantity sold, already returned and held by other pending returns, then
    // the unit factor. What is left is the first less the next two, so {3, 1, 1, 1} allows 1. With
    // a box of 12 as the sold unit, 2 boxes allow 24 single units and refuse 25. The last case
    // makes sure that 0.1 + 0.2, which is not exactly 0.3 in doubles, still allows 0.3.
    const Case cases[] = {
        {"all of it", 3, {3, 0, 0, 1}, false},
        {"more than sold", 4, {3, 0, 0, 1}, true},
        {"what is left after a posted return", 2, {3, 1, 0, 1}, false},
        {"more than left after a posted return", 2.5, {3, 1, 0, 1}, true},
        {"another pending return holds one", 2, {3, 1, 1, 1}, true},
        {"the one left", 1, {3, 1, 1, 1}, false},
        {"line returned in full", 1, {3, 3, 0, 1}, true},
        {"units of a box of 12", 24, {2, 0, 0, ReturnUnitFactor(1, 12)}, false},
        {"one unit more than two boxes", 25, {2, 0, 0, ReturnUnitFactor(1, 12)}, true},
        {"sums of doubles", 0.3, {0.1 + 0.2, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnLine line = Line(c.quantity, 10, 0, false, 0);
        if (c.refused)
            EXPECT_THROW(CheckReturnQuantityBound(line, c.bound), Refusal);
        else
            EXPECT_NO_THROW(CheckReturnQuantityBound(line, c.bound));
    }
}

TEST(ReturnQuantityBound, MessageNamesTheArticleAndWhatIsLeft)
{
    // Caught by hand because the text of the refusal is checked too; FAIL reports the case where
    // nothing is thrown.
    try {
        CheckReturnQuantityBound(Line(3, 10, 0, false, 0), {3, 1, 0, 1});
        FAIL() << "no refusal";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(),
                  QStringLiteral("STOP!!! La cantidad a devolver del artículo A1 (3.00) es mayor que la "
                                 "cantidad disponible para devolver de la factura: 2.00"));
    }
    // Returned and held together exceed what was sold, 3 - 2 - 2 = -1, and the maximum stops at 0
    // instead of going negative.
    EXPECT_EQ(MaximumReturnQuantity({3, 2, 2, 1}), 0);
}

// A loaded line gets its discount percent and taxed flag back, so that recomputing
// it (as a re-save does) gives what was stored.
TEST(SavedReturnLines, DiscountPercentAndTaxedFlagDerivedForARecomputation)
{
    struct Case {
        const char* name;
        double quantity;
        double price;
        const char* discount;
        const char* tax;
        const char* net;
        double taxPercent;
        double expectedPercent;
        bool expectedTaxed;
    };
    // The percent is the discount over the gross in cents. For the price of 33.333333 that is
    // 10.00 over 100.00; dividing by the unrounded 99.999999 would give 10.0000001, outside the
    // tolerance of 1e-9 below. That case also stores a tax percent of 18 with no tax, so the taxed
    // flag has to come from the amount.
    const Case cases[] = {
        {"discounted taxed line", 3, 100, "30.00", "48.60", "318.60", 18, 10, true},
        {"taxed line", 2, 118, "0.00", "42.48", "278.48", 18, 0, true},
        {"untaxed discounted line", 3, 33.333333, "10.00", "0.00", "90.00", 18, 10, false},
        {"discount of 7.5 %", 4, 25, "7.50", "16.65", "109.15", 18, 7.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredReturnLine stored;
        stored.article = QStringLiteral("A1");
        stored.quantity = c.quantity;
        stored.price = c.price;
        stored.discount = M(c.discount);
        stored.tax = M(c.tax);
        stored.net = M(c.net);
        stored.taxPercent = c.taxPercent;
        ReturnLine line = ReturnLineFromStored(stored);
        EXPECT_NEAR(line.discountPercent, c.expectedPercent, 1e-9);
        EXPECT_EQ(line.taxed, c.expectedTaxed);
        EXPECT_EQ(line.tax, M(c.tax));
        EXPECT_EQ(line.net, M(c.net));
        // The derived percent and flag are the inputs here. If either were off, the stored tax and
        // net would change on a save in which nobody edited the line.
        RecomputeReturnLine(line, {true, true, true});
        EXPECT_EQ(line.tax, M(c.tax));
        EXPECT_EQ(line.net, M(c.net));
    }
}

namespace quorbit::test {
namespace {

// An invoice of five units of A1 over two lines, one of them partly returned by a
// posted return; pending returns of the invoice written by hand.
class ReturnQuantityBoundRead : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A1 adds up to 3 + 2 = 5 sold and 1 returned; B2 is there to show that another article
        // stays out of those sums.
        invoiceLine(1, "A1", "3", "1");
        invoiceLine(2, "A1", "2", "0");
        invoiceLine(3, "B2", "4", "0");
    }

    // Gross, discount and tax are not filled in, so a test that reads amounts has to update these
    // rows first.
    void invoiceLine(int item, const QString& article, const QString& quantity, const QString& returned)
    {
        db().insert(BaseTable("facturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", 900},
                        {"dfa_item", item}, {"art_codigo", article}, {"dfa_cantidad", quantity},
                        {"dfa_cantidad_devuelta", returned}});
    }

    // Writes the header, whose reference columns tie the return to its invoice, and one detail
    // line. The state is a parameter, so posted and rejected returns are made here as well.
    void pendingReturn(qint64 number, const QString& state, qint64 invoiceNumber, const QString& article,
                       const QString& quantity)
    {
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", number},
                        {"tdo_codigo_referencia", "FT"}, {"fac_codigo_referencia", invoiceNumber},
                        {"dev_estado", state}});
        db().insert(BaseTable("devoluciones_ventas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", number},
                        {"dde_item", 1}, {"art_codigo", article}, {"dde_cantidad", quantity}});
    }

    // The last part of the key names the return being saved, whose own quantity must not count
    // against it. Passing 0 matches none of the returns written here.
    ReturnQuantityBound read(qint64 returnNumber, const QString& article = "A1")
    {
        return ReadReturnQuantityBound(db(), {"01", "01", "FT", 900, "DV", returnNumber}, article);
    }
};

TEST_P(ReturnQuantityBoundRead, SumsTheArticlesLinesAndTheOtherPendingReturns)
{
    pendingReturn(1, "P", 900, "A1", "1.5");
    pendingReturn(2, "A", 900, "A1", "1");   // posted: already in dfa_cantidad_devuelta
    pendingReturn(3, "P", 901, "A1", "2");   // another invoice
    pendingReturn(4, "P", 900, "B2", "2");   // another article
    pendingReturn(5, "P", 900, "A1", "0.5");  // the return being saved

    // Of the five returns only the first counts as held, 1.5, which leaves 5 - 1 - 1.5 = 2.5.
    // Counting posted return 2 as held too would subtract its unit twice.
    const ReturnQuantityBound bound = read(5);
    EXPECT_DOUBLE_EQ(bound.sold, 5);
    EXPECT_DOUBLE_EQ(bound.alreadyReturned, 1);
    EXPECT_DOUBLE_EQ(bound.heldByPendingReturns, 1.5);
    EXPECT_DOUBLE_EQ(MaximumReturnQuantity(bound), 2.5);

    EXPECT_DOUBLE_EQ(read(0).heldByPendingReturns, 2);  // a new return counts every pending one
    // An article that is not on the invoice gives a sold quantity of 0 rather than an error, so
    // nothing of it can be returned.
    EXPECT_DOUBLE_EQ(read(0, "C3").sold, 0);
}

// What a pool took is summed over its lines (an article's lines of one unit, price
// and discount); what was given back of it, over the invoice's other pending and
// posted returns, leaving out the return being saved.
TEST_P(ReturnQuantityBoundRead, SoldArticlesSumThePoolsLinesAndWhatOtherReturnsGaveBack)
{
    // Both A1 lines get the same amounts, so the pool must show them doubled: 104.00, 2.00 and
    // 18.00.
    db().execute("UPDATE facturas_detalle SET dfa_bruto = ?, dfa_descuento = ?, dfa_impuesto = ? WHERE art_codigo = ?",
                 {M("52.00").toVariant(), M("1.00").toVariant(), M("9.00").toVariant(), "A1"});
    pendingReturn(1, "P", 900, "A1", "1.5");
    pendingReturn(2, "A", 900, "A1", "1");
    pendingReturn(3, "P", 901, "A1", "2");   // another invoice
    pendingReturn(4, "R", 900, "A1", "1");   // rejected
    pendingReturn(5, "P", 900, "A1", "0.5");  // the return being saved
    // There is no WHERE, so the returns that must be left out carry amounts too and would show up
    // in the sums if they were counted. It has to follow the inserts, since it changes just the
    // rows already there.
    db().execute("UPDATE devoluciones_ventas_detalle SET dde_bruto = ?, dde_descuento = ?, dde_impuesto = ?",
                 {M("11.25").toVariant(), M("0.25").toVariant(), M("2.00").toVariant()});

    const SoldArticles sold = ReadSoldArticles(db(), {"01", "01", "FT", 900, "DV", 5});
    ASSERT_EQ(sold.size(), 2);
    const SalePool& a1 = sold.at(0);
    EXPECT_EQ(a1.article, "A1");
    EXPECT_EQ(a1.items, (QList<qint64>{1, 2}));
    EXPECT_DOUBLE_EQ(a1.quantity, 5);
    EXPECT_EQ(a1.gross, M("104.00"));
    EXPECT_EQ(a1.discount, M("2.00"));
    EXPECT_EQ(a1.tax, M("18.00"));
    // Returns 1 and 2 give 1.5 + 1 = 2.5. Here the posted return is counted from its own detail
    // line, not from dfa_cantidad_devuelta as in the bound; adding both would give 3.5. The
    // amounts below are likewise twice those of one return line.
    EXPECT_DOUBLE_EQ(a1.returnedQuantity, 2.5);
    EXPECT_EQ(a1.returnedGross, M("22.50"));
    EXPECT_EQ(a1.returnedDiscount, M("0.50"));
    EXPECT_EQ(a1.returnedTax, M("4.00"));
    EXPECT_EQ(sold.at(1).article, "B2");
    EXPECT_DOUBLE_EQ(sold.at(1).quantity, 4);
    EXPECT_DOUBLE_EQ(sold.at(1).returnedQuantity, 0);
}

// Tests written with TEST_P run only when their suite is instantiated, so without this line the
// two database tests would not run. The plain TEST cases above do not depend on it.
QUORBIT_ON_ALL_ENGINES(ReturnQuantityBoundRead);

}  // namespace
}  // namespace quorbit::test
