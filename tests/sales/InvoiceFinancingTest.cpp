/*
 * Pins the arithmetic and the refusals of paying a sale in instalments, from reading a due date to
 * raising the unit prices to a typed total. The pieces build on one another: a schedule combines
 * the date rules with the instalment amounts, so both are checked alone first and then through the
 * rows of the schedule. Bad input is answered in different ways: an unreadable date gives an
 * invalid QDate, a negative instalment count throws a Refusal, and the checks before the breakdown
 * return an optional that is empty when the user may go on. The interest calculation is the one
 * step that changes the document's lines in place, so the line amounts are recalculated before the
 * totals are read.
 */
#include "sales/InvoiceFinancing.h"

#include "sales/InvoiceAmounts.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace quorbit;

namespace {

Money Amount(const char* text) { return Money::parse(text); }

// Keeps the rows in order, so comparing the result with an expected list also fails on a missing
// or extra row.
QStringList DueTexts(const QList<ScheduledInstalment>& schedule)
{
    QStringList texts;
    for (const ScheduledInstalment& row : schedule)
        texts << row.dueText;
    return texts;
}

}  // namespace

// Day and month may have one or two digits and spaces around the date are accepted, but the
// separator must be a slash and the year must have four digits.
TEST(InvoiceFinancing, DueDateTexts)
{
    EXPECT_EQ(FinancingDateFromText("15/02/2025"), QDate(2025, 2, 15));
    EXPECT_EQ(FinancingDateFromText("5/3/2025"), QDate(2025, 3, 5));
    EXPECT_EQ(FinancingDateFromText(" 31/12/2025 "), QDate(2025, 12, 31));
    // An input mask left blank, slashes included, counts as no date. Days missing from the
    // calendar are rejected rather than moved into the next month: 2025 is no leap year, so 29/02
    // fails just as 31/02 does.
    for (const char* text : {"", "  /  /    ", "31/02/2025", "29/02/2025", "15-02-2025", "15/02/25", "x"})
        EXPECT_FALSE(FinancingDateFromText(text).isValid()) << text;
}

// The month after, on the payment day, lowered where the month is shorter.
TEST(InvoiceFinancing, NextPaymentDayDate)
{
    struct Case {
        QDate previous;
        int day;
        QDate next;
    };
    // Only the month and year of the previous date matter, so the gap varies: 20/06 with day 5
    // gives 05/07, 15 days later. February stops at 28 even in 2024, where day 29 exists. A
    // lowered day does not stick, because the payment day is passed in again each time: 30/04 with
    // day 31 returns to 31/05.
    const Case cases[] = {
        {QDate(2025, 2, 15), 31, QDate(2025, 3, 31)},
        {QDate(2025, 3, 31), 31, QDate(2025, 4, 30)},   // 30-day months
        {QDate(2025, 5, 31), 31, QDate(2025, 6, 30)},
        {QDate(2025, 8, 31), 31, QDate(2025, 9, 30)},
        {QDate(2025, 10, 31), 31, QDate(2025, 11, 30)},
        {QDate(2025, 4, 30), 31, QDate(2025, 5, 31)},   // back to a long month
        {QDate(2025, 1, 15), 30, QDate(2025, 2, 28)},   // February
        {QDate(2024, 1, 15), 30, QDate(2024, 2, 28)},   // February of a leap year too
        {QDate(2024, 1, 31), 29, QDate(2024, 2, 28)},
        {QDate(2025, 1, 15), 28, QDate(2025, 2, 28)},
        {QDate(2025, 2, 28), 30, QDate(2025, 3, 30)},
        {QDate(2025, 12, 15), 10, QDate(2026, 1, 10)},  // year end
        {QDate(2025, 12, 31), 31, QDate(2026, 1, 31)},
        {QDate(2025, 6, 20), 5, QDate(2025, 7, 5)},     // an earlier day of the month
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous.toString("dd/MM/yyyy").toStdString() + " day " + std::to_string(c.day));
        EXPECT_EQ(NextPaymentDayDate(c.previous, c.day), c.next);
    }
}

