/*
 * Checks the receivables rules for late fees, instalment order, line amounts and prompt-payment
 * discounts by calling them directly with values built in memory. The tests share just two
 * builders, a money parser and one fixed due date, so they can run in any order. Most rules are
 * probed in pairs on either side of a limit, a day or a cent apart, and amounts are compared
 * exactly. Refusals are expected as thrown Refusal objects; where the wording matters, the test
 * catches the exception and compares its text.
 */
#include "receivables/ReceivableRules.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Amounts are written as decimal text, so a value such as 0.05 never passes through a binary
// double before it meets a limit.
Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Late fees at 5 % after 5 days of grace. The expected amounts and day counts in the fee tests are
// worked out from these two values, so changing either breaks them. All other settings keep their
// defaults.
ReceivableRuleSettings FeeSettings(bool cumulative, bool baseOnLastPayment = false)
{
    ReceivableRuleSettings s;
    s.chargeLateFees = true;
    s.lateFeePercent = 5;
    s.lateFeeGraceDays = 5;
    s.cumulativeLateFee = cumulative;
    s.baseOnLastPayment = baseOnLastPayment;
    return s;
}

// Every instalment built here has the same document type and number, so rows in a list count as
// one document unless a test changes cxc_codigo afterwards.
OpenInstalment Instalment(const QString& code, const char* balance, const QDate& due, const char* storedFee = "0")
{
    OpenInstalment i;
    i.tdo_codigo = QStringLiteral("FT");
    i.cxc_codigo = 7;
    i.pag_codigo = code;
    i.cxc_balance = M(balance);
    i.cxc_fecha_vence = due;
    i.cxc_mora_pendiente = M(storedFee);
    return i;
}

// A fixed date keeps the results independent of the day the tests run; other dates are offsets
// from it.
const QDate kDue(2025, 1, 10);

// Days counted past the due date plus 5 days of grace, on a balance of 1,000.00 at 5 %.
TEST(LateFeeRule, PeriodsByDaysLateWithAndWithoutCumulativeFee)
{
    // One period is due from the first day past grace, and with the cumulative setting another is
    // added at each full 30 days: 59 days give 1 + 59/30 = 2 periods, or 100.00, and 60 days give
    // 3, or 150.00. Without it the fee stays at one period however late the payment is.
    struct Case {
        int daysPastGrace;
        bool cumulative;
        const char* fee;
    } cases[] = {
        {0, false, "0"},      {0, true, "0"},        // the last day of grace
        {1, false, "50.00"},  {1, true, "50.00"},    // the day after
        {29, false, "50.00"}, {29, true, "50.00"},   //
        {30, false, "50.00"}, {30, true, "100.00"},  //
        {59, true, "100.00"}, {60, false, "50.00"},  //
        {60, true, "150.00"},
    };
    const ReceivableCustomer customer;
    for (const Case& c : cases) {
        // The 5 is the grace from FeeSettings, so the table can count from the last day without a
        // fee.
        const QDate today = kDue.addDays(5 + c.daysPastGrace);
        EXPECT_EQ(LateFee(FeeSettings(c.cumulative), customer, M("1000"), kDue, kDue, today), M(c.fee))
            << c.daysPastGrace << " days, cumulative " << c.cumulative;
    }
}

TEST(LateFeeRule, NoFeeForARelatedCustomerOrWhenFeesAreOff)
{
    // 100 days late is 95 past grace, which makes 1 + 95/30 = 4 periods and a fee of 200.00. The
    // zero results below therefore come from the flag or the setting, not from the date.
    const QDate today = kDue.addDays(100);
    ReceivableCustomer related;
    related.RelatedCustomerFlag = true;
    EXPECT_EQ(LateFee(FeeSettings(true), related, M("1000"), kDue, kDue, today), Money());
    ReceivableRuleSettings off = FeeSettings(true);
    off.chargeLateFees = false;
    EXPECT_EQ(LateFee(off, ReceivableCustomer(), M("1000"), kDue, kDue, today), Money());
    // The flag is the receipt's own: another customer's receipt still pays.
    EXPECT_EQ(LateFee(FeeSettings(true), ReceivableCustomer(), M("1000"), kDue, kDue, today), M("200.00"));
}

// The receipt stores each fee to cents; a summary that adds several fees keeps them
// whole and rounds only the sum.
TEST(LateFeeRule, RoundedToCentsOrKeptWhole)
{
    // 5 % of 33.33 is 1.6665. Rounding to cents gives 1.67, while the unrounded form must keep all
    // four decimals.
    struct Case {
        const char* balance;
        LateFeeRounding rounding;
        const char* fee;
    } cases[] = {
        {"33.33", LateFeeRounding::ToCents, "1.67"},
        {"33.33", LateFeeRounding::Unrounded, "1.6665"},
        {"1000", LateFeeRounding::Unrounded, "50"},
    };
    // One day past grace, so exactly one period is charged.
    const QDate today = kDue.addDays(6);
    for (const Case& c : cases)
        EXPECT_EQ(LateFee(FeeSettings(false), ReceivableCustomer(), M(c.balance), kDue, kDue, today, c.rounding),
                  M(c.fee))
            << c.balance;
}

