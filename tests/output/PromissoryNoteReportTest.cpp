/*
 * Checks how a promissory note becomes a printable report: first the page size the document must
 * be laid out for, then the report built around the converted PDF. The size tests call
 * PromissoryNotePaperTwips directly. The layout tests write a note and a prepared PDF into a
 * temporary folder, let a copying converter hand that PDF back, and inspect the pages
 * RenderPromissoryNote returns or the error it throws.
 */
#include "output/PromissoryNoteReport.h"

#include "output/RtfConversionFixture.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

constexpr double kHeaderMm = 11.4;
// There are 1440 twips to an inch, so one twip is about 0.0176 mm.
constexpr double kTwipMm = 25.4 / 1440;

TEST(PromissoryNoteReportTest, DocumentPageFillsThePaperBelowTheHeader)
{
    for (const double inches : {11.0, 13.0, 14.0}) {
        SCOPED_TRACE(inches);
        // Worked for 13 inches: 330.2 mm less the 11.4 mm header leaves 318.8 mm, or 18073.7
        // twips, which is cut down to 18073. Rounding up would make the document page taller than
        // its room.
        const QSizeF twips = PromissoryNotePaperTwips(inches);
        EXPECT_EQ(twips.width(), 12240) << "215.9 mm";
        EXPECT_EQ(twips.height(), qRound(twips.height())) << "whole twips";
        // Within a twip of the room below the header, and never taller than it.
        const double roomMm = inches * 25.4 - kHeaderMm;
        EXPECT_LE(twips.height() * kTwipMm, roomMm + 1e-9);
        EXPECT_GT(twips.height() * kTwipMm, roomMm - kTwipMm);
    }
    // Paper that leaves no room is refused: 0.4 inches is 10.16 mm, less than the header alone.
    for (const double inches : {0.0, -13.0, 0.4}) {
        SCOPED_TRACE(inches);
        EXPECT_THROW(PromissoryNotePaperTwips(inches), UserError);
    }
}

// Without a header (a credit application's note) the document fills the whole paper.
TEST(PromissoryNoteReportTest, WithoutHeaderTheDocumentFillsThePaper)
{
    // With a header of 0 the height is simply inches times 1440, as in 13 x 1440 = 18720.
    const std::pair<double, int> cases[] = {{14.0, 20160}, {13.0, 18720}, {1.0, 1440}};
    for (const auto& [inches, height] : cases) {
        SCOPED_TRACE(inches);
        EXPECT_EQ(PromissoryNotePaperTwips(inches, 0), QSizeF(12240, height));
    }
    // A positive height can still be refused: 0.03 inches is only about 43 twips.
    EXPECT_THROW(PromissoryNotePaperTwips(0.03, 0), UserError);
}

// The layout around the converted document, with a stand-in for LibreOffice that
// hands back a prepared two-page PDF.
class PromissoryNoteLayoutTest : public ::testing::Test {
protected:
    // Writes the note under one fixed name, which the refusal test expects to find in the error
    // message. A second call overwrites the first note.
    QString note(const QByteArray& rtf = "{\\rtf1 Pagar\\'e9 a la orden de...}")
    {
        const QString path = dir.filePath("pagare notarialFT-15.rtf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rtf);
        return path;
    }
    // Each call rewrites the same prepared.pdf, so use a converter before asking for the next one.
    RtfConversion converterGiving(const QByteArray& pdf)
    {
        const QString prepared = dir.filePath("prepared.pdf");
        QFile file(prepared);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return {WriteCopyingConverter(dir, prepared), std::chrono::seconds(30)};
    }

    // Holds the note and the prepared PDF, and is deleted with the fixture, so no path from it may
    // outlive the test.
    QTemporaryDir dir;
};

TEST_F(PromissoryNoteLayoutTest, OneReportPagePerDocumentPageBelowTheBlankHeader)
{
    // The page that fits below the header on 13-inch paper: 18073 twips at 20 to the point is
    // 903.65 points, and 612 points is the full width of 215.9 mm.
    const QSizeF pagePt(612, 903.65);
    const ReportDocument doc = RenderPromissoryNote(note(), 13, converterGiving(BlankPdf({pagePt, pagePt})));
    EXPECT_EQ(doc.name, "repPagare");
    EXPECT_NEAR(doc.pageSizeMm.width(), 215.9, 1e-9);
    EXPECT_NEAR(doc.pageSizeMm.height(), 330.2, 1e-9);
    EXPECT_EQ(doc.marginsMm.left, 6.35);
    EXPECT_EQ(doc.marginsMm.top, 0);
    EXPECT_EQ(doc.marginsMm.right, 6.35);
    EXPECT_EQ(doc.marginsMm.bottom, 6.35);
    EXPECT_FALSE(doc.continuous);
    // A fatal check, because the loop below indexes both pages.
    ASSERT_EQ(doc.pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(doc.pages[i].items.size(), 1);
        const ReportItem& item = doc.pages[i].items[0];
        EXPECT_EQ(item.kind, ReportItemKind::PdfPage);
        EXPECT_EQ(item.name, "ppRichText1");
        EXPECT_EQ(item.pdfPage, i);
        EXPECT_TRUE(item.data.startsWith("%PDF"));
        // At its natural size (points to millimetres), right below the header.
        EXPECT_NEAR(item.rectMm.left(), 0, 1e-9);
        EXPECT_NEAR(item.rectMm.top(), kHeaderMm, 1e-9);
        EXPECT_NEAR(item.rectMm.width(), 215.9, 0.01);
        EXPECT_NEAR(item.rectMm.height(), 903.65 / 72 * 25.4, 0.01);
    }
    // Comparing addresses shows that the bytes are shared, not merely equal. constData() does not
    // detach a QByteArray, so the check itself makes no copy.
    EXPECT_EQ(doc.pages[0].items[0].data.constData(), doc.pages[1].items[0].data.constData())
        << "the pages share one copy of the PDF";
}

// A credit application's note: no header, the document from the top of the paper.
TEST_F(PromissoryNoteLayoutTest, WithoutHeaderTheDocumentStartsAtTheTop)
{
    const QSizeF pagePt(612, 1008);
    const ReportDocument doc = RenderPromissoryNote(note(), 14, converterGiving(BlankPdf({pagePt})), 0);
    EXPECT_NEAR(doc.pageSizeMm.height(), 355.6, 1e-9);
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_NEAR(doc.pages[0].items[0].rectMm.top(), 0, 1e-9);
    EXPECT_NEAR(doc.pages[0].items[0].rectMm.height(), 355.6, 0.01);
}

TEST_F(PromissoryNoteLayoutTest, UnreadableNoteOrPdfIsRefusedNamingIt)
{
    struct Case {
        const char* what;
        QString file;
        QByteArray pdf;
        QString named;
    };
    // The quotes in the expected message matter: a missing note is named by its full path, while a
    // PDF that cannot be used is reported under the bare file name of the note.
    const QList<Case> cases = {
        {"missing note", dir.filePath("pagare notarialFT-99.rtf"), BlankPdf({{612, 900}}),
         dir.filePath("pagare notarialFT-99.rtf")},
        {"PDF poppler cannot read", note(), "%PDF-1.4 esto no es un PDF", "pagare notarialFT-15.rtf"},
        {"PDF without pages", note(), BlankPdf({}), "pagare notarialFT-15.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            RenderPromissoryNote(c.file, 13, converterGiving(c.pdf));
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains("\"" + c.named + "\"")) << e.text().toStdString();
        }
    }
}

}  // namespace
}  // namespace quorbit::test