// The schedule's due dates as the grid shows them.
TEST(InvoiceFinancing, ScheduleDueDates)
{
    struct Case {
        const char* name;
        const char* first;
        int instalments;
        int paymentDay;
        int termDays;
        QStringList due;
    };
    // Payment day 0 adds the term to the date before: 15/02 plus 30 days is 17/03. With another
    // payment day the term has no effect on these dates. The dates are compared as text, and the
    // two ways write it differently: 17/03/2025 by the term, 15/3/2025 by the payment day. The
    // first row repeats the typed text unchanged. Without a first date the rows are still made,
    // with empty texts, and a count of 0 gives an empty schedule, not a refusal.
    const Case cases[] = {
        {"payment day 0 follows the term", "15/02/2025", 4, 0, 30,
         {"15/02/2025", "17/03/2025", "16/04/2025", "16/05/2025"}},
        {"on the payment day", "15/02/2025", 4, 15, 30, {"15/02/2025", "15/3/2025", "15/4/2025", "15/5/2025"}},
        {"day 31 in short months", "15/02/2025", 4, 31, 30, {"15/02/2025", "31/3/2025", "30/4/2025", "31/5/2025"}},
        {"day 30 in February of a leap year", "30/01/2024", 3, 30, 30, {"30/01/2024", "28/2/2024", "30/3/2024"}},
        {"across the year end", "20/11/2025", 3, 20, 30, {"20/11/2025", "20/12/2025", "20/1/2026"}},
        {"the first date as typed", "5/6/2025", 2, 5, 30, {"5/6/2025", "5/7/2025"}},
        {"one instalment", "01/07/2025", 1, 1, 30, {"01/07/2025"}},
        {"no first date, no later dates", "", 2, 15, 30, {"", ""}},
        {"none", "15/02/2025", 0, 15, 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ScheduledInstalment> schedule =
            InstalmentSchedule(Amount("8000"), c.instalments, c.first, c.paymentDay, c.termDays);
        EXPECT_EQ(DueTexts(schedule), c.due);
        for (int i = 0; i < schedule.size(); ++i)
            EXPECT_EQ(schedule.at(i).number, i + 1);
    }
}

// Each instalment is rounded once to cents, a half cent away from zero, so that every
// engine stores the same amount; the last one takes the rest, so that the schedule
// adds up to the remainder.
TEST(InvoiceFinancing, InstalmentAmounts)
{
    struct Case {
        const char* remainder;
        int instalments;
        const char* amount;
        const char* last;
    };
    // The last amount is the remainder less the rounded ones before it, so it can be higher or
    // lower than the others: 1000 - 2 x 333.33 = 333.34, but 746.50 - 3 x 186.63 = 186.61. A
    // negative remainder mirrors the positive one.
    const Case cases[] = {
        {"8000", 4, "2000", "2000"},
        {"1000", 3, "333.33", "333.34"},
        {"746.50", 4, "186.63", "186.61"},  // 186.625: the half cent goes up
        {"100", 3, "33.33", "33.34"},
        {"200", 3, "66.67", "66.66"},
        {"-746.50", 4, "-186.63", "-186.61"},
        {"0", 6, "0", "0"},
        {"55.55", 1, "55.55", "55.55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remainder) + " / " + std::to_string(c.instalments));
        EXPECT_EQ(InstalmentAmount(Amount(c.remainder), c.instalments), Amount(c.amount));
        EXPECT_EQ(LastInstalmentAmount(Amount(c.remainder), c.instalments), Amount(c.last));
        const QList<ScheduledInstalment> schedule =
            InstalmentSchedule(Amount(c.remainder), c.instalments, "15/02/2025", 15, 30);
        // Stops here on a wrong count, since the loop below picks the last amount by the expected
        // number of rows.
        ASSERT_EQ(schedule.size(), c.instalments);
        Money sum;
        for (int i = 0; i < schedule.size(); ++i) {
            EXPECT_EQ(schedule.at(i).amount, Amount(i + 1 == c.instalments ? c.last : c.amount)) << "row " << i + 1;
            sum += schedule.at(i).amount;
        }
        EXPECT_EQ(sum, Amount(c.remainder));
    }

    // Fewer than one instalment would divide by zero: refused.
    for (int count : {0, -1}) {
        SCOPED_TRACE(count);
        try {
            InstalmentAmount(Amount("8000"), count);
            ADD_FAILURE() << "no refusal";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), kFewerThanOneInstalment);
        }
    }
    // The schedule refuses a negative count, while 0 gave an empty list in the due date cases.
    EXPECT_THROW(InstalmentSchedule(Amount("8000"), -2, "15/02/2025", 0, 30), Refusal);
}

