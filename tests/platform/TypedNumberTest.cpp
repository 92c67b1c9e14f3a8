/*
 * Pins down the one number form that typed text may have: an optional sign, digits with optional
 * commas between groups of three, and a point before the decimals. The amount, plain number and
 * count readers are run over the same bad texts to show that they share this form and its message.
 * Two further refusals depend on the value instead of the form: an amount too large, and a count
 * that is negative, fractional or too big.
 */
#include "platform/Errors.h"
#include "platform/TypedNumber.h"

#include <functional>
#include <gtest/gtest.h>

namespace quorbit {
namespace {

struct ReadCase {
    const char* typed;
    const char* amount;  // the amount read, as Money's plain text with four decimals
};

TEST(TypedNumber, ReadsTheProgramsFormOnly)
{
    // Blank text reads as zero here. Digits may be missing on one side of the point, so .50 is 0.5
    // and 500. is 500.
    const ReadCase read[] = {
        {"", "0.0000"},
        {"   ", "0.0000"},
        {"1,000.50", "1000.5000"},
        {"1000.50", "1000.5000"},
        {".50", "0.5000"},
        {"500.", "500.0000"},
        {" 42 ", "42.0000"},
        {"-12.5", "-12.5000"},
        {"+7", "7.0000"},
        {"-.25", "-0.2500"},
        {"12,345,678.9", "12345678.9000"},
        {"0.10", "0.1000"},
        {"58.7512", "58.7512"},
        {"0", "0.0000"},
    };
    for (const ReadCase& c : read) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(TypedAmount(typed).toPlainText(4), QString::fromUtf8(c.amount));
        // The same text must give the same value through the floating-point reader.
        EXPECT_DOUBLE_EQ(AmountTextToNumber(typed), QString::fromUtf8(c.amount).toDouble());
    }
    // A rate or a price keeps its decimals beyond the fourth as a number.
    EXPECT_DOUBLE_EQ(AmountTextToNumber(QStringLiteral("118.644068")), 118.644068);
}

TEST(TypedNumber, RefusesEveryOtherTextWithItsMessageAndPlace)
{
    // A comma must be followed by exactly three digits before the next comma, the point or the
    // end. That is why 250,00 is refused: dropping its comma would turn a decimal comma into
    // 25000. Exponents, currency marks, inner spaces and digits outside 0 to 9 are refused too.
    const char* const refused[] = {
        "1,00",    "1.000,50", "1e5",   "0x10", "1.500.00", "11--", "--1", "-",      ".",       "+",
        "1,0000",  ",100",     "100,",  "1,,000", "12,34.5", "1 000", "RD$ 5", "V13.4", "5-",    "1.2.3",
        "- 5",     "250,00",   "1,000.5.0", "∞", "١٢", "nan",  "inf", "5%",  "1.0e2",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        const QString typed = QString::fromUtf8(text);
        EXPECT_FALSE(PlainTypedNumber(typed).has_value());
        // The lambdas put three readers with different return types behind one signature, so each
        // must refuse the text in the same words and with the same focus.
        for (const auto& read : {std::function<void()>([&] { AmountTextToNumber(typed, QStringLiteral("editmonto")); }),
                                 std::function<void()>([&] { TypedAmount(typed, QStringLiteral("editmonto")); }),
                                 std::function<void()>([&] { TypedCount(typed, QStringLiteral("editmonto")); })}) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), QStringLiteral("'%1' no es un número válido.").arg(typed.trimmed()));
                EXPECT_EQ(r.focus(), QStringLiteral("editmonto"));
            }
        }
    }
}

TEST(TypedNumber, RefusesANumberBeyondAnAmountsRange)
{
    // Twenty-six nines are well formed, so this refusal is about size and has its own message.
    const QString nines(26, QLatin1Char('9'));
    for (const auto& read : {std::function<void()>([&] { AmountTextToNumber(nines, QStringLiteral("editValorPagado")); }),
                             std::function<void()>([&] { TypedAmount(nines, QStringLiteral("editValorPagado")); })}) {
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QStringLiteral("Monto fuera de rango."));
            EXPECT_EQ(r.focus(), QStringLiteral("editValorPagado"));
        }
    }
}

// A count is a whole number, 0 or more, read the one strict way.
TEST(TypedNumber, ReadsACountAsAWholeNumber)
{
    const struct {
        const char* typed;
        int count;
    } read[] = {{"", 0}, {" 3 ", 3}, {"0", 0}, {"1,000", 1000}, {"2.", 2}, {"2.00", 2}, {"+4", 4}};
    // A fraction is accepted when it is zero: 2.00 counts as 2, while 1.5 below is refused.
    for (const auto& c : read)
        EXPECT_EQ(TypedCount(QString::fromUtf8(c.typed), QStringLiteral("editcopias")), c.count) << c.typed;
    // These are valid numbers but not valid counts, hence the message about a whole number. The
    // last one is beyond a 32-bit int.
    for (const char* typed : {"1.5", "-1", "0.01", "99999999999"}) {
        SCOPED_TRACE(typed);
        try {
            TypedCount(QString::fromUtf8(typed), QStringLiteral("editcopias"));
            ADD_FAILURE() << "read";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QStringLiteral("'%1' no es un número entero válido.").arg(typed));
            EXPECT_EQ(r.focus(), QStringLiteral("editcopias"));
        }
    }
}

}  // namespace
}  // namespace quorbit
