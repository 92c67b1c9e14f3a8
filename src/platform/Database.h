#pragma once

#include "platform/Row.h"
#include "platform/SqlDialect.h"
#include "platform/TableDef.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QHash>
#include <list>
#include <vector>
#include <memory>
#include <optional>

namespace quorbit {

// Where a connection goes. SQLite and PostgreSQL get the values one by one. SQL
// Server (FreeTDS through ODBC) gets them in one ODBC connection string, each value
// braced so that ';', '=', '{' and quotes stay inside it; user and password travel
// there too, as Qt's ODBC driver would append them unbraced. A value that the driver
// cannot carry intact is refused (SqlServerValueProblem), never sent changed.
struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    QString host;          // server name or address; for SQLite unused
    QString instance;      // SQL Server named instance, may be empty
    int port = 0;          // 0: the driver's default
    QString database;      // database name; for SQLite the file path
    QString user;
    QString password;
    int connectTimeoutSeconds = 10;
    QString odbcDriver = QStringLiteral("FreeTDS");

    bool isConfigured() const { return !database.isEmpty(); }
    // For messages: engine, server and database; never the password.
    QString describe() const;
};

// Longest user name, password, database or server name that the SQL Server login
// carries; the driver cuts longer ones.
inline constexpr int kSqlServerValueMax = 128;

// Why the SQL Server driver cannot carry this value intact in its connection string,
// as a Spanish phrase ("contiene una llave de cierre «}»"); empty when it can. The
// driver ends a braced value at a '}' and does not undo a doubled one; Qt's ODBC
// driver takes a connection string that holds ".dsn" for a file data source.
QString SqlServerValueProblem(const QString& value);

// One connection over Qt SQL. Every statement binds its values as positional '?'
// parameters (an empty or null QString binds as '', an invalid QVariant as NULL);
// failures throw DatabaseError with the driver's text.
//
// Statements run through execute, scalar, row and rows are prepared once per
// connection and SQL text and kept (the least recently used are dropped beyond a
// few hundred): on PostgreSQL a kept statement costs one round trip instead of
// three (prepare, execute, deallocate). exec hands its query to the caller and
// so prepares a fresh one each time.
class Database;

// A statement's rows read one at a time, for results too large to hold at once (a
// month of movements for a report). On PostgreSQL the rows come from the server as
// they are read, so no other statement may run on the connection while a cursor is
// open: one that tries is refused with a DatabaseError (on every engine, so that a
// report that would truncate its own reading on a server fails in every test).
// The cursor closes when it reaches the end or is destroyed.
class RowCursor {
public:
    RowCursor(RowCursor&& other) noexcept;
    RowCursor& operator=(RowCursor&&) = delete;
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;
    ~RowCursor();

    // The next row keyed by lower-case column names; false at the end. A row that
    // already holds every column (the one read before) gets the new values in place,
    // and keeps any other entry the caller added.
    bool next(Row& row);
    void close();

private:
    friend class Database;
    RowCursor(Database* db, QSqlQuery query);

    Database* m_db = nullptr;
    QSqlQuery m_query;
    QStringList m_columns;
};

class Database {
public:
    explicit Database(const QString& connectionName = QString());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void open(const ConnectionSettings& settings);
    void close();
    bool isOpen() const;
    const ConnectionSettings& settings() const { return m_settings; }
    Engine engine() const { return m_settings.engine; }
    const SqlDialect& dialect() const { return *m_dialect; }
    QString connectionName() const { return m_name; }
    QSqlDatabase handle() const;

    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    std::optional<Row> row(const QString& sql, const QVariantList& params = {});
    QList<Row> rows(const QString& sql, const QVariantList& params = {});
    // The rows one at a time (see RowCursor); the statement is prepared afresh.
    RowCursor cursor(const QString& sql, const QVariantList& params = {});
    // The current row of a query keyed by the given lower-case column names (read
    // once per run, not once per row).
    static Row rowOf(const QSqlQuery& query, const QStringList& columns);

