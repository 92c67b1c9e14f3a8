#include "receivables/ui/CreditApplicationPrint.h"

#include "output/ReportPainter.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "receivables/CreditApplicationFixture.h"
#include "receivables/CreditApplicationListReport.h"
#include "receivables/CreditApplicationQuery.h"
#include "schema/SampleTemplates.h"
#include "support/ExternalPrograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The fixture's applications under a temporary fixed folder, printing into a list.
// Set QUORBIT_CREDIT_APPLICATION_PRINT_SAMPLES to a folder to keep the PDFs of the
// form, the note, the list and the acknowledgement there.
class CreditApplicationPrinting : public CreditApplicationTest {
protected:
    void SetUp() override
    {
        CreditApplicationTest::SetUp();
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        session.SettingsFolder = home.path();
        session.CurrentUser = "ANA";
        prompt.watch(db());
        db().execute("UPDATE solicitud_credito SET clt_cedula = ?, clt_direccion = ?, clt_telefono = ?, cob_codigo = ?, "
                     "clt_casa_propia_alquilada = ? WHERE codigo_cliente = ?",
                     {"00112345678", "Calle 5, Los Mina", "809-555-0101", "01", "A", "C1"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_referencia"},
               {"01", "01", "A1", "NEVERA 10 PIES", "NV-10"});
        insert("fiadores_clientes",
               {"cia_codigo", "clt_codigo", "fcl_nombre", "fcl_cedula", "fcl_telefono", "fcl_direccion"},
               {"01", "C1", "PEDRO GOMEZ", "00299999999", "809-555-0202", "Calle Duarte 8"});
        insert("clientes_trabajos",
               {"cia_codigo", "clt_codigo", "tra_codigo", "tra_descripcion", "tra_direccion", "tra_puesto",
                "tra_tiempo", "tra_sueldo"},
               {"01", "C1", 1, "COLMADO EL AMIGO", "Calle 8", "CAJERO", "3 AÑOS", "25000.00"});
        previousOutput = CreditApplicationPrintOutput();
        CreditApplicationPrintOutput() = [this](const ReportDocument& doc, QWidget*) { printed.append(doc); };
    }

    void TearDown() override
    {
        CreditApplicationPrintOutput() = previousOutput;
        qputenv("QUORBIT_HOME", previousHome);
        CreditApplicationTest::TearDown();
    }

    void keep(const ReportDocument& doc, const QString& name)
    {
        const QString pdf = home.filePath(name);
        WriteReportPdf(doc, pdf);
        const QByteArray folder = qgetenv("QUORBIT_CREDIT_APPLICATION_PRINT_SAMPLES");
        if (!folder.isEmpty()) {
            const QString kept = QDir(QString::fromLocal8Bit(folder)).filePath(name);
            QFile::remove(kept);
            QFile::copy(pdf, kept);
        }
    }

    QTemporaryDir home;
    QByteArray previousHome;
    QList<ReportDocument> printed;
    CreditApplicationPrintTarget previousOutput;
};

// "Pagaré" is there only with its template; the note is as tall as the settings say,
// 14 inches without them, and has no blank header above the document.
TEST_P(CreditApplicationPrinting, TheNotePrintsOnItsOwnPaperWithoutHeader)
{
    EXPECT_FALSE(PromissoryNoteTemplateExists());
    WriteSampleTemplates(FixedFolderPath("files"));
    EXPECT_TRUE(PromissoryNoteTemplateExists());
    if (!HaveProgram("soffice"))
        GTEST_SKIP() << "LibreOffice renders the note";

    PrintCreditApplicationNote(*dm, "1", nullptr);
    ASSERT_EQ(printed.size(), 1);
    const ReportDocument& note = printed.at(0);
    EXPECT_EQ(note.name, "Pagaré SCR-1");
    EXPECT_NEAR(note.pageSizeMm.height(), 14 * 25.4, 0.01);
    const ReportItem* page = note.find("ppRichText1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rectMm.top(), 0);
    EXPECT_TRUE(QFile::exists(FixedFolderPath("documentos/pagare notarial SCR-1.rtf")));
    keep(note, "credit-application-note.pdf");
    if (HaveProgram("pdftotext")) {
        const QString text = RunProgram("pdftotext", {home.filePath("credit-application-note.pdf"), "-"}).simplified();
        EXPECT_TRUE(text.contains("JUAN PEREZ")) << text.toStdString();
        EXPECT_FALSE(text.contains('@')) << text.toStdString();
    }

    QFile config(home.filePath("pagarenotarialconfig.txt"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("13\r\n");
    config.close();
    PrintCreditApplicationNote(*dm, "1", nullptr);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_NEAR(printed.at(1).pageSizeMm.height(), 13 * 25.4, 0.01);
}

// Refused printouts show nothing and leave no note behind.
TEST_P(CreditApplicationPrinting, RefusedPrintoutsShowNothing)
{
    WriteSampleTemplates(FixedFolderPath("files"));
    EXPECT_THROW(PrintCreditApplicationNote(*dm, "8", nullptr), UserError);
    EXPECT_THROW(PrintCreditApplicationNote(*dm, "1;2", nullptr), UserError);
    try {
        PrintCreditApplicationForm(*dm, "7", {}, nullptr);
        ADD_FAILURE() << "printed";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Cliente no encontrado.!");
    }
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_FALSE(QDir(FixedFolderPath("documentos")).exists() &&
                 !QDir(FixedFolderPath("documentos")).entryList(QDir::Files).isEmpty());
}

// The form, the list and the acknowledgement, kept as PDFs.
TEST_P(CreditApplicationPrinting, TheFormAndTheListsPrint)
{
    PrintCreditApplicationForm(*dm, "1", {"COBRADOR DE EJEMPLO", "VENDEDOR DE EJEMPLO", "Pendiente"}, nullptr);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.at(0).name, "Solicitud de crédito SCR-1");
    EXPECT_TRUE(printed.at(0).texts().contains("(01) COBRADOR DE EJEMPLO"));
    keep(printed.at(0), "credit-application-form.pdf");

    CreditApplicationFilter all;
    all.state = CreditApplicationStateChoice::All;
    all.dateFrom = "01/03/2024";
    all.dateTo = "31/03/2024";
    const QList<Row> rows = ReadCreditApplications(ctx(), all, CreditApplicationListing::Consult, false);
    const CreditApplicationListCaptions captions =
        ReadCreditApplicationListCaptions(ctx(), "Todas", CreditApplicationDateRange(all));
    keep(RenderCreditApplicationList(rows, captions, CreditApplicationListKind::List), "credit-application-list.pdf");
    keep(RenderCreditApplicationList(rows, captions, CreditApplicationListKind::Acknowledgement),
         "credit-application-acknowledgement.pdf");
    if (!HaveProgram("pdftotext"))
        GTEST_SKIP() << "poppler-utils reads the PDFs back";
    const QString list = RunProgram("pdftotext", {"-layout", home.filePath("credit-application-list.pdf"), "-"});
    EXPECT_TRUE(list.contains("Reporte de Solicitudes de Creditos")) << list.toStdString();
    EXPECT_TRUE(list.contains("Total general")) << list.toStdString();
}

QUORBIT_ON_ALL_ENGINES(CreditApplicationPrinting);

}  // namespace
}  // namespace quorbit::test
