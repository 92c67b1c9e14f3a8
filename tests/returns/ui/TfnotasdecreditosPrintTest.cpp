#include "ecf/EcfStateRecord.h"
#include "ecf/ReturnEcfIssue.h"
#include "output/RecordingFiscalPrinter.h"
#include "output/ReportPainter.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/Tfnotasdecreditos.h"
#include "platform/ui/RuleGrid.h"
#include "returns/ReturnsFixture.h"
#include "returns/ui/FailedPrintChecks.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/ExternalPrograms.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class NoPause : public EcfSleeper {
public:
    void pause(int) override {}
};

// The sample company at its e-CF location (test environment, a throwaway certificate)
// with the tax authority's double and its invoice FT 1 (E310000000001, net 1,398.30 on
// credit); the credit-note type NC posts at print. The credit-note window records its
// reports.
class CreditNoteWindowPrint : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.CompanyTaxRate = 18;
        s.UserIsAdministrator = false;
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        s.SettingsFolder = settings.path();
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        SendEcfAtOnce(db());
        CreateSampleInvoiceToReturn(db());
        // The note's creator and the invoice's, told apart under "Realizada Por".
        for (const auto& [code, name] : {std::pair{"ADMIN", "ANA PEREZ"}, std::pair{"LUIS", "LUIS GOMEZ"}})
            db().insert(BaseTable("usuarios"), Row{{"usr_codigo", code}, {"usr_nombre", name}, {"cia_codigo", "01"}});
        db().execute("UPDATE facturas SET usr_codigo_add = ? WHERE tdo_codigo = ? AND fac_codigo = ?", {"LUIS", "FT", 1});
        db().execute("UPDATE tipos_documentos SET tdo_autorizar = ?, tdo_autorizar_imprimir = ? WHERE cia_codigo = ? "
                     "AND tdo_codigo = ?",
                     {"S", "N", "01", "NC"});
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

    void open(std::unique_ptr<RecordingPrinterMaker> maker = std::make_unique<RecordingPrinterMaker>())
    {
        window = std::make_unique<Tfnotasdecreditos>(dm, nullptr, std::move(maker));
        window->ecfSleeper = &sleeper;
        window->outputReport = [this](const ReportDocument& doc) { reports << doc; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    RuleGrid* grid() { return qobject_cast<RuleGrid*>(window->findChild<ReturnDetailGrid*>()->table()); }

    void type(const char* name, const QString& value)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(value);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Enters the credit note of 500.00 + 90.00 against FT 1 and saves it.
    void enterAndSave()
    {
        type("editTdo_codigo", "NC");
        edit("editdev_fecha")->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        type("edittdo_codigo_referencia", "FT");
        type("editfac_codigo_referencia", "1");
        ASSERT_EQ(prompt.shown, QStringList());
        grid()->setFocus();
        grid()->moveCursor(0, ReturnDetailGrid::ColPrice);
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClick(grid(), Qt::Key_5);
        QTest::keyClicks(QApplication::focusWidget(), "00");
        grid()->commitEditor();
        type("editdev_concepto", "DESCUENTO POR PRONTO PAGO");
        type("Editfpa_codigo", "CA");
        type("editcaj_codigo", "01");
        prompt.clear();
        button("btnGrabar")->click();
        ASSERT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
        prompt.clear();
    }

    std::optional<Row> header()
    {
        return db().row("SELECT * FROM devoluciones_ventas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                        "AND dev_codigo = ?",
                        {"01", "01", "NC", 1});
    }
    Money invoiceBalance()
    {
        return Money::fromVariant(db().scalar(
            "SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?", {"FT", 1}));
    }
    static QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name);
        return item ? item->text : QStringLiteral("<none>");
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    QTemporaryDir settings;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    NoPause sleeper;
    std::unique_ptr<Tfnotasdecreditos> window;
    QList<ReportDocument> reports;
};

