/*
 * Runs tables of cases against the functions that prepare text and amounts for the fiscal printer
 * control: one cuts a description into pieces of twenty characters, the others turn a double or a
 * Money into whole hundredths. The two conversion tests start each result at -1 and leave it there
 * when UserError is thrown, so one comparison covers both accepted and refused values.
 */
#include "output/VmaxControl.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>
#include <vector>

using namespace quorbit;

namespace {

// Pieces are counted back from the printed one: d1 (texts[0]) comes right before it, d3 (texts[2])
// is furthest away. With 45 characters, letters go to texts[1], digits to texts[0] and the last
// five to description.
TEST(SplitVmaxDescription, CutsPiecesOfTwentyWithTheLastPrinted)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const QString digits = QStringLiteral("01234567890123456789");
    const QString lower = QStringLiteral("abcdefghijklmnopqrst");
    struct Case {
        QString text;
        QString d3, d2, d1, last;
    };
    const std::vector<Case> cases{
        {"CAFE", "", "", "", "CAFE"},
        {letters + "XY", "", "", letters, "XY"},
        {letters + digits + "VWXYZ", "", letters, digits, "VWXYZ"},  // 45
        {letters + digits + lower + "0123456789", letters, digits, lower, "0123456789"},  // 70
        {letters + digits + lower + letters + "TAIL", letters, digits, lower, letters},    // cut to 80
    };
    for (const Case& c : cases) {
        const VmaxDescription d = SplitVmaxDescription(c.text);
        ASSERT_EQ(d.texts.size(), 9);
        EXPECT_EQ(d.texts[2], c.d3) << c.text.toStdString();
        EXPECT_EQ(d.texts[1], c.d2) << c.text.toStdString();
        EXPECT_EQ(d.texts[0], c.d1) << c.text.toStdString();
        EXPECT_EQ(d.description, c.last) << c.text.toStdString();
        for (int i = 3; i < 9; ++i)
            EXPECT_TRUE(d.texts[i].isEmpty());
    }
}

// Rounded values are the credit note's (a unit price worked out as net over
// quantity); refused ones the invoice's (a price cut to cents would print another
// amount). A value the control's integer cannot hold is refused either way.
TEST(VmaxHundredths, RoundsOrRefusesFractionsAndRefusesWhatDoesNotFit)
{
    struct Case {
        double value;
        VmaxFraction fraction;
        qint64 hundredths;  // -1: refused
    };
    // 0.005 is half a hundredth: refused, or rounded up to 1. 21474836.47 gives 2147483647, the
    // largest 32-bit signed integer; one hundredth more is refused even when rounding is allowed.
    const std::vector<Case> cases{
        {1.5, VmaxFraction::Refuse, 150},        {0.005, VmaxFraction::Refuse, -1},
        {0.005, VmaxFraction::Round, 1},         {118.0, VmaxFraction::Refuse, 11800},
        {21474836.47, VmaxFraction::Round, 2147483647}, {21474836.48, VmaxFraction::Round, -1},
    };
    for (const Case& c : cases) {
        qint64 got = -1;
        try {
            got = VmaxHundredths(c.value, kVmaxLargestAmount, "El valor", c.fraction);
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "El valor no se puede enviar a la impresora fiscal: debe ser un valor entero en "
                                "centésimas, no mayor de 21474836.47.");
        }
        EXPECT_EQ(got, c.hundredths) << c.value;
    }
}

TEST(VmaxCents, CentsComeFromTheExactAmount)
{
    struct Case {
        const char* amount;
        VmaxFraction fraction;
        qint64 cents;  // -1: refused
    };
    // Here the limit is 32767 cents, so 327.68 is one too many. A negative amount is accepted, so
    // -0.01 cannot be a case: its result would look like a refusal.
    const std::vector<Case> cases{
        {"118.00", VmaxFraction::Refuse, 11800}, {"1.005", VmaxFraction::Refuse, -1},
        {"1.005", VmaxFraction::Round, 101},     {"-2.50", VmaxFraction::Refuse, -250},
        {"327.67", VmaxFraction::Refuse, 32767}, {"327.68", VmaxFraction::Refuse, -1},
    };
    for (const Case& c : cases) {
        qint64 got = -1;
        try {
            got = VmaxCents(Money::parse(c.amount), kVmaxLargestSmall, "El monto", c.fraction);
        } catch (const UserError&) {
        }
        EXPECT_EQ(got, c.cents) << c.amount;
    }
}

}  // namespace
