/*
 * Checks that a report gives the same pages whichever way it is produced. One sample listing is
 * rendered whole as the reference, then streamed row by row into a collector, a page store, a PDF
 * writer and a row-counting sink. The results are compared item by item, as PDF bytes or as
 * rendered images, and the preview over the page store must show, export and print those same
 * pages. Both tests run with and without the total page count in the header, as that decides when
 * pages can leave the layout.
 */
#include "output/ReportLayout.h"
#include "output/ReportPageStore.h"
#include "output/ReportPainter.h"
#include "output/ui/ReportPagesPreview.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace quorbit::test {
namespace {

// A letter listing of several pages: a title, a page header numbering its pages
// ("Página {page}", or "Página {page} de {pages}"), a group per class with its
// footer, one line per row with a long wrapped text, a summary and a page footer.
class Listing {
public:
    // Builds layout and rows once; whole() and stream() then render the same layout object
    // repeatedly, so the comparisons also rely on one run leaving nothing behind that alters the
    // next.
    explicit Listing(bool countPages) : m_layout("listado", ReportPageSetup::letter())
    {
        // The third argument is a field name for a data field and a caption for the other kinds,
        // so system variables take their "{page}" pattern through it.
        auto text = [](const QString& name, ComponentKind kind, const QString& captionOrField, QRectF rect) {
            ReportComponent c;
            c.name = name;
            c.kind = kind;
            if (kind == ComponentKind::DataField)
                c.field = captionOrField;
            else
                c.caption = captionOrField;
            c.rectMm = rect;
            return c;
        };
        m_layout.addBand(BandKind::Title, "title", 12)
            .add(text("lblTitulo", ComponentKind::Label, "LISTADO DE PRUEBA", {0, 0, 120, 8}));
        ReportBand& header = m_layout.addBand(BandKind::PageHeader, "header", 8);
        header.add(text("sysPagina", ComponentKind::SystemVariable,
                        countPages ? "Página {page} de {pages}" : "Página {page}", {150, 0, 50, 5}));
        ReportComponent rule;
        rule.name = "lnEncabezado";
        rule.kind = ComponentKind::Line;
        rule.rectMm = {0, 6, 203, 1};
        header.add(rule);
        ReportBand& group = m_layout.addBand(BandKind::GroupHeader, "group", 7);
        group.breakField = "clase";
        group.add(text("dbClase", ComponentKind::DataField, "clase", {0, 0, 60, 6}));
        ReportBand& detail = m_layout.addBand(BandKind::Detail, "detail", 5);
        // The band has to grow along with the wrapped, stretching note added below; rows of
        // different heights make the page breaks depend on the text.
        detail.growHeight = true;
        detail.add(text("dbNumero", ComponentKind::DataField, "numero", {0, 0, 20, 5}));
        ReportComponent memo = text("dbNota", ComponentKind::DataField, "nota", {22, 0, 70, 5});
        memo.wordWrap = true;
        memo.stretch = true;
        detail.add(memo);
        ReportComponent amount = text("dbMonto", ComponentKind::DataField, "monto", {150, 0, 50, 5});
        amount.format = "#,0.00";
        amount.align = ReportAlign::Right;
        detail.add(amount);
        ReportBand& footer = m_layout.addBand(BandKind::GroupFooter, "groupFooter", 6);
        footer.breakField = "clase";
        ReportComponent box;
        box.name = "shCierre";
        box.kind = ComponentKind::Rectangle;
        box.rectMm = {0, 1, 203, 4};
        footer.add(box);
        m_layout.addBand(BandKind::Summary, "summary", 8)
            .add(text("lblFin", ComponentKind::Label, "FIN DEL LISTADO", {0, 0, 80, 6}));
        m_layout.addBand(BandKind::PageFooter, "footer", 6)
            .add(text("lblPie", ComponentKind::Label, "Pie de página", {0, 0, 80, 5}));
        // The class changes at rows 70, 140 and 210: 1 + 69 / 70 is 1, 1 + 70 / 70 is 2. Rows of a
        // class stay together, as the group bands break on "clase". Every ninth row carries the
        // long note.
        for (int i = 1; i <= 230; ++i)
            m_rows.append({{"clase", QStringLiteral("CLASE %1").arg(1 + i / 70)},
                           {"numero", i},
                           {"nota", i % 9 == 0 ? QStringLiteral("UNA NOTA LARGA QUE OCUPA MAS DE UNA LINEA DEL LISTADO %1").arg(i)
                                               : QStringLiteral("NOTA %1").arg(i)},
                           {"monto", i * 125.5}});
    }

