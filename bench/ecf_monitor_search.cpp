// Time of the e-CF monitor's "Buscar" over the e-CF state records of a company with
// two e-CF locations under one RNC and a third location that is not one, spread
// over a year in no particular order of the table: each kind of search the monitor
// offers, end to end in the monitor's window (the filter typed into its controls,
// "Buscar" clicked, the events that follow processed: the first page of the grid
// laid out and painted, once), beside the same paged
// statement (its LIMIT included) run through the engine's own C interface (sqlite3,
// libpq) with each plan the engine can be made to take: on SQLite the planner's, the
// whole table (NOT INDEXED) and each index of ecf_estados (INDEXED BY); on
// PostgreSQL the planner's, sequential scans only and index scans only. The fastest
// of those is the best plan. Beside it: "plan ms", the page statement the monitor
// runs, through the C interface (the plan it takes); "list ms", the monitor's list
// model reading its first page (Qt's driver, nothing drawn); and "ours ms", the
// monitor's window; each over the best plan.
// SQLite always (a file in a temporary folder); PostgreSQL when QUORBIT_TEST_PG
// names a server ("host=...;port=...;user=..."). The window is drawn off screen
// unless QT_QPA_PLATFORM says otherwise.
//
//   ecf_monitor_search [--rows N] [--runs N] [--engine sqlite|postgresql]
//                      [--database FILE] [--pg-database NAME]
//
// --database keeps the SQLite records in that file and --pg-database in that
// PostgreSQL database, and later runs take them from there (the --rows of the run
// that wrote them). Each search runs --runs times; the median is printed with the
// rows of the first page. A plan of the C interface runs three times (once when it
// takes more than three times the best so far) and its fastest run counts.

#include "Median.h"
#include "RawStatements.h"
#include "ecf/EcfMonitor.h"
#include "ecf/ui/EcfMonitorListModel.h"
#include "ecf/ui/TFConsultaEstadosECF_Estados.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/SearchPageModel.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <functional>
#include <random>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;
using quorbit::bench::RawPostgresRows;
using quorbit::bench::RawRows;
using quorbit::bench::RawSqliteRows;

namespace {

const QDate kToday(2026, 12, 14);
const QString kRnc = QStringLiteral("999000004");

void fill(Database& db, int count)
{
    CreateBaseSchema(db);
    for (const auto& [code, rnc, print] : {std::tuple{"01", "999000004", "NOFISCAL"},
                                           std::tuple{"02", "999000004", "FISCAL"},
                                           std::tuple{"03", "999000777", "NOFISCAL"}})
        db.insert(BaseTable("localidades"), {{"cia_codigo", "01"}, {"loc_codigo", code}, {"loc_rnc", rnc},
                                             {"loc_tipo_impresion", print}, {"par_loc_ecf", "S"}});
    static const char* const names[] = {"JUAN PEREZ", "MARIA RODRIGUEZ", "FERRETERIA EL MARTILLO SRL",
                                        "CONSTRUCTORA DEL CARIBE", "PEDRO MARTINEZ", "ANA GOMEZ",
                                        "INVERSIONES LA ESPERANZA", "JOSE FERNANDEZ", "COLMADO LOS PRIMOS",
                                        "LUISA SANTANA"};
    static const char* const words[] = {"Aceptado", "Rechazado", "En Proceso", "Aceptado Condicional", "Pendiente"};
    static const char* const codes[] = {"1", "2", "3", "4", "P"};
    std::mt19937 random(17);
    Transaction t(db);
    QList<Row> rows;
    for (int i = 1; i <= count; ++i) {
        const int state = int(random() % 5);
        const QString location = QString::fromLatin1(i % 7 == 0 ? "03" : (i % 2 ? "01" : "02"));
        Row r;
        r.insert("cia_codigo", "01");
        r.insert("loc_codigo", location);
        r.insert("tdo_codigo", "FT");
        r.insert("fac_codigo", i);
        r.insert("comprobante", QStringLiteral("E31%1").arg(i, 10, 10, QLatin1Char('0')));
        r.insert("ncf_codigo", "E31");
        r.insert("enviar_sn", state == 4 ? "N" : "S");
        r.insert("estatus_proceso", QString::fromLatin1(words[state]));
        r.insert("fac_estado", QString::fromLatin1(codes[state]));
        r.insert("mensaje", state == 1 ? QStringLiteral("[{\"codigo\":1209}]") : QString());
        r.insert("clt_nombres", QStringLiteral("%1 %2").arg(QString::fromLatin1(names[random() % 10])).arg(i % 97));
        r.insert("fac_fecha", kToday.addDays(-int(random() % 365)));
        r.insert("monto_total", 1000 + i % 5000);
        rows << r;
        if (rows.size() == 500) {
            db.insertBatch(BaseTable("ecf_estados"), rows);
            rows.clear();
        }
    }
    if (!rows.isEmpty())
        db.insertBatch(BaseTable("ecf_estados"), rows);
    t.commit();
    // The planner's statistics, as a server keeps them up to date.
    db.execute(QStringLiteral("ANALYZE ecf_estados"));
}

// The searches: what "Buscar" lists with the window's filters set so.
struct Search {
    const char* name;
    std::function<void(EcfMonitorFilter&)> set;
};

const std::vector<Search>& searches()
{
    static const std::vector<Search> all = {
        {"default filters (one day)", [](EcfMonitorFilter&) {}},
        {"one day + name part", [](EcfMonitorFilter& f) { f.customerName = "perez"; }},
        {"one week, every state", [](EcfMonitorFilter& f) { f.from = kToday.addDays(-6); }},
        {"one month, in process", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-30);
             f.state = EcfStateFilter::InProcess;
         }},
        {"one month + name part", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-30);
             f.customerName = "perez";
         }},
        {"year + name part", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-365);
             f.customerName = "perez";
         }},
        {"year, one location, rejected", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-365);
             f.location = "02";
             f.state = EcfStateFilter::Rejected;
         }},
        {"year, sequence used (1209)", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-365);
             f.state = EcfStateFilter::SequenceUsed;
         }},
        {"since a quarter ago, pending", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-91);
             f.to = QDate();
             f.state = EcfStateFilter::Pending;
         }},
        {"year, document number", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-365);
             f.documentNumber = "12345";
         }},
        {"year, e-NCF", [](EcfMonitorFilter& f) {
             f.from = kToday.addDays(-365);
             f.encf = "e310000012345";
         }},
        {"no dates, name part", [](EcfMonitorFilter& f) {
             f.from = f.to = QDate();
             f.customerName = "perez";
         }},
    };
    return all;
}


