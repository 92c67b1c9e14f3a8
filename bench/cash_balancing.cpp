// Time and peak memory of the balancing report by shift over a month of 200,000
// drawer movements in five drawers, from "Imprimir" of the report window (the
// figures computed, the layout drawn) to the PDF written, on SQLite (a file in a
// temporary folder) and, when QUORBIT_TEST_PG names a server
// ("host=...;port=...;user=..."), on a scratch PostgreSQL database dropped afterwards.
//
//   cash_balancing [--runs N] [--movements N] [--small] [--summary] [--narrow]
//                  [--engine sqlite|postgresql] [--docs FOLDER]
//
// (a) The summary ("Resumen"): the window beside its anchor, the best the engine
//     does for the same sums (one plain grouping by currency, drawer, payment form
//     and document type) through its own C interface (sqlite3, libpq), one run of
//     each in turn, --runs times; prints both medians, their ratio (goal: at most
//     2), the report's own grouped statement through the C interface, and the peak
//     memory of one more run of the window alone (VmHWM; goal: under 150 MB; the
//     anchors' results, held whole by the C interface, are not the program's).
// (b) The detail ("Detalle", unless --summary): the window, the listing read through
//     the report's cursor without drawing ("read"), and the listing's statement read
//     through the C interface ("raw read"), in turn, --runs times; prints the
//     medians, the draw time (window less read), the read's share of the window
//     (goal: at most 25 %), read against raw read, and the peak memory of one
//     more run of the window alone, its pages going through the page store into the PDF.
// --narrow takes the narrow layout instead of the large one; --small fills 20,000
// movements (a quick run); --movements any count. Figures depend on the machine's
// load: run it on an idle machine.
//
// --docs writes, from a small month of two drawers, the large and the narrow layout
// in both types as PDF and the first page of the large detailed one as PNG into
// FOLDER (the pictures of docs/), and measures nothing.

#include "Median.h"
#include "RawStatements.h"
#include "cash/ShiftBalancingReport.h"
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFRepCuadreCajaTurno.h"
#include "output/ReportPageStore.h"
#include "output/ReportPainter.h"
#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestServer.h"


#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;
using quorbit::bench::PeakMb;
using quorbit::bench::ResetPeak;

