// Numbers per second that the numbering routines give, next to a bare loop of
// "UPDATE ... RETURNING" and commit on the same engine written with the engine's own
// C interface (sqlite3, libpq), for one and for eight workstations (threads, each
// with a connection of its own). SQLite always (a file in a temporary folder);
// PostgreSQL when QUORBIT_TEST_PG names a server ("host=...;port=...;user=..."), in a
// database made for the run and dropped after. The same bare loop through Qt's
// driver is shown too: the difference is the driver's share.
//
//   numbering [--seconds S] [--runs N] [--engine sqlite|postgresql] [--workstations N]
//
// Each number is taken in a transaction of its own, as a save takes it; an e-NCF's
// settings are read before that transaction, as a save reads them. Every run checks
// that the numbers taken are unique and without gaps.
//
// Each of the N rounds (5 unless told) runs every side (the bare loop through Qt,
// document numbers, e-NCFs) next to a run of the raw loop of its own, for one and for
// eight workstations (unless told), the first of the pair alternating from round to
// round. Per side it prints the median rate, the median rate of its raw runs, the
// ratio (the median of the pairs' own ratios) and "ok" or "LOW" against its goal
// (0.5 for e-NCFs, 0.8 for document numbers), with the statements run per number.
// `--seconds 0.3 --runs 3` gives a quick look; the goals hold for the defaults.

#include "Median.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"
#include "support/TestServer.h"
#include "RawCounterLoop.h"
#include "session/Session.h"
#include "session/SessionContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <map>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

enum class Kind { Raw, Bare, Document, Ncf };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Raw: return "raw loop (C API)";
    case Kind::Bare: return "raw loop through Qt";
    case Kind::Document: return "document numbers";
    case Kind::Ncf: return "e-NCFs";
    }
    return "";
}

// The share of the raw loop each routine has to reach.
double target(Kind kind)
{
    return kind == Kind::Document ? 0.8 : kind == Kind::Ncf ? 0.5 : 0.0;
}

// A libpq connection string for the settings.
std::string conninfo(const ConnectionSettings& s)
{
    QStringList parts;
    const auto add = [&parts](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        QString quoted = value;
        quoted.replace('\\', QStringLiteral("\\\\")).replace('\'', QStringLiteral("\\'"));
        parts << QStringLiteral("%1='%2'").arg(QLatin1String(key), quoted);
    };
    add("host", s.host);
    if (s.port > 0)
        add("port", QString::number(s.port));
    add("user", s.user);
    add("password", s.password);
    add("dbname", s.database);
    return parts.join(' ').toStdString();
}

std::unique_ptr<bench::RawCounterLoop> rawLoop(const ConnectionSettings& s)
{
    if (s.engine == Engine::SQLite)
        return bench::RawCounterLoop::sqlite(s.database.toStdString(), qMax(1, s.connectTimeoutSeconds) * 3000, "01",
                                             "001", "BARE");
    return bench::RawCounterLoop::postgres(conninfo(s), "01", "001", "BARE");
}

// The base schema with one company, location, document type FT, receipt type E32 and
// its company-wide sequence, and a counter row BARE for the bare loop.
void prepare(Database& db)
{
    CreateBaseSchema(db);
    db.insert(BaseTable("companias"),
              {{"cia_codigo", "01"}, {"cia_descripcion", "BANCO DE PRUEBA"}, {"cia_ncf_cialoc", "C"},
               {"cia_ncf_tiposecuencia", "C"}});
    db.insert(BaseTable("localidades"), {{"cia_codigo", "01"},
                                         {"loc_codigo", "001"},
                                         {"loc_descripcion", "PRINCIPAL"},
                                         {"loc_tipo_impresion", "FISCAL"},
                                         {"loc_ind_ncf", "S"}});
    db.insert(BaseTable("tipos_documentos"),
              {{"cia_codigo", "01"}, {"tdo_codigo", "FT"}, {"tdo_tipo", "FT"}, {"tdo_ind_ncf", "S"}});
    db.insert(BaseTable("comprobantes_fiscales"), {{"cia_codigo", "01"},
                                                   {"ncf_codigo", "E32"},
                                                   {"ncf_descripcion", "CONSUMO"},
                                                   {"ncf_ind_credito_fiscal", "N"},
                                                   {"ncf_estado", "A"}});
    db.insert(BaseTable("clases_documentos"), {{"cia_codigo", "01"},
                                               {"cld_codigo", "FT"},
                                               {"ncf_codigo", "E32"},
                                               {"ncf_secuencia", "0000000000"},
                                               {"ncf_secuencia_final", "9999999999"},
                                               {"cld_estado", "A"}});
    db.insertBatch(BaseTable("secuencia_documentos_loc"),
                   {{{"cia_codigo", "01"}, {"loc_codigo", "001"}, {"tdo_codigo", "FT"}, {"tdo_secuencia", 0}},
                    {{"cia_codigo", "01"}, {"loc_codigo", "001"}, {"tdo_codigo", "BARE"}, {"tdo_secuencia", 0}}});
}

void reset(Database& db)
{
    db.execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ?", {0});
    db.execute("UPDATE clases_documentos SET ncf_secuencia = ?", {"0000000000"});
}

