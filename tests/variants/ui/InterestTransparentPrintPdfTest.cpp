/*
 * Saves two sample invoices through the real save code, prints them through the plan and flow
 * behind F4, and checks the outcome in the database, in the recorded callbacks and in the PDFs
 * themselves. The fixture holds the session, the data module and one layout runner; each print
 * points that runner at a PDF in a temporary folder and notes which layouts ran. Prints build on
 * each other: the financed invoice goes out first, and its stamp, contract and screen-clearing
 * count are compared again after later prints. Reading the PDFs back comes last because it needs
 * external programs.
 */
#include "variants/InterestTransparentPrint.h"
#include "variants/InterestTransparentSave.h"

#include "ecf/EcfStateRecord.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "output/PromissoryNoteReport.h"
#include "output/ReportPainter.h"
#include "output/ui/InvoiceLayoutRunner.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "sales/InvoicePrintFlow.h"
#include "schema/SampleTemplates.h"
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

// Amounts are given as text, so a value such as 280.80 never passes through a binary
// floating-point number on its way to Money.
Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company at its e-CF location, sending to the tax-authority double: a
// financed credit invoice FF of customer 2 saved by the interest-transparent save
// (2 x 0001 and 1 x 0002 at 400 without interest and 520 with it, 200 down, an advance
// of 100, 10 instalments after 2 of grace) and a cash invoice FC, printed to PDF by
// "Factura(F4)" of the screen: its policy, its copy of the layouts and its steps after
// a print. Set QUORBIT_TI_PRINT_SAMPLES to a folder to keep the PDFs (docs/ shows their
// first pages).
class InterestTransparentPrintPdf : public DatabaseTest {
protected:
    // The base set-up comes first because the database is used straight after it. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The customer's advance AN-7 that the sales apply, holding more than any of them.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "cxc_estado, cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", 7, 1, "A", 100000});
        // Read before the next line overwrites it, so that TearDown can put the earlier value
        // back; the environment belongs to the whole process and would otherwise carry over into
        // later tests.
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", dir.path().toLocal8Bit());
        WriteSampleTemplates(FixedFolderPath("files"));
        SignInAsSampleCashier(s);
        s.LocationPrintType = "NOFISCAL";
        dm.AttachMainDatabase(db());
        UseTestEcfSettings(db(), dir.path());
        ASSERT_TRUE(StartAcceptingTaxAuthority(dgii, scope));
    }
    void TearDown() override
    {
        // Ends the scope while the temporary home and the database of this test are still in
        // place.
        scope.reset();
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    qint64 saveFinanced()
    {
        SaleDocument doc = SampleInvoiceHeader("FF", "2", "CLIENTE DE EJEMPLO UNO", "E32");
        doc.creditDocument = true;
        doc.documentIsPromissory = true;
        doc.clt_rnc = "00000000001";
        doc.cpa_codigo = "CF";
        // The share is per unit, and the two lines together must give the down payment: 2 x
        // 66.666667 + 1 x 66.666666 = 200.
        SaleLine first = SampleLine("0001", 2, 520);
        first.priceWithoutInterest = 400;
        first.initialShare = 66.666667;
        SaleLine second = SampleLine("0002", 1, 520);
        second.priceWithoutInterest = 400;
        second.initialShare = 66.666666;
        doc.lines = {first, second};
        doc.financing.initialPayment = M("200");
        doc.financing.paymentMethod = "EF";
        // What is left of the total after the down payment and the advance: 1840.80 - 200 - 100 =
        // 1540.80. Changing a price, the down payment or the advance means working this out again.
        doc.financing.remainder = M("1540.80");
        doc.financing.instalments = 10;
        doc.financing.graceInstalments = 2;
        doc.financing.instalmentAmount = M("90");
        doc.financing.financingPercent = 2;
        doc.financing.paymentDay = 31;
        doc.financing.firstInstalmentDue = QDate(2027, 1, 31);
        // Number 7 is the AN row inserted by SetUp; 100 is taken from its balance of 100000.
        doc.advances = {{"01", "AN", 7, M("100"), M("100")}};
        // The down payment and the number of instalments again, as text; keep both equal to the
        // values in financing above.
        doc.interestInitial = "200";
        doc.interestInstalments = "10";
        // Three units at 520 make 1560, tax at 18% adds 280.80, and the total is 1840.80.
        const InvoiceTotals totals{M("1560"), M("0"), M("1560"), M("280.80"), M("1840.80"), M("540")};
        Notices notices;
        return SaveInvoice(dm, doc, totals, std::nullopt, notices, {}, InterestTransparentSavePolicy()).number;
    }
    qint64 saveCash()
    {
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250)};
        // Two units at 250 make 500, tax at 18% adds 90, and the total is 590.
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    }
    // Changes one setting of a document type in company 01. The column name goes into the SQL text
    // because a placeholder can only stand for a value, so pass literals there; the value and the
    // type are bound.
    void setType(const QString& type, const char* column, const QVariant& value)
    {
        db().execute(QStringLiteral("UPDATE tipos_documentos SET %1 = ? WHERE cia_codigo = ? AND tdo_codigo = ?")
                         .arg(QString::fromLatin1(column)),
                     {value, "01", type});
    }

    // Prints the invoice with F4's plan and flow; every layout run goes to the PDF
    // `name` in the output folder (a preview too, as its print from the preview does).
    InvoicePrintResult print(const QString& type, qint64 number, const QString& customer, const QString& name,
                             bool credit)
    {
        InvoicePrintRequest request;
        request.documentType = type;
        request.numberText = QString::number(number);
        request.creditType = credit;
        // These match the customers used by saveFinanced and saveCash, so the credit flag must fit
        // the invoice being printed.
        request.customerCode = credit ? "2" : "3";
        request.customerName = customer;
        request.sellerCode = "01";
        request.sellerName = "VENDEDOR DE EJEMPLO";
        request.currency = "DOP";
        request.dateText = "14/12/2026";
        request.copies = 1;
        request.locationIssuesEcf = "S";
        request.sendEcfOnline = "S";
        request.printType = "NOFISCAL";
        const QString pdf = dir.filePath(name);
        // The path is captured by value because the runner is a member and keeps these callbacks
        // after this function returns; a reference to the local would dangle.
        runner.setPrintOutput([pdf](const ReportDocument& doc, int) { WriteReportPdf(doc, pdf); });
        runner.setPreviewOutput([pdf](const ReportDocument& doc) { WriteReportPdf(doc, pdf); });
        LetterScreenValues screen;
        screen.customerName = customer;
        InvoicePrintHooks hooks;
        // Capturing by reference is enough here, as hooks is a local used only for the
        // PrintInvoice call below.
        hooks.runLayout = [&](const QString& layout, const InvoicePrintSettings& settings) {
            layouts << layout;
            return runner.run(dm, layout, settings, type, number, screen);
        };
        InterestTransparentPrintSteps steps;
        steps.showContract = [this](const QString& file) { contracts << file; };
        steps.clearScreen = [this] { ++clears; };
        // Prompts and layouts start afresh for each print, so a test can compare the exact list of
        // the latest one. Contracts and clears are left to add up over the whole test.
        prompt.clear();
        layouts.clear();
        const InvoicePrintResult result =
            PrintInvoice(dm, PlanInvoicePrint(dm, request, InterestTransparentPrintPolicy(false, steps)), hooks);
        if (QFile::exists(pdf))
            keep(pdf, name);
        return result;
    }
    // Copies a PDF out of the temporary folder, which is deleted with the fixture. Does nothing
    // when the variable is unset or empty. The target folder must already exist, since nothing
    // here creates it.
    static void keep(const QString& pdf, const QString& name)
    {
        if (const QByteArray folder = qgetenv("QUORBIT_TI_PRINT_SAMPLES"); !folder.isEmpty()) {
            const QString target = QDir(QString::fromLocal8Bit(folder)).filePath(name);
            // QFile::copy refuses to overwrite, so without this a second run would leave the old
            // sample in place.
            QFile::remove(target);
            QFile::copy(pdf, target);
        }
    }
    // Returns the text of the whole PDF, with "-" sending it to standard output. The KC
    // normalization splits ligatures, so a single "ﬁ" glyph becomes the letters "fi" and plain
    // searches match.
    QString pdfText(const QString& name)
    {
        return RunProgram("pdftotext", {"-layout", dir.filePath(name), "-"})
            .normalized(QString::NormalizationForm_KC);
    }
    // Renders the first page at 200 dpi and returns what the barcode reader finds in it, or an
    // empty string if no image was produced.
    QString qrOf(const QString& name)
    {
        const QString stem = dir.filePath(name + "-pagina");
        RunProgram("pdftoppm", {"-r", "200", "-f", "1", "-l", "1", "-png", dir.filePath(name), stem});
        // pdftoppm adds the page number to the stem, with padding that depends on the page count,
        // so the file is looked up by pattern instead of by a fixed name.
        const QStringList pages = QDir(dir.path()).entryList({QFileInfo(stem).fileName() + "*.png"});
        return pages.isEmpty() ? QString()
                               : RunProgram("zbarimg", {"--quiet", "--raw", dir.filePath(pages[0])}).trimmed();
    }

    QTemporaryDir dir;
    QByteArray previousHome;
    Session s;
    // Built from the session, so it has to stay declared after it.
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TaxAuthorityDouble> dgii;
    std::unique_ptr<TaxAuthorityScope> scope;
    InvoiceLayoutRunner runner{LayoutScreen::InterestTransparent, nullptr};
    QStringList layouts;
    QStringList contracts;
    int clears = 0;
};

