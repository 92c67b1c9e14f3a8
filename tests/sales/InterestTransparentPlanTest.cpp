/*
 * Checks the arithmetic and the dates of an instalment plan, with no database behind it. The
 * amount to finance comes from the total, the initial and the interest terms; the instalment
 * amount divides a financed amount over all rows, and the schedule pairs that amount with a number
 * and a due date for each row. Two further rules decide whether a first due date is acceptable and
 * whether a customer type may have grace instalments.
 */
#include "sales/InterestTransparentPlan.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace quorbit;

namespace {

Money Amount(const char* text) { return Money::parse(text); }

}  // namespace

// With the external codes flag the lines carry no interest, so the part after the
// initial takes it; otherwise the total is financed as it stands.
TEST(InterestTransparentPlan, AmountToFinance)
{
    struct Case {
        const char* name;
        const char* total;
        const char* initial;
        double percent;
        int instalments;
        bool externalCodes;
        const char* financed;
    };
    // With 10,000, an initial of 2,000 and 2 % over 12 instalments, the interest is 8,000 x 0.24 =
    // 1,920. It is added to the whole total, initial included, which gives 11,920. A percent or an
    // instalment count of 0 leaves the total alone. In the cents case 100.01 x 1.01 is 101.0101,
    // kept as 101.01.
    const Case cases[] = {
        {"interest added after the initial", "10000", "2000", 2, 12, true, "11920.00"},
        {"no initial", "10000", "0", 2, 12, true, "12400.00"},
        {"no interest", "10000", "2000", 0, 12, true, "10000.00"},
        {"no instalments", "10000", "2000", 2, 0, true, "10000.00"},
        {"rounded to cents", "1000", "0", 1.5, 3, true, "1045.00"},
        {"a third of a cent", "100.01", "0", 1, 1, true, "101.01"},
        {"the prices carry the interest", "10000", "2000", 2, 12, false, "10000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterestTransparentTerms terms{Amount(c.initial), c.percent, c.instalments};
        EXPECT_EQ(InterestTransparentAmountToFinance(Amount(c.total), terms, c.externalCodes), Amount(c.financed));
    }
}

// Every row carries the same amount, the grace instalments included.
TEST(InterestTransparentPlan, InstalmentAmountsSpreadOverTheGraceInstalmentsToo)
{
    // The divisor is instalments plus grace: 1,200 / (10 + 2) = 100 and 900 / (1 + 2) = 300. The
    // quotient keeps four decimals, so 1,000 / 3 is 333.3333 and not yet a cents amount.
    EXPECT_EQ(InterestTransparentInstalmentAmount(Amount("1200"), 10, 2), Amount("100"));
    EXPECT_EQ(InterestTransparentInstalmentAmount(Amount("1000"), 3, 0), Amount("333.3333"));
    EXPECT_EQ(InterestTransparentInstalmentAmount(Amount("900"), 1, 2), Amount("300"));
    // Each count is checked on its own, not just their sum: 0 + 2 and 3 - 1 both give a usable
    // divisor of 2 and are refused all the same.
    for (const auto& [instalments, grace] : {std::pair(0, 0), std::pair(0, 2), std::pair(3, -1), std::pair(-1, 1)})
        EXPECT_THROW(InterestTransparentInstalmentAmount(Amount("1200"), instalments, grace), Refusal)
            << instalments << " + " << grace;

    const QList<ScheduledInstalment> schedule =
        InterestTransparentSchedule(Amount("1200"), 10, 2, "31/01/2025", 0, 30);
    ASSERT_EQ(schedule.size(), 12);
    for (int i = 0; i < schedule.size(); ++i) {
        EXPECT_EQ(schedule.at(i).number, i + 1);
        EXPECT_EQ(schedule.at(i).amount.toText(2), "100.00");
    }
    // A third of 1,000.00 shows 333.33 on every row, the last one too.
    for (const ScheduledInstalment& row : InterestTransparentSchedule(Amount("1000"), 3, 0, "31/01/2025", 0, 30))
        EXPECT_EQ(row.amount.toText(2), "333.33");
    // The schedule answers zero instalments with an empty list, where the instalment amount
    // refuses the same 0 and 2 with an exception.
    EXPECT_TRUE(InterestTransparentSchedule(Amount("1200"), 0, 2, "31/01/2025", 0, 30).isEmpty());
}

// The payment day steers the dates of a 30-day term only.
TEST(InterestTransparentPlan, ScheduleDueDates)
{
    struct Case {
        const char* name;
        const char* first;
        int instalments;
        int grace;
        int paymentDay;
        int termDays;
        QStringList due;
    };
    // With a 30-day term and payment day 31, February is cut to the 28th and March returns to the
    // 31st, so the day comes from the payment day and not from the previous row. Otherwise the
    // days are added: 15 February plus 30 is 17 March. The dates are compared as text, so the
    // month's form counts too: "28/2/2025" by payment day, "17/03/2025" by added days.
    const Case cases[] = {
        {"day 31 in short months", "31/01/2025", 5, 0, 31, 30,
         {"31/01/2025", "28/2/2025", "31/3/2025", "30/4/2025", "31/5/2025"}},
        {"grace rows are dated too", "31/01/2025", 3, 2, 31, 30,
         {"31/01/2025", "28/2/2025", "31/3/2025", "30/4/2025", "31/5/2025"}},
        {"payment day 0 adds the term's days", "15/02/2025", 3, 0, 0, 30, {"15/02/2025", "17/03/2025", "16/04/2025"}},
        {"a 15-day term adds 15 days whatever the day", "15/02/2025", 3, 0, 31, 15,
         {"15/02/2025", "02/03/2025", "17/03/2025"}},
        {"across the year end", "20/11/2025", 3, 0, 20, 30, {"20/11/2025", "20/12/2025", "20/1/2026"}},
        {"no first date, no later dates", "", 2, 0, 15, 30, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList due;
        for (const ScheduledInstalment& row :
             InterestTransparentSchedule(Amount("8000"), c.instalments, c.grace, c.first, c.paymentDay, c.termDays))
            due << row.dueText;
        EXPECT_EQ(due, c.due);
    }
}

// The first due date: from the sale date up to 50 days after it here; either side
// of the invoice date up to 40 days on the invoice screen.
TEST(InterestTransparentPlan, FirstDueDateWindow)
{
    const QDate sale(2025, 1, 6);
    const QString before = QStringLiteral("STOP!!! Esta fecha no puede ser menor a la fecha de la factura.");
    const QString notValid = QStringLiteral("STOP!!! Fecha no válida.");
    struct Case {
        const char* name;
        QDate due;
        int window;
        bool refusesEarlier;
        std::optional<QString> refusal;
    };
    // Both ends of the window belong to it: 6 January plus 50 days is accepted, plus 51 is not.
    // With refusesEarlier an earlier date gets its own message; without it the window also reaches
    // back before the sale date. A null date is answered as not valid, not as too early.
    const Case cases[] = {
        {"the sale date", sale, kInterestTransparentFirstDueWindowDays, true, std::nullopt},
        {"50 days after", sale.addDays(50), kInterestTransparentFirstDueWindowDays, true, std::nullopt},
        {"51 days after", sale.addDays(51), kInterestTransparentFirstDueWindowDays, true, notValid},
        {"one day before", sale.addDays(-1), kInterestTransparentFirstDueWindowDays, true, before},
        {"no date", QDate(), kInterestTransparentFirstDueWindowDays, true, notValid},
        {"invoice screen: 40 days before", sale.addDays(-40), kInvoiceFirstDueWindowDays, false, std::nullopt},
        {"invoice screen: 41 days after", sale.addDays(41), kInvoiceFirstDueWindowDays, false, notValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstDueDateRefusal(c.due, sale, c.window, c.refusesEarlier), c.refusal);
    }
}

TEST(InterestTransparentPlan, GraceIsADealersOnly)
{
    // Case and surrounding blanks do not count, but the whole word must match: "dealers" is
    // refused below.
    for (const char* type : {"dealer", "DEALER", "Dealer ", " dealer"})
        EXPECT_TRUE(GraceInstalmentsAllowed(type)) << type;
    for (const char* type : {"", "MUEBLERIA", "GRANCERA", "dealers"})
        EXPECT_FALSE(GraceInstalmentsAllowed(type)) << type;
}
