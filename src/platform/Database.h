#pragma once

#include "platform/Row.h"
#include "platform/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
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
    static Row currentRow(const QSqlQuery& query);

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

private:
    QString m_name;
    ConnectionSettings m_settings;
    std::unique_ptr<SqlDialect> m_dialect;
    bool m_inTransaction = false;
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
