/*
 * Saves one credit and one cash invoice, prints each through the transport-vehicle policy and
 * reads the PDFs back as text. The fixture points QUORBIT_HOME at a temporary folder, starts the
 * tax-authority double and shares one session, data module and layout runner between both prints.
 * Each invoice is saved, given its vehicle by a direct update and has its document type set before
 * it is printed, because the print helper builds its plan from the data module at that moment.
 */
#include "variants/TransportVehiclePrint.h"

#include "ecf/EcfStateRecord.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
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

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company at its e-CF location, sending to the tax-authority double: a
// credit invoice FT of customer 2 and a cash invoice FC, both with vehicle "01",
// printed to PDF by "Imprimir" of the transport-vehicle screen: its policy and its copy
// of the layouts. Set QUORBIT_MTR_PRINT_SAMPLES to a folder to keep the PDFs (docs/
// shows their first pages).
class TransportVehiclePrintPdf : public DatabaseTest {
protected:
    // The base fixture comes first because db() is used from here on. QUORBIT_HOME is replaced
    // before the templates folder is looked up, so a path built from it falls inside the temporary
    // folder. A failed assertion here makes GoogleTest skip the test body, while TearDown still
    // runs.
    void SetUp() override
    {
        DatabaseTest::SetUp();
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
        scope.reset();
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    // Runs after the save, since it needs the number SaveInvoice assigned. Company and location
    // are fixed to 01, so an invoice stored under another one would not be matched by the update.
    void withVehicle(const QString& type, qint64 number)
    {
        db().execute("UPDATE facturas SET mtr_codigo = ?, fac_delivery = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                     "AND tdo_codigo = ? AND fac_codigo = ?",
                     {"01", "S", "01", "01", type, number});
    }
    qint64 saveCredit()
    {
        SaleDocument doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "", "E32");
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, SampleCreditInvoiceTotals(), std::nullopt, notices).number;
        withVehicle(doc.tdo_codigo, number);
        return number;
    }
    qint64 saveCash()
    {
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250)};
        // The totals are handed to SaveInvoice ready-made, so they have to agree with the line by
        // hand: 2 x 250 gives 500, and 500 plus 90 gives 590.
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
        withVehicle("FC", number);
        return number;
    }
    // A column name cannot be a bound parameter, so it is placed in the SQL text and must be a
    // literal from the test; the value and the type are bound.
    void setType(const QString& type, const char* column, const QVariant& value)
    {
        db().execute(QStringLiteral("UPDATE tipos_documentos SET %1 = ? WHERE cia_codigo = ? AND tdo_codigo = ?")
                         .arg(QString::fromLatin1(column)),
                     {value, "01", type});
    }

    InvoicePrintResult print(const QString& type, qint64 number, const QString& customer, const QString& name,
                             bool credit)
    {
        InvoicePrintRequest request;
        request.documentType = type;
        request.numberText = QString::number(number);
        request.creditType = credit;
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
        // Print and preview write to the same file, so the PDF appears whichever output the flow
        // uses. The path is captured by value because the runner is a fixture member and keeps
        // these functions after this call returns.
        runner.setPrintOutput([pdf](const ReportDocument& doc, int) { WriteReportPdf(doc, pdf); });
        runner.setPreviewOutput([pdf](const ReportDocument& doc) { WriteReportPdf(doc, pdf); });
        LetterScreenValues screen;
        screen.customerName = customer;
        InvoicePrintHooks hooks;
        hooks.runLayout = [&](const QString& layout, const InvoicePrintSettings& settings) {
            layouts << layout;
            return runner.run(dm, layout, settings, type, number, screen);
        };
        TransportVehiclePrintValues values;
        values.vehicleCode = "01";
        values.vehicleDescription = "VOLTEO MACK ROJO 14 M3";
        values.customerName = customer;
        values.ticketDevice = dir.filePath("ticket.txt");
        // Cleared before each print so the assertions see only its own messages and layouts; the
        // second print would otherwise list ppReport1 ahead of rPuntoVenta.
        prompt.clear();
        layouts.clear();
        const InvoicePrintResult result =
            PrintInvoice(dm, PlanInvoicePrint(dm, request, TransportVehiclePrintPolicy(false, values)), hooks);
        if (const QByteArray folder = qgetenv("QUORBIT_MTR_PRINT_SAMPLES"); !folder.isEmpty() && QFile::exists(pdf)) {
            const QString target = QDir(QString::fromLocal8Bit(folder)).filePath(name);
            // QFile::copy does not overwrite, so a PDF kept by an earlier run has to go first.
            QFile::remove(target);
            QFile::copy(pdf, target);
        }
        return result;
    }
    // The final dash makes pdftotext write to standard output. KC normalization turns ligatures
    // into plain letters, for example a single fi glyph into f and i, so that contains() finds the
    // expected words.
    QString pdfText(const QString& name)
    {
        return RunProgram("pdftotext", {"-layout", dir.filePath(name), "-"})
            .normalized(QString::NormalizationForm_KC);
    }

    QTemporaryDir dir;
    QByteArray previousHome;
    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TaxAuthorityDouble> dgii;
    // Declared after the double because members are destroyed in reverse order, so the scope goes
    // first.
    std::unique_ptr<TaxAuthorityScope> scope;
    InvoiceLayoutRunner runner{LayoutScreen::TransportVehicle, nullptr};
    QStringList layouts;
};