struct RunResult {
    double rate = 0;
    double statementsPerNumber = 0;
    bool uniqueWithoutGaps = false;
    QString failure;
};

// The bare loop through Qt's driver: one statement prepared once, BEGIN and COMMIT as
// the engine takes them, nothing of the project's layer in between.
class BareLoop {
public:
    explicit BareLoop(Database& db)
        : m_db(db)
        , m_take(db.handle())
        , m_begin(db.handle())
        , m_commit(db.handle())
    {
        m_take.prepare(db.dialect().updateReturning(
            "secuencia_documentos_loc", "tdo_secuencia = tdo_secuencia + 1",
            "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?", {"tdo_secuencia"}));
        if (db.engine() == Engine::SQLite) {
            m_begin.prepare("BEGIN IMMEDIATE");
            m_commit.prepare("COMMIT");
        }
    }
    qint64 take()
    {
        const bool sqlite = m_db.engine() == Engine::SQLite;
        if (sqlite ? !m_begin.exec() : !m_db.handle().transaction())
            throw DatabaseError("BEGIN: " + m_begin.lastError().text());
        m_take.bindValue(0, "01");
        m_take.bindValue(1, "001");
        m_take.bindValue(2, "BARE");
        if (!m_take.exec() || !m_take.next())
            throw DatabaseError("UPDATE: " + m_take.lastError().text());
        const qint64 number = m_take.value(0).toLongLong();
        m_take.finish();
        if (sqlite ? !m_commit.exec() : !m_db.handle().commit())
            throw DatabaseError("COMMIT: " + m_commit.lastError().text());
        return number;
    }
    ~BareLoop() { m_begin.finish(); m_commit.finish(); }

private:
    Database& m_db;
    QSqlQuery m_take, m_begin, m_commit;
};

RunResult run(const ConnectionSettings& settings, Database& control, Kind kind, int workstations, double seconds)
{
    reset(control);
    std::mutex mutex;
    std::vector<qint64> numbers;
    QStringList ncfs;
    QStringList errors;
    quint64 statements = 0;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    QElapsedTimer clock;
    std::vector<std::thread> threads;
    for (int w = 0; w < workstations; ++w) {
        threads.emplace_back([&] {
            std::vector<qint64> mine;
            QStringList myNcfs;
            quint64 myStatements = 0;
            bool counted = false;
            try {
                Database db;
                db.open(settings);
                Session session;
                session.CurrentCompany = "01";
                session.CurrentLocation = "001";
                ScriptedPrompt prompt;
                const SessionContext ctx{db, session, prompt};
                std::unique_ptr<BareLoop> bare;
                if (kind == Kind::Bare)
                    bare = std::make_unique<BareLoop>(db);
                std::unique_ptr<bench::RawCounterLoop> raw;
                if (kind == Kind::Raw)
                    raw = rawLoop(settings);
                counted = true;
                ++ready;
                while (!go.load())
                    std::this_thread::yield();
                const quint64 before = db.statementsRun();
                while (clock.elapsed() < qint64(seconds * 1000)) {
                    if (kind == Kind::Raw) {
                        mine.push_back(raw->take());
                        continue;
                    }
                    if (kind == Kind::Bare) {
                        mine.push_back(bare->take());
                        continue;
                    }
                    if (kind == Kind::Document) {
                        Transaction save(db);
                        mine.push_back(TakeNextDocumentNumber(ctx, "FT"));
                        save.commit();
                        continue;
                    }
                    // The settings before the save's transaction, the number inside it.
                    const NcfSequenceSource source = ReadNcfSequenceSource(ctx, "001", "FT", "E32", "FAC", "");
                    Transaction save(db);
                    Notices notices;
                    myNcfs << TakeNcf(ctx, source, notices);
                    save.commit();
                }
                myStatements = db.statementsRun() - before;
            } catch (const UserError& e) {
                std::lock_guard lock(mutex);
                errors << e.text();
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                errors << QString::fromUtf8(e.what());
            }
            if (!counted)
                ++ready;  // a workstation that failed to start does not hold up the others
            std::lock_guard lock(mutex);
            numbers.insert(numbers.end(), mine.begin(), mine.end());
            ncfs << myNcfs;
            statements += myStatements;
        });
    }
    while (ready.load() < workstations)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock.start();
    go = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = clock.elapsed() / 1000.0;

    RunResult result;
    if (!errors.isEmpty()) {
        result.failure = errors.join("; ");
        return result;
    }
    const qint64 taken = kind == Kind::Ncf ? ncfs.size() : qint64(numbers.size());
    result.rate = taken / elapsed;
    result.statementsPerNumber =
        kind == Kind::Bare || kind == Kind::Raw || taken == 0 ? 3.0 : double(statements) / taken;
    bool ok = taken > 0;
    if (kind == Kind::Ncf) {
        ncfs.sort();
        for (qint64 i = 0; ok && i < taken; ++i)
            ok = ncfs.at(i) == FiscalReceiptNumber("E32", i + 1);
        ok = ok && control.scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = ?", {"FT"})
                           .toString()
                           .toLongLong() == taken;
    } else {
        std::sort(numbers.begin(), numbers.end());
        for (qint64 i = 0; ok && i < taken; ++i)
            ok = numbers[i] == i + 1;
        ok = ok && control.scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?",
                                  {kind == Kind::Document ? "FT" : "BARE"})
                           .toLongLong() == taken;
    }
    result.uniqueWithoutGaps = ok;
    return result;
}