    ReportDocument whole() { return m_layout.render(m_rows); }
    // The rows read one at a time into the sink; `read` counts the rows read.
    void stream(ReportPageSink& sink, int* read = nullptr)
    {
        qsizetype index = 0;
        m_layout.renderTo(
            [&](QVariantMap& row) {
                // Returning false ends the rows; the count is left as it was, so it stops at 230.
                if (index >= m_rows.size())
                    return false;
                row = m_rows.at(index++);
                if (read)
                    *read = int(index);
                return true;
            },
            sink);
    }
    int rows() const { return int(m_rows.size()); }

private:
    ReportLayout m_layout;
    QList<QVariantMap> m_rows;
};

// Each item the same in every field.
void ExpectSamePages(const QList<ReportPage>& expected, const QList<ReportPage>& actual)
{
    // A fatal failure here leaves only this helper, not the calling test; checking the sizes first
    // keeps the indexing below within both lists.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE(p);
        const QList<ReportItem>& a = actual[p].items;
        const QList<ReportItem>& e = expected[p].items;
        ASSERT_EQ(a.size(), e.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            SCOPED_TRACE(e[i].name.toStdString());
            EXPECT_EQ(a[i].kind, e[i].kind);
            EXPECT_EQ(a[i].name, e[i].name);
            EXPECT_EQ(a[i].rectMm, e[i].rectMm);
            EXPECT_EQ(a[i].text, e[i].text);
            EXPECT_EQ(a[i].font, e[i].font);
            EXPECT_EQ(a[i].align, e[i].align);
            EXPECT_EQ(a[i].penWidthMm, e[i].penWidthMm);
            EXPECT_EQ(a[i].filled, e[i].filled);
            EXPECT_EQ(a[i].data, e[i].data);
            EXPECT_EQ(a[i].pdfPage, e[i].pdfPage);
        }
    }
}

// Counts the rows read when each page arrives.
class Watch : public ReportPageSink {
public:
    // Keeps a reference, not a copy, so it sees the counter move while the listing streams; the
    // counter must outlive the sink.
    explicit Watch(const int& read) : m_read(read) {}
    void begin(const ReportDocument&) override {}
    void addPage(ReportPage) override { readAtPage.append(m_read); }
    QList<int> readAtPage;

private:
    const int& m_read;
};

// A PDF with what changes from one writing to the next (its dates and document
// identifiers) blanked out.
QByteArray StableBytes(const QString& path)
{
    // Latin-1 maps each byte to one character and back, so binary parts of the PDF survive the
    // text replacements unchanged.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    // Besides dates and identifiers, the startxref position and the cross-reference offsets are
    // blanked, since they shift as soon as an earlier part changes length.
    text.replace(QRegularExpression("D:\\d{14}[^)]*"), "D:")
        .replace(QRegularExpression("\\d{4}-\\d\\d-\\d\\dT[0-9:.+-]+Z?"), "T")
        .replace(QRegularExpression("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"), "U")
        .replace(QRegularExpression("/ID \\[<[0-9a-fA-F]*> ?<[0-9a-fA-F]*>\\]"), "/ID")
        .replace(QRegularExpression("startxref\\s+\\d+"), "startxref")
        .replace(QRegularExpression("\\d{10} 00000 n"), "n");
    return text.toLatin1();
}

// The parameter is the listing's countPages: true prints "Página 2 de N", false just "Página 2".
class ReportPagesTest : public ::testing::TestWithParam<bool> {};

