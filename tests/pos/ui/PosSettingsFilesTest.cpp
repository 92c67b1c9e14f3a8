/*
 * Checks the reader that takes the settings folder and a prompt and looks for articulopesado.txt
 * there. Missing or unusable values fall back to the defaults silently; only a file that cannot be
 * read is shown to the user.
 */
#include "pos/ui/PosSettingsFiles.h"

#include "platform/Prompt.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;

namespace {

TEST(ReadWeighedCodeLayout, TheFileGivesLengthDigitsStartAndPrefix)
{
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        WeighedCodeLayout layout;
    };
    // Values before the bad line are kept and the rest stay at the defaults: "8, x, 4, 22" gives
    // {8, 3, 1, "99"}. A length of 0 is treated like a word.
    const Case cases[] = {
        {"no file", nullptr, {7, 3, 1, "99"}},
        {"all four lines", "6\n2\n3\n21\n", {6, 2, 3, "21"}},
        {"empty fourth line", "7\n3\n1\n\n", {7, 3, 1, "99"}},
        {"three lines only", "5\n3\n2\n", {5, 3, 2, "99"}},
        {"blank prefix", "7\n3\n1\n   \n", {7, 3, 1, "99"}},
        {"a word stops the reading", "8\nx\n4\n22\n", {8, 3, 1, "99"}},
        {"a zero length stops the reading", "0\n3\n1\n22\n", {7, 3, 1, "99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.file) {
            // The QFile closes at the end of this block, so the text is on disk before the reader
            // opens it.
            QFile f(dir.filePath("articulopesado.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        ScriptedPrompt prompt;
        EXPECT_EQ(ReadWeighedCodeLayout(dir.path(), prompt), c.layout);
        EXPECT_TRUE(prompt.shown.isEmpty());
    }
}

TEST(ReadWeighedCodeLayout, AFolderInPlaceOfTheFileIsShownAndTheDefaultsStay)
{
    QTemporaryDir dir;
    // A folder with the file's name exists but cannot be read as a file, which separates this case
    // from the silent "no file" one.
    ASSERT_TRUE(QDir(dir.path()).mkdir("articulopesado.txt"));
    ScriptedPrompt prompt;
    EXPECT_EQ(ReadWeighedCodeLayout(dir.path(), prompt), WeighedCodeLayout{});
    EXPECT_EQ(prompt.shown.size(), 1);
}

}  // namespace
