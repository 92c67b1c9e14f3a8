#include "output/RecordingFiscalPrinter.h"
#include "returns/ReturnsFixture.h"
#include "returns/ui/TFProDevoluciones.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample company at its e-CF location, which prints "FISCAL", with the tax
// authority's double; its invoice FT 1 and the return DV 1 of one unit saved against
// it (e-NCF E340000000007, pending, not printed), whose type posts at print. The
// returns window opens on the return with a recording fiscal printer of the kind that
// puertopvta.txt names, printer id IMP-1; its report is recorded.
class ReturnsWindowFiscal : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "FISCAL";
        s.LocationDescription = "PRINCIPAL";
        s.SettingsFolder = settings.path();
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        CreateSampleInvoiceToReturn(db());
        db().execute("UPDATE tipos_documentos SET tdo_autorizar = ?, tdo_autorizar_imprimir = ? WHERE cia_codigo = ? "
                     "AND tdo_codigo = ?",
                     {"S", "N", "01", "DV"});
        for (const qint64 number : {1, 2, 3})
            saveReturn(number);
        // The Epson's copy characters: the E34 return against the E31 invoice finds the
        // row of the NCF types they count as.
        db().insert(BaseTable("equivalencia_impresion_fiscal"),
                    Row{{"cia_codigo", "01"}, {"ncf_codigo", "B04"}, {"cantidad_copia", 0},
                        {"ncf_codigo_referencia", "B01"}, {"chr1", 65}, {"chr2", 66}});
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

    // A return of one unit, pending and not printed, e-NCF E34000000000<6 + number>.
    void saveReturn(qint64 number)
    {
        const QDate today = db().serverDate();
        const QString ncf = QStringLiteral("E3400000000%1").arg(6 + number, 2, 10, QLatin1Char('0'));
        db().insert(BaseTable("devoluciones_ventas"), SampleReturnRow("DV", number, today, ncf));
        db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow("DV", number, today));
    }

    // The window opened on the return with a new recording printer of the model that
    // puertopvta.txt names. The Epson's last number moves on with the note unless
    // `neverReady`: then it never reports ready.
    void open(const QString& model, qint64 number = 1, bool neverReady = false)
    {
        window.reset();
        reports.clear();
        auto maker = std::make_unique<RecordingPrinterMaker>();
        epson = maker->epson;
        vmax = maker->vmax;
        dascom = maker->dascom;
        epson->lastNifAnswers = {"100", "101"};
        if (neverReady)
            epson->readyForCommands = 0;
        QFile ports(settings.filePath("puertopvta.txt"));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write(QStringLiteral("%1\r\nx\r\ny\r\n2\r\nIMP-1\r\n%2\r\nCOM3\r\n")
                        .arg(dir.filePath("ticket"), model)
                        .toUtf8());
        ports.close();
        s.PresetDocumentType = "DV";
        s.PresetDocumentNumber = number;
        window = std::make_unique<TFProDevoluciones>(dm, nullptr, std::move(maker));
        window->outputReport = [this](const ReportDocument& doc) { reports << doc; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(window->findChild<QLineEdit*>("editdev_codigo")->text(), QString::number(number));
    }

    void print() { window->findChild<QPushButton*>("btnImprimir")->click(); }

    QString printedMark(qint64 number = 1)
    {
        return db().scalar("SELECT dev_impresa FROM devoluciones_ventas WHERE tdo_codigo = ? AND dev_codigo = ?",
                           {"DV", number})
            .toString();
    }
    int audits()
    {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ?",
                           {"errorimpresionfiscal", "DV"})
            .toInt();
    }

    // Fiscal documents and non-fiscal copies each device has printed.
    int fiscalNotes() const
    {
        int notes = int(epson->commandsOf(0x0A, 0x01).size());
        for (const QString& call : vmax->calls)
            notes += call.startsWith("AbrirCFC(") ? 1 : 0;
        for (const QByteArray& command : dascom->sent)
            notes += command.startsWith("iS0") ? 1 : 0;
        return notes;
    }
    int vmaxCopies() const { return int(vmax->calls.count("AbrirDNF()")); }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    QTemporaryDir settings;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    // The devices of the window's printer maker; the VMAX's number comes back blank.
    std::shared_ptr<RecordingEpson> epson;
    std::shared_ptr<RecordingVmax> vmax;
    std::shared_ptr<RecordingDascom> dascom;
    std::unique_ptr<TFProDevoluciones> window;
    QList<ReportDocument> reports;
};

// "Imprimir" at a fiscal location sends one fiscal credit note on the printer of the
// window's kind and marks the return printed; the next "Imprimir" sends no second
// one: VMAX prints its non-fiscal copy, Epson and DASCOM the report.
TEST_P(ReturnsWindowFiscal, ImprimirSendsOneFiscalNoteThenTheCopyOrTheReport)
{
    struct Kind {
        const char* model;
        qint64 number;  // each kind prints a return of its own
        bool copyOnSecondPrint;
    };
    for (const Kind& k : {Kind{"EPSON", 1, false}, Kind{"STAR", 2, true}, Kind{"DASCOM", 3, false}}) {
        SCOPED_TRACE(k.model);
        open(k.model, k.number);
        print();
        EXPECT_EQ(fiscalNotes(), 1) << prompt.shown.join(" | ").toStdString();
        EXPECT_TRUE(reports.isEmpty());
        EXPECT_EQ(printedMark(k.number), "S");

        print();
        EXPECT_EQ(fiscalNotes(), 1);
        EXPECT_EQ(vmaxCopies(), k.copyOnSecondPrint ? 1 : 0);
        EXPECT_EQ(reports.size(), k.copyOnSecondPrint ? 0 : 1);
        EXPECT_EQ(audits(), 0);
    }
}

// An Epson printer that never reports ready: the print stops after the short wait
// with its message and audit row, nothing is sent and the return is not marked.
TEST_P(ReturnsWindowFiscal, AnEpsonThatNeverAnswersStopsThePrintWithItsMessage)
{
    open("EPSON", 1, true);
    print();
    EXPECT_TRUE(prompt.shown.contains("La impresora fiscal no responde.")) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(audits(), 1);
    EXPECT_TRUE(epson->commands.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(printedMark(), "N");
}

QUORBIT_ON_ALL_ENGINES(ReturnsWindowFiscal);

}  // namespace
