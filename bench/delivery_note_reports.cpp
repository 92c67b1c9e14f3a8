// Time and memory of the two delivery-note reports: the invoice lines still to
// deliver over 1,000,000 invoice lines (200,000 invoices of five lines over a year at
// two locations, one line in five still pending, one invoice in fifty voided), and the
// list of delivery notes over 200,000 notes. Each read is what "Imprimir" does before
// drawing (filters checked, then the rows read one at a time through the view with
// every value bound), for one month and for the whole year; it is timed in turn with
// its anchor, the same statement with the same bound values run through the engine's
// own C interface (sqlite3, libpq's PQexecParams) reading every value, and the medians
// and their ratio are printed (goal: at most 2). The month's reports are also timed
// read and drawn. Then the peak resident memory (VmHWM, reset before each measure) of
// each report read, and read and drawn (goal: under 150 MB), and for comparison of both
// years held in lists as the reports held them before. SQLite in a file of a temporary
// folder; PostgreSQL on a scratch database when QUORBIT_TEST_PG names the test
// command's server.
//
//   build/bench/delivery_note_reports [--runs N] [--lines N] [--notes N] [--engine sqlite|postgresql]
//                                     [--docs FOLDER]
//
// e.g. QUORBIT_TEST_PG="host=127.0.0.1;port=54329;user=postgres" build/bench/delivery_note_reports
// --lines 50000 --notes 10000 iterates quickly on smaller years.
//
// --docs writes, from a small month of the sample company, both reports as PDF into
// FOLDER and their first pages as PNG through pdftoppm (the pictures of docs/), and
// measures nothing.

#include "Median.h"
#include "RawStatements.h"
#include "SampleWithSecondLocation.h"
#include "output/ReportPainter.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "preinvoices/DeliveryNoteReports.h"
#include "preinvoices/DeliveryNoteReportsLayout.h"
#include "preinvoices/ui/DeliveryNoteReportWindows.h"
#include "preinvoices/ui/TFRepConduces.h"
#include "preinvoices/ui/TfReportefacturassinconduces.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace quorbit;
using quorbit::bench::median;
using quorbit::bench::ResetPeak;
using quorbit::bench::StatusMb;

namespace {

const char* const kCustomers[] = {"2", "3", "4"};
const char* const kArticles[] = {"0001", "0002", "0003", "0004", "0005", "0006",
                                 "0007", "0008", "0009", "0010", "0011", "0012"};

// The sample company with a second location and a delivery-note type, open in a data
// module at location 01 before anyone has logged in (every location is covered).
class Store {
public:
    explicit Store(const ConnectionSettings& settings) : m_dm(m_session, m_prompt)
    {
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentInventoryType = "01";
        bench::OpenSampleWithSecondLocation(m_db, settings);
        if (!m_db.row("SELECT tdo_codigo FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?", {"01", "CD"}))
            m_db.insert(BaseTable("tipos_documentos"),
                        Row{{"cia_codigo", "01"}, {"tdo_codigo", "CD"}, {"tdo_descripcion", "CONDUCE (EJEMPLO)"},
                            {"tdo_tipo", "CD"}, {"tdo_estado", "A"}, {"tdo_afecta_cxc", "N"},
                            {"tdo_afecta_existencia", "S"}});
        m_dm.AttachMainDatabase(m_db);
    }

    Database& db() { return m_db; }
    Tfdatamodulo& dm() { return m_dm; }
    SessionContext ctx() { return m_dm.context(); }

    void invoice(const QString& location, const QString& type, int number, const QDate& date, const QString& customer,
                 const QString& state, QList<Row>& rows)
    {
        rows << Row{{"cia_codigo", "01"},  {"loc_codigo", location},  {"tdo_codigo", type}, {"fac_codigo", number},
                    {"fac_fecha", date},   {"clt_codigo", customer}, {"fac_estado", state}};
    }

    static Row line(const QString& location, const QString& type, int number, int item, const QString& article,
                    int quantity, int delivered)
    {
        return Row{{"cia_codigo", "01"},
                   {"loc_codigo", location},
                   {"tdo_codigo", type},
                   {"fac_codigo", number},
                   {"dfa_item", item},
                   {"alm_codigo", "01"},
                   {"tpi_codigo", "01"},
                   {"art_codigo", article},
                   {"unm_codigo", "UND"},
                   {"dfa_cantidad", Money::fromWhole(quantity).toVariant()},
                   {"dfa_entregadas", double(delivered)},
                   {"dfa_pendientes", Money::fromWhole(quantity - delivered).toVariant()}};
    }

