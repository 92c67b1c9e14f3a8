/*
 * Captures the SQL text that a SQLite connection runs, through the engine's own trace hook, then
 * asks the same connection for the query plan of each text. The constructor installs the callback
 * with the address of the text list as its context, so the object has to stay in place while it
 * records. plans() removes the hook before it prepares anything, which keeps its own EXPLAIN
 * statements out of the list.
 */
#include "support/SqlitePlans.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>

namespace quorbit::test {

namespace {

sqlite3* NativeHandle(Database& db)
{
    const QVariant handle = db.handle().driver()->handle();
    if (db.engine() != Engine::SQLite || !handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::logic_error("statements are recorded on SQLite only");
    // The variant holds the pointer itself, so constData() is the address of a sqlite3* and needs
    // one more dereference.
    return *static_cast<sqlite3* const*>(handle.constData());
}

int Record(unsigned, void* context, void* statement, void*)
{
    auto* sql = static_cast<QStringList*>(context);
    const QString text = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    // sqlite3_sql gives the text with its placeholders, so runs that differ only in bound values
    // share one entry.
    if (!sql->contains(text))
        sql->append(text);
    return 0;
}

}  // namespace

RecordedStatements::RecordedStatements(Database& db) : m_db(db)
{
    sqlite3_trace_v2(NativeHandle(db), SQLITE_TRACE_STMT, Record, &m_sql);
    m_recording = true;
}

RecordedStatements::~RecordedStatements()
{
    stop();
}

void RecordedStatements::stop()
{
    if (m_recording)
        sqlite3_trace_v2(NativeHandle(m_db), 0, nullptr, nullptr);
    m_recording = false;
}

QList<StatementPlan> RecordedStatements::plans(const QString& table)
{
    stop();
    sqlite3* handle = NativeHandle(m_db);
    QList<StatementPlan> out;
    for (const QString& sql : m_sql) {
        if (!table.isEmpty() && !sql.contains(table, Qt::CaseInsensitive))
            continue;
        // The parameters stay unbound: SQLite plans a statement without their values.
        const QByteArray explain = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, explain.constData(), int(explain.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        StatementPlan p{sql, {}};
        // Column 3 is the detail text; the columns before it only number the nodes of the plan.
        while (sqlite3_step(statement) == SQLITE_ROW)
            p.plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        sqlite3_finalize(statement);
        out << p;
    }
    return out;
}

}  // namespace quorbit::test
