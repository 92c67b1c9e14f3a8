/*
 * Checks how a scale's barcode is split into article part and weight, and how the layout that
 * drives the split is read. The layout holds the article part's length, the weight's whole digits,
 * the start position counted from 1 and the prefix. It comes from a list of lines or from a file,
 * with defaults when the file is absent.
 */
#include "pos/WeighedCode.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorbit;

TEST(WeighedCode, CodesSplitIntoArticlePartAndWeight)
{
    struct Case {
        const char* name;
        QString code;
        WeighedCodeLayout layout;
        bool weighed;
        QString articlePart;
        double weight;
    };
    const WeighedCodeLayout defaults;
    // With the defaults 7, 3, 1 and "99", 9912345002507 splits into 9912345, then 002 and 50 for
    // 2.50, and the last 7 is dropped. The short 99123 also loses its last digit first, leaving
    // 9912 and no weight.
    const Case cases[] = {
        {"defaults: prefix kept, check digit dropped", "9912345002507", defaults, true, "9912345", 2.50},
        {"another weight", "9900042012349", defaults, true, "9900042", 12.34},
        {"no prefix: not a weighed code", "7501234567890", defaults, false, "", 0},
        {"a start position skips the prefix", "2812345001253", {5, 3, 3, "28"}, true, "12345", 1.25},
        {"a short code gives what is there", "99123", defaults, true, "9912", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = SplitWeighedCode(c.code, c.layout);
        ASSERT_EQ(parts.has_value(), c.weighed);
        if (!parts)
            continue;
        EXPECT_EQ(parts->articlePart, c.articlePart);
        EXPECT_DOUBLE_EQ(parts->weight, c.weight);
    }
}

TEST(WeighedCode, LayoutFileLines)
{
    struct Case {
        const char* name;
        QStringList lines;
        WeighedCodeLayout expected;
    };
    // Numbers not reached stay 0 here, not at the defaults: "x" on the second line leaves {7, 0,
    // 0}, and the "28" after it is never used.
    const Case cases[] = {
        {"four lines", {"6", "2", "3", "28"}, {6, 2, 3, "28"}},
        {"an empty fourth line gives the prefix 99", {"7", "3", "1", ""}, {7, 3, 1, "99"}},
        {"no fourth line", {"7", "3", "1"}, {7, 3, 1, "99"}},
        {"a line that is no number stops the reading", {"7", "x", "1", "28"}, {7, 0, 0, "99"}},
        {"an empty file", {}, {0, 0, 0, "99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeighedCodeLayoutFromLines(c.lines), c.expected);
    }
}

TEST(WeighedCode, LayoutFileAbsentGivesTheDefaults)
{
    QTemporaryDir dir;
    EXPECT_EQ(ReadWeighedCodeLayout(dir.filePath("articulopesado.txt")), WeighedCodeLayout());
    QFile file(dir.filePath("articulopesado.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are written with CRLF endings, so the numbers must parse despite the carriage
    // return, and the blank fourth line must still give "99".
    file.write("5\r\n2\r\n3\r\n\r\n");
    file.close();
    EXPECT_EQ(ReadWeighedCodeLayout(file.fileName()), (WeighedCodeLayout{5, 2, 3, "99"}));
}
