#include "sales/InterestRule.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

struct Expected {
    double share;
    double price;
};

struct Case {
    const char* name;
    InterestTerms terms;
    QList<InterestRow> rows;
    // Per row: what the rule gives, or nothing when the row keeps what it had.
    QList<std::optional<Expected>> expected;
};

}  // namespace

TEST(InterestRule, PricesEveryRowFromTheWeightOfItsCost)
{
    const Case cases[] = {
        // Weights 0.75 and 0.25, shares 150 and 100, interest 425 and 200 per unit.
        {"two lines and the down payment",
         {400, 5, 10, false},
         {{2, 1000, 300}, {1, 500, 100}, {0, 0, 0}},
         {Expected{150, 1425}, Expected{100, 700}, std::nullopt}},
        {"the pre-invoice's two lines",
         {100, 2, 12, false},
         {{1, 1000, 60}, {2, 500, 40}},
         {Expected{60, 1225.60}, Expected{20, 615.20}}},
        // The sum counts as 1: every weight and share is 0, the whole price is financed.
        {"all costs 0",
         {400, 5, 10, false},
         {{2, 1000, 0}, {1, 500, 0}},
         {Expected{0, 1500}, Expected{0, 750}}},
        {"no initial", {0, 5, 10, false}, {{2, 1000, 300}}, {Expected{0, 1500}}},
        {"no interest", {400, 0, 10, false}, {{2, 1000.004, 300}}, {Expected{200, 1000}}},
        {"no instalments", {400, 5, 0, false}, {{2, 1000, 300}}, {Expected{200, 1000}}},
        // The price is the price as it stands, to the last decimal.
        {"external codes",
         {400, 5, 10, true},
         {{2, 1000.125, 300}, {1, 500, 100}},
         {Expected{150, 1000.125}, Expected{100, 500}}},
        // The row without a quantity keeps its values and still weighs in the sum.
        {"a row without quantity",
         {400, 5, 10, false},
         {{2, 1000, 300}, {0, 500, 100}, {-1, 500, 100}},
         {Expected{120, 1440}, std::nullopt, std::nullopt}},
        // The weight is taken to six decimals before the share: 100 x 0.333333.
        {"six-decimal weights",
         {100, 0, 0, false},
         {{1, 50, 1}, {1, 50, 1}, {1, 50, 1}},
         {Expected{33.3333, 50}, Expected{33.3333, 50}, Expected{33.3333, 50}}},
        // A share above the price makes the interest negative.
        {"a share above the price",
         {5000, 5, 10, false},
         {{1, 1000, 300}, {1, 500, 100}},
         {Expected{3750, -375}, Expected{1250, 125}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<std::optional<InterestPrice>> prices = ApplyInterestRule(c.terms, c.rows);
        ASSERT_EQ(prices.size(), c.expected.size());
        for (qsizetype i = 0; i < prices.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(prices.at(i).has_value(), c.expected.at(i).has_value());
            if (!prices.at(i))
                continue;
            EXPECT_NEAR(prices.at(i)->initialShare, c.expected.at(i)->share, 1e-9);
            EXPECT_NEAR(prices.at(i)->priceWithInterest, c.expected.at(i)->price, 1e-9);
        }
    }
}

// Over a document's lines: the share and the price of each line with a quantity; a
// line without one keeps both.
TEST(InterestRule, PricesTheLinesOfADocument)
{
    QList<SaleLine> lines(3);
    lines[0].quantity = 2;
    lines[0].priceWithoutInterest = 1000;
    lines[0].unitCost = 300;
    lines[1].quantity = 1;
    lines[1].priceWithoutInterest = 500;
    lines[1].unitCost = 100;
    lines[2].unitCost = 0;
    lines[2].price = 99;
    lines[2].initialShare = 7;
    PriceLinesWithInterest({400, 5, 10, false}, lines);
    EXPECT_DOUBLE_EQ(lines[0].price, 1425);
    EXPECT_DOUBLE_EQ(lines[0].initialShare, 150);
    EXPECT_DOUBLE_EQ(lines[1].price, 700);
    EXPECT_DOUBLE_EQ(lines[1].initialShare, 100);
    EXPECT_DOUBLE_EQ(lines[2].price, 99);
    EXPECT_DOUBLE_EQ(lines[2].initialShare, 7);
}