// A partial payment after the due date moves the base date and its stored fee shows.
TEST(LateFeeRule, BaseDateFromALastPayment)
{
    // Both base dates lead to a single period here, 50.00, so the rows of the table differ only in
    // whether the stored 12.50 is added. The list adds it when counting from the last payment; the
    // grid adds it in either mode.
    const QDate lastPaid = kDue.addDays(20);
    const QDate today = lastPaid.addDays(10);  // 5 days past grace from the payment, 25 from the due date
    const OpenInstalment withFee = Instalment("01", "1000", kDue, "12.50");
    const OpenInstalment noFee = Instalment("01", "1000", kDue);
    struct Case {
        const char* name;
        bool baseOnLastPayment;
        LateFeeView view;
        OpenInstalment instalment;
        const char* shown;
    } cases[] = {
        {"list, from last payment", true, LateFeeView::PendingList, withFee, "62.50"},
        {"list, from due date", false, LateFeeView::PendingList, withFee, "50.00"},
        {"grid with stored fee", true, LateFeeView::ApplicationGrid, withFee, "62.50"},
        // The grid counts from the payment only when a fee is stored; 25 days late.
        {"grid without stored fee", true, LateFeeView::ApplicationGrid, noFee, "50.00"},
        {"grid, due date, stored fee added", false, LateFeeView::ApplicationGrid, withFee, "62.50"},
    };
    for (const Case& c : cases) {
        const ReceivableRuleSettings s = FeeSettings(true, c.baseOnLastPayment);
        EXPECT_EQ(ShownLateFee(s, ReceivableCustomer(), c.view, c.instalment, M("1000"), lastPaid, today), M(c.shown))
            << c.name;
    }
    // Counted from the payment, today is still in grace: only the stored fee shows.
    EXPECT_EQ(ShownLateFee(FeeSettings(true, true), ReceivableCustomer(), LateFeeView::PendingList, withFee, M("1000"),
                           lastPaid, lastPaid.addDays(5)),
              M("12.50"));
}

TEST(LateFeeRule, PendingFeeAfterAReceiptSkipsSettledInstalments)
{
    const QDate receipt = kDue.addDays(40);  // 35 days past grace: two periods
    // The middle row owes 0.05, which still counts as settled, so neither a new fee nor its stored
    // 9.00 may enter a total. The last row, one cent higher, is the smallest balance that counts.
    const QList<OpenInstalment> rows{Instalment("01", "100", kDue, "3.00"), Instalment("02", "0.05", kDue, "9.00"),
                                     Instalment("03", "0.06", kDue)};
    // Counting from the due date leaves the stored 3.00 out of the total. No earlier payment date
    // is passed, and the result still carries the receipt date as the last payment.
    const PendingLateFee dueBased = GetMoraPendiente(FeeSettings(true), ReceivableCustomer(), rows, QDate(), receipt);
    EXPECT_EQ(dueBased.total, M("10.01"));  // 100 x 5 % x 2 + 0.06 x 5 % x 2 (0.006 -> 0.01)
    EXPECT_EQ(dueBased.lastPaymentDate, receipt);
    // Counting from the last payment, moved to the receipt date: only the stored fees.
    const PendingLateFee paymentBased =
        GetMoraPendiente(FeeSettings(true, true), ReceivableCustomer(), rows, kDue, receipt);
    // With the base moved to the receipt date no days have passed, so no new fee arises. The 9.00
    // of the settled row would make this 12.00 if it were not skipped.
    EXPECT_EQ(paymentBased.total, M("3.00"));
}

