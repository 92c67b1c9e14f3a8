/*
 * Lays out two customer formats with the fonts they are drawn with, checks that no line of text is
 * wider than its place, then draws the second and has a scanner program read its stamp back as the
 * expected URL.
 */
#include "output/CustomerFormatFixture.h"
#include "output/ReportPainter.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

// Both formats laid out with the fonts they are drawn with (a QApplication runs here).
using CustomerFormatPaintTest = CustomerFormatFixture;

// Measures each line of a text by itself, since a text with line breaks is only as wide as its
// longest line. The 0.01 mm allows for rounding.
void ExpectTextsFit(const ReportDocument& doc, const ReportTextMeasure& measure)
{
    for (const ReportPage& page : doc.pages) {
        for (const ReportItem& item : page.items) {
            if (item.kind != ReportItemKind::Text)
                continue;
            for (const QString& line : item.text.split('\n')) {
                EXPECT_LE(measure.widthMm(line, item.font), item.rectMm.width() + 0.01)
                    << doc.name.toStdString() << " " << item.name.toStdString() << ": " << line.toStdString();
            }
        }
    }
}

TEST_P(CustomerFormatPaintTest, TextsFitTheirPlacesAndTheDrawnStampScansAsTheStampUrl)
{
    // Captions are changed in the layout before render, because the check reads the rendered
    // items; long captions and amounts put the widths to the test.
    for (const char* name : {"lbltotalbruto", "lbltotaldescuento", "lbltotalsubtotal", "lbltotalitbis", "lbltotaltotal"})
        format4.layout().component(name).caption = "Total neto: DOP$";
    for (const char* name : {"lblfactura", "lbl30dias", "lbl60dias", "lbl90dias", "lbl120dias", "lblmas120dias",
                             "lblBalance"})
        format1.layout().component(name).caption = "9,999,999.99";
    format1.layout().component("lblfac_ncf0001").caption = "NCF: E310000000007";
    const CustomerFormatInvoice inv = load(7);
    ExpectTextsFit(format1.render(ctx(), inv), format1.layout().textMeasure());
    const ReportDocument doc = format4.render(ctx(), inv);
    ExpectTextsFit(doc, format4.layout().textMeasure());

    // The skip comes after the width checks, so those still run on a machine without the scanner.
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    const QString png = dir.filePath("formato0004.png");
    ASSERT_TRUE(RenderReportPage(doc, 0, 8).save(png));
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", png});
    zbar.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), kLetterStampUrl);
}

QUORBIT_ON_ALL_ENGINES(CustomerFormatPaintTest);

}  // namespace
}  // namespace quorbit::test
