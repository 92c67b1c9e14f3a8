#include "output/ReportFonts.h"
#include "output/ReportPainter.h"
#include "output/RollReceiptFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

// This program runs under font rules that resolve "Arial", "Helvetica", "Courier"
// and "Times New Roman" to installed fonts of other metrics (see main.cpp): the
// reports must still draw and measure with the program's own font files.

TEST(ForeignFontRules, LayoutFamiliesDrawAndMeasureWithTheProgramsFontFiles)
{
    ASSERT_EQ(LoadReportFonts(), QStringList());
    struct Case {
        const char* layoutFamily;
        bool bold;
        const char* file;  // the program's font that draws it
    };
    const Case cases[] = {
        {"Arial", false, "DejaVuSans.ttf"},
        {"Arial", true, "DejaVuSans-Bold.ttf"},
        {"Helvetica", true, "DejaVuSans-Bold.ttf"},
        {"Courier", false, "DejaVuSansMono.ttf"},
        {"Times New Roman", true, "DejaVuSerif-Bold.ttf"},
    };
    const auto measure = DefaultTextMeasure();
    const QString text = "TARJETA DE CREDITO 1,180.00";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layoutFamily) + (c.bold ? " bold" : ""));
        const QString path = ReportFontFile(c.file);
        ASSERT_FALSE(path.isEmpty()) << c.file;
        const QRawFont raw(path, 8 * 1200.0 / 72);  // 8 points at the measure's 1200 dpi
        ASSERT_TRUE(raw.isValid());
        ASSERT_NE(QFontInfo(QFont(c.layoutFamily)).family(), raw.familyName())
            << "the rules of this program must send the family elsewhere";

        ReportFont font;
        font.family = c.layoutFamily;
        font.pointSize = 8;
        font.bold = c.bold;
        // The font Qt draws it with holds the glyphs of that very file.
        const QRawFont drawn = QRawFont::fromFont(ReportQFont(font));
        EXPECT_EQ(drawn.familyName(), raw.familyName());
        EXPECT_TRUE(drawn.fontTable("glyf") == raw.fontTable("glyf")) << "the glyphs of another font";
        double advance = 0;
        for (const QPointF& a : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(text)))
            advance += a.x();
        // Within the font engine's rounding; another font is several per cent off.
        EXPECT_NEAR(measure->widthMm(text, font), advance * 25.4 / 1200, advance * 25.4 / 1200 * 0.02);
    }
}

// The roll receipt of the sample invoice, as the paint test lays it out on a bare
// machine: every text within its column, each payment's name on one line, and the
// PDF written with the program's fonts alone.
using RollReceiptUnderForeignFontRules = RollReceiptFixture;

TEST_P(RollReceiptUnderForeignFontRules, KeepsItsLinesAndPrintsWithTheProgramsFonts)
{
    const ReportDocument doc = receipt.render(ctx(), load());
    expectTextsFitTheirColumns(doc);
    QStringList payments;
    for (const ReportItem* item : doc.findAll("fpa_descripcion"))
        payments << item->text;
    EXPECT_EQ(payments, QStringList({"EFECTIVO", "TARJETA DE CREDITO"}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("rPuntoVenta.pdf");
    WriteReportPdf(doc, pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("DejaVuSans-Bold"));
    EXPECT_FALSE(bytes.contains("DejaVuSerif")) << "a font of the machine's rules was embedded";
}

QUORBIT_ON_ALL_ENGINES(RollReceiptUnderForeignFontRules);

}  // namespace
}  // namespace quorbit::test