bool benchEngine(const QString& label, const ConnectionSettings& settings, int runs, double seconds,
                 const std::vector<int>& workstationCounts)
{
    Database control;
    control.open(settings);
    prepare(control);
    const QString version = control
                                .scalar(settings.engine == Engine::SQLite ? "SELECT sqlite_version()"
                                                                          : "SHOW server_version")
                                .toString();
    std::printf("\n%s %s\n", qPrintable(label), qPrintable(version));
    std::printf("%-13s %-22s %12s %12s %7s %7s %11s %s\n", "workstations", "numbers", "per second", "raw/second",
                "ratio", "target", "statements", "unique, no gaps");
    bool allOk = true;
    const Kind sides[] = {Kind::Bare, Kind::Document, Kind::Ncf};
    for (int workstations : workstationCounts) {
        // Each side runs next to a raw loop of its own, the first of the two
        // alternating from round to round, so that a change in the machine's load falls
        // on both; each ratio is taken within its pair, and the ratio shown is the
        // median of those.
        std::map<Kind, std::vector<double>> rates, rawRates, ratios, statements;
        std::map<Kind, bool> ok;
        for (int r = 0; r < runs; ++r) {
            for (Kind side : sides) {
                const Kind order[2] = {r % 2 == 0 ? Kind::Raw : side, r % 2 == 0 ? side : Kind::Raw};
                std::map<Kind, RunResult> pair;
                for (Kind kind : order) {
                    const RunResult result = run(settings, control, kind, workstations, seconds);
                    if (!result.failure.isEmpty()) {
                        std::printf("%s failed: %s\n", kindName(kind), qPrintable(result.failure));
                        return false;
                    }
                    ok.try_emplace(kind, true);
                    ok[kind] = ok[kind] && result.uniqueWithoutGaps;
                    rates[kind].push_back(result.rate);
                    statements[kind].push_back(result.statementsPerNumber);
                    pair[kind] = result;
                }
                rawRates[side].push_back(pair[Kind::Raw].rate);
                ratios[side].push_back(pair[side].rate / pair[Kind::Raw].rate);
            }
        }
        std::printf("%-13d %-22s %12.0f %12s %7s %7s %11.1f %s\n", workstations, kindName(Kind::Raw),
                    median(rates[Kind::Raw]), "", "", "", median(statements[Kind::Raw]),
                    ok[Kind::Raw] ? "yes" : "NO");
        allOk = allOk && ok[Kind::Raw];
        for (Kind kind : sides) {
            allOk = allOk && ok[kind];
            const double ratio = median(ratios[kind]);
            const QString goal = target(kind) > 0 ? QStringLiteral("%1 %2")
                                                        .arg(target(kind), 0, 'f', 1)
                                                        .arg(ratio >= target(kind) ? "ok" : "LOW")
                                                  : QString();
            std::printf("%-13d %-22s %12.0f %12.0f %7.2f %7s %11.1f %s\n", workstations, kindName(kind),
                        median(rates[kind]), median(rawRates[kind]), ratio, qPrintable(goal),
                        median(statements[kind]), ok[kind] ? "yes" : "NO");
        }
    }
    return allOk;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    double seconds = 1.0;
    QString engine;
    std::vector<int> workstations{1, 8};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--seconds")
            seconds = qMax(0.1, args[i + 1].toDouble());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
        else if (args[i] == "--workstations")
            workstations = {qMax(1, args[i + 1].toInt())};
    }
    std::printf("numbering: median of %d runs of %.1f s; each number in a transaction of its own\n", runs, seconds);
    bool ok = true;
    try {
        QTemporaryDir dir;
        ConnectionSettings sqlite;
        sqlite.engine = Engine::SQLite;
        sqlite.database = dir.filePath("bench.db");
        if (engine.isEmpty() || engine == "sqlite")
            ok = benchEngine("SQLite", sqlite, runs, seconds, workstations) && ok;

        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            const QString name = "quorbit_bench_" + QUuid::createUuid().toString(QUuid::Id128);
            {
                Database admin;
                admin.open(test::TestPostgresServer("postgres"));
                admin.exec("CREATE DATABASE " + name);
            }
            try {
                ok = benchEngine("PostgreSQL", test::TestPostgresServer(name), runs, seconds, workstations) && ok;
            } catch (...) {
                Database admin;
                admin.open(test::TestPostgresServer("postgres"));
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
                throw;
            }
            Database admin;
            admin.open(test::TestPostgresServer("postgres"));
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } else if (wantPostgres) {
            std::printf("\nPostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "numbering: %s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("\n%s\n", ok ? "every number unique and without gaps" : "NUMBERS REPEATED OR MISSING");
    return ok ? 0 : 2;
}