// Streamed or kept in a page store, the pages are the ones of the whole document;
// without "{pages}" each page leaves before the last row is read, with it they
// leave at the end, numbered "de N".
TEST_P(ReportPagesTest, StreamedAndStoredPagesAreTheWholeDocumentsPages)
{
    const bool countPages = GetParam();
    Listing listing(countPages);
    const ReportDocument doc = listing.whole();
    // Several pages are needed: the next check reads page index 1, and the row counting below
    // means little if everything fits on one page.
    ASSERT_GE(doc.pages.size(), 4);
    EXPECT_EQ(doc.texts(1).first(), countPages ? QStringLiteral("Página 2 de %1").arg(doc.pages.size())
                                                : QStringLiteral("Página 2"));

    ReportDocumentCollector collected;
    listing.stream(collected);
    EXPECT_EQ(collected.document.name, doc.name);
    EXPECT_EQ(collected.document.pageSizeMm, doc.pageSizeMm);
    ExpectSamePages(doc.pages, collected.document.pages);

    ReportPageStore store;
    listing.stream(store);
    EXPECT_EQ(store.frame().name, doc.name);
    EXPECT_EQ(store.frame().pageSizeMm, doc.pageSizeMm);
    QList<ReportPage> stored;
    for (int p = 0; p < store.pageCount(); ++p)
        stored.append(store.page(p));
    ExpectSamePages(doc.pages, stored);

    // The same counter goes to the sink by reference and to stream() by pointer, so each page
    // records how many rows had been read when it arrived.
    int read = 0;
    Watch watch(read);
    listing.stream(watch, &read);
    ASSERT_EQ(watch.readAtPage.size(), doc.pages.size());
    // The total is known only after the last row, so with it the first page arrives at row 230;
    // without it, the page must arrive before row 115.
    if (countPages)
        EXPECT_EQ(watch.readAtPage.first(), listing.rows());
    else
        EXPECT_LT(watch.readAtPage.first(), listing.rows() / 2);
}

// The PDF written page by page as the rows are read, and the one the preview
// exports from its page store, are the whole document's PDF; the preview shows each
// page as the document's page is drawn.
TEST_P(ReportPagesTest, PdfAndPreviewAreTheWholeDocumentsPageForPage)
{
    Listing listing(GetParam());
    const ReportDocument doc = listing.whole();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wholePdf = dir.filePath("whole.pdf");
    const QString streamedPdf = dir.filePath("streamed.pdf");
    const QString exportedPdf = dir.filePath("exported.pdf");
    const QString printedPdf = dir.filePath("printed.pdf");
    WriteReportPdf(doc, wholePdf);
    // This sink is still alive when its file is compared below, so the file has to be complete
    // once streaming ends, not when the sink is destroyed.
    ReportPdfSink pdf(streamedPdf);
    listing.stream(pdf);

    auto store = std::make_shared<ReportPageStore>();
    listing.stream(*store);
    ReportPagesPreview preview(store, nullptr);
    ASSERT_EQ(preview.pageCount(), doc.pages.size());
    for (int p = 0; p < doc.pages.size(); ++p) {
        SCOPED_TRACE(p);
        preview.showPage(p);
        EXPECT_EQ(preview.currentPage(), p);
        // The reference is drawn at the preview's own resolution; at another one the images would
        // differ in size and never be equal.
        EXPECT_EQ(preview.shownImage(), RenderReportPage(doc, p, preview.dotsPerMm()));
    }
    // A page number past the end must land on the last page.
    preview.showPage(doc.pages.size() + 3);
    EXPECT_EQ(preview.currentPage(), doc.pages.size() - 1);
    preview.exportPdf(exportedPdf);

    const QByteArray expected = StableBytes(wholePdf);
    EXPECT_EQ(StableBytes(streamedPdf), expected);
    EXPECT_EQ(StableBytes(exportedPdf), expected);

    // Printed on a printer (one writing PDF), the pages are the document's.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printedPdf);
    preview.printOn(printer);
    // The reference goes through a second printer with the same settings, so both files come from
    // the same print path and differ only in where their pages come from.
    QPrinter wholePrinter(QPrinter::HighResolution);
    wholePrinter.setOutputFormat(QPrinter::PdfFormat);
    wholePrinter.setOutputFileName(dir.filePath("whole-printed.pdf"));
    PaintReport(doc, wholePrinter);
    const std::unique_ptr<Poppler::Document> printed = Poppler::Document::load(printedPdf);
    const std::unique_ptr<Poppler::Document> wholePrinted = Poppler::Document::load(dir.filePath("whole-printed.pdf"));
    ASSERT_TRUE(printed && wholePrinted);
    ASSERT_EQ(printed->numPages(), int(doc.pages.size()));
    ASSERT_EQ(wholePrinted->numPages(), int(doc.pages.size()));
    for (int p = 0; p < printed->numPages(); ++p) {
        SCOPED_TRACE(p);
        // Compares the printed files as pictures at 40 dpi, page by page, rather than as bytes.
        EXPECT_EQ(printed->page(p)->renderToImage(40, 40), wholePrinted->page(p)->renderToImage(40, 40));
    }
}

// Bool() runs each test with false and true; the lambda turns the value into a readable suffix for
// the test's name.
INSTANTIATE_TEST_SUITE_P(Pages, ReportPagesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CountingPages" : "NumberingPages"; });

}  // namespace
}  // namespace quorbit::test
