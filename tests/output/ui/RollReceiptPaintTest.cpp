/*
 * Paints the fixture's receipt and checks both that its texts fit their columns and that a barcode
 * scanner reads the stamp back from the saved image.
 */
#include "output/ReportPainter.h"
#include "output/RollReceiptFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

// The receipt laid out with the fonts it is drawn with (a QApplication runs here).
using RollReceiptPaintTest = RollReceiptFixture;

TEST_P(RollReceiptPaintTest, TextsFitTheColumnAndTheDrawnStampScansAsTheStampUrl)
{
    const ReportDocument doc = receipt.render(ctx(), load());
    // This comes before the search for the scanner, so the column check still counts where zbarimg
    // is absent.
    expectTextsFitTheirColumns(doc);

    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    const QString png = dir.filePath("rPuntoVenta.png");
    ASSERT_TRUE(RenderReportPage(doc, 0, 8).save(png));
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", png});
    zbar.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), kStampUrl);
}

QUORBIT_ON_ALL_ENGINES(RollReceiptPaintTest);

}  // namespace
}  // namespace quorbit::test
