#pragma once

#include "platform/Database.h"

#include <QString>

namespace quorbit::test {

// The PostgreSQL server that the test command started, as QUORBIT_TEST_PG names it
// ("host=...;port=...;user=...[;password=...]"), with the database given. Used by
// the tests and the benchmarks.
inline ConnectionSettings TestPostgresServer(const QString& database)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.database = database;
    for (const QString& part : qEnvironmentVariable("QUORBIT_TEST_PG").split(';', Qt::SkipEmptyParts)) {
        const QString key = part.section('=', 0, 0).trimmed();
        const QString value = part.section('=', 1).trimmed();
        if (key == "host")
            s.host = value;
        else if (key == "port")
            s.port = value.toInt();
        else if (key == "user")
            s.user = value;
        else if (key == "password")
            s.password = value;
    }
    return s;
}

}  // namespace quorbit::test
