/*
 * Runs one statement through sqlite3 or libpq and touches each value it returns, counting rows and
 * text bytes, and reads or resets the process's memory figures in /proc. RawConnection opens one
 * engine's handle, and run() passes the statement to the reader for that handle. Both readers take
 * the same '?' statement and parameter list, and share BoundText for turning values into text.
 * Errors leave as exceptions, after the statement or result has been released.
 */
#include "RawStatements.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include <cstring>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorbit::bench {

// A date becomes, for example, 2026-05-01. A null value becomes empty text, not SQL NULL.
QByteArray BoundText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate).toUtf8();
    return value.toString().toUtf8();
}

RawRows RawSqliteRows(sqlite3* handle, const QString& sql, const QVariantList& params)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("sqlite3: ") + sqlite3_errmsg(handle));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int id = v.metaType().id();
        if (id == QMetaType::Int || id == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            const QByteArray b = BoundText(v);
            // SQLITE_TRANSIENT makes SQLite copy the text, because b is gone at the end of this
            // turn while the statement runs later.
            sqlite3_bind_text(stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
    RawRows read;
    const int columns = sqlite3_column_count(stmt);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++read.rows;
        for (int c = 0; c < columns; ++c) {
            // Asking for the text first makes sqlite3_column_bytes count the text form: the
            // integer 12345 adds 5 bytes, a NULL adds none.
            sqlite3_column_text(stmt, c);
            read.bytes += std::size_t(sqlite3_column_bytes(stmt, c));
        }
    }
    // Finalized before the check, so that the statement is released on the failing path as well.
    sqlite3_finalize(stmt);
    if (step != SQLITE_DONE)
        throw std::runtime_error(std::string("sqlite3: ") + sqlite3_errmsg(handle));
    return read;
}

RawRows RawPostgresRows(pg_conn* conn, const QString& sql, const QVariantList& params)
{
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2". Each '?' is replaced, even inside a quoted
    // literal, so the SQL may use it only for placeholders.
    QString numbered;
    int n = 0;
    for (const QChar c : sql)
        numbered += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    std::vector<QByteArray> texts;
    for (const QVariant& v : params)
        texts.push_back(BoundText(v));
    // These pointers lead into the arrays of texts, which must stay alive and unchanged until
    // PQexecParams returns.
    std::vector<const char*> values;
    for (const QByteArray& b : texts)
        values.push_back(b.constData());
    // libpq holds the whole result in memory until PQclear, which adds to the process's peak.
    PGresult* result = PQexecParams(conn, numbered.toUtf8().constData(), int(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    // A statement that changes rows returns none; it counts as read.
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK) {
        // Copied first, because PQclear frees the message.
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error("libpq: " + error);
    }
    RawRows read;
    read.rows = PQntuples(result);
    const int columns = PQnfields(result);
    // Values come as text ending in a zero byte, so strlen measures them; a NULL reads as an empty
    // string and adds nothing.
    for (qint64 r = 0; r < read.rows; ++r)
        for (int c = 0; c < columns; ++c)
            read.bytes += std::strlen(PQgetvalue(result, int(r), c));
    PQclear(result);
    return read;
}

RawConnection::RawConnection(const ConnectionSettings& s, bool readOnly)
{
    if (s.engine == Engine::SQLite) {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(s.database.toUtf8().constData(), &m_sqlite, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2 failed");
        // m_pg stays null here; run() and the destructor tell the engine by which handle is set.
        return;
    }
    QStringList parts;
    parts << QStringLiteral("host='%1'").arg(s.host) << QStringLiteral("port='%1'").arg(s.port)
          << QStringLiteral("user='%1'").arg(s.user) << QStringLiteral("dbname='%1'").arg(s.database);
    if (!s.password.isEmpty())
        parts << QStringLiteral("password='%1'").arg(s.password);
    m_pg = PQconnectdb(parts.join(' ').toUtf8().constData());
    if (PQstatus(m_pg) != CONNECTION_OK)
        throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(m_pg));
}

RawConnection::~RawConnection()
{
    if (m_sqlite)
        sqlite3_close(m_sqlite);
    if (m_pg)
        PQfinish(m_pg);
}

qint64 RawConnection::run(const QString& sql, const QVariantList& params)
{
    const RawRows read = m_sqlite ? RawSqliteRows(m_sqlite, sql, params) : RawPostgresRows(m_pg, sql, params);
    // Shows that values really arrived: three rows with 0 bytes throw, while an empty result
    // passes and returns 0. Rows holding nothing but NULLs or empty texts are refused as well.
    if (read.rows > 0 && read.bytes == 0)
        throw std::runtime_error("the rows came without values");
    return read.rows;
}

double StatusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole name match. A line "VmHWM: 153600 kB" gives 153600 / 1024 = 150
    // MB; a key that is not found gives -1.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void ResetPeak()
{
    // Freed memory that malloc still keeps counts as resident, so it has to go before the reset or
    // the new peak would start too high.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened, the old peak stands and the next PeakMb still covers earlier
    // work.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

}  // namespace quorbit::bench
