/*
 * Renders small report layouts and inspects what painting, PDF writing and printer setup make of
 * them. A document comes from ReportLayout::render; it is then painted to an image whose pixels
 * are probed, written as a PDF that command-line tools read back, or used to configure a QPrinter
 * and a preview dialog. rollDocument gives several tests a common receipt, and its component names
 * are the keys by which doc.find returns the placed items. Checks that need an external tool are
 * skipped, not failed, where that tool is missing.
 */
#include "output/ui/ReportPrinting.h"

#include "output/QrCode.h"
#include "output/ReportLayout.h"
#include "output/ReportPainter.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

// The percent escapes belong to the text itself: the QR code must carry them undecoded, since the
// scanned result is compared with this exact string.
const QString kStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=999000004&RncComprador=&ENCF=E320000000007"
    "&FechaEmision=15-01-2024&MontoTotal=1180.00&FechaFirma=15-01-2024%2010%3A20%3A30&CodigoSeguridad=Xy7%2Bq1");

// A small roll layout: a heading, one row per line and the stamp's QR code.
ReportDocument rollDocument(int lines)
{
    ReportLayout layout("recibo", ReportPageSetup::roll80());
    ReportBand& head = layout.addBand(BandKind::Title, "title", 8);
    ReportComponent title;
    title.name = "lblTitulo";
    title.caption = "FACTURA DE CONSUMO";
    title.rectMm = {0, 0, 51, 5};
    title.align = ReportAlign::Center;
    title.font.bold = true;
    head.add(title);
    // The detail band repeats for each row while the title and the summary come once, so the bands
    // add up to 8 + 5 * lines + 30 mm: 43 mm for one line, 238 mm for forty.
    ReportBand& detail = layout.addBand(BandKind::Detail, "detail", 5);
    ReportComponent amount;
    amount.name = "dbMonto";
    amount.kind = ComponentKind::DataField;
    amount.field = "monto";
    amount.format = "#,0.00";
    amount.rectMm = {0, 0, 51, 5};
    amount.align = ReportAlign::Right;
    detail.add(amount);
    ReportBand& summary = layout.addBand(BandKind::Summary, "summary", 30);
    ReportComponent qr;
    qr.name = "pp2DBarCode2";
    qr.kind = ComponentKind::QrCode;
    qr.caption = kStampUrl;
    qr.rectMm = {7, 1, 37, 27};
    summary.add(qr);
    QList<QVariantMap> rows;
    for (int i = 1; i <= lines; ++i)
        rows.append({{"monto", i * 1000.25}});
    return layout.render(rows);
}

bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Returns what the program wrote to standard output, waiting at most 30 seconds. A program that
// doesn't start gives an empty string, so the failure shows in the caller's expectation about the
// text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportPrintingTest, PaintedPageCarriesTheQrModulesOfTheStampUrl)
{
    const ReportDocument doc = rollDocument(3);
    const double dotsPerMm = 8;  // a 203 dpi roll printer
    const QImage page = RenderReportPage(doc, 0, dotsPerMm);
    // 80.01 mm at 8 dots per mm is 640.08, which rounds to 640 pixels.
    ASSERT_EQ(page.width(), qRound(80.01 * dotsPerMm));

    const ReportItem* qr = doc.find("pp2DBarCode2");
    ASSERT_NE(qr, nullptr);
    // The image's resolution is a whole number of dots per inch.
    const double dots = page.logicalDpiX() / 25.4;
    // Item rectangles are in millimetres from the page's corner. They are scaled with the image's
    // own resolution: 8 dots per mm is 203.2 dpi, and with 203 whole dots per inch the factor is
    // about 7.992.
    const QRectF area(qr->rectMm.left() * dots, qr->rectMm.top() * dots, qr->rectMm.width() * dots,
                      qr->rectMm.height() * dots);
    const QrMatrix expected = EncodeQrCode(kStampUrl);
    // The component's rectangle is 37 x 27 mm, not square, so the place of the symbol inside it is
    // taken from QrSymbolRect; dividing its width by the matrix size gives the side of one module
    // in pixels.
    const QRectF symbol = QrSymbolRect(area, expected);
    const double module = symbol.width() / expected.size;
    int differing = 0;
    for (int y = 0; y < expected.size; ++y)
        for (int x = 0; x < expected.size; ++x) {
            // Adding 0.5 samples the middle of each module, away from its edges, where rounding to
            // whole pixels could hit a neighbour.
            const QPoint centre(int(symbol.left() + (x + 0.5) * module), int(symbol.top() + (y + 0.5) * module));
            // A pixel darker than mid-grey counts as a set module; each disagreement with the
            // matrix adds one, so a single wrong module fails the test.
            differing += (qGray(page.pixel(centre)) < 128) != expected.at(x, y);
        }
    EXPECT_EQ(differing, 0);
    // The heading was drawn: dark pixels in its rectangle.
    const ReportItem* title = doc.find("lblTitulo");
    bool ink = false;
    // Both loops also stop on the first dark pixel, since one is enough to show that something was
    // drawn.
    for (int y = int(title->rectMm.top() * dots); y < int(title->rectMm.bottom() * dots) && !ink; ++y)
        for (int x = int(title->rectMm.left() * dots); x < int(title->rectMm.right() * dots) && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

TEST(ReportPrintingTest, ScannerDecodesTheStampFromThePaintedPage)
{
    if (!haveProgram("zbarimg"))
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    const QString png = dir.filePath("recibo.png");
    ASSERT_TRUE(RenderReportPage(rollDocument(2), 0, 8).save(png));
    // With --raw the tool prints the decoded text without a symbology prefix; trimmed() removes
    // the line end it adds.
    EXPECT_EQ(run("zbarimg", {"--quiet", "--raw", png}).trimmed(), kStampUrl);
}

TEST(ReportPrintingTest, PdfOfARollHasTheRollsWidthAndItsContentsLength)
{
    if (!haveProgram("pdfinfo") || !haveProgram("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // A short receipt is shorter than the roll is wide: it must not turn sideways.
    for (const int lines : {1, 40}) {
        SCOPED_TRACE(lines);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("recibo.pdf");
        const ReportDocument doc = rollDocument(lines);
        WriteReportPdf(doc, pdf);
        const QString info = run("pdfinfo", {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // PDF sizes are in points, 72 to the inch: 80.01 / 25.4 * 72 is about 226.8. If the page
        // were turned sideways, width and height would be swapped and both checks would fail for
        // the one-line receipt.
        EXPECT_NEAR(size.captured(1).toDouble(), 80.01 / 25.4 * 72, 0.5);
        EXPECT_NEAR(size.captured(2).toDouble(), doc.pageSizeMm.height() / 25.4 * 72, 0.5);
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(text.contains("FACTURA DE CONSUMO")) << text.toStdString();
        // The amount looked for is that of the last row, 1 * 1000.25 or 40 * 1000.25, so finding
        // it shows that the single page reaches the end of the detail rows.
        EXPECT_TRUE(text.contains(lines == 1 ? "1,000.25" : "40,010.00")) << text.toStdString();
    }
}

TEST(ReportPrintingTest, LetterReportBreaksIntoPdfPages)
{
    ReportLayout layout("listado", ReportPageSetup::letter());
    ReportBand& detail = layout.addBand(BandKind::Detail, "detail", 10);
    ReportComponent n;
    n.name = "dbN";
    n.kind = ComponentKind::DataField;
    n.field = "n";
    n.rectMm = {0, 0, 40, 5};
    detail.add(n);
    QList<QVariantMap> rows;
    // A letter page is 279.4 mm tall and holds at most 27 bands of 10 mm even without margins, so
    // 60 rows need at least three pages.
    for (int i = 1; i <= 60; ++i)
        rows.append({{"n", i}});
    const ReportDocument doc = layout.render(rows);
    ASSERT_EQ(doc.pages.size(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("listado.pdf");
    // The PDF is written before the check for pdfinfo, so that the writer runs even where its
    // result can't be inspected.
    WriteReportPdf(doc, pdf);
    if (!haveProgram("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("612 x 792 pts")) << info.toStdString();
}

TEST(ReportPrintingTest, PrinterGetsTheRollPageWithoutMarginsAndThePreviewOpensMaximised)
{
    const ReportDocument doc = rollDocument(5);
    QPrinter printer(QPrinter::HighResolution);
    ConfigureReportPrinter(printer, doc, 3);
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(paper.width(), 80.01, 0.05);
    EXPECT_NEAR(paper.height(), doc.pageSizeMm.height(), 0.05);
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(0, 0, 0, 0));
    EXPECT_TRUE(printer.fullPage());
    EXPECT_EQ(printer.copyCount(), 3);

    // Leaving out the third argument asks for a maximised window; the state is a set of flags,
    // hence the test with a bitwise and.
    const auto maximised = CreateReportPreview(doc, nullptr);
    EXPECT_TRUE(maximised->windowState() & Qt::WindowMaximized);
    const auto normal = CreateReportPreview(doc, nullptr, false);
    EXPECT_FALSE(normal->windowState() & Qt::WindowMaximized);

    // The preview draws the document's pages on its printer.
    QTemporaryDir dir;
    QPrinter pdfPrinter(QPrinter::HighResolution);
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(dir.filePath("vista.pdf"));
    ConfigureReportPrinter(pdfPrinter, doc);
    // The signal is raised by hand with a printer that writes a PDF, so the drawing connected to
    // the preview runs without showing the dialog and leaves a file whose size can be checked.
    emit maximised->paintRequested(&pdfPrinter);
    EXPECT_GT(QFileInfo(dir.filePath("vista.pdf")).size(), 0);
}

}  // namespace
}  // namespace quorbit::test

namespace quorbit::test {
namespace {

TEST(ReportPrintingTest, LinesAndRectanglesAreDrawnWhereTheLayoutPlacesThem)
{
    ReportLayout layout("marcos", ReportPageSetup::roll80());
    ReportBand& band = layout.addBand(BandKind::Summary, "summary", 30);
    ReportComponent rule;
    rule.name = "linea";
    rule.kind = ComponentKind::Line;
    // A height of zero makes the line horizontal; its thickness comes from penWidthMm alone.
    rule.rectMm = {0, 2, 50, 0};
    rule.penWidthMm = 0.5;
    band.add(rule);
    ReportComponent box;
    box.name = "caja";
    box.kind = ComponentKind::Rectangle;
    box.rectMm = {10, 10, 20, 10};
    // Without the fill only the border would be dark, and the probe at the middle of the box would
    // find paper.
    box.filled = true;
    band.add(box);
    // The summary band is laid out even when there are no rows.
    const ReportDocument doc = layout.render({});
    const QImage page = RenderReportPage(doc, 0, 8);
    const double dots = page.logicalDpiX() / 25.4;
    auto dark = [&](double xMm, double yMm) { return qGray(page.pixel(int(xMm * dots), int(yMm * dots))) < 128; };

    // 6.35 mm is the offset of the band's origin from the page's corner on both axes. The rule
    // therefore runs from 6.35 to 56.35 mm across, and this probe hits its middle; the next one
    // lies 2 mm below it, well clear of the 0.5 mm pen.
    EXPECT_TRUE(dark(6.35 + 25, 6.35 + 2));
    EXPECT_FALSE(dark(6.35 + 25, 6.35 + 4));
    EXPECT_FALSE(dark(6.35 + 52, 6.35 + 2)) << "the rule ends where its rectangle does";
    // The box spans 10 to 30 mm across and 10 to 20 mm down within the band: (20, 15) is its
    // centre, and 32 lies 2 mm past its right edge.
    EXPECT_TRUE(dark(6.35 + 20, 6.35 + 15));
    EXPECT_FALSE(dark(6.35 + 32, 6.35 + 15));
}

TEST(ReportPrintingTest, UnknownPrinterIsRefused)
{
    EXPECT_THROW(PrintReport(rollDocument(1), {QStringLiteral("impresora-que-no-existe"), 1}), UserError);
}

}  // namespace
}  // namespace quorbit::test
