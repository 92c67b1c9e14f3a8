#pragma once

#include "platform/Database.h"
#include "platform/Errors.h"
#include "support/TestServer.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <functional>

namespace quorbit::bench {

// Runs `measure` on the engines a benchmark was asked for (`engine` "sqlite",
// "postgresql", or empty for both): SQLite in a file of a temporary folder,
// PostgreSQL on a scratch database when QUORBIT_TEST_PG names the test command's
// server. An error is printed after the program's name; the result is main()'s.
inline int MeasureOnEngines(const char* program, const QString& engine,
                            const std::function<void(const char* engine, const ConnectionSettings&)>& measure)
{
    try {
        QTemporaryDir dir;
        if (engine.isEmpty() || engine == QLatin1String("sqlite")) {
            ConnectionSettings settings;
            settings.engine = Engine::SQLite;
            settings.database = dir.filePath(QStringLiteral("bench.db"));
            measure("SQLite", settings);
        }
        if (engine.isEmpty() || engine == QLatin1String("postgresql")) {
            if (qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG"))
                std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
            else
                test::WithScratchPostgres([&](const ConnectionSettings& settings) { measure("PostgreSQL", settings); });
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    return 0;
}

}  // namespace quorbit::bench
