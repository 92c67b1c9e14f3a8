/*
 * Checks how a money amount, a count of ten-thousandths in a 64-bit integer, is rounded,
 * calculated, read from text and variants, written out and stored in NUMERIC columns. Most tests
 * run a table of cases through a round trip: M() turns exact text into an amount, the operation
 * under test acts on it, and show() or a comparison of amounts tells the result. The plain tests
 * share no state. The column test runs against a database for each engine, and its later queries
 * rely on the rows inserted earlier.
 */
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "support/TestDatabase.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// Builds expected values from text instead of a double, so no binary error enters them. Text that
// cannot be read throws UserError, which fails the calling test.
Money M(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}

// Shows the decimals an amount holds, without grouping or trailing zeros, so a wrong fourth
// decimal is not hidden by the two-decimal form. The std::string result compares by content with
// the const char* fields of the tables.
std::string show(Money m)
{
    return m.toDecimalText().toStdString();
}

// Each rounding rule with the values that tell it apart from the others.
TEST(Money, RoundingRules)
{
    struct Case {
        const char* name;
        Rounding rounding;
        double value;
        const char* amount;
    };
    const Case cases[] = {
        // Whole ten-thousandths, nearest, ties to even (the product's binary value).
        {"ties to even: 99.999999", Rounding::TiesToEven(), 3 * 33.333333, "100"},
        {"ties to even: 0.1 + 0.2", Rounding::TiesToEven(), 0.1 + 0.2, "0.3"},
        {"ties to even: tie down to even", Rounding::TiesToEven(), 2.00005, "2"},
        {"ties to even: tie up to even", Rounding::TiesToEven(), 1.23455, "1.2346"},
        {"ties to even: negative tie", Rounding::TiesToEven(), -2.00005, "-2"},
        {"ties to even: not a tie", Rounding::TiesToEven(), 1.00015, "1.0002"},
        // Written with two decimals and read back: halves away from zero on the
        // decimal form, so 2.675 and 1.005 go up although their binary values lie below.
        {"2 decimals: 2.675", Rounding::RoundTo2Decimals(), 2.675, "2.68"},
        {"2 decimals: 1.005", Rounding::RoundTo2Decimals(), 1.005, "1.01"},
        {"2 decimals: -1.005", Rounding::RoundTo2Decimals(), -1.005, "-1.01"},
        {"2 decimals: 0.125", Rounding::RoundTo2Decimals(), 0.125, "0.13"},
        {"2 decimals: 1234.5649", Rounding::RoundTo2Decimals(), 1234.5649, "1234.56"},
        {"2 decimals: -0.001", Rounding::RoundTo2Decimals(), -0.001, "0"},
        {"2 decimals: 1234567.895", Rounding::RoundTo2Decimals(), 1234567.895, "1234567.9"},
        // x 10^decimals, +-0.5, fraction dropped: halves away from zero on the binary
        // value, so 1.005 (100.4999... cents) goes down.
        {"to 1 decimal: 2.25", Rounding::RoundToDecimals(1), 2.25, "2.3"},
        {"to 1 decimal: -2.25", Rounding::RoundToDecimals(1), -2.25, "-2.3"},
        {"to 0 decimals: 2.5", Rounding::RoundToDecimals(0), 2.5, "3"},
        {"to 0 decimals: -2.5", Rounding::RoundToDecimals(0), -2.5, "-3"},
        {"to 0 decimals: -1.4", Rounding::RoundToDecimals(0), -1.4, "-1"},
        {"to 2 decimals: 1.005", Rounding::RoundToDecimals(2), 1.005, "1"},
        {"to 2 decimals: 2.675", Rounding::RoundToDecimals(2), 2.675, "2.68"},
        {"to 3 decimals: 0.0005", Rounding::RoundToDecimals(3), 0.0005, "0.001"},
        {"to 4 decimals: -1.00005", Rounding::RoundToDecimals(4), -1.00005, "-1.0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(Money::fromDouble(c.value, c.rounding)), c.amount) << c.name;
    // An amount has four decimals, so rounding to a fifth has no meaning and is refused when the
    // rule is built, before a value is involved.
    EXPECT_THROW(Rounding::RoundToDecimals(5), std::out_of_range);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN(), Rounding::TiesToEven()), UserError);
    // 1e15 would need 1e19 ten-thousandths, above the 64-bit limit of about 9.22e18.
    EXPECT_THROW(Money::fromDouble(1e15, Rounding::TiesToEven()), UserError);
}