TEST(InstalmentOrder, CodesCompareAsNumbersWhenBothAreNumeric)
{
    // Numeric codes compare by value, so "11" comes before "100" and "010" equals "10". As soon as
    // one code has letters the order is that of text, which puts "CIN" after "01". Only the sign
    // of the result is checked, not its size.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"11", "100", -1}, {"99", "100", -1}, {"02", "03", -1}, {"100", "100", 0},
                 {"010", "10", 0},  {"CIN", "01", 1},  {"INI", "INP", -1}};
    for (const Case& c : cases) {
        const int r = CompareInstalmentCodes(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(InstalmentOrder, AnEarlierOpenInstalmentBlocks)
{
    // "01" owes 0.05 and counts as settled, so it does not hold back "02", and neither does the
    // open "INI". "02" owes 1.00 and blocks "03" and "11".
    const QList<OpenInstalment> rows{Instalment("INI", "500", kDue), Instalment("01", "0.05", kDue),
                                     Instalment("02", "1.00", kDue), Instalment("03", "100", kDue),
                                     Instalment("11", "100", kDue), Instalment("100", "100", kDue)};
    struct Case {
        const char* code;
        bool refused;
    } cases[] = {{"02", false}, {"03", true}, {"CIN", false}, {"INP", false}, {"11", true}};
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        if (c.refused) {
            try {
                // The next line is reached only if nothing was thrown, and then fails the test.
                // Catching by hand, unlike EXPECT_THROW, lets the message be compared too.
                CheckInstalmentOrder(code, rows, {});
                ADD_FAILURE() << c.code << " accepted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), "Antes debe afectar el pagare anterior.");
            }
        } else {
            EXPECT_NO_THROW(CheckInstalmentOrder(code, rows, {})) << c.code;
        }
    }
}

// On a document of a hundred instalments, "100" does not block "11" in text order.
TEST(InstalmentOrder, ALaterThreeDigitInstalmentDoesNotBlock)
{
    // "10" has a zero balance and so blocks nothing; "11" is still open and must hold back "100",
    // but not the other way round.
    const QList<OpenInstalment> rows{Instalment("10", "0", kDue), Instalment("11", "100", kDue),
                                     Instalment("100", "100", kDue)};
    EXPECT_NO_THROW(CheckInstalmentOrder(QStringLiteral("11"), rows, {}));
    EXPECT_THROW(CheckInstalmentOrder(QStringLiteral("100"), rows, {}), Refusal);
}

TEST(InstalmentOrder, WhatOtherLinesApplySettlesTheEarlierInstalment)
{
    const QList<OpenInstalment> rows{Instalment("02", "1.00", kDue), Instalment("03", "100", kDue)};
    // What other lines apply is taken off the earlier balance first: 1.00 - 0.95 leaves 0.05,
    // which is settled, while 1.00 - 0.94 leaves 0.06, which still blocks.
    EXPECT_NO_THROW(CheckInstalmentOrder(QStringLiteral("03"), rows, {{QStringLiteral("02"), M("0.95")}}));
    EXPECT_THROW(CheckInstalmentOrder(QStringLiteral("03"), rows, {{QStringLiteral("02"), M("0.94")}}), Refusal);
}

TEST(InstalmentOrder, APendingLineNeedsTheLineAboveFromAnotherDocument)
{
    OpenInstalment other = Instalment("01", "100", kDue);
    // A different document number is the only thing that separates this row from the first one.
    other.cxc_codigo = 8;
    const QList<OpenInstalment> listed{Instalment("01", "100", kDue), Instalment("02", "100", kDue), other};
    // The second argument is a zero-based position in the list. The first line has nothing above
    // it, the second follows an open line of its own document and is refused, and the third
    // follows a line of another document.
    EXPECT_NO_THROW(CheckPendingLineOrder(listed, 0));
    EXPECT_THROW(CheckPendingLineOrder(listed, 1), Refusal);
    EXPECT_NO_THROW(CheckPendingLineOrder(listed, 2));
}

TEST(LineBounds, AnInstalmentEnteredByHandMustOweAtLeastTheSettledLimit)
{
    try {
        CheckInstalmentHasBalance(M("0.04"));
        ADD_FAILURE() << "0.04 accepted";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Este pagaré no tiene balance pendiente.");
    }
    // The limit differs by one cent from the order check: 0.05 is accepted for entry by hand, yet
    // an instalment owing 0.05 no longer blocks later ones.
    EXPECT_NO_THROW(CheckInstalmentHasBalance(M("0.05")));
}

TEST(LineBounds, LateFeeIsPaidBeforeCapital)
{
    // The fee less its discount is taken first, up to the amount paid; the rest goes to capital,
    // up to the balance of 100 less the capital discount. For 50 with a fee of 10 and a fee
    // discount of 4, 6 is collected and 44 is left for capital.
    struct Case {
        const char* amount;
        const char* fee;
        const char* feeDiscount;
        const char* capitalDiscount;
        const char* collected;
        const char* capital;
    } cases[] = {
        {"150", "10", "0", "0", "10", "100"},   // capital stops at the balance
        {"50", "10", "0", "0", "10", "40"},     //
        {"5", "10", "0", "0", "5", "0"},        // the money does not reach the fee
        {"50", "10", "4", "0", "6", "44"},      //
        {"150", "10", "0", "20", "10", "80"},   // balance less the capital discount
    };
    for (const Case& c : cases) {
        const LineApplication a = ApplyLateFeeBeforeCapital(M(c.amount), M(c.fee), M(c.feeDiscount), M("100"),
                                                            M(c.capitalDiscount));
        EXPECT_EQ(a.lateFeeCollected, M(c.collected)) << c.amount;
        EXPECT_EQ(a.capital, M(c.capital)) << c.amount;
    }
}

// The late fee collected is no capital: 105 on a balance of 100 with a fee of 10 is refused.
TEST(LineBounds, CapitalAndDiscountMayNotExceedTheBalance)
{
    // Capital and discount are added before the comparison: 95 + 5 equals the balance and passes,
    // 95 + 5.01 exceeds it by a cent and is refused.
    struct Case {
        const char* capital;
        const char* discount;
        bool refused;
    } cases[] = {{"105", "0", true}, {"100", "0", false}, {"95", "5", false}, {"95", "5.01", true}};
    for (const Case& c : cases) {
        if (c.refused) {
            try {
                CheckCapitalBound(M(c.capital), M(c.discount), M("100"));
                ADD_FAILURE() << c.capital << " accepted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), "Este valor es mayor el balance pendiente.");
            }
        } else {
            EXPECT_NO_THROW(CheckCapitalBound(M(c.capital), M(c.discount), M("100"))) << c.capital;
        }
    }
}

TEST(LineBounds, DiscountsBeyondTheUsersPercentOrTheAuthorisedAmountNeedAuthorisation)
{
    // Without an authorised amount, the user's percent sets the limit: 10 % of 100 is 10.00, and
    // exactly that much is still allowed.
    EXPECT_FALSE(DiscountNeedsAuthorisation(M("10"), M("100"), 10, std::nullopt));
    EXPECT_TRUE(DiscountNeedsAuthorisation(M("10.01"), M("100"), 10, std::nullopt));
    // An authorised amount replaces the percent in both directions: 30 passes although 10 % would
    // allow only 10, and 30.01 fails although 50 % would allow 50.
    EXPECT_FALSE(DiscountNeedsAuthorisation(M("30"), M("100"), 10, M("30")));
    EXPECT_TRUE(DiscountNeedsAuthorisation(M("30.01"), M("100"), 50, M("30")));
}

TEST(LineBounds, CapitalDiscountNeedsTheMinimumNumberOfInstalments)
{
    ReceivableRuleSettings s;
    s.minimumInstalmentsForDiscount = 3;
    // Four codes but only two that count: "INI" and "INP" do not add to the minimum of three, so
    // the discount is refused until "03" joins.
    const QList<QString> two{QStringLiteral("INI"), QStringLiteral("INP"), QStringLiteral("01"), QStringLiteral("02")};
    EXPECT_THROW(CheckDiscountInstalmentCount(s, two), Refusal);
    EXPECT_NO_THROW(CheckDiscountInstalmentCount(s, QList<QString>(two) << QStringLiteral("03")));
    // A minimum of zero switches the check off, even for an empty list.
    s.minimumInstalmentsForDiscount = 0;
    EXPECT_NO_THROW(CheckDiscountInstalmentCount(s, {}));
}

TEST(PromptPaymentDiscount, ProposedWithinItsDays)
{
    ReceivableRuleSettings s;
    s.proposeDiscount = true;
    s.discountPercent = 2;
    // The same 5 days serve both rules in opposite directions: days allowed after the due date in
    // the grid, days required before it in the distribution.
    s.discountGraceDays = 5;
    // In the grid: the receipt not more than 5 days after the due date.
    EXPECT_EQ(GridPromptPaymentDiscount(s, M("100"), kDue, kDue.addDays(5), false), M("2.00"));
    EXPECT_EQ(GridPromptPaymentDiscount(s, M("100"), kDue, kDue.addDays(6), false), Money());
    // The last argument alone removes the discount here, since a receipt on the due date is well
    // within the days.
    EXPECT_EQ(GridPromptPaymentDiscount(s, M("100"), kDue, kDue, true), Money());
    // In the distribution: at least 5 days before the due date, and only when settled.
    EXPECT_EQ(DistributionPromptPaymentDiscount(s, M("100"), M("98"), kDue, kDue.addDays(-5), false), M("2.00"));
    EXPECT_EQ(DistributionPromptPaymentDiscount(s, M("100"), M("98"), kDue, kDue.addDays(-4), false), Money());
    // Settled means that payment and discount together cover the balance: 98 + 2.00 makes 100,
    // while 97.99 + 2.00 falls a cent short and earns nothing.
    EXPECT_EQ(DistributionPromptPaymentDiscount(s, M("100"), M("97.99"), kDue, kDue.addDays(-5), false), Money());
    s.proposeDiscount = false;
    EXPECT_EQ(GridPromptPaymentDiscount(s, M("100"), kDue, kDue, false), Money());
}

}  // namespace