    static Row note(const QString& location, int number, int item, const QDate& date, const QString& invoiceType,
                    int invoice, const QString& customer, const QString& article, int quantity, int pending)
    {
        return Row{{"cia_codigo", "01"},
                   {"loc_codigo", location},
                   {"tdo_codigo", "CD"},
                   {"con_numero", number},
                   {"con_item", item},
                   {"tdo_codigo_factura", invoiceType},
                   {"fac_numero", invoice},
                   {"fac_fecha", date.addDays(-1)},
                   {"clt_codigo", customer},
                   {"con_fecha", date},
                   {"alm_codigo", "01"},
                   {"tpi_codigo", "01"},
                   {"art_codigo", article},
                   {"unm_codigo", "UND"},
                   {"con_cantidad", Money::fromWhole(quantity).toVariant()},
                   {"con_entregadas", double(quantity)},
                   {"con_pendientes", Money::fromWhole(pending).toVariant()},
                   {"art_serie", ""},
                   {"con_estado", "A"},
                   {"usr_codigo_add", "ADMIN"}};
    }

    // `lines` invoice lines, five per invoice, and `notes` one-line delivery notes,
    // spread over 2025 at locations 01 and 02.
    void fill(int lines, int notes)
    {
        const QDate first(2025, 1, 1);
        const int invoices = qMax(1, lines / 5);
        QList<Row> headers, details;
        auto flush = [&](bool all) {
            if (headers.size() >= 1000 || (all && !headers.isEmpty())) {
                m_db.insertBatch(BaseTable("facturas"), headers);
                headers.clear();
            }
            if (details.size() >= 5000 || (all && !details.isEmpty())) {
                m_db.insertBatch(BaseTable("facturas_detalle"), details);
                details.clear();
            }
        };
        for (int n = 1; n <= invoices; ++n) {
            const QString location = n % 2 ? "01" : "02";
            invoice(location, "FT", n, first.addDays(n % 365), kCustomers[n % 3], n % 50 == 0 ? "R" : "A", headers);
            for (int item = 1; item <= 5; ++item) {
                const int quantity = 1 + (n + item) % 10;
                const bool pending = (n + item) % 5 == 0;
                details << line(location, "FT", n, item, kArticles[(n + item) % 12], quantity,
                                pending ? quantity / 2 : quantity);
            }
            flush(false);
        }
        flush(true);
        QList<Row> rows;
        for (int n = 1; n <= notes; ++n) {
            const int invoiceNumber = 1 + n % invoices;
            rows << note(invoiceNumber % 2 ? "01" : "02", n, 0, first.addDays(n % 365), "FT", invoiceNumber,
                         kCustomers[invoiceNumber % 3], kArticles[n % 12], 1 + n % 7, 0);
            if (rows.size() == 5000) {
                m_db.insertBatch(BaseTable("conduces"), rows);
                rows.clear();
            }
        }
        if (!rows.isEmpty())
            m_db.insertBatch(BaseTable("conduces"), rows);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec("ANALYZE");
    }

private:
    Session m_session;
    ScriptedPrompt m_prompt;
    Database m_db;
    Tfdatamodulo m_dm;
};

struct Report {
    const char* name;
    std::function<DeliveryNoteReportReading()> open;
    std::function<ReportDocument(DeliveryNoteReportReading&)> draw;
};

qint64 ReadThrough(DeliveryNoteReportReading reading)
{
    qint64 rows = 0;
    QVariantMap row;
    while (reading.next(row))
        ++rows;
    return rows;
}

void measure(const char* engine, const ConnectionSettings& settings, int runs, int lines, int notes)
{
    Store store(settings);
    QElapsedTimer fillClock;
    fillClock.start();
    store.fill(lines, notes);
    std::printf("%s: filled %d invoice lines and %d delivery notes in %.1f s\n", engine, lines, notes,
                fillClock.elapsed() / 1000.0);

    // Every report's statement through the engine's own C interface: the anchor of its read.
    bench::RawConnection raw(settings);

    PendingDeliveryFilter pendingMonth;
    pendingMonth.dateFrom = "01/03/2025";
    pendingMonth.dateTo = "31/03/2025";
    const PendingDeliveryFilter pendingYear;
    DeliveryNoteListFilter listMonth;
    listMonth.dateFrom = "01/03/2025";
    listMonth.dateTo = "31/03/2025";
    const DeliveryNoteListFilter listYear;

    PendingDeliveriesLayout pendingLayout;
    DeliveryNoteListLayout listLayout;
    const auto drawWith = [](auto& layout) {
        return [&layout](DeliveryNoteReportReading& reading) {
            return layout.renderFrom(reading.header(), [&reading](QVariantMap& row) { return reading.next(row); });
        };
    };
    const Report reports[] = {
        {"lines to deliver, March", [&] { return ReadPendingDeliveries(store.ctx(), pendingMonth); },
         drawWith(pendingLayout)},
        {"lines to deliver, whole year", [&] { return ReadPendingDeliveries(store.ctx(), pendingYear); },
         drawWith(pendingLayout)},
        {"delivery-note list, March", [&] { return ReadDeliveryNoteList(store.ctx(), listMonth); },
         drawWith(listLayout)},
        {"delivery-note list, whole year", [&] { return ReadDeliveryNoteList(store.ctx(), listYear); },
         drawWith(listLayout)},
    };

    // Reads: the streamed read and its statement through the C interface, in turn.
    for (const Report& r : reports) {
        const SqlStatement statement = r.open().statement();
        qint64 rows = 0, rawRows = 0;
        std::vector<double> ours, theirs;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            rows = ReadThrough(r.open());
            ours.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            rawRows = raw.run(statement);
            theirs.push_back(clock.nsecsElapsed() / 1e6);
        }
        if (rows != rawRows)
            std::printf("%s: %s: %lld rows read, but the statement gives %lld\n", engine, r.name, qlonglong(rows),
                        qlonglong(rawRows));
        const double a = median(ours), b = median(theirs);
        std::printf("%s: %s: %lld rows, median of %d reads %.0f ms, C interface %.0f ms, ratio %.2f (goal <= 2)\n",
                    engine, r.name, qlonglong(rows), runs, a, b, b > 0 ? a / b : 0.0);
    }