// Two decimals are taken from the value written with 15 significant digits, for
// every product a line amount can be: quantities of 1 to 120 units (and tenths) at
// prices of 0.05 to 60.00, with and without 18 % ITBIS on top, against the written form
// rounded digit by digit.
TEST(Money, TwoDecimalsFollowTheWrittenForm)
{
    // Works out the expected cents with whole-number arithmetic, independently of the rounding
    // under test. For 2.675 the digits are 267500000000000 and the power is -12: dividing by 10^12
    // gives 267 and a remainder of exactly half, so the result is 268 cents.
    const auto written = [](double value) {
        // d.dddddddddddddde+XX: the digits as a whole number and the power of ten.
        const QString form = QString::number(std::fabs(value), 'e', 14);
        const QString digits = form.left(1) + form.mid(2, 14);
        // The digits without their point are 10^14 times the mantissa, hence -14, and counting in
        // cents instead of units adds 2.
        const int power = form.mid(form.indexOf('e') + 1).toInt() - 14 + 2;
        qint64 cents = 0;
        if (power >= 0) {
            cents = digits.toLongLong();
            for (int i = 0; i < power; ++i)
                cents *= 10;
        } else if (power > -16) {
            // The divisor reaches 10^15 at most, where 0.005 still rounds up to one cent. Smaller
            // powers belong to values under 0.001, for which cents stays 0. Doubling the remainder
            // compares it with half the divisor without fractions and stays far inside 64 bits.
            const qint64 divisor = qint64(std::pow(10, -power));
            cents = digits.toLongLong() / divisor + (digits.toLongLong() % divisor * 2 >= divisor ? 1 : 0);
        }
        // The sign was removed by fabs and returns here, so halves go away from zero on both
        // sides. Whole cents times 0.01 land on a ten-thousandth, so the ties rule only absorbs
        // binary noise.
        return Money::fromWhole(value < 0 ? -cents : cents).times(0.01, Rounding::TiesToEven());
    };
    int checked = 0;
    for (int q = 1; q <= 1200; q += (q < 20 ? 1 : 7)) {
        for (int p = 1; p <= 1200; p += 3) {
            // Odd q is a whole quantity and even q a number of tenths: 7 gives 7 units, 8 gives
            // 0.8.
            const double quantity = q % 2 ? q : q / 10.0;
            const double price = p * 0.05;
            for (const double value : {quantity * price, quantity * price * 18 / 100, -quantity * price}) {
                // ASSERT stops at the first mismatch, which would otherwise be followed by a flood
                // of similar ones.
                ASSERT_EQ(Money::fromDouble(value, Rounding::RoundTo2Decimals()), written(value)) << value;
                ++checked;
            }
        }
    }
    // Guards against a change of the loop bounds that leaves little tested. As written, 188
    // quantities, 400 prices and 3 values make 225,600 checks.
    EXPECT_GT(checked, 10000);
}

// An exact amount rounds exactly: a half goes away from zero.
TEST(Money, RoundingAnAmount)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"1.005", 2, "1.01"},  {"-1.005", 2, "-1.01"}, {"2.675", 2, "2.68"}, {"2.6749", 2, "2.67"},
        {"2.5", 0, "3"},       {"-2.5", 0, "-3"},      {"-2.25", 1, "-2.3"}, {"0.0049", 2, "0"},
        {"1.2345", 4, "1.2345"}, {"1.2345", 3, "1.235"},
    };
    // The amount comes from text, so 1.005 is exactly 10050 units, a true half, and gives 1.01.
    // The double 1.005 lies below the half and gives 1 under RoundToDecimals(2).
    for (const auto& [amount, decimals, rounded] : cases)
        EXPECT_EQ(show(M(amount).roundToDecimals(decimals)), rounded) << amount << " to " << decimals;
    EXPECT_EQ(M("2.675").roundTo2Decimals(), M("2.68"));
}

