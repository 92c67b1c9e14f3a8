// Time of the balancing report by shift over a month of 100,000 drawer movements in
// five drawers: from "Imprimir" of the report window (the listing and the nets read,
// the balances computed, the layout drawn) to the PDF written. SQLite, in a file of a
// temporary folder.
//
//   cash_balancing [--runs N] [--movements N] [--summary] [--narrow] [--docs FOLDER]
//
// --docs writes, from a small month of two drawers, the large and the narrow layout
// in both types as PDF and the first page of the large detailed one as PNG into
// FOLDER (the pictures of docs/), and measures nothing.

#include "Median.h"
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFRepCuadreCajaTurno.h"
#include "output/ReportPainter.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

using namespace quorbit;
using quorbit::bench::median;

namespace {

const char* const kClasses[] = {"FT", "RI", "OI", "RE", "DV", "NC", "DE", "PF"};
const char* const kPayments[] = {"EF", "EF", "EF", "TC", "CK", "TR"};
const char* const kCustomers[] = {"CLIENTE DE EJEMPLO", "FERRETERIA EL MARTILLO", "COLMADO LA ESQUINA",
                                  "JUAN PEREZ", "SUPLIDORA DEL CARIBE"};

class Store {
public:
    explicit Store(const QString& file) : m_dm(m_session, m_prompt)
    {
        ConnectionSettings settings;
        settings.database = file;
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CompanyCurrency = "DOP";
        m_session.CurrentUser = "ADMIN";
        CreateBaseSchema(m_db);
        CreateSampleData(m_db, {});
        for (const char* cls : kClasses)
            m_db.insert(BaseTable("tipos_documentos"),
                        Row{{"cia_codigo", "01"}, {"tdo_codigo", QStringLiteral("B") + cls},
                            {"tdo_descripcion", QStringLiteral("DOCUMENTOS ") + cls}, {"tdo_tipo", cls},
                            {"tdo_estado", "A"}, {"tdo_afecta_cxc", "N"}});
        m_db.insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "01"}, {"tdo_codigo", "BFCR"}, {"tdo_descripcion", "FACTURA A CREDITO"},
                        {"tdo_tipo", "FT"}, {"tdo_estado", "A"}, {"tdo_afecta_cxc", "S"}});
        m_db.execute("UPDATE parametro_caja SET par_show_ftcredito = ? WHERE cia_codigo = ?", {"S", "01"});
        for (int d = 3; d <= 5; ++d)
            m_db.insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                               {"caj_codigo", QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'))},
                                               {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "1"}});
        m_dm.AttachMainDatabase(m_db);
    }

    // `count` movements spread over May 2026 in `drawers` drawers, a shift row for
    // each drawer on the 1st, and three credit invoices of drawer 01.
    void fill(int count, int drawers)
    {
        const QDate first(2026, 5, 1);
        QList<Row> rows;
        for (int n = 1; n <= count; ++n) {
            const int drawer = 1 + n % drawers;
            rows << Row{{"cia_codigo", "01"},
                        {"loc_codigo", "01"},
                        {"tdo_codigo", QStringLiteral("B") + kClasses[n % 8]},
                        {"trs_numero", n},
                        {"ccd_item", 1},
                        {"usr_codigo", "CAJERO"},
                        {"caj_codigo", QStringLiteral("%1").arg(drawer, 2, 10, QLatin1Char('0'))},
                        {"trs_fecha", first.addDays(n % 31)},
                        {"trs_hora", QStringLiteral("%1%2").arg(8 + n % 10, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'))},
                        {"trs_monto", Money::fromUnits(qint64(100 + (quint64(n) * quint64(n) * 7919u + quint64(n) * 104729u) % 250000) * 100).toVariant()},
                        {"mon_codigo", "DOP"},
                        {"fpa_codigo", kPayments[n % 6]},
                        {"ccd_estado", n % 97 == 0 ? "R" : "A"},
                        {"ccd_turno", "1"},
                        {"cliente_suplidor_beneficiario", kCustomers[n % 5]}};
            if (rows.size() == 5000) {
                m_db.insertBatch(BaseTable("cuadre_caja_detalle"), rows);
                rows.clear();
            }
        }
        if (!rows.isEmpty())
            m_db.insertBatch(BaseTable("cuadre_caja_detalle"), rows);
        for (int d = 1; d <= drawers; ++d)
            m_db.insert(BaseTable("cuadre_caja_moneda"),
                        Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"},
                            {"usr_codigo", "CAJERO"}, {"caj_codigo", QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'))},
                            {"mon_codigo", "DOP"}, {"cca_turno", "1"}, {"cca_fecha_inicio", first},
                            {"cca_hora_inicio", "0800"}, {"cca_balance_inicial", 5000}, {"cca_total_ingreso", 0},
                            {"cca_estado", "A"}, {"total", d == 1 ? 0 : 5000}});
        for (int n = 1; n <= 3; ++n)
            m_db.insert(BaseTable("facturas"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "BFCR"}, {"fac_codigo", n},
                            {"fac_fecha", first.addDays(n)}, {"mon_codigo", "DOP"}, {"caj_codigo", "01"},
                            {"fac_estado", "P"}, {"fac_neto", 100 * n}, {"clt_nombres", kCustomers[n]},
                            {"usr_codigo_add", "CAJERO"}, {"hora_add", "10:15:00"}});
    }

    // The report window, set to the month, its reports going to `output`.
    std::unique_ptr<TFRepCuadreCajaTurno> window(std::function<void(const ReportDocument&)> output)
    {
        m_registry = std::make_unique<WindowRegistry>();
        RegisterCashWindows(*m_registry, m_dm);
        std::unique_ptr<TFRepCuadreCajaTurno> w(
            qobject_cast<TFRepCuadreCajaTurno*>(m_registry->create("TFRepCuadreCajaTurno")));
        w->reportOutput = std::move(output);
        w->findChild<QLineEdit*>("editfac_fechad")->setText("01/05/2026");
        w->findChild<QLineEdit*>("editfac_fechah")->setText("31/05/2026");
        return w;
    }

private:
    Session m_session;
    ScriptedPrompt m_prompt;
    Database m_db;
    Tfdatamodulo m_dm;
    std::unique_ptr<WindowRegistry> m_registry;
};