    // Drawing: the time of the month's pages, read as they are drawn.
    for (const Report& r : {reports[0], reports[2]}) {
        int pages = 0;
        const double ms = median(runs, [&] {
            DeliveryNoteReportReading reading = r.open();
            pages = int(r.draw(reading).pages.size());
        });
        std::printf("%s: %s: %d pages read and drawn, median %.0f ms\n", engine, r.name, pages, ms);
    }

    // Peak memory of each report, read only and then read and drawn; the resident size
    // before each measure is the program's own (Qt, the engines' caches).
    for (const Report& r : reports) {
        ResetPeak();
        const double before = StatusMb("VmRSS");
        const qint64 rows = ReadThrough(r.open());
        const double read = StatusMb("VmHWM");
        int pages = 0;
        double drawn = 0;
        {
            ResetPeak();
            DeliveryNoteReportReading reading = r.open();
            const ReportDocument doc = r.draw(reading);
            pages = int(doc.pages.size());
            drawn = StatusMb("VmHWM");
        }
        std::printf("%s: %s: peak memory %.0f MB read (%lld rows), %.0f MB read and drawn (%d pages), "
                    "%.0f MB resident before (goal < 150 MB)\n",
                    engine, r.name, read, qlonglong(rows), drawn, pages, before);
    }
    // The year's rows held in a list, as the reports held them before they were
    // read one at a time: the size that reading them so saves.
    ResetPeak();
    const qsizetype held = LoadPendingDeliveries(store.ctx(), pendingYear).rows.size()
                           + LoadDeliveryNoteList(store.ctx(), listYear).rows.size();
    std::printf("%s: both whole years held in lists (%lld rows): peak memory %.0f MB\n", engine, qlonglong(held),
                StatusMb("VmHWM"));
}

