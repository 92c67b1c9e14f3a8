/*
 * Takes numbers from one counter row over a connection of its own, with an SQLite and a PostgreSQL
 * version behind the same interface. The constructors connect and prepare the UPDATE once, so that
 * take() pays only for running it. Each take() begins, updates and commits in that order, and
 * hands the number back only after the commit has reported success. A failed begin, update or
 * commit throws instead of returning a number.
 */
#include "RawCounterLoop.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

namespace quorbit::bench {

namespace {

// RETURNING gives the value after the addition: a row holding 41 becomes 42 and 42 is returned.
const char* const kTakeSqlite =
    "UPDATE secuencia_documentos_loc SET tdo_secuencia = tdo_secuencia + 1 "
    "WHERE cia_codigo = ?1 AND loc_codigo = ?2 AND tdo_codigo = ?3 RETURNING tdo_secuencia";
const char* const kTakePostgres =
    "UPDATE secuencia_documentos_loc SET tdo_secuencia = tdo_secuencia + 1 "
    "WHERE cia_codigo = $1 AND loc_codigo = $2 AND tdo_codigo = $3 RETURNING tdo_secuencia";

class SqliteLoop final : public RawCounterLoop {
public:
    SqliteLoop(const std::string& file, int busyTimeoutMs, const std::string& company, const std::string& location,
               const std::string& documentType)
        : m_key{company, location, documentType}
    {
        // NOMUTEX drops SQLite's own locking of the connection, so one object must not be used by
        // two threads at once.
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            fail("open");
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("PRAGMA");
        // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here
        // and not halfway through the transaction.
        prepare("BEGIN IMMEDIATE", &m_begin);
        prepare(kTakeSqlite, &m_take);
        prepare("COMMIT", &m_commit);
        // The key is bound once, since sqlite3_reset keeps the bindings. SQLITE_STATIC makes
        // SQLite read the strings of m_key in place, so they must stay unchanged as long as m_take
        // is in use.
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(m_take, i + 1, m_key[i].c_str(), int(m_key[i].size()), SQLITE_STATIC);
    }

    ~SqliteLoop() override
    {
        // The statements go first: sqlite3_close refuses to close a connection that still has any.
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_take);
        sqlite3_finalize(m_commit);
        sqlite3_close(m_db);
    }

    std::int64_t take() override
    {
        run(m_begin, "BEGIN");
        // A key without a counter row gives SQLITE_DONE here, so it counts as a failure too.
        if (sqlite3_step(m_take) != SQLITE_ROW) {
            sqlite3_reset(m_take);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            fail("UPDATE");
        }
        const std::int64_t number = sqlite3_column_int64(m_take, 0);
        // The statement is stepped to its end and reset before COMMIT, which SQLite refuses while
        // a writing statement is still in progress.
        while (sqlite3_step(m_take) == SQLITE_ROW) {
        }
        sqlite3_reset(m_take);
        run(m_commit, "COMMIT");
        return number;
    }

private:
    void prepare(const char* sql, sqlite3_stmt** statement)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK)
            fail(sql);
    }
    void run(sqlite3_stmt* statement, const char* what)
    {
        const int rc = sqlite3_step(statement);
        // Reset whatever the outcome, so that the next take() can run the statement again; rc
        // keeps the result of the step.
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            fail(what);
    }
    [[noreturn]] void fail(const std::string& what)
    {
        throw std::runtime_error("sqlite3 " + what + ": " + (m_db ? sqlite3_errmsg(m_db) : "no connection"));
    }

    std::string m_key[3];
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_take = nullptr;
    sqlite3_stmt* m_commit = nullptr;
};

class PostgresLoop final : public RawCounterLoop {
public:
    PostgresLoop(const std::string& conninfo, const std::string& company, const std::string& location,
                 const std::string& documentType)
        : m_key{company, location, documentType}
    {
        m_conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(m_conn) != CONNECTION_OK)
            fail("connect");
        PGresult* prepared = PQprepare(m_conn, "take", kTakePostgres, 3, nullptr);
        // The status is read before PQclear frees the result, and the result is freed before
        // fail() throws.
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        if (!ok)
            fail("PREPARE");
    }

    ~PostgresLoop() override { PQfinish(m_conn); }

    std::int64_t take() override
    {
        command("BEGIN");
        const char* values[3] = {m_key[0].c_str(), m_key[1].c_str(), m_key[2].c_str()};
        // No lengths or formats are passed and the result format is 0, so keys and number travel
        // as text; strtoll turns the number back.
        PGresult* result = PQexecPrepared(m_conn, "take", 3, values, nullptr, nullptr, 0);
        // Exactly one row must come back: a missing counter row gives PGRES_TUPLES_OK with no
        // rows.
        if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1) {
            PQclear(result);
            fail("UPDATE");
        }
        const std::int64_t number = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
        PQclear(result);
        command("COMMIT");
        return number;
    }

private:
    void command(const char* sql)
    {
        PGresult* result = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            fail(sql);
    }
    [[noreturn]] void fail(const std::string& what)
    {
        throw std::runtime_error("libpq " + what + ": " + (m_conn ? PQerrorMessage(m_conn) : "no connection"));
    }

    std::string m_key[3];
    PGconn* m_conn = nullptr;
};

}  // namespace

std::unique_ptr<RawCounterLoop> RawCounterLoop::sqlite(const std::string& file, int busyTimeoutMs,
                                                       const std::string& company, const std::string& location,
                                                       const std::string& documentType)
{
    return std::make_unique<SqliteLoop>(file, busyTimeoutMs, company, location, documentType);
}

std::unique_ptr<RawCounterLoop> RawCounterLoop::postgres(const std::string& conninfo, const std::string& company,
                                                         const std::string& location, const std::string& documentType)
{
    return std::make_unique<PostgresLoop>(conninfo, company, location, documentType);
}

}  // namespace quorbit::bench