void choose(TFRepCuadreCajaTurno& w, bool summary, bool narrow)
{
    w.findChild<QRadioButton*>(summary ? "rbResumen" : "rbDetalle")->setChecked(true);
    w.findChild<QRadioButton*>(narrow ? "rbPequeno" : "rbGrande")->setChecked(true);
}

int writeDocs(const QString& folder, const QString& databaseFile)
{
    Store store(databaseFile);
    store.fill(24, 2);
    QDir().mkpath(folder);
    ReportDocument last;
    auto w = store.window([&](const ReportDocument& doc) { last = doc; });
    w->findChild<QLineEdit*>("editcaj_turno")->setText("1");
    w->findChild<QLineEdit*>("editusr_codigo")->setText("CAJERO");
    const struct {
        bool summary;
        bool narrow;
        const char* file;
    } prints[] = {
        {false, false, "cash-balancing-large-detail.pdf"},
        {true, false, "cash-balancing-large-summary.pdf"},
        {false, true, "cash-balancing-narrow-detail.pdf"},
        {true, true, "cash-balancing-narrow-summary.pdf"},
    };
    for (const auto& p : prints) {
        choose(*w, p.summary, p.narrow);
        last = {};
        w->findChild<QPushButton*>("btnImprimir")->click();
        if (last.pages.isEmpty()) {
            std::fprintf(stderr, "nothing printed for %s\n", p.file);
            return 1;
        }
        WriteReportPdf(last, QDir(folder).filePath(QString::fromLatin1(p.file)));
        if (!p.summary && !p.narrow)
            RenderReportPage(last, 0, 4)
                .convertToFormat(QImage::Format_Grayscale8)
                .save(QDir(folder).filePath("cash-balancing-print.png"));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    int movements = 100000;
    bool summary = false;
    bool narrow = false;
    QString docs;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == "--movements" && i + 1 < args.size())
            movements = args[++i].toInt();
        else if (args[i] == "--summary")
            summary = true;
        else if (args[i] == "--narrow")
            narrow = true;
        else if (args[i] == "--docs" && i + 1 < args.size())
            docs = args[++i];
    }
    QTemporaryDir dir;
    if (!docs.isEmpty())
        return writeDocs(docs, dir.filePath("docs.db"));

    Store store(dir.filePath("bench.db"));
    QElapsedTimer fillClock;
    fillClock.start();
    store.fill(movements, 5);
    std::printf("filled %d movements in five drawers in %.1f s\n", movements, fillClock.elapsed() / 1000.0);

    const QString pdf = dir.filePath("cuadre.pdf");
    int pages = 0;
    auto w = store.window([&](const ReportDocument& doc) {
        pages = int(doc.pages.size());
        WriteReportPdf(doc, pdf);
    });
    choose(*w, summary, narrow);
    QPushButton* print = w->findChild<QPushButton*>("btnImprimir");
    const double ms = median(runs, [&] { print->click(); });
    std::printf("balancing by shift, %s %s: %d pages, PDF %lld KB; median of %d runs from \"Imprimir\" to the PDF: "
                "%.0f ms\n",
                narrow ? "Pequeño" : "Grande", summary ? "Resumen" : "Detalle", pages,
                QFileInfo(pdf).size() / 1024, runs, ms);
    return 0;
}
