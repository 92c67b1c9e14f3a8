#pragma once

#include "platform/Database.h"

#include <QList>
#include <QString>

namespace quorbit::test {

// One statement a SQLite connection ran, with the plan SQLite makes for it: the
// details of its EXPLAIN QUERY PLAN, one line each.
struct StatementPlan {
    QString sql;
    QStringList plan;
};

// Records the statements a SQLite connection runs from its making to its end (each
// once, in the order first run), as the engine itself sees them whatever routine runs
// them; plans() reads their plans on the same connection.
class RecordedStatements {
public:
    explicit RecordedStatements(Database& db);
    ~RecordedStatements();
    RecordedStatements(const RecordedStatements&) = delete;
    RecordedStatements& operator=(const RecordedStatements&) = delete;

    // Stops recording and gives the plans of the statements recorded that name the
    // table (without regard to case); of them all when no table is named.
    QList<StatementPlan> plans(const QString& table = {});

private:
    void stop();

    Database& m_db;
    QStringList m_sql;
    bool m_recording = false;
};

}  // namespace quorbit::test