// A plan of the C interface: its runs, the fastest counting, stopped after one run
// when that is already far beyond the best so far.
template <typename Run>
double fastest(double bestSoFar, const Run& run)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return 1e300;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (best > 3 * bestSoFar)
            break;
    }
    return best;
}

// The search's statement through sqlite3 with the FROM clause's hint.
struct SqliteRun {
    sqlite3* handle = nullptr;
    long long rows = 0;

    bool operator()(const SqlStatement& st, const QString& hint)
    {
        QString sql = st.sql;
        sql.replace(QStringLiteral("FROM ecf_estados WHERE"), QStringLiteral("FROM ecf_estados ") + hint +
                                                                   QStringLiteral(" WHERE"));
        try {
            const RawRows read = RawSqliteRows(handle, sql, st.params);
            rows = read.rows;
            return read.bytes > 0 || rows == 0;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
};

// The search's statement through libpq, after the SET that steers the planner.
struct PostgresRun {
    PGconn* conn = nullptr;
    long long rows = 0;

    bool operator()(const SqlStatement& st, const char* settings)
    {
        PQclear(PQexec(conn, "RESET ALL"));
        if (*settings)
            PQclear(PQexec(conn, settings));
        bool ok = true;
        RawRows read;
        try {
            read = RawPostgresRows(conn, st.sql, st.params);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "psql: %s\n", e.what());
            ok = false;
        }
        rows = read.rows;
        PQclear(PQexec(conn, "RESET ALL"));
        return ok && (read.bytes > 0 || rows == 0);
    }
};

struct Best {
    double ms = 1e300;
    QString plan;
    long long rows = -1;
};

// The engine's C interface: the best plan of a search, and the time of a statement
// as written (the plan ListEcfStates takes, without Qt's reading of every record).
struct CInterface {
    std::function<Best(const SqlStatement&)> best;
    std::function<double(const SqlStatement&)> asWritten;
};

// The monitor's window over `db` at location 01 of company 01, its filter set from
// the search and typed into its controls.
class MonitorWindow {
public:
    explicit MonitorWindow(Database& db)
    {
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentUser = "CAJERO";
        m_dm.AttachMainDatabase(db);
        m_window = std::make_unique<TFConsultaEstadosECF_Estados>(m_dm, m_registry);
        m_window->resize(1280, 800);
        m_window->show();
        QApplication::processEvents();
        m_grid = m_window->findChild<QTableView*>("DBGrid1");
        m_grid->viewport()->installEventFilter(&m_paints);
    }