namespace {

const char* const kClasses[] = {"FT", "RI", "OI", "RE", "DV", "NC", "DE", "PF"};
const char* const kPayments[] = {"EF", "EF", "EF", "TC", "CK", "TR"};
const char* const kCustomers[] = {"CLIENTE DE EJEMPLO", "FERRETERIA EL MARTILLO", "COLMADO LA ESQUINA",
                                  "JUAN PEREZ", "SUPLIDORA DEL CARIBE"};

class Store {
public:
    explicit Store(const ConnectionSettings& settings) : m_dm(m_session, m_prompt)
    {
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

    Database& db() { return m_db; }
    SessionContext context() { return m_dm.context(); }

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
    ConnectionSettings settings;
    settings.database = databaseFile;
    Store store(settings);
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

struct Options {
    int runs = 5;
    int movements = 200000;
    bool summaryOnly = false;
    bool narrow = false;
};

void measure(const char* engine, const ConnectionSettings& settings, const Options& o, const QString& pdf)
{
    Store store(settings);
    QElapsedTimer fillClock;
    fillClock.start();
    store.fill(o.movements, 5);
    std::printf("%s: filled %d movements in five drawers in %.1f s\n", engine, o.movements,
                fillClock.elapsed() / 1000.0);

    int pages = 0;
    auto w = store.window([&](const ReportDocument& doc) {
        pages = int(doc.pages.size());
        WriteReportPdf(doc, pdf);
    });
    QPushButton* print = w->findChild<QPushButton*>("btnImprimir");
    const char* layout = o.narrow ? "Pequeño" : "Grande";
    // The window's own criteria: the month, and the division it opens with. The
    // anchors below select what the window selects, so nothing else may be set.
    ShiftBalancingCriteria criteria;
    criteria.from = QDate(2026, 5, 1);
    criteria.to = QDate(2026, 5, 31);
    criteria.division = w->findChild<QLineEdit*>("editdiv_codigo")->text().trimmed();
    for (const char* field : {"editmon_codigo", "editcaj_turno", "editcaj_codigo", "editusr_codigo"})
        if (!w->findChild<QLineEdit*>(field)->text().trimmed().isEmpty())
            throw std::runtime_error(std::string("the window opened with a value in ") + field);
    bench::RawConnection raw(settings);

    // (a) The summary against the engine's best for the same sums: one plain grouping
    //     of the month's movements that are not voided (the listing, when no state
    //     is chosen) by currency, drawer, payment form and document type, summed in
    //     ten-thousandths as the report sums them, through the C interface. Each
    //     group's sum gives the summary's figures and, by its document class, the
    //     nets of payment forms and drawers. The report's own grouped statement (the
    //     same grouping by location too, with each location's lowest and highest
    //     number for the edges of its groups, and the descriptions) is timed through
    //     the C interface beside it, for information.
    choose(*w, true, o.narrow);
    BoundConditions month;
    month.add(QStringLiteral("cia_codigo = ?"), {QStringLiteral("01")});
    if (!criteria.division.isEmpty())
        month.add(QStringLiteral("loc_codigo IN (SELECT l.loc_codigo FROM localidades l "
                                 "WHERE l.cia_codigo = ? AND l.div_codigo = ?)"),
                  {QStringLiteral("01"), criteria.division});
    month.add(QStringLiteral("trs_fecha >= ?"), {criteria.from});
    month.add(QStringLiteral("trs_fecha <= ?"), {criteria.to});
    month.add(QStringLiteral("COALESCE(ccd_estado, '') <> ?"), {QStringLiteral("R")});
    const BoundStatement plainGroups{
        QStringLiteral("SELECT mon_codigo, caj_codigo, fpa_codigo, tdo_codigo, "
                       "SUM(CAST(ROUND(trs_monto * 10000, 0) AS BIGINT)) AS unidades FROM cuadre_caja_detalle")
            + month.sql + QStringLiteral(" GROUP BY mon_codigo, caj_codigo, fpa_codigo, tdo_codigo"),
        month.params};
    const ShiftBalancingStatements grouped = ShiftBalancingGroupStatements("01", criteria);
    if (!grouped.drawerNets.sql.isEmpty())
        throw std::runtime_error("the nets should come from the listing's groups");
    auto anchor = [&] { raw.run(plainGroups); };
    auto report = [&] { raw.run(grouped.listingGroups); };
    print->click();  // warm: the statements prepared, the pages cached
    anchor();
    report();
    ResetPeak();
    std::vector<double> ours, theirs, reports;
    for (int i = 0; i < o.runs; ++i) {
        ours.push_back(bench::median(1, [&] { print->click(); }));
        theirs.push_back(bench::median(1, anchor));
        reports.push_back(bench::median(1, report));
    }
    // The window's own peak, without the anchors' results held by the C interface.
    ResetPeak();
    print->click();
    const double summaryPeak = PeakMb();
    const double oursMs = bench::median(ours);
    const double anchorMs = bench::median(theirs);
    const double reportMs = bench::median(reports);
    std::printf("%s, %s Resumen: %d pages, PDF %lld KB\n"
                "  from \"Imprimir\" to the PDF %.0f ms; plain grouping through the C interface %.0f ms; "
                "ratio %.2f (goal <= 2: %s)\n"
                "  the report's grouped statement through the C interface %.0f ms (%.2f of the plain grouping)\n"
                "  peak memory %.0f MB (goal < 150 MB: %s)\n",
                engine, layout, pages, QFileInfo(pdf).size() / 1024, oursMs, anchorMs, oursMs / anchorMs,
                oursMs / anchorMs <= 2 ? "met" : "missed", reportMs, reportMs / anchorMs, summaryPeak,
                summaryPeak < 150 ? "met" : "missed");
    if (o.summaryOnly)
        return;

    // (b) The detail: the window, the cursor's read alone and the raw read. The pages
    // go where the program sends them, the page store the preview reads, and from it
    // into the PDF a page at a time.
    choose(*w, false, o.narrow);
    w->reportOutput = {};
    w->reportPages = [&](std::shared_ptr<const ReportPageStore> stored) {
        pages = stored->pageCount();
        ReportPdfSink sink(pdf);
        stored->sendTo(sink);
    };
    const BoundStatement listing = ShiftBalancingListingStatement("01", criteria);
    auto read = [&] {
        RowCursor cursor = OpenShiftBalancingListing(store.context(), criteria);
        Row row;
        qint64 rows = 0;
        while (cursor.next(row))
            ++rows;
        return rows;
    };
    ResetPeak();
    std::vector<double> totals, reads, raws;
    qint64 rows = 0;
    for (int i = 0; i < o.runs; ++i) {
        totals.push_back(bench::median(1, [&] { print->click(); }));
        reads.push_back(bench::median(1, [&] { rows = read(); }));
        raws.push_back(bench::median(1, [&] { raw.run(listing); }));
    }
    ResetPeak();
    print->click();
    const double detailPeak = PeakMb();
    const double total = bench::median(totals);
    const double readMs = bench::median(reads);
    const double rawMs = bench::median(raws);
    std::printf("%s, %s Detalle: %lld movements, %d pages, PDF %lld KB\n"
                "  from \"Imprimir\" to the PDF %.0f ms: read %.0f ms (%.0f %% of it, goal <= 25 %%: %s), "
                "draw and write %.0f ms\n"
                "  listing through the C interface %.0f ms; read against it %.2f\n"
                "  peak memory %.0f MB\n",
                engine, layout, rows, pages, QFileInfo(pdf).size() / 1024, total, readMs, 100 * readMs / total,
                readMs / total <= 0.25 ? "met" : "missed", total - readMs, rawMs, readMs / rawMs, detailPeak);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    QString docs;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            o.runs = qMax(1, args[++i].toInt());
        else if (args[i] == "--movements" && i + 1 < args.size())
            o.movements = qMax(1, args[++i].toInt());
        else if (args[i] == "--small")
            o.movements = 20000;
        else if (args[i] == "--summary")
            o.summaryOnly = true;
        else if (args[i] == "--narrow")
            o.narrow = true;
        else if (args[i] == "--engine" && i + 1 < args.size())
            engine = args[++i].toLower();
        else if (args[i] == "--docs" && i + 1 < args.size())
            docs = args[++i];
    }
    QTemporaryDir dir;
    if (!docs.isEmpty())
        return writeDocs(docs, dir.filePath("docs.db"));

    const QString pdf = dir.filePath("cuadre.pdf");
    try {
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings sqlite;
            sqlite.database = dir.filePath("bench.db");
            measure("SQLite", sqlite, o, pdf);
        }
        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            test::WithScratchPostgres(
                [&](const ConnectionSettings& settings) { measure("PostgreSQL", settings, o, pdf); });
        } else if (wantPostgres) {
            std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "cash_balancing: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cash_balancing: %s\n", e.what());
        return 1;
    }
    return 0;
}
