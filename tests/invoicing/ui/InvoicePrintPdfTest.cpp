/*
 * Saves one credit invoice, prints it through the program's own print flow into a PDF, and reads
 * that PDF back with external tools. The saved number goes into the print request, and
 * PrintInvoice calls back a layout hook that loads the invoice from the database, renders it and
 * writes the file. The checks on the print result and the stored e-CF state come first and need no
 * tools. The page's text and its QR code are then compared with that stored state, and this part
 * is skipped where the tools are not installed.
 */
#include "sales/InvoicePrintFlow.h"

#include "ecf/EcfStateRecord.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "output/LetterInvoiceLayouts.h"
#include "output/ReportPainter.h"
#include "platform/Notices.h"
#include "session/DataModule.h"
#include "support/ExternalPrograms.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample company at its e-CF location with a throwaway certificate: a credit
// invoice on instalments of the registered company customer is saved, then printed
// on the letter layout into a PDF, its e-CF issued (queued) on the way.
class InvoicePrintPdf : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        dm.AttachMainDatabase(db());
        UseTestEcfSettings(db(), dir.path());
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
    }

    // Goes through SaveInvoice, so the print finds a real stored invoice. The customer code, name
    // and tax number passed here are repeated in the test's print request and must be changed
    // together.
    qint64 saveCreditInvoice()
    {
        SaleDocument doc =
            SampleCreditInvoiceOnInstalments("4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "999000012", "E31");
        const InvoiceTotals totals = SampleCreditInvoiceTotals();
        Notices notices;
        return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    }

    // Declared before dm, which is built on it; members are destroyed in reverse order, so the
    // session outlives the data module.
    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
};

// Set QUORBIT_PRINT_SAMPLE to a file path to keep the PDF (docs/ shows its first page).
TEST_P(InvoicePrintPdf, ASavedCreditInvoicePrintsOnTheLetterLayoutWithItsECfStamp)
{
    const qint64 number = saveCreditInvoice();
    const QString pdf = dir.filePath("factura.pdf");
    InvoicePrintRequest request;
    request.documentType = "FT";
    request.numberText = QString::number(number);
    request.creditType = true;
    request.customerCode = "4";
    request.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
    request.typedRnc = "999000012";
    request.sellerCode = "01";
    request.sellerName = "VENDEDOR DE EJEMPLO";
    request.currency = "DOP";
    request.dateText = "14/12/2026";
    request.copies = 1;
    // The e-CF is issued but not sent online, so it stays queued and the test sets up no authority
    // to answer it.
    request.locationIssuesEcf = "S";
    request.sendEcfOnline = "N";
    InvoicePrintHooks hooks;
    LetterInvoiceLayouts layouts;
    // The hook captures locals by reference, so they must live until PrintInvoice returns. The
    // invoice is loaded in here, not before the print, because the e-CF issued on the way supplies
    // the security code looked for in the PDF.
    hooks.runLayout = [&](const QString& layout, const InvoicePrintSettings& settings) {
        EXPECT_EQ(layout, "ppReport1");
        LetterScreenValues screen;
        screen.customerName = request.customerName;
        screen.locationIssuesEcf = true;
        const LetterInvoice invoice = LoadLetterInvoice(dm, LetterLayout::Report1, "FT", number, screen);
        layouts.apply({settings.captions, settings.visible, settings.fontStyle, settings.paymentMemo,
                       settings.pageHeightInches});
        WriteReportPdf(layouts.render(LetterLayout::Report1, invoice), pdf);
        return LayoutRun{true};
    };
    const InvoicePrintResult result = PrintInvoice(dm, PlanInvoicePrint(dm, request, InvoicePrintPolicy::StandardInvoice()), hooks);
    ASSERT_EQ(result.end, InvoicePrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(result.posted);
    EXPECT_TRUE(result.markedPrinted);
    const auto state = OpenEcfEstado(dm, "FT", number);
    ASSERT_TRUE(state);
    const QString stampUrl = state->text("url_imagen_qr");
    const QString securityCode = state->text("codigo_seguridad");
    // Every string contains the empty string, so an empty code would pass the text search below;
    // checking the length rules that out.
    EXPECT_EQ(securityCode.size(), 6);
    ASSERT_TRUE(QFile::exists(pdf));
    if (const QByteArray keep = qgetenv("QUORBIT_PRINT_SAMPLE"); !keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the sample of an earlier run is
        // removed first.
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(pdf, QString::fromLocal8Bit(keep));
    }

    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm") || !HaveProgram("zbarimg"))
        GTEST_SKIP() << "poppler-utils and zbar-tools read the PDF back";
    // Compatibility form: a security code holding "fi" may come back as its ligature.
    const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected : {QString("EMPRESA CLIENTE DE EJEMPLO"), QString("ARROZ 5 LB"), securityCode,
                                    QString("1,180.00"), QString("300.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Only page 1 is rendered, at 200 dpi. pdftoppm appends the page number, padded to the width
    // of the page count (pagina-1.png, or pagina-01.png in a ten-page file), hence the lookup by
    // wildcard.
    RunProgram("pdftoppm", {"-r", "200", "-f", "1", "-l", "1", "-png", pdf, dir.filePath("pagina")});
    const QStringList pages = QDir(dir.path()).entryList({"pagina*.png"});
    ASSERT_EQ(pages.size(), 1);
    // With --raw, zbarimg prints the decoded text without its symbology prefix; trimmed() drops
    // the line end that follows it.
    EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", dir.filePath(pages[0])}).trimmed(), stampUrl);
}

QUORBIT_ON_ALL_ENGINES(InvoicePrintPdf);

}  // namespace
