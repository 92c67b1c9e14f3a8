#include "output/Code128.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// The symbols the encoder picks: set B for text, set C for long runs of digits (an odd
// run keeps its first digit in set B), and the check symbol (weighted sum modulo 103).
TEST(Code128, ChoosesCodeSetsAndCheck)
{
    const struct {
        QString text;
        QList<int> symbols;
    } cases[] = {
        {"PF1", {104, 48, 38, 17, 73, 106}},
        {"PF12345", {104, 48, 38, 17, 99, 23, 45, 30, 106}},
        {"1234", {105, 12, 34, 82, 106}},
        {"12", {105, 12, 14, 106}},
        {"123", {104, 17, 18, 19, 8, 106}},
        {"123456A", {105, 12, 34, 56, 100, 33, 94, 106}},
        {"", {}},
        {"PFñ", {}},
        {"PF\t1", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code128Symbols(c.text), c.symbols) << c.text.toStdString();
}

// Every symbol is 11 modules wide and the stop 13, bars and spaces alternating from a bar.
TEST(Code128, WidthsAddUpToTheSymbols)
{
    for (const QString& text : {QStringLiteral("PF1"), QStringLiteral("PF1234567"), QStringLiteral("~ !")}) {
        const QList<int> widths = Code128Widths(text);
        int modules = 0;
        for (const int w : widths) {
            EXPECT_GE(w, 1);
            EXPECT_LE(w, 4);
            modules += w;
        }
        EXPECT_EQ(widths.size() % 2, 1) << "ends with a bar";
        EXPECT_EQ(modules, 11 * (Code128Symbols(text).size() - 1) + 13) << text.toStdString();
    }
    EXPECT_TRUE(Code128Widths(QStringLiteral("é")).isEmpty());
}

}  // namespace
