#include "ecf/ui/TFConsultaEstadosECF_Estados.h"

#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "ecf/TaxAuthorityClient.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "invoicing/ui/InvoicingWindows.h"
#include "platform/Notices.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/SearchPageModel.h"
#include "session/ui/ChildWindows.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QString kNotAllowed = QStringLiteral("STOP!!! Estatus actual no permitido para esa operacion.");
const QString kNoEncf =
    QStringLiteral("STOP!!! No puede reenviar una factura sin eNCF. Por favor, haga clic en Reasignar eNCF.");

// A timer whose ticks the test fires.
class TestTimer : public MonitorTimer {
public:
    void setInterval(int ms) override { m_interval = ms; }
    int interval() const override { return m_interval; }
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

private:
    int m_interval = 0;
    bool m_active = false;
};

class RecordingOpener : public UrlOpener {
public:
    bool open(const QString& url) override
    {
        opened << url;
        return true;
    }
    QStringList opened;
};

// The sample company at its e-CF location 01, which only queues its e-CF, a
// throwaway certificate and the tax authority played by its double; two credit
// fiscal invoices FT saved as the invoice screen saves them, and the monitor opened
// in a main window's MDI area beside the re-issue screen it hands documents to.
class EcfMonitorScreen : public DatabaseTest {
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
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion, loc_rnc, loc_tipo_impresion, "
                     "par_loc_ecf) VALUES (?, ?, ?, ?, ?, ?)",
                     {"01", "02", "SUCURSAL", "999000004", "FISCAL", "S"});
        dgii = std::make_unique<TaxAuthorityDouble>();
        ASSERT_TRUE(dgii->listening());
        authority = std::make_unique<TaxAuthorityScope>(*dgii);

        first = saveFiscalInvoice();
        second = saveFiscalInvoice();

        RegisterInvoicingWindows(registry, dm);
        registry.add("TFConsultaEstadosECF_Estados", [this](QWidget* parent) -> QWidget* {
            EcfMonitorPorts ports;
            auto t = std::make_unique<TestTimer>();
            timer = t.get();
            ports.timer = std::move(t);
            ports.urlOpener = opener;
            ports.pause = [](int) { QTest::qWait(5); };
            return new TFConsultaEstadosECF_Estados(dm, registry, std::move(ports), parent);
        });
        area = new QMdiArea;
        main.setCentralWidget(area);
        main.show();
    }

    void TearDown() override
    {
        for (QMdiSubWindow* sub : area->subWindowList())
            sub->close();
        QTest::qWait(5);
        authority.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    qint64 saveFiscalInvoice()
    {
        SaleDocument doc = SampleFiscalCreditInvoice();
        // Dated the server's day, which the monitor lists by default.
        doc.fac_fecha = db().serverDate();
        Notices notices;
        return SaveInvoice(dm, doc, SampleFiscalCreditInvoiceTotals(), std::nullopt, notices).number;
    }

    // The invoice's e-CF issued and left in the send queue, as the company does.
    void queue(qint64 number)
    {
        EcfIssueValues v;
        ASSERT_TRUE(GenerareNCF(dm, "S", "N", "FT", QString::number(number), v));
        prompt.clear();
    }

    TFConsultaEstadosECF_Estados& monitor()
    {
        if (!m_monitor) {
            m_monitor = qobject_cast<TFConsultaEstadosECF_Estados*>(
                ShowChildForm(dm, registry, area, "TFConsultaEstadosECF_Estados"));
        }
        return *m_monitor;
    }
    void search(EcfStateFilter state)
    {
        monitor().findChild<QComboBox*>("cbOpciones")->setCurrentIndex(int(state));
        monitor().findChild<QPushButton*>("SpeedButton1")->click();
    }
    QList<qint64> listed()
    {
        QList<qint64> numbers;
        for (const Row& r : monitor().listedRows())
            numbers << r.integer("fac_codigo");
        return numbers;
    }
    int rowOf(qint64 number) { return int(listed().indexOf(number)); }
    void click(const char* name) { monitor().findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    QString memo(const char* name) { return monitor().findChild<QPlainTextEdit*>(QString::fromLatin1(name))->toPlainText(); }

    Row record(qint64 number, const QString& type = "FT", const QString& location = "01")
    {
        return db().row("SELECT * FROM ecf_estados WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                        "fac_codigo = ?",
                        {"01", location, type, number})
            .value_or(Row());
    }
    int openWindows(const QString& objectName)
    {
        int open = 0;
        for (QMdiSubWindow* sub : area->subWindowList())
            open += sub->isVisible() && sub->widget() && sub->widget()->objectName() == objectName ? 1 : 0;
        return open;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    std::unique_ptr<TaxAuthorityDouble> dgii;
    std::unique_ptr<TaxAuthorityScope> authority;
    WindowRegistry registry;
    QMainWindow main;
    QMdiArea* area = nullptr;
    TestTimer* timer = nullptr;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    TFConsultaEstadosECF_Estados* m_monitor = nullptr;
    qint64 first = 0;
    qint64 second = 0;
};

TEST_P(EcfMonitorScreen, CreationTakesThePeriodAndChecksTheSettings)
{
    db().execute("UPDATE companias SET cia_frecuencia_envio = ? WHERE cia_codigo = ?", {2, "01"});
    db().execute("UPDATE localidades SET clavecertificado = ? WHERE cia_codigo = ? AND loc_codigo = ?", {"", "01", "01"});
    TFConsultaEstadosECF_Estados& w = monitor();
    EXPECT_EQ(timer->interval(), 7'200'000);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(s.EcfAutomaticMode);
    EXPECT_TRUE(prompt.contains("!!Error!! Debe Proveer una Clave de Certificado Valida.."));
    auto* locations = w.findChild<QComboBox*>("dbllocalidad");
    ASSERT_EQ(locations->count(), 2);
    EXPECT_EQ(locations->currentData().toString(), "01");
    EXPECT_TRUE(w.listedRows().isEmpty());
}

// A saved and queued invoice is listed under "Pendientes"; its row shows the stamp
// URL, its QR image, and the web button opens the stored address.
TEST_P(EcfMonitorScreen, APendingInvoiceIsListedWithItsStamp)
{
    queue(first);
    search(EcfStateFilter::Pending);
    ASSERT_TRUE(listed().contains(first));
    monitor().selectRow(rowOf(first));
    const Row r = record(first);
    const QString url = r.text("url_imagen_qr").trimmed();
    ASSERT_FALSE(url.isEmpty());
    EXPECT_EQ(memo("memoUrl"), url);
    const QImage qr = monitor().qrImage();
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(qr.width(), qr.height());
    EXPECT_EQ(qr.pixelColor(0, 0), QColor(Qt::white));  // the quiet zone
    click("SpeedButton3");
    EXPECT_EQ(opener->opened, QStringList({url}));

    // An address that is not a web one is never handed to the shell.
    db().execute("UPDATE ecf_estados SET url_imagen_qr = ? WHERE fac_codigo = ?", {"C:\\quorbit\\x.exe", first});
    search(EcfStateFilter::Pending);
    monitor().selectRow(rowOf(first));
    click("SpeedButton3");
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(prompt.shown.size(), 1);
}

// A pending invoice shows why it is pending: "Pendiente" under ESTATUS whether it was
// queued or its send could not reach the tax authority, whose reason its message
// keeps; its e-NCF is read whole in the grid.
TEST_P(EcfMonitorScreen, APendingInvoiceShowsWhyItIsPending)
{
    struct Case {
        const char* name;
        const char* sendOnline;
        const char* host;     // the tax authority's host for the attempt; the double when null
        const char* message;  // the start of the row's message shown under the grid
    };
    const QList<Case> cases = {
        {"queued", "N", nullptr, ""},
        {"host not found", "S", "https://dgii.invalid",
         "No se pudo conectar con el servidor de la DGII (Could not resolve host: dgii.invalid"},
    };
    const QList<qint64> numbers = {first, second};
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString before = EcfTaxAuthorityHosts().ecf;
        if (c.host)
            EcfTaxAuthorityHosts().ecf = QString::fromLatin1(c.host);
        EcfIssueValues v;
        EXPECT_TRUE(GenerareNCF(dm, "S", c.sendOnline, "FT", QString::number(numbers[i]), v));
        EcfTaxAuthorityHosts().ecf = before;
        prompt.clear();

        search(EcfStateFilter::Pending);
        const int row = rowOf(numbers[i]);
        ASSERT_GE(row, 0);
        monitor().selectRow(row);
        auto* grid = monitor().findChild<QTableView*>("DBGrid1");
        const QAbstractItemModel* model = grid->model();
        int status = -1;
        int encf = -1;
        for (int col = 0; col < model->columnCount(); ++col) {
            const QString title = model->headerData(col, Qt::Horizontal).toString();
            status = title == "ESTATUS" ? col : status;
            encf = title == "eCF" ? col : encf;
        }
        ASSERT_GE(status, 0);
        ASSERT_GE(encf, 0);
        EXPECT_EQ(model->index(row, status).data().toString(), "Pendiente");
        const QString message = memo("DBMemo2");
        if (*c.message) {
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(")")) << message.toStdString();
        } else {
            EXPECT_EQ(message, "");
        }

        // The e-NCF's 13 characters fit its column as the grid draws a cell: the text
        // between the margins either side.
        const QString ncf = model->index(row, encf).data().toString();
        EXPECT_EQ(ncf.size(), 13);
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        EXPECT_GE(grid->columnWidth(encf), QFontMetrics(grid->font()).horizontalAdvance(ncf) + 2 * margin)
            << ncf.toStdString();
    }
}