// The steps share one test because they share state: the customer formats reprint the invoice
// saved at the start, and the counts of contracts and clears run on from print to print.
TEST_P(InterestTransparentPrintPdf, TheFinancedInvoiceTheRollAndTheCustomerFormatsPrintToPdf)
{
    const qint64 financed = saveFinanced();
    setType("FF", "tdo_formato_impresion", "N");
    setType("FF", "tdo_vista_previa", "N");
    const InvoicePrintResult r = print("FF", financed, "CLIENTE DE EJEMPLO UNO", "factura-ti-financiada.pdf", true);
    ASSERT_EQ(r.end, InvoicePrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(layouts, QStringList{"ppReport1"});
    const QVariantList key{"01", "01", "FF", financed};
    const QString where = "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND ";
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE " + where + "fac_codigo = ?", key).toString(), "A");
    // Leaving out the rows with the three listed codes, 10 instalments and 2 of grace make 12.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE " + where +
                              "cxc_codigo = ? AND pag_codigo NOT IN ('INI', 'CIN', 'INP')",
                          key)
                  .toInt(),
              12)
        << "the instalments and the grace ones";
    const auto state = OpenEcfEstado(dm, "FF", financed);
    ASSERT_TRUE(state);
    const QString stampUrl = state->text("url_imagen_qr").trimmed();
    const QString securityCode = state->text("codigo_seguridad").trimmed();
    // Fatal because the text checks below append this code to a label; with an empty code they
    // would pass on the label alone.
    ASSERT_EQ(securityCode.size(), 6);
    // Fatal because contracts[0] is read at the end of the test.
    ASSERT_EQ(contracts.size(), 1) << "the contract follows a credit invoice";
    EXPECT_EQ(clears, 1);

    const qint64 cash = saveCash();
    setType("FC", "tdo_formato_impresion", "P");
    setType("FC", "tdo_vista_previa", "N");
    ASSERT_EQ(print("FC", cash, "CLIENTE DE EJEMPLO DOS", "factura-ti-rollo.pdf", false).end, InvoicePrintEnd::Printed)
        << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(layouts, QStringList{"rPuntoVenta"});
    // The count runs on from the financed print: 1 before, 2 after the cash invoice.
    EXPECT_EQ(clears, 2);

    s.UserIsAdministrator = true;
    // FF still has "N" in tdo_formato_impresion, which gave ppReport1 above; the model column now
    // selects the layout instead.
    for (const auto& [model, layout] : {std::pair{"3", "formato0001"}, std::pair{"4", "formato0004"}}) {
        SCOPED_TRACE(model);
        setType("FF", "tdo_modelo_impresion", model);
        ASSERT_EQ(print("FF", financed, "CLIENTE DE EJEMPLO UNO", QString("factura-ti-%1.pdf").arg(layout), true).end,
                  InvoicePrintEnd::Printed)
            << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(layouts, QStringList{layout});
    }
    EXPECT_EQ(contracts.size(), 1) << "no contract after the customer formats";
    EXPECT_EQ(clears, 2) << "nor clearing";

    // Everything above needs no external program and has already been checked by now; skipping
    // leaves out just the reading of the PDFs and the contract.
    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm") || !HaveProgram("zbarimg"))
        GTEST_SKIP() << "poppler-utils and zbar-tools read the PDFs back";
    const QString letter = pdfText("factura-ti-financiada.pdf");
    for (const QString& expected : {QString("CLIENTE DE EJEMPLO UNO"), QString("Cuotas:"), QString("10.00"),
                                    QString("Financiado:"), QString("1,040.00"),
                                    QString("Codigo de Seguridad : ") + securityCode})
        EXPECT_TRUE(letter.contains(expected)) << expected.toStdString() << "\n" << letter.toStdString();
    // The code read from the printed page must be the very URL stored in the invoice's e-CF state.
    EXPECT_EQ(qrOf("factura-ti-financiada.pdf"), stampUrl);
    EXPECT_TRUE(pdfText("factura-ti-formato0001.pdf").contains("Su cuenta presenta un balance por pagar"));
    const QString format4 = pdfText("factura-ti-formato0004.pdf");
    EXPECT_TRUE(format4.contains(QString("Codigo de Seguridad : ") + securityCode)) << format4.toStdString();
    EXPECT_EQ(qrOf("factura-ti-formato0004.pdf"), stampUrl);

    // The contract as the note report shows it (LibreOffice turns it into PDF).
    if (!HaveProgram("soffice") && !HaveProgram("libreoffice"))
        GTEST_SKIP() << "LibreOffice renders the contract";
    // Uses the file handed to showContract by the first print, the only one that produced a
    // contract.
    const ReportDocument contract = RenderPromissoryNote(contracts[0], 13);
    ASSERT_FALSE(contract.pages.isEmpty());
    const QString contractPdf = dir.filePath("contrato-ti.pdf");
    WriteReportPdf(contract, contractPdf);
    keep(contractPdf, "contrato-ti.pdf");
}

// A TEST_P body runs only for the parameters it is instantiated with.
QUORBIT_ON_ALL_ENGINES(InterestTransparentPrintPdf);

}  // namespace
