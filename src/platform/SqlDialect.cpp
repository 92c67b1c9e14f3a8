#include "platform/SqlDialect.h"

namespace quorbit {

QString EngineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return QStringLiteral("SQLite");
    case Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case Engine::SqlServer: return QStringLiteral("SQL Server");
    }
    return {};
}

namespace {

// SQLite and PostgreSQL share the standard LIMIT clause and || concatenation.
class LimitDialect : public SqlDialect {
public:
    QString selectFirst(const QString& body, int rows) const override
    {
        return QStringLiteral("SELECT %1 LIMIT %2").arg(body).arg(rows);
    }
    QString concat(const QStringList& parts) const override { return "(" + parts.join(" || ") + ")"; }
};

class SqliteDialect : public LimitDialect {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString serverDateTimeQuery() const override
    {
        return QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    }
    QString tableColumnsQuery() const override
    {
        return QStringLiteral("SELECT name FROM pragma_table_info(?)");
    }
    QString tablesQuery() const override
    {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')");
    }
    QString typeName(ColumnType type, int size, int scale) const override
    {
        switch (type) {
        case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 100);
        case ColumnType::Char: return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 1);
        case ColumnType::Memo: return QStringLiteral("TEXT");
        case ColumnType::Integer: return QStringLiteral("INTEGER");
        case ColumnType::BigInt: return QStringLiteral("INTEGER");
        case ColumnType::Money: return QStringLiteral("NUMERIC(18,2)");
        case ColumnType::Decimal: return QStringLiteral("NUMERIC(%1,%2)").arg(size).arg(scale);
        case ColumnType::Float: return QStringLiteral("REAL");
        case ColumnType::Date: return QStringLiteral("DATE");
        case ColumnType::DateTime: return QStringLiteral("DATETIME");
        case ColumnType::Time: return QStringLiteral("VARCHAR(12)");
        case ColumnType::Blob: return QStringLiteral("BLOB");
        }
        return {};
    }
    QString identityColumn() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
};

class PostgresDialect : public LimitDialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString serverDateTimeQuery() const override
    {
        return QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')");
    }
    QString tableColumnsQuery() const override
    {
        return QStringLiteral("SELECT column_name FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND lower(table_name) = ?");
    }
    QString tablesQuery() const override
    {
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = current_schema()");
    }
    QString typeName(ColumnType type, int size, int scale) const override
    {
        switch (type) {
        case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 100);
        case ColumnType::Char: return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 1);
        case ColumnType::Memo: return QStringLiteral("TEXT");
        case ColumnType::Integer: return QStringLiteral("INTEGER");
        case ColumnType::BigInt: return QStringLiteral("BIGINT");
        case ColumnType::Money: return QStringLiteral("NUMERIC(18,2)");
        case ColumnType::Decimal: return QStringLiteral("NUMERIC(%1,%2)").arg(size).arg(scale);
        case ColumnType::Float: return QStringLiteral("DOUBLE PRECISION");
        case ColumnType::Date: return QStringLiteral("DATE");
        case ColumnType::DateTime: return QStringLiteral("TIMESTAMP");
        case ColumnType::Time: return QStringLiteral("VARCHAR(12)");
        case ColumnType::Blob: return QStringLiteral("BYTEA");
        }
        return {};
    }
    QString identityColumn() const override { return QStringLiteral("SERIAL PRIMARY KEY"); }
};

class SqlServerDialect : public SqlDialect {
public:
    Engine engine() const override { return Engine::SqlServer; }
    QString selectFirst(const QString& body, int rows) const override
    {
        return QStringLiteral("SELECT TOP %2 %1").arg(body).arg(rows);
    }
    QString concat(const QStringList& parts) const override { return "(" + parts.join(" + ") + ")"; }
    QString serverDateTimeQuery() const override
    {
        return QStringLiteral("SELECT CONVERT(varchar(19), GETDATE(), 120)");
    }
    QString tableColumnsQuery() const override
    {
        return QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE lower(TABLE_NAME) = ?");
    }
    QString tablesQuery() const override
    {
        return QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES");
    }
    QString typeName(ColumnType type, int size, int scale) const override
    {
        switch (type) {
        case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 100);
        case ColumnType::Char: return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 1);
        case ColumnType::Memo: return QStringLiteral("VARCHAR(MAX)");
        case ColumnType::Integer: return QStringLiteral("INT");
        case ColumnType::BigInt: return QStringLiteral("BIGINT");
        case ColumnType::Money: return QStringLiteral("NUMERIC(18,2)");
        case ColumnType::Decimal: return QStringLiteral("NUMERIC(%1,%2)").arg(size).arg(scale);
        case ColumnType::Float: return QStringLiteral("FLOAT");
        case ColumnType::Date: return QStringLiteral("DATE");
        case ColumnType::DateTime: return QStringLiteral("DATETIME");
        case ColumnType::Time: return QStringLiteral("VARCHAR(12)");
        case ColumnType::Blob: return QStringLiteral("VARBINARY(MAX)");
        }
        return {};
    }
    QString identityColumn() const override { return QStringLiteral("INT IDENTITY(1,1) PRIMARY KEY"); }
    QString savepoint(const QString& name) const override { return "SAVE TRANSACTION " + name; }
    QString rollbackToSavepoint(const QString& name) const override { return "ROLLBACK TRANSACTION " + name; }
    QString releaseSavepoint(const QString&) const override { return {}; }
};

}  // namespace

std::unique_ptr<SqlDialect> SqlDialect::create(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return std::make_unique<SqliteDialect>();
    case Engine::PostgreSQL: return std::make_unique<PostgresDialect>();
    case Engine::SqlServer: return std::make_unique<SqlServerDialect>();
    }
    return nullptr;
}

}  // namespace quorbit