    // Rows written from the table's definition, bound by column name. A column that
    // the table does not have is refused with a DatabaseError naming both.
    void insert(const TableDef& table, const Row& row);
    // Sets the row's columns on the rows whose key columns hold the key's values;
    // the number of rows changed. An empty key is refused (it would change every row).
    int update(const TableDef& table, const Row& key, const Row& row);
    // Many rows of one table (the lines of a document): rows with the same columns
    // go in multi-row INSERT statements of as many rows as the engine binds at once,
    // all of them or none (joins the open transaction or runs in one of its own).
    void insertBatch(const TableDef& table, const QList<Row>& rows);
    // The same for rows given as values in the order of `columns` (each list as long
    // as the columns): no map is built per row, for thousands of rows at once.
    void insertRows(const TableDef& table, const QStringList& columns, const QList<QVariantList>& rows);

    // Transactions. begin() fails when one is open already: use Transaction to join.
    bool inTransaction() const { return m_inTransaction; }
    void begin();
    void commit();
    void rollback();

    // The database server's clock.
    QDateTime serverDateTime();
    QDate serverDate() { return serverDateTime().date(); }
    QTime serverTime() { return serverDateTime().time(); }

    // Catalogue.
    bool tableExists(const QString& table);
    QStringList tableColumns(const QString& table);  // lower case
    bool hasColumn(const QString& table, const QString& column);

    // Statements kept prepared at the moment (for tests).
    int preparedStatementCount() const { return int(m_statements.size()); }
    // Statements sent on this connection so far, BEGIN and COMMIT included (for
    // profiling: on a server each is one round trip).
    quint64 statementsRun() const { return m_statementsRun; }
    // A number no other connection opened by this process has had: what is kept for a
    // connection is kept under it.
    quint64 openSerial() const { return m_openSerial; }

private:
    friend class RowCursor;
    // Refuses a statement while a cursor reads from the connection.
    void requireNoCursor() const;

    // Runs the statement through the kept prepared one; the caller reads what it
    // needs and finishes the query before the next statement.
    QSqlQuery& run(const QString& sql, const QVariantList& params);
    QSqlQuery& transactionStatement(std::optional<QSqlQuery>& slot, const char* sql);
    // The lower-case column names of the query that run() gave: the kept statement's,
    // read again only when their number changed.
    QStringList keptColumns(const QSqlQuery& query);
    void forgetStatements();  // the kept statements
    void clearStatements();   // every query of the connection

    QString m_name;
    QSqlDatabase m_handle;
    ConnectionSettings m_settings;
    std::unique_ptr<SqlDialect> m_dialect;
    bool m_inTransaction = false;
    quint64 m_statementsRun = 0;
    int m_openCursors = 0;
    quint64 m_openSerial = 0;
    // Kept statements, the most recently used first.
    struct KeptStatement {
        QString sql;
        QSqlQuery query;
        QStringList columns;  // lower-case column names of its rows, read once
        QVariantList bound;   // the values bound at its last run
    };
    std::list<KeptStatement> m_statements;
    QHash<QString, std::list<KeptStatement>::iterator> m_statementIndex;
    // Column names of the statement last run through run(); null for one run unprepared.
    QStringList* m_lastColumns = nullptr;
    // Statements that failed inside the open transaction, dropped when it ends.
    std::vector<QSqlQuery> m_discarded;
    // The last statement run unprepared through run().
    std::optional<QSqlQuery> m_oneOff;
    // SQLite's BEGIN IMMEDIATE, COMMIT and ROLLBACK, prepared once.
    std::optional<QSqlQuery> m_begin, m_commit, m_rollback;
};

// Joins the open transaction of the connection or begins one. Only a guard that
// began the transaction commits it, and it rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool ownsTransaction() const { return m_owner; }

private:
    Database& m_db;
    bool m_owner = false;
    bool m_done = false;
};

// A savepoint inside an open transaction: lets one statement fail without spoiling
// the caller's transaction (PostgreSQL aborts a whole transaction on any error).
class Savepoint {
public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    void release();
    void rollback();

private:
    Database& m_db;
    QString m_name;
    bool m_done = false;
};

}  // namespace quorbit
