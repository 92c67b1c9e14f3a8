#include "output/PromissoryNoteReport.h"

#include "output/NoteFiles.h"
#include "output/ReportPainter.h"
#include "output/RtfConversionFixture.h"
#include "output/RtfTemplate.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace quorbit::test {
namespace {

constexpr double kHeaderPt = 11.4 / 25.4 * 72;

// A note template as the business keeps it: letter-sized, its own margins.
QByteArray noteTemplate(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
           "\\paperw12240\\paperh15840\\margl1080\\margr1080\\margt720\\margb720\n"
           "\\pard\\f0\\fs24 " + body + "\n}";
}

// Fills the template for paper of that height, saves it as the note does and renders
// the report.
ReportDocument filledNote(const QTemporaryDir& dir, const QByteArray& body, double inches)
{
    const QByteArray filled = FillRtfTemplate(noteTemplate(body),
                                              {{"@cliente ", "Ana Pérez"}, {"@monto ", "1,500.00"}},
                                              PromissoryNotePaperTwips(inches));
    const QString path = dir.filePath("pagare notarialFT-15.rtf");
    WriteNoteFile(path, filled);
    return RenderPromissoryNote(path, inches);
}

std::unique_ptr<Poppler::Document> writtenPdf(const ReportDocument& doc, const QTemporaryDir& dir)
{
    const QString path = dir.filePath("repPagare.pdf");
    WriteReportPdf(doc, path);
    return Poppler::Document::load(path);
}

// The box of the first word that starts so, in points from the page's top-left corner.
QRectF wordBox(const Poppler::Page& page, const QString& word)
{
    for (const auto& box : page.textList())
        if (box->text().startsWith(word))
            return box->boundingBox();
    return {};
}

// The smallest rectangle holding every dark pixel.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(PromissoryNotePaintTest, ThirteenInchNoteKeepsItsTextBelowTheHeader)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const ReportDocument doc =
        filledNote(dir, "PAGARE NOTARIAL\\par Yo, @cliente , pagar\\'e9 la suma de RD$ @monto .\\par", 13);
    ASSERT_EQ(doc.pages.size(), 1);

    const auto pdf = writtenPdf(doc, dir);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    const auto page = pdf->page(0);
    EXPECT_NEAR(page->pageSizeF().width(), 612, 0.5);
    EXPECT_NEAR(page->pageSizeF().height(), 936, 0.5);
    const QString text = page->text(QRectF()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Yo, Ana Pérez, pagaré la suma de RD$ 1,500.00."))) << text.toStdString();

    // Drawn at its natural size, moved down by the header only: the ink of the picture
    // and of the written PDF lies where the converted document has it, 11.4 mm lower.
    const double dotsPerMm = 4;
    const auto converted = Poppler::Document::loadFromData(doc.pages[0].items[0].data);
    ASSERT_TRUE(converted);
    const QRect source = inkBounds(converted->page(0)->renderToImage(dotsPerMm * 25.4, dotsPerMm * 25.4));
    ASSERT_FALSE(source.isEmpty());
    const QRect expected = source.translated(0, qRound(11.4 * dotsPerMm));
    const QList<std::pair<const char*, QImage>> drawn = {
        {"picture", RenderReportPage(doc, 0, dotsPerMm)},
        {"PDF", page->renderToImage(dotsPerMm * 25.4, dotsPerMm * 25.4)},
    };
    for (const auto& [what, image] : drawn) {
        SCOPED_TRACE(what);
        const QRect ink = inkBounds(image);
        EXPECT_NEAR(ink.left(), expected.left(), 2);
        EXPECT_NEAR(ink.top(), expected.top(), 2);
        EXPECT_NEAR(ink.right(), expected.right(), 2);
        EXPECT_NEAR(ink.bottom(), expected.bottom(), 2);
    }
    // The PDF's words (what a search or a copy finds) lie on the printed ones.
    const QRectF before = wordBox(*converted->page(0), "PAGARE");
    const QRectF after = wordBox(*page, "PAGARE");
    ASSERT_FALSE(before.isEmpty());
    EXPECT_NEAR(after.left(), before.left(), 1);
    EXPECT_NEAR(after.top(), before.top() + kHeaderPt, 1);
    EXPECT_NEAR(after.width(), before.width(), 1);
}

TEST(PromissoryNotePaintTest, FourteenInchNoteRunsOverTwoPages)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const ReportDocument doc = filledNote(dir, "PRIMERA HOJA de @cliente \\par\\page SEGUNDA HOJA por RD$ @monto \\par", 14);
    ASSERT_EQ(doc.pages.size(), 2);
    EXPECT_EQ(doc.pages[1].items.value(0).pdfPage, 1);

    const auto pdf = writtenPdf(doc, dir);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 2);
    const QStringList expected = {"PRIMERA HOJA de Ana Pérez", "SEGUNDA HOJA por RD$ 1,500.00"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto page = pdf->page(i);
        EXPECT_NEAR(page->pageSizeF().width(), 612, 0.5);
        EXPECT_NEAR(page->pageSizeF().height(), 1008, 0.5);
        const QString text = page->text(QRectF()).simplified();
        EXPECT_TRUE(text.contains(expected[i])) << text.toStdString();
        EXPECT_FALSE(text.contains(expected[1 - i])) << text.toStdString();
    }
}

}  // namespace
}  // namespace quorbit::test
