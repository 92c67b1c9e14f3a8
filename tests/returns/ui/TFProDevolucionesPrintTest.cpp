#include "ecf/EcfMonitor.h"
#include "ecf/EcfStateRecord.h"
#include "ecf/ReturnEcfIssue.h"
#include "output/RecordingFiscalPrinter.h"
#include "output/ReportPainter.h"
#include "returns/ReturnPrint.h"
#include "returns/ReturnsFixture.h"
#include "returns/ui/FailedPrintChecks.h"
#include "returns/ui/TFProDevoluciones.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/ExternalPrograms.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class RecordingSleeper : public EcfSleeper {
public:
    void pause(int milliseconds) override { pauses << milliseconds; }
    QList<int> pauses;
};

// The sample company at its e-CF location (test environment, a throwaway certificate)
// with the tax authority's double, its invoice FT 1 and the return DV 1 of one unit
// saved against it (e-NCF E340000000007, pending, not printed), whose type posts at
// print. The returns window is opened on the return; its report is recorded.
class ReturnsWindowPrint : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        s.SettingsFolder = settings.path();
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        SendEcfAtOnce(db());
        CreateSampleInvoiceToReturn(db());
        db().execute("UPDATE tipos_documentos SET tdo_autorizar = ?, tdo_autorizar_imprimir = ? WHERE cia_codigo = ? "
                     "AND tdo_codigo = ?",
                     {"S", "N", "01", "DV"});
        const QDate today = db().serverDate();
        db().insert(BaseTable("devoluciones_ventas"), SampleReturnRow("DV", 1, today, "E340000000007"));
        db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow("DV", 1, today));
        ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
    }

    void TearDown() override
    {
        window.reset();
        authority.reset();
        double_.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // The window opened on the return, as the e-CF monitor hands it over (in the
    // action's mode when one is given).
    void open(std::optional<EcfHandOverAction> action = std::nullopt)
    {
        s.EcfResendMode = action == EcfHandOverAction::Resend;
        s.EcfReplaceMode = action == EcfHandOverAction::Renumber;
        s.PresetDocumentType = "DV";
        s.PresetDocumentNumber = 1;
        window = std::make_unique<TFProDevoluciones>(dm, nullptr, std::make_unique<RecordingPrinterMaker>());
        window->ecfSleeper = &sleeper;
        window->outputReport = [this](const ReportDocument& doc) { reports << doc; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(window->findChild<QLineEdit*>("editdev_codigo")->text(), "1");
    }

    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    std::optional<Row> header()
    {
        return db().row("SELECT * FROM devoluciones_ventas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                        "AND dev_codigo = ?",
                        {"01", "01", "DV", 1});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    QTemporaryDir settings;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    RecordingSleeper sleeper;
    std::unique_ptr<TFProDevoluciones> window;
    QList<ReportDocument> reports;
};

// "Imprimir" on the saved return: posted (stock back, the returned quantity on the
// invoice, the receivable credited), its e-CF issued against the double, the report
// shown with the stamp, whose QR code, read back from the PDF's first page, is the
// stamp URL. A second "Imprimir" sends nothing.
// Set QUORBIT_RETURN_PRINT_SAMPLE to a file path to keep the first page's picture (docs/).
TEST_P(ReturnsWindowPrint, ImprimirPostsIssuesAndPrintsTheStampedReport)
{
    open();
    button("btnImprimir")->click();
    ASSERT_EQ(reports.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(header()->text("dev_estado"), "A");
    EXPECT_EQ(header()->text("dev_impresa"), "S");
    EXPECT_DOUBLE_EQ(db().scalar("SELECT dfa_cantidad_devuelta FROM facturas_detalle WHERE tdo_codigo = ? AND "
                                 "fac_codigo = ?",
                                 {"FT", 1})
                         .toDouble(),
                     1);
    EXPECT_EQ(Money::fromVariant(db().scalar(
                  "SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?", {"FT", 1})),
              Money::parse("1398.30") - Money::parse("466.10"));
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    const std::optional<Row> record = OpenEcfEstado(dm, "DV", 1);
    ASSERT_TRUE(record);
    const QString url = record->text("url_imagen_qr").trimmed();
    ASSERT_FALSE(url.isEmpty());
    EXPECT_EQ(reports[0].find("pp2DBarCode1")->text, url);

    button("btnImprimir")->click();
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);

    const QString pdf = dir.filePath("devolucion.pdf");
    WriteReportPdf(reports[0], pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm") || !HaveProgram("zbarimg"))
        GTEST_SKIP() << "poppler-utils and zbar-tools read the PDF back";
    const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected : {QString("Devolucion No.:"), QString("EMPRESA CLIENTE DE EJEMPLO"),
                                    QString("NCF Afectado: E310000000001"), QString("466.10"),
                                    record->text("codigo_seguridad").trimmed()})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    RunProgram("pdftoppm", {"-r", "150", "-f", "1", "-l", "1", "-png", pdf, dir.filePath("pagina")});
    const QStringList pages = QDir(dir.path()).entryList({"pagina*.png"});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", dir.filePath(pages[0])}).trimmed(), url);
    if (const QByteArray keep = qgetenv("QUORBIT_RETURN_PRINT_SAMPLE"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(dir.filePath(pages[0]), QString::fromLocal8Bit(keep));
    }
}

// A return the authority rejected shows the red panel with its message and prints
// nothing; "Ok" hides the panel.
TEST_P(ReturnsWindowPrint, ARejectedReturnShowsThePanelInsteadOfPrinting)
{
    db().insert(BaseTable("ecf_estados"), Row{{"cia_codigo", "01"},
                                              {"loc_codigo", "01"},
                                              {"tdo_codigo", "DV"},
                                              {"fac_codigo", 1},
                                              {"estatus_proceso", " Rechazado "},
                                              {"mensaje", "Comprobante con errores de formato"},
                                              {"fac_estado", "2"}});
    open();
    button("btnImprimir")->click();
    QWidget* panel = window->findChild<QWidget*>("paneldgii");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("memodgii")->toPlainText(), "Comprobante con errores de formato");
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(header()->text("dev_estado"), "P");
    EXPECT_EQ(double_->requests().size(), 0);
    button("BitBtn7")->click();
    EXPECT_FALSE(panel->isVisible());
}

// " R eNCF" sends the return once and ends by printing it without a second send.
TEST_P(ReturnsWindowPrint, ResendPrintsWithoutSendingAgain)
{
    open(EcfHandOverAction::Resend);
    prompt.queueAnswer(true);
    button("btnReenviarencf")->click();
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    ASSERT_EQ(reports.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(reports[0].find("pp2DBarCode1")->text, OpenEcfEstado(dm, "DV", 1)->text("url_imagen_qr").trimmed());
    EXPECT_EQ(header()->text("dev_impresa"), "S");
    EXPECT_EQ(header()->text("dev_estado"), "A");
}

// An issue that ended without sending stops "Imprimir": nothing shown or marked; the
// next "Imprimir" sends and prints.
TEST_P(ReturnsWindowPrint, AnIssueThatDidNotSendLeavesTheReturnForTheNextPrint)
{
    double_->setAnswer(DgiiService::Reception, DgiiAnswer::text("error", 500));
    open();
    button("btnImprimir")->click();
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(header()->text("dev_impresa"), "N");
    ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
    button("btnImprimir")->click();
    EXPECT_EQ(reports.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(header()->text("dev_impresa"), "S");
}

// "Imprimir" whose e-CF the reception service refuses, after the print posted the
// return: the message says the return was recorded, in the invoice's words; then
// "Imprimir" answers again, "Limpiar" empties the window and it closes: nothing leaves
// it stuck.
TEST_P(ReturnsWindowPrint, AFailedPrintLeavesTheWindowUsable)
{
    double_->setAnswer(DgiiService::Reception, DgiiAnswer::text("error", 500));
    open();
    ExpectUsableAfterFailedPrint(*window, prompt, reports,
                                 QString::fromUtf8("La devolución DV-1 fue registrada, pero no se pudo imprimir: "));
    EXPECT_EQ(header()->text("dev_estado"), "A");
}

QUORBIT_ON_ALL_ENGINES(ReturnsWindowPrint);

}  // namespace
