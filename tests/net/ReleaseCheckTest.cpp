/*
 * Checks how a release text is split into numbers, how two such lists compare, and how the release
 * published in a table is judged against the program's own. The database cases rewrite the table
 * to a single row before each check, so they do not depend on their order. The result keeps
 * "checked" apart from "newer": the first says that the table could be read, the second what the
 * comparison gave.
 */
#include "net/ReleaseCheck.h"

#include "support/TestDatabase.h"

using namespace quorbit;

namespace {

const QString kOwn = QStringLiteral("v20.0.2026.06.10");

TEST(ReleaseText, ParsesNumericPartsAndRefusesAnythingElse)
{
    // Leading zeros vanish in the numbers, so 06 becomes 6, and the v may be a capital.
    EXPECT_EQ(ParseReleaseText("V20.0.2026.06.10"), (QList<int>{20, 0, 2026, 6, 10}));
    EXPECT_EQ(ParseReleaseText("  v13.4 "), (QList<int>{13, 4}));
    // Each text breaks the form in its own way. The ten-digit part is refused although 1234567890
    // would still fit in a 32-bit int.
    for (const char* garbage : {"", "v", "version 20", "v20..1", "v20.0.", "20.0-beta", "v20.0.2026.06.1x",
                                "v1234567890.0", "v-1.0"})
        EXPECT_FALSE(ParseReleaseText(garbage).has_value()) << garbage;
}

TEST(ReleaseText, ComparesPartByPartWithMissingPartsAsZero)
{
    EXPECT_EQ(CompareReleases({20, 0}, {20, 0, 0}), 0);
    EXPECT_LT(CompareReleases({20, 0, 2026, 6, 9}, {20, 0, 2026, 6, 10}), 0);
    // Numbers, not texts: 10 comes after 9.
    EXPECT_GT(CompareReleases({20, 10}, {20, 9}), 0);
    // {20} is filled up with zeros to six parts, and the final 1 against 0 decides.
    EXPECT_GT(CompareReleases({20, 0, 0, 0, 0, 1}, {20}), 0);
}

// The published release against the program's "v20.0.2026.06.10": newer colours
// the button red and shows the download; blinking only when the first 13
// characters (up to the month) differ too.
struct ReleaseCase {
    const char* name;
    QVariant published;  // value_6; a null QVariant: NULL in the table
    bool newer;
    bool blink;
};

class ReleaseCheck : public test::DatabaseTest {};

TEST_P(ReleaseCheck, TellsANewerReleaseFromAnOlderOne)
{
    // The own text begins with the 13 characters v20.0.2026.06. Day 11 leaves them equal, so no
    // blinking; month 07 changes the last of them. An older release does not blink even where they
    // differ.
    const ReleaseCase cases[] = {
        {"equal", "V20.0.2026.06.10", false, false},
        {"equal with blanks", "  v20.0.2026.06.10  ", false, false},
        {"older day", "v20.0.2026.06.09", false, false},
        {"older, differs within 13 characters", "v19.9.2026.12.31", false, false},
        {"older year", "v20.0.2025.12.31", false, false},
        {"newer day only", "v20.0.2026.06.11", true, false},
        {"newer month", "v20.0.2026.07.01", true, true},
        {"newer minor", "v20.1.2026.01.01", true, true},
        {"newer with an extra part", "v20.0.2026.06.10.1", true, false},
        {"garbage", "versión nueva", false, false},
        {"empty", "", false, false},
        {"null", QVariant(), false, false},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM systemconfiguration");
        db().execute("INSERT INTO systemconfiguration (value_6) VALUES (?)", {c.published});
        const ReleaseCheckResult r = CheckPublishedRelease(&db(), kOwn);
        EXPECT_TRUE(r.checked);
        // A NULL gives an empty text here, so the NULL and empty rows expect the same result.
        EXPECT_EQ(r.published, c.published.toString().trimmed().toLower());
        EXPECT_EQ(r.newer, c.newer);
        EXPECT_EQ(r.blink, c.blink);
    }
}

TEST_P(ReleaseCheck, WithoutTheVendorDatabaseOrItsTableNothingIsChecked)
{
    EXPECT_FALSE(CheckPublishedRelease(nullptr, kOwn).checked);

    // The failing query must end in an unchecked result and not in an exception.
    db().execute("DROP TABLE systemconfiguration");
    const ReleaseCheckResult r = CheckPublishedRelease(&db(), kOwn);
    EXPECT_FALSE(r.checked);
    EXPECT_FALSE(r.newer);
    EXPECT_FALSE(r.blink);
}

TEST_P(ReleaseCheck, AnEmptyTableIsNoNewerRelease)
{
    db().execute("DELETE FROM systemconfiguration");
    const ReleaseCheckResult r = CheckPublishedRelease(&db(), kOwn);
    // Unlike a missing table, an empty one counts as checked.
    EXPECT_TRUE(r.checked);
    EXPECT_TRUE(r.published.isEmpty());
    EXPECT_FALSE(r.newer);
}

QUORBIT_ON_ALL_ENGINES(ReleaseCheck);

}  // namespace