// The credit invoice issues its e-CF and prints ppReport1 with plate, vehicle, the
// delivery note's warning and the stamp; the cash one prints on the 88.9 mm roll.
TEST_P(TransportVehiclePrintPdf, TheLetterInvoiceAndTheRollPrintToPdf)
{
    const qint64 credit = saveCredit();
    setType("FT", "tdo_formato_impresion", "N");
    setType("FT", "tdo_vista_previa", "N");
    const InvoicePrintResult r = print("FT", credit, "CLIENTE DE EJEMPLO UNO", "transport-vehicle-invoice.pdf", true);
    ASSERT_EQ(r.end, InvoicePrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(layouts, QStringList{"ppReport1"});
    EXPECT_TRUE(r.markedPrinted);
    // Read after the print; the code stored here is searched for in the PDF text further down,
    // which ties the printed stamp to this invoice.
    const auto state = OpenEcfEstado(dm, "FT", credit);
    ASSERT_TRUE(state);
    const QString securityCode = state->text("codigo_seguridad").trimmed();
    ASSERT_EQ(securityCode.size(), 6);

    const qint64 cash = saveCash();
    setType("FC", "tdo_formato_impresion", "P");
    setType("FC", "tdo_formato", "P");
    setType("FC", "tdo_vista_previa", "N");
    ASSERT_EQ(print("FC", cash, "CLIENTE DE EJEMPLO DOS", "transport-vehicle-invoice-roll.pdf", false).end,
              InvoicePrintEnd::Printed)
        << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(layouts, QStringList{"rPuntoVenta"});

    // Placed after the database and layout checks, so those still count on a machine without
    // poppler.
    if (!HaveProgram("pdftotext"))
        GTEST_SKIP() << "poppler-utils reads the PDFs back";
    const QString letter = pdfText("transport-vehicle-invoice.pdf");
    for (const QString& expected : {QString("Placa:"), QString("VOLTEO MACK ROJO 14 M3"),
                                    QString("ESTA FACTURA REQUIERE CONDUCE"),
                                    QString("Codigo de Seguridad : ") + securityCode})
        EXPECT_TRUE(letter.contains(expected)) << expected.toStdString() << "\n" << letter.toStdString();
    const QString roll = pdfText("transport-vehicle-invoice-roll.pdf");
    for (const char* expected : {"Placa:", "VOLTEO MACK ROJO 14 M3"})
        EXPECT_TRUE(roll.contains(expected)) << expected << "\n" << roll.toStdString();
}

QUORBIT_ON_ALL_ENGINES(TransportVehiclePrintPdf);

}  // namespace
