#pragma once

#include "platform/Database.h"

#include <QString>
#include <QUuid>

#include <functional>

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

// Runs `work` on a database of its own on that server, created for the call and
// dropped after it, also when `work` throws (the benchmarks' scratch databases).
inline void WithScratchPostgres(const std::function<void(const ConnectionSettings&)>& work)
{
    const QString name = "quorbit_bench_" + QUuid::createUuid().toString(QUuid::Id128);
    auto admin = [](const QString& sql) {
        Database db;
        db.open(TestPostgresServer("postgres"));
        db.exec(sql);
    };
    admin("CREATE DATABASE " + name);
    try {
        work(TestPostgresServer(name));
    } catch (...) {
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        throw;
    }
    admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

}  // namespace quorbit::test
