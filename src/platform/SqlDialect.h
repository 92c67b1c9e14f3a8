#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace quorbit {

enum class Engine { SQLite, PostgreSQL, SqlServer };

QString EngineName(Engine engine);

// Logical column types of the schema; each engine spells them its own way.
enum class ColumnType { Text, Char, Integer, BigInt, Money, Decimal, Float, Date, DateTime, Time, Blob, Memo };

// The few places where SQLite, PostgreSQL and SQL Server really differ. Everything
// else is written once in portable SQL.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    static std::unique_ptr<SqlDialect> create(Engine engine);

    virtual Engine engine() const = 0;
    // "SELECT <n rows of> body": body is everything after SELECT.
    virtual QString selectFirst(const QString& body, int rows) const = 0;
    // Text concatenation of SQL expressions.
    virtual QString concat(const QStringList& parts) const = 0;
    // One row, one column: the server's local date and time as "yyyy-MM-dd hh:mm:ss".
    virtual QString serverDateTimeQuery() const = 0;
    // Statement listing the column names of a table (one bound parameter: the table
    // name in lower case); the result's first column is the column name.
    virtual QString tableColumnsQuery() const = 0;
    // Statement listing every table name of the database (first column).
    virtual QString tablesQuery() const = 0;
    // Column type as written in CREATE TABLE.
    virtual QString typeName(ColumnType type, int size, int scale) const = 0;
    // Whole column definition of an auto-numbered integer key.
    virtual QString identityColumn() const = 0;

    virtual QString savepoint(const QString& name) const { return "SAVEPOINT " + name; }
    virtual QString rollbackToSavepoint(const QString& name) const { return "ROLLBACK TO SAVEPOINT " + name; }
    // Empty when the engine has no release statement.
    virtual QString releaseSavepoint(const QString& name) const { return "RELEASE SAVEPOINT " + name; }
};

}  // namespace quorbit