// A small month of the sample: invoice FT 1 of customer 2 (ten bags of rice, six of
// them pending, and three of coffee delivered), the cash invoice FC 2 of a walk-in
// buyer (twelve gallons of water, six delivered) and FT 3 of customer 4 (24 bottles
// of oil, half delivered, and five boxes of eggs), with their delivery notes.
void fillDocsMonth(Store& store)
{
    QList<Row> invoices;
    store.invoice("01", "FT", 1, QDate(2026, 12, 1), "2", "A", invoices);
    store.invoice("01", "FC", 2, QDate(2026, 12, 3), "1", "A", invoices);
    store.invoice("01", "FT", 3, QDate(2026, 12, 5), "4", "A", invoices);
    store.db().insertBatch(BaseTable("facturas"), invoices);
    store.db().insertBatch(BaseTable("facturas_detalle"),
                           {Store::line("01", "FT", 1, 1, "0001", 10, 4), Store::line("01", "FT", 1, 2, "0004", 3, 3),
                            Store::line("01", "FC", 2, 1, "0010", 12, 6), Store::line("01", "FT", 3, 1, "0002", 24, 12),
                            Store::line("01", "FT", 3, 2, "0012", 5, 0)});
    store.db().insert(BaseTable("facturas_clientes_contado"),
                      Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 2},
                          {"clt_nombres", "MARIA RODRIGUEZ"}, {"clt_direccion", "CALLE 5 NO. 12"}});
    store.db().insertBatch(BaseTable("conduces"),
                           {Store::note("01", 1, 0, QDate(2026, 12, 2), "FT", 1, "2", "0001", 4, 6),
                            Store::note("01", 1, 1, QDate(2026, 12, 2), "FT", 1, "2", "0004", 3, 0),
                            Store::note("01", 2, 0, QDate(2026, 12, 4), "FC", 2, "1", "0010", 6, 6),
                            Store::note("01", 3, 0, QDate(2026, 12, 6), "FT", 3, "4", "0002", 12, 12)});
}

int writeDocs(const QString& folder, const QString& databaseFile)
{
    ConnectionSettings settings;
    settings.database = databaseFile;
    Store store(settings);
    fillDocsMonth(store);
    QDir().mkpath(folder);
    WindowRegistry registry;
    RegisterDeliveryNoteReportWindows(registry, store.dm());
    const struct {
        const char* windowClass;
        const char* file;
    } prints[] = {
        {"TFRepConduces", "delivery-note-list"},
        {"TfReportefacturassinconduces", "invoices-without-delivery-notes"},
    };
    for (const auto& p : prints) {
        std::unique_ptr<QWidget> w(registry.create(p.windowClass));
        ReportDocument last;
        const auto output = [&](const ReportDocument& doc) { last = doc; };
        if (auto* list = qobject_cast<TFRepConduces*>(w.get()))
            list->reportOutput = output;
        if (auto* lines = qobject_cast<TfReportefacturassinconduces*>(w.get()))
            lines->reportOutput = output;
        w->findChild<QLineEdit*>("editfac_fechad")->setText("01/12/2026");
        w->findChild<QLineEdit*>("editfac_fechah")->setText("31/12/2026");
        w->findChild<QPushButton*>("btnImprimir")->click();
        if (last.pages.isEmpty()) {
            std::fprintf(stderr, "nothing printed for %s\n", p.file);
            return 1;
        }
        const QString pdf = QDir(folder).filePath(QString::fromLatin1(p.file) + ".pdf");
        WriteReportPdf(last, pdf);
        const int status =
            QProcess::execute("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", "-gray", "-singlefile", pdf,
                                           QDir(folder).filePath(QString::fromLatin1(p.file))});
        if (status != 0) {
            std::fprintf(stderr, "pdftoppm failed for %s\n", p.file);
            return 1;
        }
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
    int lines = 1000000;
    int notes = 200000;
    QString engine;
    QString docs;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == "--lines")
            lines = qMax(5, args[++i].toInt());
        else if (args[i] == "--notes")
            notes = qMax(1, args[++i].toInt());
        else if (args[i] == "--engine")
            engine = args[++i].toLower();
        else if (args[i] == "--docs")
            docs = args[++i];
    }
    try {
        QTemporaryDir dir;
        if (!docs.isEmpty())
            return writeDocs(docs, dir.filePath("docs.db"));
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings settings;
            settings.engine = Engine::SQLite;
            settings.database = dir.filePath("bench.db");
            measure("SQLite", settings, runs, lines, notes);
        }
        if (engine.isEmpty() || engine == "postgresql") {
            if (qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG"))
                std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
            else
                test::WithScratchPostgres(
                    [&](const ConnectionSettings& settings) { measure("PostgreSQL", settings, runs, lines, notes); });
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "delivery_note_reports: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delivery_note_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
