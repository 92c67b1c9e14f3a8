#pragma once

// What the benchmarks' anchors share: a statement run through an engine's own C
// interface with every value of every row read (what the engine itself costs), and
// the process's peak memory.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstddef>

#include "platform/Database.h"

struct sqlite3;
struct pg_conn;

namespace quorbit::bench {

// The text a value is bound as (dates as the Qt drivers bind them).
QByteArray BoundText(const QVariant& value);

// What a statement read.
struct RawRows {
    qint64 rows = 0;
    std::size_t bytes = 0;  // of every value, as text
};

// The statement ('?' placeholders) through sqlite3, whole numbers bound as integers
// and every other value as text; every value of every row read. Throws
// std::runtime_error with the engine's message.
RawRows RawSqliteRows(sqlite3* handle, const QString& sql, const QVariantList& params);

// The same through libpq's PQexecParams ('?' become $1, $2, ...; values as text); a
// statement that changes rows reads none.
RawRows RawPostgresRows(pg_conn* conn, const QString& sql, const QVariantList& params);

// A second connection to the benchmark's database through the engine's own C
// interface: SQLite's file (read-only unless the statements write), or the PostgreSQL
// database of the settings. Throws std::runtime_error with the engine's message.
class RawConnection {
public:
    explicit RawConnection(const ConnectionSettings& settings, bool readOnly = true);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // The statement with every value of every row read (RawSqliteRows,
    // RawPostgresRows); the rows read.
    qint64 run(const QString& sql, const QVariantList& params);
    template <class Statement>
    qint64 run(const Statement& st)
    {
        return run(st.sql, st.params);
    }

private:
    sqlite3* m_sqlite = nullptr;
    pg_conn* m_pg = nullptr;
};

// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS"); -1 when unreadable.
double StatusMb(const char* key);
// The peak resident memory since the last ResetPeak, in megabytes.
inline double PeakMb() { return StatusMb("VmHWM"); }
// Starts a new peak: what was freed goes back to the system first, then the peak
// resident size is set to the current one.
void ResetPeak();

}  // namespace quorbit::bench