// The credit note of 500.00 + 90.00 entered and saved through the window, then
// "Imprimir": its e-CF issued against the double, posted (the invoice's receivable
// credited), marked printed and shown on the credit-note layout; a second "Imprimir"
// sends nothing. The first print's PDF is written; set QUORBIT_CREDIT_NOTE_PRINT_SAMPLE
// to a file path to keep the picture of its first page (docs/).
TEST_P(CreditNoteWindowPrint, EnteredSavedPrintedAndPosted)
{
    open();
    enterAndSave();
    ASSERT_EQ(header()->text("dev_estado"), "P");
    EXPECT_EQ(header()->money("dev_neto"), Money::parse("590"));
    const Money before = invoiceBalance();

    button("btnImprimir")->click();
    ASSERT_EQ(reports.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(header()->text("dev_estado"), "A");
    EXPECT_EQ(header()->text("dev_impresa"), "S");
    EXPECT_EQ(invoiceBalance(), before - Money::parse("590"));
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    const std::optional<Row> record = OpenEcfEstado(dm, "NC", 1);
    ASSERT_TRUE(record);
    const QString url = record->text("url_imagen_qr").trimmed();
    ASSERT_FALSE(url.isEmpty());

    const ReportDocument doc = reports[0];  // a copy: the second print grows the list
    EXPECT_EQ(header()->text("usr_codigo_add"), "ADMIN");
    const QString creator = "ANA PEREZ";
    const struct {
        const char* item;
        QString text;
    } cases[] = {
        {"dbFac_Codigo_Referencia", "1"},
        {"lblncfafectado", "E310000000001"},
        {"dbDde_Subtotal", "500.00"},
        {"dbDde_Impuesto", "90.00"},
        {"dbDde_Neto", "590.00"},
        {"lblusuario", creator},
        {"pp2DBarCode1", url},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(doc, c.item).trimmed(), c.text) << c.item;
    EXPECT_EQ(doc.texts().count("NCF Afectado"), 1);
    EXPECT_EQ(doc.texts().count("Realizada Por"), 1);

    button("btnImprimir")->click();
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    EXPECT_EQ(invoiceBalance(), before - Money::parse("590"));

    const QString pdf = dir.filePath("nota-de-credito.pdf");
    WriteReportPdf(doc, pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm"))
        GTEST_SKIP() << "poppler-utils read and render the PDF";
    const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected : {QString("NCF Afectado"), QString("E310000000001"), QString("500.00"),
                                    QString("90.00"), QString("590.00"), QString("ANA PEREZ"), QString("Realizada Por")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    RunProgram("pdftoppm", {"-r", "150", "-f", "1", "-l", "1", "-png", pdf, dir.filePath("pagina")});
    const QStringList pages = QDir(dir.path()).entryList({"pagina*.png"});
    ASSERT_EQ(pages.size(), 1);
    if (const QByteArray keep = qgetenv("QUORBIT_CREDIT_NOTE_PRINT_SAMPLE"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(dir.filePath(pages[0]), QString::fromLocal8Bit(keep));
    }
}

// At a location that prints "FISCAL", with the DASCOM printer that puertopvta.txt
// names ready, the credit note goes out as the printer's credit note, not the report,
// and is marked printed; the next "Imprimir" prints the report and sends no second note.
TEST_P(CreditNoteWindowPrint, AtAFiscalLocationTheNoteGoesToThePrinterOnce)
{
    s.LocationPrintType = "FISCAL";
    QFile ports(settings.filePath("puertopvta.txt"));
    ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
    ports.write(
        QStringLiteral("%1\r\nx\r\ny\r\n2\r\nIMP-1\r\nDASCOM\r\nCOM3\r\n").arg(dir.filePath("ticket")).toUtf8());
    ports.close();
    auto maker = std::make_unique<RecordingPrinterMaker>();
    const std::shared_ptr<RecordingDascom> dascom = maker->dascom;
    open(std::move(maker));
    enterAndSave();

    button("btnImprimir")->click();
    EXPECT_TRUE(reports.isEmpty()) << prompt.shown.join(" | ").toStdString();
    QStringList sent;
    for (const QByteArray& command : dascom->sent)
        sent << QString::fromLatin1(command);
    ASSERT_EQ(sent.size(), 11) << sent.join("\n").toStdString();
    EXPECT_EQ(sent.first(), "iS0EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    EXPECT_EQ(sent.mid(9), QStringList({"@No. NC: NC-1   Aplicado a: FT-1", "199"}));
    EXPECT_EQ(header()->text("dev_estado"), "A");
    EXPECT_EQ(header()->text("dev_impresa"), "S");

    button("btnImprimir")->click();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(dascom->sent.size(), 11);
}

// "Imprimir" whose e-CF the reception service refuses, after the print posted the
// note: the message says the note was recorded; "Imprimir" answers again, "Limpiar"
// empties the window and it closes: nothing leaves it stuck.
TEST_P(CreditNoteWindowPrint, AFailedPrintLeavesTheWindowUsable)
{
    open();
    enterAndSave();
    double_->setAnswer(DgiiService::Reception, DgiiAnswer::text("error", 500));
    ExpectUsableAfterFailedPrint(
        *window, prompt, reports,
        QString::fromUtf8("La nota de crédito NC-1 fue registrada, pero no se pudo imprimir: "));
    EXPECT_EQ(header()->text("dev_estado"), "A");
}

QUORBIT_ON_ALL_ENGINES(CreditNoteWindowPrint);

}  // namespace