// "Reenviar eNCF" by hand: an accepted and sent row is refused; a pending invoice
// opens the re-issue screen with the hand-over, whose "R eNCF" sends it; "Buscar"
// then shows it accepted.
TEST_P(EcfMonitorScreen, ResendOpensTheReissueScreenForTheSelectedInvoice)
{
    queue(first);
    search(EcfStateFilter::Pending);
    monitor().selectRow(rowOf(first));
    click("SpeedButton8");
    EXPECT_EQ(openWindows("FProFacturasBatch"), 1);
    EXPECT_EQ(s.CurrentLocation, "01");
    EXPECT_TRUE(s.PresetDocumentLocation.isEmpty());
    auto* batch = area->activeSubWindow()->widget();
    auto* step = batch->findChild<QPushButton*>("btn_ecf");
    ASSERT_TRUE(step && step->isVisible());
    prompt.queueAnswer(true);
    step->click();
    EXPECT_GE(dgii->count(DgiiService::Reception), 1);
    CloseChildWindow(batch);
    QTest::qWait(5);
    EXPECT_EQ(s.CurrentLocation, "01");

    prompt.clear();
    search(EcfStateFilter::Accepted);
    EXPECT_EQ(listed(), QList<qint64>({first}));
    EXPECT_EQ(record(first).text("fac_estado"), "1");
    monitor().selectRow(0);
    click("SpeedButton8");
    EXPECT_EQ(prompt.shown, QStringList({kNotAllowed}));
}