// Quantity x net price becomes whole ten-thousandths (ties to even), the discount is a
// percentage of those, the ITBIS is written with two decimals, and the line total is
// that ITBIS plus the net amount.
TEST(Money, InvoiceLineAmounts)
{
    struct Case {
        const char* name;
        double quantity;
        double netPrice;
        double discountPercent;
        bool taxable;
        const char* gross;
        const char* itbis;
        const char* total;
    };
    const Case cases[] = {
        {"3 x 33.333333 less 10 %, not taxable", 3, 33.333333, 10, false, "100", "0.00", "90.00"},
        {"ITBIS apart, 118.00 at 18 %", 1, 100.000000, 0, true, "100", "18.00", "118.00"},
        {"2 x 59.322034 less 5 % at 18 %", 2, 59.322034, 5, true, "118.6441", "20.29", "133.00"},
    };
    const double taxRate = 18;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case runs 118.644068 to 118.6441, discount 5.932205 to 5.9322, net 112.7119,
        // ITBIS 20.288142 to 20.29, total 133.0019, which prints as 133.00.
        const Money gross = Money::fromProduct(c.quantity, c.netPrice, Rounding::TiesToEven());
        const Money discount =
            c.discountPercent > 0 ? gross.times(c.discountPercent / 100, Rounding::TiesToEven()) : Money();
        // The tax is taken on the net after the discount. Taxing the gross would give 21.36 in the
        // third case instead of 20.29.
        const Money itbis = c.taxable ? (gross - discount).times(taxRate / 100, Rounding::RoundTo2Decimals()) : Money();
        const Money total = itbis + (gross - discount);
        EXPECT_EQ(show(gross), c.gross);
        EXPECT_EQ(itbis.toText(), c.itbis);
        EXPECT_EQ(total.toText(), c.total);
    }
}

// Sums, differences, negation and whole multiples work on the integer count with no rounding, and
// a result outside 64 bits throws instead of wrapping round.
TEST(Money, ArithmeticIsExact)
{
    // Ten additions of 0.1 as doubles fall just short of 1; ten times 1000 units is exactly 10000.
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += M("0.1");
    EXPECT_EQ(sum, Money::fromWhole(1));
    EXPECT_EQ(M("10.25") - M("0.26"), M("9.99"));
    EXPECT_EQ(-M("1.5"), M("-1.5"));
    EXPECT_EQ(M("-1.5").abs(), M("1.5"));
    EXPECT_EQ(M("33.3333") * 3, M("99.9999"));
    EXPECT_LT(M("-0.01"), Money());
    EXPECT_GT(M("0.0001"), Money());
    EXPECT_TRUE(Money().isZero());
    EXPECT_EQ(Money::fromUnits(12345).units(), 12345);
    EXPECT_DOUBLE_EQ(M("1234.56").toDouble(), 1234.56);
    // Amounts times a rate: ties to even in whole units, or rounded as written.
    EXPECT_EQ(Money::fromUnits(5).times(0.5, Rounding::TiesToEven()).units(), 2);
    // 7.5 units go up to 8 and the 2.5 above goes down to 2, since both results are even.
    EXPECT_EQ(Money::fromUnits(15).times(0.5, Rounding::TiesToEven()).units(), 8);
    EXPECT_EQ(M("100").times(58.5, Rounding::RoundTo2Decimals()), M("5850"));
    EXPECT_EQ(M("10.05").times(0.5, Rounding::RoundToDecimals(1)), M("5"));  // 5.025 -> 5.0

    const Money largest = Money::fromUnits(std::numeric_limits<qint64>::max());
    // Each case only just or clearly leaves the range. The difference needs 2 units because
    // -largest minus 1 is still the lowest 64-bit value, and that lowest value has no positive
    // counterpart, so negating it fails.
    const std::pair<const char*, std::function<Money()>> overflows[] = {
        {"sum", [&] { return largest + Money::fromUnits(1); }},
        {"difference", [&] { return -largest - Money::fromUnits(2); }},
        {"product", [&] { return largest * 2; }},
        {"whole", [] { return Money::fromWhole(std::numeric_limits<qint64>::max() / 1000); }},
        {"negation", [] { return -Money::fromUnits(std::numeric_limits<qint64>::min()); }},
        {"text", [] { return M("922337203685477.5808"); }},
    };
    for (const auto& [name, call] : overflows)
        EXPECT_THROW(call(), UserError) << name;
    // One unit below the refused text is the largest amount, so the limit itself must still be
    // readable.
    EXPECT_EQ(M("922337203685477.5807"), largest);
}

