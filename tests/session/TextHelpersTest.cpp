/*
 * Checks the helpers that turn amounts, days and months into Spanish words, pad and round, encode
 * text for a URL and open the cash drawer. Most tests run a table of inputs through one function
 * and compare the result exactly, so spelling, blanks and letter case are part of what callers can
 * rely on. An amount out of range or a port that cannot be opened raises UserError.
 */
#include "platform/Errors.h"
#include "session/CashDrawer.h"
#include "session/TextHelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// "plain" is the result with the first argument false, which leaves the cents out; "withCurrency"
// is the result with true.
struct WordsCase {
    const char* amount;
    const char* plain;
    const char* withCurrency;
};

TEST(AmountInWords, WritesTheDocumentsWording)
{
    // The rows cover where the wording changes: CIEN alone but CIENTO before more, UN kept before
    // MIL, and MILLON against MILLONES.
    const WordsCase cases[] = {
        {"0", "CERO", "CERO PESOS CON 00/100"},
        {"0.50", "CERO", "CERO PESOS CON 50/100"},
        {"1", "UN", "UN PESOS CON 00/100"},
        {"15", "QUINCE", "QUINCE PESOS CON 00/100"},
        {"21", "VEINTE Y UN", "VEINTE Y UN PESOS CON 00/100"},
        {"30", "TREINTA", "TREINTA PESOS CON 00/100"},
        {"100", "CIEN", "CIEN PESOS CON 00/100"},
        {"101", "CIENTO UN", "CIENTO UN PESOS CON 00/100"},
        {"500", "QUINIENTOS", "QUINIENTOS PESOS CON 00/100"},
        {"999", "NOVECIENTOS NOVENTA Y NUEVE", "NOVECIENTOS NOVENTA Y NUEVE PESOS CON 00/100"},
        {"1000", "UN MIL", "UN MIL PESOS CON 00/100"},
        {"100000", "CIEN MIL", "CIEN MIL PESOS CON 00/100"},
        {"1234.56", "UN MIL DOSCIENTOS TREINTA Y CUATRO", "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON 56/100"},
        {"1000000", "UN MILLON", "UN MILLON PESOS CON 00/100"},
        {"1000000.50", "UN MILLON", "UN MILLON PESOS CON 50/100"},
        {"2000000", "DOS MILLONES", "DOS MILLONES PESOS CON 00/100"},
        {"2000500", "DOS MILLONES QUINIENTOS", "DOS MILLONES QUINIENTOS PESOS CON 00/100"},
        {"999999999.99",
         "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE",
         "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS CON "
         "99/100"},
        // Cents are rounded halves away from zero: 0.995 shows as 1.00.
        {"0.995", "UN", "UN PESOS CON 00/100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const Money amount = Money::parse(QString::fromLatin1(c.amount));
        EXPECT_EQ(AmountInWords(false, amount), QString::fromUtf8(c.plain));
        EXPECT_EQ(AmountInWords(true, amount), QString::fromUtf8(c.withCurrency));
    }
}

TEST(AmountInWords, OutOfRangeAmounts)
{
    EXPECT_EQ(AmountInWords(true, Money::fromWhole(-21)), QStringLiteral("MENOS VEINTE Y UN PESOS CON 00/100"));
    EXPECT_THROW(AmountInWords(false, Money::fromWhole(1000000000)), UserError);
    // Rounding to cents comes before the range check: 999999999.995 becomes 1000000000.00, which
    // is too large.
    EXPECT_THROW(AmountInWords(false, Money::parse("999999999.995")), UserError);
}

TEST(DaysInWordsAndMonthName, FixedWords)
{
    // Each text ends in a blank, so it can be joined to what follows. Numbers outside 1 to 31 give
    // an empty text.
    const std::pair<int, const char*> days[] = {{0, ""},  {1, "un dia "},  {2, "dos dias "},
                                                {21, "ventiun dias "}, {27, "ventisite dias "},
                                                {31, "trenta y un dias "}, {32, ""}};
    for (const auto& [n, words] : days)
        EXPECT_EQ(DaysInWords(n), QString::fromLatin1(words)) << n;
    const std::pair<int, const char*> months[] = {{0, ""}, {1, "Enero"}, {9, "Septiembre"}, {12, "Diciembre"}, {13, ""}};
    for (const auto& [n, name] : months)
        EXPECT_EQ(MonthName(n), QString::fromLatin1(name)) << n;
}

TEST(PadText, Modes)
{
    struct Case {
        char fill;
        const char* text;
        int mode;
        quint16 width;
        const char* expected;
    };
    // Mode 1 fills on the left, 2 on the right and 0 on both sides. In mode 0 an odd blank is
    // dropped: width 8 less 3 letters leaves 5, so 2 go on each side and the result has 7. Modes 5
    // and 6 put half of the fill on one side: 4 missing give 2. Text wider than the field is cut.
    const Case cases[] = {
        {' ', "ABC", 1, 6, "   ABC"}, {' ', "ABC", 2, 6, "ABC   "}, {' ', "ABC", 0, 8, "  ABC  "},
        {' ', "ABC", 0, 7, "  ABC  "}, {' ', "ABC", 0, 2, "AB"},     {' ', "ABC", 1, 3, "ABC"},
        {'0', "57", 1, 10, "0000000057"}, {'*', "AB", 5, 6, "**AB"},   {'*', "AB", 6, 6, "AB**"},
        {' ', "", 2, 3, "   "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadText(QChar(c.fill), c.text, c.mode, c.width), QString(c.expected))
            << c.text << " mode " << c.mode << " width " << c.width;
}

TEST(Rounding, TwoDecimalsAndHalvesAwayFromZero)
{
    // 2.675 and 1.005 are stored in binary slightly below the written value, so plain rounding of
    // the stored number would give 2.67 and 1.00. The expected results follow the decimal as
    // written.
    const std::pair<double, double> twoDecimals[] = {
        {2.675, 2.68}, {1.005, 1.01}, {-1.005, -1.01}, {0.125, 0.13}, {10.0, 10.0}, {1234.5649, 1234.56}, {-0.001, 0},
    };
    for (const auto& [value, rounded] : twoDecimals)
        EXPECT_DOUBLE_EQ(RoundTo2Decimals(value), rounded) << value;

    struct Case {
        int decimals;
        double value;
        double rounded;
    };
    const Case cases[] = {{1, 2.25, 2.3}, {1, -2.25, -2.3}, {0, 2.5, 3}, {0, -2.5, -3}, {2, 1.234, 1.23},
                          {0, 0.49, 0},   {3, 0.0005, 0.001}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.decimals, c.value), c.rounded) << c.decimals << " " << c.value;
}

TEST(UrlEncode, PercentEncodesEveryOtherByte)
{
    // The bytes are those of UTF-8, so "ñ" gives two codes. A percent sign is encoded too, even in
    // text that looks encoded already, so applying the function twice changes the result: "%25"
    // becomes "%2525".
    const std::pair<const char*, const char*> cases[] = {
        {"a b/c+d", "a%20b%2Fc%2Bd"}, {"ñ", "%C3%B1"},       {"50%", "50%25"},
        {"A-z_0.9~", "A-z_0.9~"},     {"%25", "%2525"},     {"", ""},
        {"x=1&y=2", "x%3D1%26y%3D2"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(UrlEncode(QString::fromUtf8(text)), QString(encoded)) << text;
}

TEST(SmallTextHelpers, Cases)
{
    EXPECT_EQ(DecimalDigitsWithoutPoint("125.50", 2), "12550");
    // The point is removed without adding zeros, so one decimal stays one; a text without a point
    // gives an empty result.
    EXPECT_EQ(DecimalDigitsWithoutPoint("125.5", 2), "1255");
    EXPECT_EQ(DecimalDigitsWithoutPoint("125", 2), "");
    EXPECT_EQ(StripDashes("001-0012345-6"), "00100123456");
    EXPECT_TRUE(ContainsLetter("12a3"));
    // Only unaccented letters count here: "ñ" is not taken for one.
    EXPECT_FALSE(ContainsLetter("12-3ñ"));

    const QString token = NewGuidToken();
    // The token is 32 upper-case hexadecimal digits, without the braces and dashes of a written
    // GUID.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(token).hasMatch()) << token.toStdString();
    EXPECT_NE(token, NewGuidToken());
}

TEST(OpenCashDrawer, WritesTheKickBytesToThePort)
{
    QTemporaryDir dir;
    // The port is opened by its path like a file, so an ordinary file can receive the bytes and be
    // read back.
    const QString port = dir.filePath("LPT1");
    OpenCashDrawer(port);
    QFile file(port);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The length is given because the third byte is zero; without it QByteArray would stop there
    // and hold two bytes.
    EXPECT_EQ(file.readAll(), QByteArray("\x1B\x70\x00\x69\x69\x0D\x0A", 7));

    // The folder "missing" does not exist, so the port cannot be created or opened.
    EXPECT_THROW(OpenCashDrawer(dir.filePath("missing/LPT1")), UserError);
}

}  // namespace
