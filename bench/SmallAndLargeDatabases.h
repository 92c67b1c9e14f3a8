#pragma once

#include "platform/Database.h"
#include "platform/Errors.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <functional>

namespace quorbit::bench {

// A measure taken on a small and a large database of one engine: the engine's name,
// the two connections, how many saves and how many rows the large one holds.
using SmallAndLargeMeasure =
    std::function<void(const char*, const ConnectionSettings&, const ConnectionSettings&, int, qint64)>;

// The main program of a benchmark that compares a small database with a large one:
// reads "--saves", "--large" and "--engine" (sqlite, postgresql; both by default),
// runs the measure on SQLite in a temporary folder and, when QUORBIT_TEST_PG is set,
// on two scratch PostgreSQL databases it drops afterwards. The exit code.
inline int RunOnSmallAndLargeDatabases(const char* program, int argc, char** argv, qint64 defaultLarge,
                                       const SmallAndLargeMeasure& measure, int defaultRuns = 30)
{
    QCoreApplication app(argc, argv);
    int saves = defaultRuns;
    qint64 large = defaultLarge;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--saves")
            saves = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
        else if (args[i] == "--large")
            large = qMax<qint64>(2000, args[i + 1].toLongLong());
    }
    try {
        QTemporaryDir dir;
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings small;
            small.engine = Engine::SQLite;
            small.database = dir.filePath("small.db");
            ConnectionSettings big = small;
            big.database = dir.filePath("large.db");
            measure("SQLite", small, big, saves, large);
        }
        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            const auto admin = [](const QString& sql) {
                Database db;
                db.open(test::TestPostgresServer("postgres"));
                db.exec(sql);
            };
            const QString scratch = QUuid::createUuid().toString(QUuid::Id128);
            const QString smallName = "quorbit_bench_" + scratch + "_small";
            const QString bigName = "quorbit_bench_" + scratch + "_large";
            admin("CREATE DATABASE " + smallName);
            admin("CREATE DATABASE " + bigName);
            const auto drop = [&] {
                for (const QString& n : {smallName, bigName})
                    admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(n));
            };
            try {
                measure("PostgreSQL", test::TestPostgresServer(smallName), test::TestPostgresServer(bigName), saves,
                        large);
            } catch (...) {
                drop();
                throw;
            }
            drop();
        } else if (wantPostgres) {
            std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(e.text()));
        return 1;
    }
    return 0;
}

}  // namespace quorbit::bench