    // "Buscar" with the filter's values in the controls; the number of rows of the
    // first page, once the grid has drawn them.
    int search(const EcfMonitorFilter& f)
    {
        auto edit = [this](const char* name, const QString& text) {
            m_window->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
        };
        auto date = [](const QDate& d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); };
        edit("editdfecha", date(f.from));
        edit("edithfecha", date(f.to));
        edit("editcliente", f.customerName.toUpper());
        edit("EditFac_codigo", f.documentNumber);
        edit("editeCF", f.encf.toUpper());
        auto* byLocation = m_window->findChild<QCheckBox*>("cbLocalidad");
        auto* locations = m_window->findChild<QComboBox*>("dbllocalidad");
        byLocation->setChecked(!f.location.isEmpty());
        if (!f.location.isEmpty())
            locations->setCurrentIndex(locations->findData(f.location));
        m_window->findChild<QComboBox*>("cbOpciones")->setCurrentIndex(int(f.state));
        const int paintedBefore = m_paints.count;
        m_window->findChild<QPushButton*>("SpeedButton1")->click();
        // The event loop lays out and paints what the search changed, the grid among
        // it; the grid is painted by hand only when that did not happen, so that the
        // page is painted once, as on screen.
        QApplication::processEvents();
        if (m_paints.count == paintedBefore)
            m_grid->viewport()->repaint();
        return m_grid->model()->rowCount();
    }

private:
    // Counts the paints of the grid's rows.
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++count;
            return false;
        }
    };

    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm{m_session, m_prompt};
    WindowRegistry m_registry;
    PaintCounter m_paints;  // outlives the window it watches
    std::unique_ptr<TFConsultaEstadosECF_Estados> m_window;
    QTableView* m_grid = nullptr;
};

void benchSearches(const char* label, Database& db, const CInterface& engine, int count, int runs)
{
    std::printf("\n%s, %d records, first page of %d rows:\n", label, count, SearchPageModel::kDefaultPageSize);
    std::printf("  %-30s %9s %9s %5s %9s  %-26s %9s %6s %6s %6s  %s\n", "search", "ours ms", "list ms", "rows",
                "best ms", "best plan", "plan ms", "plan/b", "list/b", "ours/b", "our access");
    MonitorWindow window(db);
    EcfMonitorListModel list;
    std::vector<double> ratios;
    for (const Search& s : searches()) {
        EcfMonitorFilter filter;
        filter.company = "01";
        filter.locationRnc = kRnc;
        filter.from = filter.to = kToday;
        s.set(filter);
        std::vector<double> times;
        int shown = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            shown = window.search(filter);
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double ours = median(times);
        // The list's model alone: the first page read, nothing drawn.
        std::vector<double> listTimes;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            list.search(db, filter);
            listTimes.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double listed = median(listTimes);
        const int page = SearchPageModel::kDefaultPageSize;
        const EcfMonitorAccess access = EcfMonitorAccessFor(db, filter, page);
        const Best b = engine.best(EcfMonitorPageQuery(db.dialect(), filter, EcfMonitorAccess::Planner, 0, page));
        const double plan = engine.asWritten(EcfMonitorPageQuery(db.dialect(), filter, access, 0, page));
        ratios.push_back(ours / b.ms);
        std::printf("  %-30s %9.1f %9.1f %5d %9.1f  %-26s %9.1f %6.2f %6.2f %6.2f  %s%s\n", s.name, ours, listed,
                    shown, b.ms, qPrintable(b.plan), plan, plan / b.ms, listed / b.ms, ours / b.ms,
                    access == EcfMonitorAccess::WholeTable ? "whole table" : "planner",
                    b.rows == shown ? "" : "  (ROWS DIFFER)");
    }
    std::printf("  worst ours/best: %.2f\n", *std::max_element(ratios.begin(), ratios.end()));
}

Best bestSqlite(sqlite3* handle, const SqlStatement& st)
{
    QStringList hints{QString(), QStringLiteral("NOT INDEXED")};
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ecf_estados' "
                               "ORDER BY name", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        hints << QStringLiteral("INDEXED BY ") +
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    Best b;
    SqliteRun run{handle};
    for (const QString& hint : hints) {
        const double ms = fastest(b.ms, [&] { return run(st, hint); });
        if (ms < b.ms) {
            b.ms = ms;
            b.plan = hint.isEmpty() ? QStringLiteral("planner") : hint;
            b.rows = run.rows;
        }
    }
    return b;
}

