// Time of the e-CF monitor's "Buscar" over 200,000 e-CF state records (a year of a
// company with two e-CF locations under one RNC and a third location that is not
// one): the default filters (the company's e-CF locations, one day, every state),
// the same with a part of the customer's name, and a name part over the whole year.
// SQLite always (a file in a temporary folder); PostgreSQL when QUORBIT_TEST_PG
// names a server ("host=...;port=...;user=..."), in a database made for the run and
// dropped after.
//
//   ecf_monitor_search [--rows N] [--runs N] [--engine sqlite|postgresql]
//
// Each search runs --runs times; the median is printed with the rows it listed.

#include "ecf/EcfMonitor.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace quorbit;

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

void bench(const char* label, const ConnectionSettings& settings, int count, int runs)
{
    Database db;
    db.open(settings);
    QElapsedTimer filling;
    filling.start();
    fill(db, count);
    std::printf("\n%s: %d records written in %.1f s\n", label, count, filling.elapsed() / 1000.0);

    EcfMonitorFilter defaults;
    defaults.company = "01";
    defaults.locationRnc = kRnc;
    defaults.from = defaults.to = kToday;
    EcfMonitorFilter withName = defaults;
    withName.customerName = "perez";
    EcfMonitorFilter yearWithName = withName;
    yearWithName.from = kToday.addDays(-365);
    const std::pair<const char*, EcfMonitorFilter> cases[] = {
        {"default filters (one day)", defaults},
        {"default filters + name part", withName},
        {"name part over the whole year", yearWithName},
    };
    for (const auto& [name, filter] : cases) {
        std::vector<double> times;
        qsizetype listed = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            listed = ListEcfStates(db, filter).size();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("  %-32s median %8.2f ms  (%lld rows listed)\n", name, times[times.size() / 2],
                    static_cast<long long>(listed));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int count = 200'000;
    int runs = 11;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--rows")
            count = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
    }
    std::printf("ecf_monitor_search: median of %d runs over %d e-CF state records\n", runs, count);
    try {
        QTemporaryDir dir;
        ConnectionSettings sqlite;
        sqlite.engine = Engine::SQLite;
        sqlite.database = dir.filePath("bench.db");
        if (engine.isEmpty() || engine == "sqlite")
            bench("SQLite", sqlite, count, runs);

        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            test::WithScratchPostgres(
                [&](const ConnectionSettings& settings) { bench("PostgreSQL", settings, count, runs); });
        } else if (wantPostgres) {
            std::printf("\nPostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "ecf_monitor_search: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