// A return of another location goes to the returns window, which this program does
// not have yet: nothing opens and the session stays at its location.
TEST_P(EcfMonitorScreen, AReturnsWindowThatIsMissingLeavesTheSessionAsItWas)
{
    db().execute("INSERT INTO ecf_estados (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, comprobante, enviar_sn, "
                 "estatus_proceso, fac_estado, fac_fecha) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {"01", "02", "DV", 5, "E340000000005", "S", "Rechazado", "2", db().serverDate()});
    search(EcfStateFilter::Rejected);
    ASSERT_EQ(listed(), QList<qint64>({5}));
    monitor().selectRow(0);
    click("SpeedButton2");
    EXPECT_EQ(prompt.shown, QStringList({"Opción no disponible."}));
    EXPECT_EQ(s.CurrentLocation, "01");
    EXPECT_EQ(s.LocationPrintType, "NOFISCAL");
    EXPECT_FALSE(s.EcfReplaceMode);
    EXPECT_TRUE(s.PresetDocumentType.isEmpty());
}

// "Automático" over three pending invoices, one without e-NCF: the other two are sent
// once each without a word, the refusal goes to Memo1, the rows in process are
// checked again; a tick of the timer checks only those still in process.
TEST_P(EcfMonitorScreen, TheAutomaticModeSendsThePendingAndRechecksThoseInProcess)
{
    queue(first);
    queue(second);
    db().execute("INSERT INTO ecf_estados (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, comprobante, enviar_sn, "
                 "estatus_proceso, fac_estado, fac_fecha) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {"01", "01", "FT", 99, "", "N", "Pendiente", "P", db().serverDate()});
    // Both sends leave the invoices in process; the first re-check still does, the
    // second accepts; every later answer accepts.
    for (int i = 0; i < 3; ++i)
        dgii->queueAnswer(DgiiService::Status, TaxAuthorityDouble::statusInProcess());
    dgii->setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted());

    TFConsultaEstadosECF_Estados& w = monitor();
    prompt.clear();
    click("Automatico");
    EXPECT_TRUE(w.automaticMode());
    EXPECT_TRUE(s.EcfAutomaticMode);
    EXPECT_EQ(w.findChild<QPushButton*>("Automatico")->text(), "Detener");
    EXPECT_EQ(w.findChild<QLabel*>("AUTOMAT")->text(), "Envío automático");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(dgii->count(DgiiService::Reception), 2);
    EXPECT_EQ(dgii->count(DgiiService::Status), 4);
    EXPECT_TRUE(memo("Memo1").contains(kNoEncf));
    EXPECT_EQ(record(first).text("fac_estado"), "3");
    EXPECT_EQ(record(second).text("fac_estado"), "1");
    EXPECT_EQ(record(99).text("enviar_sn"), "N");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(w.findChild<QComboBox*>("cbOpciones")->currentIndex(), int(EcfStateFilter::InProcess));
    EXPECT_EQ(listed(), QList<qint64>({first}));
    EXPECT_FALSE(w.findChild<QPushButton*>("SpeedButton1")->isEnabled());
    EXPECT_EQ(s.CurrentLocation, "01");
    QTest::qWait(10);
    EXPECT_EQ(openWindows("FProFacturasBatch"), 0);

    timer->onTick();
    EXPECT_EQ(dgii->count(DgiiService::Reception), 2);
    EXPECT_EQ(dgii->count(DgiiService::Status), 5);
    EXPECT_EQ(record(first).text("fac_estado"), "1");
    EXPECT_EQ(record(first).text("estatus_proceso"), "Aceptado");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(prompt.shown, QStringList());

    click("Automatico");
    EXPECT_FALSE(w.automaticMode());
    EXPECT_FALSE(s.EcfAutomaticMode);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(w.findChild<QLabel*>("AUTOMAT")->text(), "Envío manual");
    EXPECT_TRUE(w.findChild<QPushButton*>("SpeedButton1")->isEnabled());

    // Closing the monitor ends its automatic mode.
    click("Automatico");
    ASSERT_TRUE(s.EcfAutomaticMode);
    CloseChildWindow(&w);
    m_monitor = nullptr;
    QTest::qWait(5);
    EXPECT_FALSE(s.EcfAutomaticMode);
}

// The state flip by double-click: refused to a user who is not an administrator;
// asked and stored for one.
TEST_P(EcfMonitorScreen, TheFlipIsForAdministrators)
{
    queue(first);
    search(EcfStateFilter::All);
    monitor().selectRow(rowOf(first));
    const QString before = record(first).text("fac_estado");
    ASSERT_NE(before, "1");
    s.UserIsAdministrator = false;
    prompt.clear();
    QTableView* grid = monitor().findChild<QTableView*>("DBGrid1");
    emit grid->doubleClicked(grid->model()->index(rowOf(first), 0));
    EXPECT_EQ(prompt.shown, QStringList({"STOP!!! Usted no tiene acceso a esta opción."}));
    EXPECT_EQ(record(first).text("fac_estado"), before);

    s.UserIsAdministrator = true;
    prompt.clear();
    prompt.queueAnswer(true);
    emit grid->doubleClicked(grid->model()->index(rowOf(first), 0));
    EXPECT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(record(first).text("fac_estado"), "1");
}

// A long list is read a page at a time: the first page at once, the next when the
// grid is scrolled to its end. Records that share an e-NCF (the blank one of those
// never numbered) straddle a page's end without repeating or going missing, and the
// flip works on a row of a later page, which stays current after the list is read
// again.
TEST_P(EcfMonitorScreen, TheListFillsItsFirstPageAndReadsMoreOnScroll)
{
    QList<Row> records;
    for (int i = 1; i <= 250; ++i) {
        // The first 130 without e-NCF: their tie runs past the first page.
        const QString encf = i <= 130 ? QString() : QStringLiteral("E31%1").arg(i, 10, 10, QLatin1Char('0'));
        records << Row{{"cia_codigo", "01"},       {"loc_codigo", i % 2 ? "01" : "02"},
                       {"tdo_codigo", "FC"},       {"fac_codigo", 1000 + i},
                       {"comprobante", encf},      {"enviar_sn", "S"},
                       {"estatus_proceso", "En Proceso"}, {"fac_estado", "3"},
                       {"fac_fecha", db().serverDate()}};
    }
    db().insertBatch(BaseTable("ecf_estados"), records);
    search(EcfStateFilter::InProcess);
    auto* grid = monitor().findChild<QTableView*>("DBGrid1");
    EXPECT_EQ(listed().size(), SearchPageModel::kDefaultPageSize);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    QTest::qWait(5);
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(listed().size(), 2 * SearchPageModel::kDefaultPageSize);
    QTest::qWait(5);
    bar->setValue(bar->maximum());
    QList<qint64> numbers = listed();
    EXPECT_EQ(numbers.size(), 250);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(numbers.first(), 1001);
    EXPECT_EQ(numbers.last(), 1250);

    // A fresh search reads the first page only; the flip on its 151st row reads on.
    search(EcfStateFilter::InProcess);
    ASSERT_EQ(listed().size(), SearchPageModel::kDefaultPageSize);
    monitor().selectRow(150);
    const qint64 number = listed().at(150);
    ASSERT_GT(number, 1000);
    s.UserIsAdministrator = true;
    prompt.clear();
    prompt.queueAnswer(true);
    emit grid->doubleClicked(grid->model()->index(150, 0));
    EXPECT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(record(number, "FC", number % 2 ? "01" : "02").text("fac_estado"), "1");
    EXPECT_EQ(grid->currentIndex().row(), 150);
}

TEST(EcfWindows, TheMonitorIsRegistered)
{
    ScriptedPrompt prompt;
    Session s;
    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
    RegisterEcfWindows(registry, dm);
    EXPECT_TRUE(registry.contains("TFConsultaEstadosECF_Estados"));
}

QUORBIT_ON_ALL_ENGINES(EcfMonitorScreen);

}  // namespace