Best bestPostgres(PGconn* conn, const SqlStatement& st)
{
    const std::pair<const char*, const char*> plans[] = {
        {"planner", ""},
        {"sequential scans only",
         "SET enable_indexscan = off; SET enable_bitmapscan = off; SET enable_indexonlyscan = off"},
        {"index scans only", "SET enable_seqscan = off"},
    };
    Best b;
    PostgresRun run{conn};
    for (const auto& [name, settings] : plans) {
        const double ms = fastest(b.ms, [&] { return run(st, settings); });
        if (ms < b.ms) {
            b.ms = ms;
            b.plan = QString::fromLatin1(name);
            b.rows = run.rows;
        }
    }
    return b;
}

// Opens the records (writing them when the database has none), then measures.
void prepare(Database& db, int& count)
{
    const bool existing = !db.tableColumns(QStringLiteral("ecf_estados")).isEmpty();
    QElapsedTimer filling;
    filling.start();
    if (existing) {
        count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ecf_estados")).toInt();
        std::printf("  %d records found\n", count);
    } else {
        fill(db, count);
        std::printf("  %d records written in %.1f s\n", count, filling.elapsed() / 1000.0);
    }
    // The monitor's window opens at a location of an existing company.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM companias WHERE cia_codigo = ?"), {"01"}).toInt() == 0)
        db.insert(BaseTable("companias"), {{"cia_codigo", "01"}});
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 200'000;
    int runs = 11;
    QString engine;
    QString file;
    QString pgDatabase;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--rows")
            count = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
        else if (args[i] == "--database")
            file = args[i + 1];
        else if (args[i] == "--pg-database")
            pgDatabase = args[i + 1].toLower();
    }
    // The name goes into CREATE DATABASE as written.
    if (!pgDatabase.isEmpty() && !QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(pgDatabase).hasMatch()) {
        std::fprintf(stderr, "ecf_monitor_search: --pg-database takes letters, digits and _\n");
        return 1;
    }
    std::printf("ecf_monitor_search: median of %d runs per search\n", runs);
    try {
        QTemporaryDir dir;
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings sqlite;
            sqlite.engine = Engine::SQLite;
            sqlite.database = file.isEmpty() ? dir.filePath("bench.db") : file;
            Database db;
            db.open(sqlite);
            int rows = count;
            std::printf("\nSQLite (%s)\n", qPrintable(sqlite.database));
            prepare(db, rows);
            sqlite3* handle = nullptr;
            if (sqlite3_open_v2(sqlite.database.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK)
                throw UserError(QStringLiteral("sqlite3 no abre %1").arg(sqlite.database));
            const CInterface c{[handle](const SqlStatement& st) { return bestSqlite(handle, st); },
                           [handle](const SqlStatement& st) {
                               SqliteRun run{handle};
                               return fastest(1e300, [&] { return run(st, QString()); });
                           }};
            benchSearches("SQLite", db, c, rows, runs);
            sqlite3_close(handle);
        }

        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        auto onPostgres = [&](const ConnectionSettings& settings) {
            Database db;
            db.open(settings);
            int rows = count;
            std::printf("\nPostgreSQL (database %s)\n", qPrintable(settings.database));
            prepare(db, rows);
            const QString conninfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                         .arg(settings.host)
                                         .arg(settings.port)
                                         .arg(settings.user, settings.database);
            PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
            if (PQstatus(conn) != CONNECTION_OK)
                throw UserError(QStringLiteral("libpq: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
            const CInterface c{[conn](const SqlStatement& st) { return bestPostgres(conn, st); },
                           [conn](const SqlStatement& st) {
                               PostgresRun run{conn};
                               return fastest(1e300, [&] { return run(st, ""); });
                           }};
            benchSearches("PostgreSQL", db, c, rows, runs);
            PQfinish(conn);
        };
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            if (pgDatabase.isEmpty()) {
                test::WithScratchPostgres(onPostgres);
            } else {
                Database admin;
                admin.open(test::TestPostgresServer("postgres"));
                if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {pgDatabase})
                        .toInt() == 0)
                    admin.exec(QStringLiteral("CREATE DATABASE ") + pgDatabase);
                onPostgres(test::TestPostgresServer(pgDatabase));
            }
        } else if (wantPostgres) {
            std::printf("\nPostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "ecf_monitor_search: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