// Accepts outer blanks, a leading plus, a bare point on either side, grouping commas, leading
// zeros and exponents.
TEST(Money, TextIn)
{
    // In the tie cases 0.00015 is 1.5 units and becomes 2, 0.00025 is 2.5 and also becomes 2,
    // while 0.000251 is past the half and becomes 3. A negative amount that rounds to nothing
    // shows no minus sign.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},          {"1234.5", "1234.5"},   {"-0.01", "-0.01"},     {"  12 ", "12"},
        {"+3.", "3"},        {".25", "0.25"},        {"1,234.50", "1234.5"}, {"007.10", "7.1"},
        {"1e-05", "0"},      {"1.5e2", "150"},       {"-2.5E-3", "-0.0025"},
        // Beyond the fourth decimal: nearest, ties to even.
        {"0.00015", "0.0002"}, {"0.00025", "0.0002"}, {"0.000251", "0.0003"}, {"-0.00015", "-0.0002"},
        {"33.333333", "33.3333"}, {"0.30000000000000004", "0.3"}, {"-0.00004", "0"},
    };
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(show(M(text)), amount) << text;
    // Empty text is refused here, although a blank variant counts as zero. A comma needs digits
    // around it, and blanks inside the number are not grouping.
    for (const char* bad : {"", "-", ".", "abc", "1.2.3", "5-", "1e", "1,", ",1", "1 000", "12$"})
        EXPECT_FALSE(Money::fromText(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_THROW(Money::parse("abc"), UserError);
}

// toText groups thousands and toPlainText does not; both round halves away from zero and drop the
// minus sign when the rounded figure is zero.
TEST(Money, TextOut)
{
    struct Case {
        const char* amount;
        const char* grouped;
        const char* plain;
    };
    const Case cases[] = {
        {"1234.5", "1,234.50", "1234.50"},      {"-1234.5", "-1,234.50", "-1234.50"},
        {"0", "0.00", "0.00"},                  {"0.995", "1.00", "1.00"},
        {"-0.0049", "0.00", "0.00"},            {"-2.675", "-2.68", "-2.68"},
        {"999", "999.00", "999.00"},            {"123456789012.3456", "123,456,789,012.35", "123456789012.35"},
        {"-100000", "-100,000.00", "-100000.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M(c.amount).toText(), c.grouped) << c.amount;
        EXPECT_EQ(M(c.amount).toPlainText(), c.plain) << c.amount;
    }
    EXPECT_EQ(M("1234.5678").toText(0), "1,235");
    EXPECT_EQ(M("1234.5678").toText(4), "1,234.5678");
    // toDecimalText does not round, so the amount that toText shows as 0.00 keeps its digits and
    // its sign.
    EXPECT_EQ(M("-0.0049").toDecimalText(), "-0.0049");
    EXPECT_EQ(M("1000").toDecimalText(), "1000");
}

// NULL and blank text count as zero, but other unreadable text throws, so bad data is not taken
// for an empty amount.
TEST(Money, VariantIn)
{
    // The double nearest 12345678901234.56 is really 12345678901234.560546875. Expecting .56 and
    // not .5605 requires reading the digits the double stands for, not its exact binary value.
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(), "0"},
        {QVariant(QString()), "0"},
        {QVariant(QStringLiteral(" ")), "0"},
        {QVariant(QStringLiteral("12345678901234.56")), "12345678901234.56"},
        {QVariant(QByteArray("-0.01")), "-0.01"},
        {QVariant(12), "12"},
        {QVariant(qlonglong(-7)), "-7"},
        {QVariant(0.1), "0.1"},
        {QVariant(12345678901234.56), "12345678901234.56"},
        {QVariant(1e-7), "0"},
    };
    for (const auto& [value, amount] : cases)
        EXPECT_EQ(show(Money::fromVariant(value)), amount) << value.toString().toStdString();
    EXPECT_THROW(Money::fromVariant(QVariant(QStringLiteral("abc"))), UserError);
}

