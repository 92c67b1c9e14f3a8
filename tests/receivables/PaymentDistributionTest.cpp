/*
 * The tests spread a typed amount over pending instalments and check the receipt that results,
 * line by line and in its totals. Figures are written as text and parsed into Money, so the
 * comparisons are between exact amounts. One suite runs distribuirpago over a table of amounts,
 * another covers the calls that add no line or throw a Refusal, and the last passes a callback
 * that supplies authorised discounts. Beside them, FillPendingList is checked for the balances it
 * lists and AcceptCapitalDiscount for when it asks the user. The test data is built in memory.
 */
#include "receivables/PaymentDistribution.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

Money M(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}

const QDate kDue(2025, 3, 10);

// Type, number, due date and currency are the same for each instalment made here, so two of them
// belong to one document and are told apart by pag.
PendingLine Pending(const char* pag, const char* balance, const char* fee)
{
    PendingLine p;
    p.tdo_codigo = "FC";
    p.cxc_codigo = 100;
    p.pag_codigo = pag;
    p.fecha_vence = kDue;
    p.balance = M(balance);
    p.lateFee = M(fee);
    p.mon_codigo = "DOP";
    return p;
}

// The rate is 1 because distribuirpago refuses a receipt whose rate is 0; the test of that refusal
// resets it.
Receipt ReceiptOf(const char* net)
{
    Receipt r;
    r.net = M(net);
    r.mon_tasa = 1;
    return r;
}

// The expected figures of one receipt line, in the order in which the money is used: fee first,
// then capital, with the discount and the balance left.
struct DistributedLine {
    const char* fee;
    const char* capital;
    const char* discount;
    const char* after;
};

// The size of lines is itself an expectation: an instalment the money does not reach gets no
// receipt line, as with an amount of 4, which ends inside the first fee.
struct DistributionCase {
    const char* name;
    const char* amount;
    bool promptDiscount;
    std::vector<DistributedLine> lines;
    const char* applied;
    const char* pending;
};

class PaymentDistribution : public testing::TestWithParam<DistributionCase> {};

// Two instalments of 100.00, the first owing a late fee of 10.00. The receipt's net is
// the amount typed. With the prompt-payment discount on (10% ten days or more before
// the due date), the discount is kept only on an instalment the money settles.
TEST_P(PaymentDistribution, SpreadsTheAmountLateFeeFirst)
{
    const DistributionCase& c = GetParam();
    ReceivableRuleSettings settings;
    settings.proposeDiscount = c.promptDiscount;
    settings.discountPercent = 10;
    settings.discountGraceDays = 10;
    Receipt receipt = ReceiptOf(c.amount);
    // The payment is dated 15 days before the due date, which satisfies the 10 days asked for.
    // With 150 and the discount on, the first instalment takes 10 of fee and 90 of capital and is
    // settled by its discount of 10; the 50 left cannot reach the 90 the second would need, so
    // that one gets no discount and still owes 50.
    distribuirpago(receipt, settings, {Pending("01", "100", "10"), Pending("02", "100", "0")}, M(c.amount),
                   kDue.addDays(-15));
    // This has to stop the test on a mismatch, because the loop below indexes the expected lines
    // by the receipt's line count.
    ASSERT_EQ(receipt.lines.size(), qsizetype(c.lines.size()));
    for (int i = 0; i < receipt.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const ReceiptLine& line = receipt.lines.at(i);
        EXPECT_EQ(line.lateFeeCollected, M(c.lines[i].fee));
        EXPECT_EQ(line.capital, M(c.lines[i].capital));
        EXPECT_EQ(line.capitalDiscount, M(c.lines[i].discount));
        EXPECT_EQ(line.balanceAfter, M(c.lines[i].after));
        // The balance keeps what was owed before the payment; what remains is in balanceAfter.
        EXPECT_EQ(line.balance, M("100"));
        EXPECT_EQ(line.mon_codigo, "DOP");
    }
    EXPECT_EQ(receipt.applied, M(c.applied));
    EXPECT_EQ(receipt.pendingToApply, M(c.pending));
}

// GoogleTest accepts just letters, digits and underscores in the names returned by the generator,
// so a new case needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentDistribution,
    testing::Values(
        DistributionCase{"OneFiftyOverTwoInstalments", "150", false,
                         {{"10", "100", "0", "0"}, {"0", "40", "0", "60"}}, "150", "0"},
        DistributionCase{"ExcessStaysPending", "300", false,
                         {{"10", "100", "0", "0"}, {"0", "100", "0", "0"}}, "210", "90"},
        DistributionCase{"OnlyPartOfTheFee", "4", false, {{"4", "0", "0", "100"}}, "4", "0"},
        DistributionCase{"DiscountKeptWhereSettled", "150", true,
                         {{"10", "90", "10", "0"}, {"0", "50", "0", "50"}}, "150", "0"}),
    [](const testing::TestParamInfo<DistributionCase>& info) { return std::string(info.param.name); });

