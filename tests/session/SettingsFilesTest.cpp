/*
 * Checks the readers of the small text files in a settings folder: the point-of-sale ports, the
 * promissory note number and the price-change switch. The tests work in temporary folders of their
 * own, put files there through one helper, and hand the reader just the folder's path. Some call a
 * reader again after changing a file, so the content must be read afresh on each call. Absent or
 * unusable content has to give a default, not an exception.
 */
#include "session/SettingsFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Opening with WriteOnly alone empties an existing file, so a second call replaces the content. A
// failed assertion here ends this helper, not the calling test.
void write(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(PointOfSalePortsFile, MissingFileGivesLpt1)
{
    QTemporaryDir dir;
    const PointOfSalePorts p = ReadPointOfSalePorts(dir.path());
    EXPECT_FALSE(p.fileFound);
    EXPECT_EQ(p.ticketPort, "LPT1");
    EXPECT_EQ(p.copies, "0");
    EXPECT_EQ(p.fiscalPrinterId, "");
}

TEST(PointOfSalePortsFile, LinesInTheirPlacesAndShortFilesLeaveTheRestEmpty)
{
    QTemporaryDir dir;
    write(dir, "puertopvta.txt", "/dev/usb/lp0\r\nx\r\ny\r\n2\r\nIMP-01\r\nDASCOM\r\nCOM3\r\nS\r\n");
    PointOfSalePorts p = ReadPointOfSalePorts(dir.path());
    EXPECT_EQ(p.ticketPort, "/dev/usb/lp0");
    EXPECT_EQ(p.copies, "2");
    EXPECT_EQ(p.fiscalPrinterId, "IMP-01");
    EXPECT_EQ(p.fiscalPrinterModel, "DASCOM");
    EXPECT_EQ(p.fiscalPrinterPort, "COM3");
    EXPECT_EQ(p.borderSwitch, "S");

    // Two lines end before the place of the copies, which then give "0" while the model gives "".
    write(dir, "puertopvta.txt", "LPT2\nx\n");
    p = ReadPointOfSalePorts(dir.path());
    EXPECT_EQ(p.ticketPort, "LPT2");
    EXPECT_EQ(p.copies, "0");
    EXPECT_EQ(p.fiscalPrinterModel, "");
}

TEST(OtherSettingsFiles, PromissoryNumberAndPriceChange)
{
    QTemporaryDir dir;
    EXPECT_EQ(ReadPromissoryNoteNumber(dir.path()), 13);
    EXPECT_FALSE(PriceChangeAllowed(dir.path()));
    write(dir, "pagarenotarialconfig.txt", "21\n");
    // An empty file is enough: its presence allows the change, not its content.
    write(dir, "cambiarprecio.txt", "");
    EXPECT_EQ(ReadPromissoryNoteNumber(dir.path()), 21);
    EXPECT_TRUE(PriceChangeAllowed(dir.path()));
    write(dir, "pagarenotarialconfig.txt", "abc\n");
    EXPECT_EQ(ReadPromissoryNoteNumber(dir.path()), 13);
}

TEST(OtherSettingsFiles, PromissoryPageHeightIsAPositiveWholeNumberOfInchesOrThirteen)
{
    // Only the first line counts, so "\n21\n" gives 13. Blanks around the number are dropped, a
    // sign or a decimal part is refused, and 100 is the largest height taken.
    const std::pair<const char*, int> cases[] = {
        {"21\n", 21},   {" 7 \r\nnext\n", 7}, {"100", 100}, {"1", 1},          {"0\n", 13},
        {"-5\n", 13},   {"+5\n", 13},        {"13.5\n", 13}, {"8,5\n", 13},   {"1 2\n", 13},
        {"\n21\n", 13}, {"", 13},            {"101\n", 13}, {"99999999999\n", 13},
    };
    for (const auto& [content, height] : cases) {
        QTemporaryDir dir;
        write(dir, "pagarenotarialconfig.txt", content);
        EXPECT_EQ(ReadPromissoryNoteNumber(dir.path()), height) << content;
    }
}

}  // namespace

namespace quorbit {
namespace {

// The credit applications' notes default to 14 inches: a missing file or an unusable
// line gives the caller's default, a usable line its own number.
TEST(OtherSettingsFiles, PromissoryPageHeightFallsBackToTheCallersDefault)
{
    // The "13\n" case tells a number read from the file apart from the fallback, which is 14 here.
    const struct {
        const char* content;  // nullptr: no file
        int height;
    } cases[] = {{nullptr, 14}, {"abc\n", 14}, {"0\n", 14}, {"21\n", 21}, {"13\n", 13}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        if (c.content)
            write(dir, "pagarenotarialconfig.txt", c.content);
        EXPECT_EQ(ReadPromissoryNoteNumber(dir.path(), 14), c.height) << (c.content ? c.content : "no file");
    }
}

}  // namespace
}  // namespace quorbit
