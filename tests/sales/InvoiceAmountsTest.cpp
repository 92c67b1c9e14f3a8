#include "sales/InvoiceAmounts.h"
#include "sales/InvoicePricing.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// An invoice at an NCF location of a company charging 18 % ITBIS, on a fiscal
// document type, to a customer who pays ITBIS.
SaleDocument FiscalInvoice()
{
    SaleDocument doc;
    doc.settings.companyTaxRate = 18;
    doc.settings.locationIssuesNcf = true;
    doc.documentIssuesNcf = true;
    doc.customerPaysItbis = true;
    doc.receiptType = "01";
    return doc;
}

SaleLine Line(double quantity, double price, double discount, bool taxable)
{
    SaleLine line;
    line.art_codigo = "A1";
    line.quantity = quantity;
    line.price = price;
    line.discountPercent = discount;
    line.taxable = taxable;
    return line;
}

Money Amount(const char* text) { return Money::parse(text); }

}  // namespace

// The net price rule and the line amounts of the discount cell.
TEST(InvoiceLineAmounts, NetPriceItbisAndTotal)
{
    struct Case {
        const char* name;
        bool itbisShownApart;
        const char* receiptType;
        bool customerPaysItbis;
        bool taxable;
        InvoiceMode mode;
        double quantity, price, discount;
        double netPrice;
        const char* itbis;
        const char* total;
    };
    const Case cases[] = {
        {"price includes ITBIS", true, "01", true, true, InvoiceMode::Standard, 1, 118, 0, 100.0, "18.00", "118.00"},
        {"special regime takes ITBIS out", true, "44", true, true, InvoiceMode::Standard, 1, 118, 0, 100.0, "0.00",
         "100.00"},
        {"special regime without ITBIS shown apart", false, "44", true, true, InvoiceMode::Standard, 1, 118, 0, 100.0,
         "0.00", "100.00"},
        // An export (46) charges no ITBIS either: its e-CF declares every line at 0 %.
        {"export takes ITBIS out", true, "46", true, true, InvoiceMode::Standard, 1, 118, 0, 100.0, "0.00", "100.00"},
        {"export without ITBIS shown apart", false, "46", true, true, InvoiceMode::Standard, 2, 10.125, 0, 10.125,
         "0.00", "20.25"},
        {"customer not paying ITBIS", true, "01", false, true, InvoiceMode::Standard, 1, 118, 0, 118.0, "0.00",
         "118.00"},
        {"ITBIS added to the price", false, "01", true, true, InvoiceMode::Standard, 2, 10.125, 0, 10.125, "3.65",
         "23.90"},
        {"net price kept to six decimals", true, "01", true, true, InvoiceMode::Standard, 1, 100, 0, 84.745763, "15.25",
         "100.00"},
        {"re-issue keeps the division unrounded", true, "01", true, true, InvoiceMode::Reissue, 1, 100, 0,
         100 / 1.18, "15.25", "100.00"},
        // 3 x 33.333333 = 999999.99 units, rounded to 1000000 before the discount.
        {"net price rule", false, "01", true, false, InvoiceMode::Standard, 3, 33.333333, 10, 33.333333, "0.00",
         "90.00"},
        {"discount before ITBIS", false, "01", true, true, InvoiceMode::Standard, 4, 25, 10, 25, "16.20", "106.20"},
        // A percentage below 0 takes nothing off and adds nothing to the ITBIS's base.
        {"discount below 0", false, "01", true, true, InvoiceMode::Standard, 2, 250, -5, 250, "90.00", "590.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = FiscalInvoice();
        doc.mode = c.mode;
        doc.settings.itbisShownApart = c.itbisShownApart;
        doc.receiptType = c.receiptType;
        doc.customerPaysItbis = c.customerPaysItbis;
        SaleLine line = Line(c.quantity, c.price, c.discount, c.taxable);
        line.netPrice = NetPrice(doc, line);
        EXPECT_DOUBLE_EQ(line.netPrice, c.netPrice);
        ComputeLineAmounts(doc, line);
        EXPECT_EQ(line.itbis, Amount(c.itbis));
        EXPECT_EQ(line.total, Amount(c.total));
        RecalculateLineAmounts(doc, line);
        EXPECT_EQ(line.itbis, Amount(c.itbis)) << "recalculated";
        EXPECT_EQ(line.total, Amount(c.total)) << "recalculated";
    }
}

// Lines each in range may add up to totals beyond what an amount holds: the line
// that takes them there is refused with the focus of the cell being left; the same
// line with a smaller figure is taken.
TEST(InvoiceLineAmounts, FiguresThatTakeTheTotalsOutOfRange)
{
    const double twelveNines = 999999999999;
    struct Case {
        const char* name;
        int linesBefore;  // of twelve nines
        double quantity;  // of the line typed last
        double price;     // of every line
        bool taxable;
        QString refusal;
    };
    const Case cases[] = {
        {"three lines, a fourth of twelve nines", 3, twelveNines, 250, false, "Monto fuera de rango."},
        {"three lines, a fourth of 1", 3, 1, 250, false, ""},
        {"two lines and a third of twelve nines", 2, twelveNines, 280, false, ""},
        {"taxed: the ITBIS takes the net beyond", 2, twelveNines, 280, true, "Monto fuera de rango."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = FiscalInvoice();
        for (int i = 0; i < c.linesBefore; ++i)
            doc.lines << Line(twelveNines, c.price, 0, c.taxable);
        doc.lines << Line(c.quantity, c.price, 0, c.taxable);
        for (SaleLine& line : doc.lines)
            line.netPrice = line.price;
        QString refusal;
        QString focus;
        try {
            CheckLineFiguresInRange(doc, doc.lines.last(), "quantity");
        } catch (const Refusal& r) {
            refusal = r.text();
            focus = r.focus();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(focus, c.refusal.isEmpty() ? QString() : QString("quantity"));
    }
}

// The two regimes differ where quantity x net price falls on half a ten-thousandth:
// the grid rounds it to a whole unit first (ties to even), then to cents; the
// recalculation rounds the product straight to cents.
TEST(InvoiceTotalsRegimes, GridAndRecalculationRoundDifferently)
{
    struct Case {
        const char* name;
        QList<std::pair<double, double>> lines;  // quantity, net price
        double discount;
        const char* entryGross;
        const char* recalculatedGross;
        const char* entryDiscount;
    };
    const Case cases[] = {
        // 1.00495 is 10049.5 units: 10050 (even), 1.01 in cents, on screen and in the
        // recalculation alike.
        {"half unit rounds to even, then up", {{1, 1.00495}}, 0, "1.01", "1.01", "0.00"},
        // 2.00025 is 20002.5 units: 20002 (even) and 2.00 either way.
        {"half unit rounds to even, down", {{1, 2.00025}}, 0, "2.00", "2.00", "0.00"},
        // Each line is rounded to cents as it is added: three lines of 0.335 give
        // 1.02, not the 1.01 of their unrounded sum 1.005.
        {"cents after each line", {{1, 0.335}, {1, 0.335}, {1, 0.335}}, 0, "1.02", "1.02", "0.00"},
        {"net price rule", {{3, 33.333333}}, 10, "100.00", "100.00", "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = FiscalInvoice();
        for (const auto& [quantity, net] : c.lines) {
            SaleLine line = Line(quantity, net, c.discount, false);
            line.netPrice = net;
            ComputeLineAmounts(doc, line);
            doc.lines << line;
        }
        const InvoiceTotals entry = EntryTotals(doc);
        const InvoiceTotals recalculated = RecalculatedTotals(doc);
        EXPECT_EQ(entry.gross, Amount(c.entryGross));
        EXPECT_EQ(recalculated.gross, Amount(c.recalculatedGross));
        EXPECT_EQ(entry.discount, Amount(c.entryDiscount));
        EXPECT_EQ(entry.subtotal, entry.gross - entry.discount);
        EXPECT_EQ(entry.net, entry.subtotal + entry.itbis);
    }
}

TEST(InvoiceTotalsRegimes, TotalsOfTaxedLinesAndCost)
{
    SaleDocument doc = FiscalInvoice();
    SaleLine a = Line(2, 50, 10, true);
    a.netPrice = 50;
    a.unitCost = 30.12345;
    SaleLine b = Line(1, 20, 0, false);
    b.netPrice = 20;
    b.unitCost = 5;
    doc.lines << a << b;
    for (SaleLine& line : doc.lines)
        ComputeLineAmounts(doc, line);
    const InvoiceTotals totals = EntryTotals(doc);
    EXPECT_EQ(totals.gross, Amount("120.00"));
    EXPECT_EQ(totals.discount, Amount("10.00"));
    EXPECT_EQ(totals.subtotal, Amount("110.00"));
    EXPECT_EQ(totals.itbis, Amount("16.20"));
    EXPECT_EQ(totals.net, Amount("126.20"));
    EXPECT_EQ(totals.cost, Amount("65.2469"));  // 60.2469 to 1/10000 + 5

    // The totals after picking pre-invoices leave out the last row.
    const InvoiceTotals allButLast = RecalculatedTotals(doc, true);
    EXPECT_EQ(allButLast.gross, Amount("100.00"));
    EXPECT_EQ(allButLast.net, Amount("106.20"));
}

TEST(InvoiceTotalsRegimes, LocationMaximumWarnsOnCashInvoicesOnly)
{
    SaleDocument doc = FiscalInvoice();
    doc.settings.locationMaximumSale = Amount("100");
    InvoiceTotals totals;
    totals.net = Amount("100.01");
    EXPECT_TRUE(LocationMaximumWarning(doc, totals));
    doc.creditDocument = true;
    EXPECT_FALSE(LocationMaximumWarning(doc, totals));
    doc.creditDocument = false;
    doc.mode = InvoiceMode::Reissue;
    EXPECT_FALSE(LocationMaximumWarning(doc, totals));
    doc.mode = InvoiceMode::Standard;
    totals.net = Amount("100");
    EXPECT_FALSE(LocationMaximumWarning(doc, totals));
    doc.settings.locationMaximumSale = Money();
    totals.net = Amount("1000000");
    EXPECT_FALSE(LocationMaximumWarning(doc, totals));
}

// The minimum price in whole 1/10000 units, each step to the nearest unit, ties to
// even.
TEST(InvoiceMinimumPrice, WholeUnitsTiesToEven)
{
    struct Case {
        const char* name;
        double cost, markup, saleMargin, creditMarkup, offerMargin;
        bool credit;
        qint64 minimumUnits;
    };
    const Case cases[] = {
        // 10010 x 5 % = 500.5 -> 500 (even): 10510, not 10511.
        {"margin product tie to even", 1.001, 0, 5, 0, 0, false, 10510},
        // 0.00025 x 10000 = 2.5 -> 2; 2 x 50 % = 1.
        {"base tie to even", 0.00025, 0, 50, 0, 0, false, 3},
        {"markup then sale margin", 10, 10, 20, 0, 0, false, 132000},
        {"credit document uses the credit markup", 10, 10, 20, 30, 0, true, 143000},
        {"a running offer's margin comes first", 10, 10, 20, 30, 5, true, 115500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc;
        doc.creditDocument = c.credit;
        doc.offerMinimumMargin = c.offerMargin;
        Row article;
        article.insert("art_markup_costo", c.markup);
        article.insert("art_margen_minimo_venta", c.saleMargin);
        article.insert("art_markup_credito", c.creditMarkup);
        EXPECT_EQ(MinimumPrice(doc, c.cost, article).units(), c.minimumUnits);
    }
}

TEST(InvoiceAuthorisation, PriceChangeAndItemDeletion)
{
    Row withRights;
    withRights.insert("usr_modifica_precio", "S");
    withRights.insert("usr_borra_item", "S");
    Row withoutRights;
    withoutRights.insert("usr_modifica_precio", "N");
    withoutRights.insert("usr_borra_item", "N");
    int asked = 0;
    auto answer = [&](std::optional<Row> supervisor) {
        return SupervisorAuthorisation([&asked, supervisor] {
            ++asked;
            return supervisor;
        });
    };

    InvoiceSettings user;
    user.userMayChangePrices = true;
    user.userMayDeleteItems = true;
    EXPECT_NO_THROW(AuthorisePriceChange(user, answer(std::nullopt)));
    EXPECT_TRUE(AuthoriseItemDeletion(user, answer(std::nullopt)));
    EXPECT_EQ(asked, 0) << "a user with the rights is not asked";

    const InvoiceSettings clerk;  // neither right
    EXPECT_NO_THROW(AuthorisePriceChange(clerk, answer(withRights)));
    EXPECT_TRUE(AuthoriseItemDeletion(clerk, answer(withRights)));
    try {
        AuthorisePriceChange(clerk, answer(std::nullopt));
        ADD_FAILURE() << "cancelled authorisation accepted";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "Usted no puede modificar este precio.");
    }
    EXPECT_THROW(AuthorisePriceChange(clerk, answer(withoutRights)), Refusal);
    EXPECT_FALSE(AuthoriseItemDeletion(clerk, answer(std::nullopt))) << "cancelled: nothing deleted, nothing shown";
    try {
        AuthoriseItemDeletion(clerk, answer(withoutRights));
        ADD_FAILURE() << "supervisor without the right accepted";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "Usted no puede borrar item.");
    }
    EXPECT_EQ(asked, 6);
}