// Amounts bind as the double that gives them back, and as exact text past that.
TEST(Money, VariantOut)
{
    for (const char* amount : {"-12.5", "0.0001", "12345678901234.56", "1000000000000", "0"}) {
        const QVariant bound = M(amount).toVariant();
        EXPECT_EQ(bound.metaType().id(), QMetaType::Double) << amount;
        EXPECT_EQ(Money::fromVariant(bound), M(amount)) << amount;
    }
    // Doubles of this size are 0.125 apart, so .58 could not come back from one and the amount has
    // to travel as text.
    const QVariant large = M("-922337203685477.58").toVariant();
    EXPECT_EQ(large, QVariant(QStringLiteral("-922337203685477.58")));
}

// Amounts written to NUMERIC columns and read back are the same amounts on every
// engine, also past the 15 digits a double keeps.
class MoneyColumns : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The second column has the four decimals an amount holds, so its smallest unit is tested
        // in storage too.
        db().execute("CREATE TABLE money_probe (id INTEGER, amount NUMERIC(18,2), fine NUMERIC(18,4))");
    }
};

TEST_P(MoneyColumns, RoundTripExactly)
{
    const std::pair<const char*, const char*> values[] = {
        {"12345678901234.56", "0.0001"}, {"0.01", "33.3333"},   {"-0.01", "-0.0001"},
        {"-12345678901234.56", "0"},     {"99999999.99", "-99999999.9999"}, {"0", "1234.5"},
    };
    int id = 0;
    for (const auto& [amount, fine] : values)
        db().execute("INSERT INTO money_probe (id, amount, fine) VALUES (?, ?, ?)",
                     {++id, M(amount).toVariant(), M(fine).toVariant()});
    // The order by id makes rows[i] belong to values[i], since ids were given out from 1 in table
    // order.
    const QList<Row> rows = db().rows("SELECT id, amount, fine FROM money_probe ORDER BY id");
    ASSERT_EQ(rows.size(), id);
    for (int i = 0; i < id; ++i) {
        SCOPED_TRACE(values[i].first);
        EXPECT_EQ(rows[i].money("amount"), M(values[i].first));
        // The upper-case name checks that columns are found regardless of case.
        EXPECT_EQ(rows[i].money("FINE"), M(values[i].second));
    }
    // SQLite keeps a NUMERIC value as a double (15 significant digits); the other
    // engines keep every digit of NUMERIC(18,2).
    if (GetParam() != Engine::SQLite) {
        db().execute("INSERT INTO money_probe (id, amount) VALUES (?, ?)", {50, M("-922337203685477.58").toVariant()});
        EXPECT_EQ(db().row("SELECT amount FROM money_probe WHERE id = ?", {50})->money("amount"),
                  M("-922337203685477.58"));
        // Leaves the same six rows on every engine for the queries below.
        db().execute("DELETE FROM money_probe WHERE id = ?", {50});
    }
    // Bound amounts compare with the column, also inside expressions, and add to it.
    EXPECT_EQ(db().scalar("SELECT id FROM money_probe WHERE amount = ?", {M("-0.01").toVariant()}).toInt(), 3);
    // Rows 1, 2 and 5 exceed 0.005. SQLite applies no column type to a COALESCE result and sorts
    // numbers below text, so an amount bound as text would match no row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM money_probe WHERE COALESCE(amount, 0) > ?",
                          {M("0.005").toVariant()}).toInt(),
              3);
    // Bound as text on SQLite, -1 would compare greater than 0 and count all six rows instead of
    // none.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM money_probe WHERE CASE WHEN ? > 0 THEN 1 ELSE 0 END = 1",
                          {M("-1").toVariant()}).toInt(),
              0);
    // Row 3 holds -0.01, so adding 0.02 must leave 0.01.
    db().execute("UPDATE money_probe SET amount = amount + ? WHERE id = ?", {M("0.02").toVariant(), 3});
    EXPECT_EQ(db().row("SELECT amount FROM money_probe WHERE id = ?", {3})->money("amount"), M("0.01"));
    // The amount is left NULL here and must read as zero.
    db().execute("INSERT INTO money_probe (id) VALUES (?)", {99});
    EXPECT_EQ(db().row("SELECT amount FROM money_probe WHERE id = ?", {99})->money("amount"), Money());
}

// TEST_P bodies run only for an instantiated suite; the parameter is the engine that GetParam()
// returns.
QUORBIT_ON_ALL_ENGINES(MoneyColumns);

}  // namespace