TEST(InvoiceFinancing, RemainderAndTheAdvancesTotal)
{
    // The remainder is the first amount less the other four: 10000 - 2000 - 500.25 - 1000 - 300 =
    // 6199.75.
    EXPECT_EQ(FinancingRemainder(Amount("10000"), Amount("2000"), Amount("0"), Amount("0"), Amount("0")),
              Amount("8000"));
    EXPECT_EQ(FinancingRemainder(Amount("10000"), Amount("2000"), Amount("500.25"), Amount("1000"), Amount("300")),
              Amount("6199.75"));

    SaleDocument doc;
    EXPECT_EQ(AppliedAdvancesTotal(doc), Money());
    // The first amount of each advance is the one added up, 250.50 + 100; the second, 1000 and
    // 100, does not enter the total.
    doc.advances << AppliedAdvance{"01", "AN", 1, Amount("250.50"), Amount("1000")}
                 << AppliedAdvance{"01", "AN", 2, Amount("100"), Amount("100")};
    EXPECT_EQ(AppliedAdvancesTotal(doc), Amount("350.50"));
}

TEST(InvoiceFinancing, ClearingKeepsThePercentMethodAndInstalmentAmount)
{
    // Every field checked below starts with a value other than its default, so that a field the
    // clearing forgets shows up.
    FinancingBreakdown held;
    held.paymentMethod = "EF";
    held.initialPayment = Amount("2000");
    held.unpaidInitial = Amount("100");
    held.unpaidInitialDue = QDate(2025, 3, 1);
    held.initialTopUp = Amount("50");
    held.topUpDue = QDate(2025, 3, 1);
    held.remainder = Amount("8000");
    held.firstInstalmentDue = QDate(2025, 2, 15);
    held.instalmentAmount = Amount("2000");
    held.instalments = 4;
    held.financingPercent = 12.5;
    held.paymentDay = 15;
    held.advance = Amount("300");

    const FinancingBreakdown cleared = FinancingAfterClear(held);
    EXPECT_EQ(cleared.paymentMethod, "EF");
    EXPECT_EQ(cleared.financingPercent, 12.5);
    // The instalment amount outlives the remainder and the count it came from, so after clearing
    // it cannot be checked against them.
    EXPECT_EQ(cleared.instalmentAmount, Amount("2000"));
    EXPECT_EQ(cleared.initialPayment, Money());
    EXPECT_EQ(cleared.unpaidInitial, Money());
    EXPECT_FALSE(cleared.unpaidInitialDue.isValid());
    EXPECT_EQ(cleared.initialTopUp, Money());
    EXPECT_FALSE(cleared.topUpDue.isValid());
    EXPECT_EQ(cleared.remainder, Money());
    EXPECT_FALSE(cleared.firstInstalmentDue.isValid());
    EXPECT_EQ(cleared.instalments, 0);
    EXPECT_EQ(cleared.paymentDay, 0);
    EXPECT_EQ(cleared.advance, Money());
}

