#include "output/FiscalFilingsFixture.h"
#include "output/ReportPainter.h"

#include <poppler-qt6.h>

#include <memory>

namespace quorbit::test {
namespace {

class FiscalAnnexPdf : public FiscalFilingsFixture {};

// The annex of the fixture month prints to PDF; QUORBIT_ANNEX_PRINT_SAMPLE names where
// a copy is kept (the first page of docs/fiscal-annex.png comes from it).
TEST_P(FiscalAnnexPdf, TheAnnexPrintsToPdf)
{
    threeDocuments();
    restOfMonth();
    const ReportDocument doc = GetAnexoIT1(ctx(), may());
    const QString sample = qEnvironmentVariable("QUORBIT_ANNEX_PRINT_SAMPLE");
    const QString path = sample.isEmpty() ? home.filePath("anexo-it1.pdf") : sample;
    WriteReportPdf(doc, path);
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), doc.pages.size());
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    const QString text = page->text(QRectF());
    EXPECT_TRUE(text.contains("ANEXO PARA EL IT-1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Devoluciones Facturas Meses Anteriores")) << text.toStdString();
}

QUORBIT_ON_ALL_ENGINES(FiscalAnnexPdf);

}  // namespace
}  // namespace quorbit::test