// An amount of zero ends quietly, while a line already filled or a missing rate throws a Refusal.
TEST(PaymentDistributionStops, NothingToDistributeOrNoRoomForIt)
{
    const QList<PendingLine> pending{Pending("01", "100", "0")};
    Receipt none = ReceiptOf("0");
    distribuirpago(none, {}, pending, M("0"), kDue);
    EXPECT_TRUE(none.lines.isEmpty());

    Receipt filled = ReceiptOf("50");
    filled.lines << ReceiptLine{};
    // A type code is enough to make the grid count as filled.
    filled.lines.first().tdo_codigo = "FC";
    try {
        distribuirpago(filled, {}, pending, M("50"), kDue);
        ADD_FAILURE() << "a filled grid was overwritten";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "No se puede distribuir el monto debido a que el detalle no está en blanco.");
    }

    Receipt noRate = ReceiptOf("50");
    noRate.mon_tasa = 0;
    try {
        distribuirpago(noRate, {}, pending, M("50"), kDue);
        ADD_FAILURE() << "distributed without a rate";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Debe especificar una moneda.");
    }
    // The refusal must come before any line is written, or the user would be left with a
    // half-filled grid.
    EXPECT_TRUE(noRate.lines.isEmpty());
}

// What the receipt's own lines apply is no longer pending; a balance left at the
// settled limit is not listed at all.
TEST(PendingList, LowersEachInstalmentByTheReceiptsLines)
{
    OpenInstalment a;
    a.tdo_codigo = "FC";
    a.cxc_codigo = 100;
    a.pag_codigo = "01";
    a.cxc_balance = M("100");
    a.cxc_fecha_vence = kDue;
    // The copy keeps type, number, balance and due date, so both instalments belong to document
    // 100 and differ in code.
    OpenInstalment b = a;
    b.pag_codigo = "02";
    ReceiptLine onA;
    onA.tdo_codigo = "FC";
    // The receipt line holds the document number as text and the open instalment holds it as a
    // number; the match has to bridge the two.
    onA.cxc_codigo = "100";
    onA.pag_codigo = "01";
    onA.capital = M("30");
    onA.capitalDiscount = M("5");
    // The copied discount of 5 is reset below, so 99.95 alone is applied and 0.05 stays owed,
    // which counts as settled.
    ReceiptLine settlesB = onA;
    settlesB.pag_codigo = "02";
    settlesB.capital = M("99.95");
    settlesB.capitalDiscount = M("0");
    // The first instalment drops by capital and discount together, 100 - 30 - 5 = 65.
    const QList<PendingLine> list = FillPendingList({}, {}, {a, b}, {onA, settlesB}, kDue);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().pag_codigo, "01");
    EXPECT_EQ(list.first().balance, M("65"));
}

struct DiscountCase {
    const char* name;
    const char* discount;
    std::optional<bool> answer;  // none: no question may be asked
    bool accepted;
    const char* kept;
    const char* mark;
};

class CapitalDiscount : public testing::TestWithParam<DiscountCase> {};

// The user may give 10% of a balance of 100.00 without asking.
TEST_P(CapitalDiscount, WithinTheUsersPercentOrByAuthorisation)
{
    const DiscountCase& c = GetParam();
    ReceivableRuleSettings settings;
    settings.userCapitalDiscountPercent = 10;
    ScriptedPrompt prompt;
    // An answer is queued just for the rows that expect a question; the count of questions checked
    // below shows whether one was asked.
    if (c.answer)
        prompt.queueAnswer(*c.answer);
    ReceiptLine line;
    line.balance = M("100");
    line.capital = M("80");
    line.capitalDiscount = M(c.discount);
    EXPECT_EQ(AcceptCapitalDiscount(line, settings, std::nullopt, prompt), c.accepted);
    // A declined question sets the discount to zero: 20 typed, 0 kept.
    EXPECT_EQ(line.capitalDiscount, M(c.kept));
    EXPECT_EQ(line.authorisation, c.mark);
    EXPECT_EQ(prompt.questions.size(), c.answer ? 1 : 0);
    if (c.accepted) {
        // The balance falls by the discount alone here. The capital of 80 is not taken off, so a
        // discount of 10 leaves 90.
        EXPECT_EQ(line.balanceAfter, M("100") - M(c.kept));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CapitalDiscount,
                         testing::Values(DiscountCase{"Within", "10", std::nullopt, true, "10", "N"},
                                         DiscountCase{"BeyondYes", "20", true, true, "20", "S"},
                                         DiscountCase{"BeyondNo", "20", false, false, "0", "N"}),
                         [](const testing::TestParamInfo<DiscountCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// An authorised discount on the late fee lowers what the fee takes; an authorised
// capital discount is kept on the instalment the money settles.
TEST(PaymentDistributionAuthorised, DiscountsOfTheInstalmentApply)
{
    Receipt receipt = ReceiptOf("100");
    // The callback returns the capital discount first and the late fee discount second. The fee of
    // 10 less 4 takes 6, the capital of 100 less 6 takes 94, and together they use up the 100
    // paid.
    distribuirpago(receipt, {}, {Pending("01", "100", "10")}, M("100"), kDue,
                   [](const PendingLine&) { return AuthorisedDiscount{M("6"), M("4")}; });
    ASSERT_EQ(receipt.lines.size(), 1);
    EXPECT_EQ(receipt.lines[0].lateFeeDiscount, M("4"));
    EXPECT_EQ(receipt.lines[0].lateFeeCollected, M("6"));
    EXPECT_EQ(receipt.lines[0].capitalDiscount, M("6"));
    EXPECT_EQ(receipt.lines[0].capital, M("94"));
    EXPECT_EQ(receipt.lines[0].balanceAfter, M("0"));
    EXPECT_EQ(receipt.pendingToApply, M("0"));
}

}  // namespace