TEST(InvoiceFinancing, WhenTheBreakdownMayOpen)
{
    struct Case {
        const char* name;
        QDate date;
        const char* term;
        const char* total;
        const char* message;
        const char* field;
    };
    // Each refused case breaks a single condition, so the order of the checks is not fixed here. A
    // term of blanks counts as missing, and a total of 0.01 is enough to open. The refusal over
    // the total names no field.
    const Case cases[] = {
        {"no date", QDate(), "30", "100", "Debe especificar una fecha.!", "editfac_fecha"},
        {"no term", QDate(2025, 1, 6), " ", "100", "Debe especificar una condición de pago.!", "editcpa_codigo"},
        {"nothing to break down", QDate(2025, 1, 6), "30", "0", "No existe ningun monto a ser desglosado.!", ""},
        {"a negative total", QDate(2025, 1, 6), "30", "-1", "No existe ningun monto a ser desglosado.!", ""},
        {"ready", QDate(2025, 1, 6), "30", "0.01", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc;
        doc.fac_fecha = c.date;
        doc.cpa_codigo = c.term;
        const auto stop = FinancingOpenRefusal(doc, Amount(c.total));
        // Ends the test on a mismatch, so the comparisons below run only for cases that have a
        // message and a field.
        ASSERT_EQ(stop.has_value(), c.message != nullptr);
        if (stop) {
            EXPECT_EQ(stop->message, c.message);
            EXPECT_EQ(stop->field, c.field);
        }
    }

    const QString missing = "STOP!!! Por favor, digite el total de la factura antes de hacer el desglose.";
    const QString below = "STOP!!! La sumatoria de los productos no debe ser mayor que el monto total digitado. ";
    EXPECT_EQ(InterestTotalRefusal(Amount("0"), Amount("100")), missing);
    // A total of zero or less counts as not typed, and this is tested before the comparison: -5 is
    // also below 100 but gets the first message.
    EXPECT_EQ(InterestTotalRefusal(Amount("-5"), Amount("100")), missing);
    EXPECT_EQ(InterestTotalRefusal(Amount("99.99"), Amount("100")), below);
    EXPECT_EQ(InterestTotalRefusal(Amount("100"), Amount("100")), std::nullopt);
    EXPECT_EQ(InterestTotalRefusal(Amount("11800"), Amount("10000")), std::nullopt);
}

// The typed total's difference is shared over the lines by their totals and added to
// the unit prices, to cents.
TEST(InvoiceFinancing, InterestAutoCalculationRaisesUnitPrices)
{
    struct LineCase {
        double quantity, price;
        const char* total;
        bool taxable;
        double newPrice, newNet;
    };
    struct Case {
        const char* name;
        bool itbisShownApart;
        const char* typed;
        const char* invoiceTotal;
        std::vector<LineCase> lines;
    };
    // Each line gets the difference in proportion to its total, then divided by its quantity: 1800
    // x 6000 / 10000 = 1080, over 3 units 360, so 2000 becomes 2360. Rounding the unit price to
    // cents can miss the typed total: 1 / 3 gives 100.33, and three units make 300.99, not 301. A
    // line whose total is 0 has no share.
    const Case cases[] = {
        {"two untaxed lines",
         false,
         "11800",
         "10000",
         {{1, 6000, "6000", false, 7080, 7080}, {1, 4000, "4000", false, 4720, 4720}}},
        {"by the unit",
         false,
         "11800",
         "10000",
         {{3, 2000, "6000", false, 2360, 2360}, {2, 2000, "4000", false, 2360, 2360}}},
        {"to cents", false, "301", "300", {{3, 100, "300", false, 100.33, 100.33}}},
        {"a line without total keeps its price",
         false,
         "150",
         "100",
         {{1, 100, "100", false, 150, 150}, {1, 0, "0", false, 0, 0}}},
        {"ITBIS shown apart: the net price follows",
         true,
         "236",
         "118",
         {{1, 118, "118", true, 236, 200}}},
        {"equal totals change nothing", false, "100", "100", {{4, 25, "100", false, 25, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc;
        doc.settings.companyTaxRate = 18;
        doc.settings.locationIssuesNcf = true;
        doc.settings.itbisShownApart = c.itbisShownApart;
        doc.documentIssuesNcf = true;
        doc.receiptType = "32";
        for (const LineCase& l : c.lines) {
            SaleLine line;
            line.art_codigo = "A";
            line.quantity = l.quantity;
            line.price = l.price;
            // Starts equal to the price even on the taxed line, so the expected 200 shows that the
            // net price is worked out anew as 236 / 1.18, not raised by the same 118.
            line.netPrice = l.price;
            line.total = Amount(l.total);
            line.taxable = l.taxable;
            doc.lines << line;
        }
        CalculateFinancing(doc, Amount(c.typed), Amount(c.invoiceTotal));
        for (int i = 0; i < doc.lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(doc.lines.at(i).price, c.lines.at(i).newPrice);
            // The net price may come from a division by 1.18, hence the tolerance; the price
            // itself is held to cents.
            EXPECT_NEAR(doc.lines.at(i).netPrice, c.lines.at(i).newNet, 1e-6);
        }
    }

    // The untaxed lines then total the typed amount.
    SaleDocument doc;
    for (auto [quantity, price] : {std::pair{1.0, 6000.0}, std::pair{1.0, 4000.0}}) {
        SaleLine line;
        line.art_codigo = "A";
        line.quantity = quantity;
        line.price = line.netPrice = price;
        line.total = Money::fromDouble(price, Rounding::RoundTo2Decimals());
        doc.lines << line;
    }
    // The shares are 1080 and 720, whole cents at quantity 1, so no rounding is lost and 7080 +
    // 4720 meets the typed amount exactly.
    CalculateFinancing(doc, Amount("11800"), Amount("10000"));
    // Brings the line amounts in step with the raised prices before the document is totalled.
    for (SaleLine& line : doc.lines)
        RecalculateLineAmounts(doc, line);
    EXPECT_EQ(RecalculatedTotals(doc).net, Amount("11800"));
}
