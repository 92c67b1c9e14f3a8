/*
 * Builds the SQL text that differs between the three engines. Callers get a dialect from create()
 * and use it through the SqlDialect interface; nothing here runs a statement. SQLite and
 * PostgreSQL inherit their paging and concatenation from a common class, while SQL Server replaces
 * more of the base defaults. Column types come from one table of spellings, which typeName()
 * searches by the dialect's own engine. The dialects hold no state, so each result depends on the
 * arguments alone.
 */
#include "platform/SqlDialect.h"

#include <QRegularExpression>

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

// How each engine spells each logical type: %1 is the size (length of texts,
// precision of decimals), %2 the scale.
struct TypeSpelling {
    ColumnType type;
    const char* sqlite;
    const char* postgres;
    const char* sqlServer;
};

// Each ColumnType needs a row here, since typeName() returns an empty text for one it does not
// find. SQLite spells BigInt as INTEGER because its integers already hold 64 bits.
constexpr TypeSpelling kTypeSpellings[] = {
    {ColumnType::Text, "VARCHAR(%1)", "VARCHAR(%1)", "VARCHAR(%1)"},
    {ColumnType::Char, "CHAR(%1)", "CHAR(%1)", "CHAR(%1)"},
    {ColumnType::Memo, "TEXT", "TEXT", "VARCHAR(MAX)"},
    {ColumnType::Integer, "INTEGER", "INTEGER", "INT"},
    {ColumnType::BigInt, "INTEGER", "BIGINT", "BIGINT"},
    {ColumnType::Money, "NUMERIC(18,2)", "NUMERIC(18,2)", "NUMERIC(18,2)"},
    {ColumnType::Decimal, "NUMERIC(%1,%2)", "NUMERIC(%1,%2)", "NUMERIC(%1,%2)"},
    {ColumnType::Float, "REAL", "DOUBLE PRECISION", "FLOAT"},
    {ColumnType::Date, "DATE", "DATE", "DATE"},
    {ColumnType::DateTime, "DATETIME", "TIMESTAMP", "DATETIME"},
    {ColumnType::Time, "VARCHAR(12)", "VARCHAR(12)", "VARCHAR(12)"},
    {ColumnType::Blob, "BLOB", "BYTEA", "VARBINARY(MAX)"},
};

// SQLite and PostgreSQL share the standard LIMIT clause, || concatenation and
// UPDATE ... RETURNING.
class LimitDialect : public SqlDialect {
public:
    QString selectFirst(const QString& body, int rows) const override
    {
        return QStringLiteral("SELECT %1 LIMIT %2").arg(body).arg(rows);
    }
    QString selectPage(const QString& body) const override { return "SELECT " + body + " LIMIT ? OFFSET ?"; }
    // The order follows the markers of selectPage(), LIMIT first: offset 40 with 20 rows is bound
    // as 20, 40.
    QVariantList pageParameters(int offset, int rows) const override { return {rows, offset}; }
    QString concat(const QStringList& parts) const override { return "(" + parts.join(" || ") + ")"; }
};

// The one dialect here that overrides nextIdentityValueQuery(): its identityValueColumn() is a
// plain INTEGER, which the database does not number.
class SqliteDialect : public LimitDialect {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString upperForLike(const QString& expr) const override { return expr; }
    QString serverDateTimeExpression() const override
    {
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    }
    QString tableColumnsQuery() const override
    {
        return QStringLiteral("SELECT name FROM pragma_table_info(?)");
    }
    QString tablesQuery() const override
    {
        // Views are listed with the tables because CreateMissingTables() looks for both in this
        // one result.
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')");
    }
    QString indexQuery() const override
    {
        // Each engine's index query also gives is_unique (1 for a unique index, else
        // 0), which the schema upgrade reads; here the statement that made the index
        // tells it.
        return QStringLiteral("SELECT name, CASE WHEN upper(sql) LIKE 'CREATE UNIQUE%' THEN 1 ELSE 0 END AS is_unique "
                              "FROM sqlite_master WHERE type = 'index' AND lower(name) = ?");
    }
    QString identityColumn() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString identityValueColumn() const override { return QStringLiteral("INTEGER"); }
    QString nextIdentityValueQuery(const QString& table, const QString& column) const override
    {
        // With 7 as the largest number the result is 8. In an empty table MAX gives NULL, which
        // COALESCE turns into 0, so numbering starts at 1.
        return QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(column, table);
    }
    QString isDigits(const QString& expr) const override
    {
        // The pattern finds a character that is not a digit, so "12a" fails. An empty text has no
        // such character and would pass; NULLIF makes it NULL, and the condition is then not met.
        return QStringLiteral("(NULLIF(%1, '') NOT GLOB '*[^0-9]*')").arg(trim(expr));
    }
    QString zeroPadded(const QString& numberExpr, int width) const override
    {
        // Zeros in front, then the first `width` characters (printf() would do it
        // too, at several times the cost).
        const QString w = QString::number(width);
        // For width 5, the number 42 takes 5 - 2 = 3 zeros and gives "00042". 1234567 takes none,
        // as max() stops the count at 0, and the outer substr() cuts it to "12345".
        return QStringLiteral("substr(substr('%1', 1, max(0, %2 - length(%3))) || (%3), 1, %2)")
            .arg(QString(width, '0'), w, numberExpr);
    }
    // The default SQLITE_MAX_VARIABLE_NUMBER of versions before 3.32.
    int maxParameters() const override { return 999; }
};

class PostgresDialect : public LimitDialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString serverDateTimeExpression() const override
    {
        // LOCALTIMESTAMP is fixed when the transaction starts, so repeated reads inside one
        // transaction give the same time.
        return QStringLiteral("to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')");
    }
    QString tableColumnsQuery() const override
    {
        // Limited to the current schema, so that a table of the same name in another schema does
        // not add its columns.
        return QStringLiteral("SELECT column_name FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND lower(table_name) = ?");
    }
    QString tablesQuery() const override
    {
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = current_schema()");
    }
    QString indexQuery() const override
    {
        return QStringLiteral("SELECT indexname, CASE WHEN indexdef LIKE 'CREATE UNIQUE%' THEN 1 ELSE 0 END AS "
                              "is_unique FROM pg_indexes WHERE schemaname = current_schema() AND lower(indexname) = ?");
    }
    QString identityColumn() const override { return QStringLiteral("SERIAL PRIMARY KEY"); }
    QString identityValueColumn() const override
    {
        // BY DEFAULT lets an INSERT give its own value for the column; with ALWAYS the server
        // would refuse it.
        return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY");
    }
    QString isDigits(const QString& expr) const override
    {
        // The + asks for at least one digit, so an empty text fails without the NULLIF the other
        // engines need.
        return QStringLiteral("(%1 ~ '^[0-9]+$')").arg(trim(expr));
    }
    QString zeroPadded(const QString& numberExpr, int width) const override
    {
        // lpad() also shortens: at width 5, 1234567 becomes "12345", which is the cut the
        // interface promises.
        return QStringLiteral("lpad(CAST(%1 AS TEXT), %2, '0')").arg(numberExpr).arg(width);
    }
    int maxParameters() const override { return 32767; }
};

// Derives straight from SqlDialect, and so must also replace base defaults that SQL Server does
// not accept, such as RETURNING and the SAVEPOINT statements.
class SqlServerDialect : public SqlDialect {
public:
    Engine engine() const override { return Engine::SqlServer; }
    QString selectFirst(const QString& body, int rows) const override
    {
        // TOP stands before the column list, so the row count (%2) comes ahead of the body (%1).
        return QStringLiteral("SELECT TOP %2 %1").arg(body).arg(rows);
    }
    QString selectPage(const QString& body) const override
    {
        // OFFSET and FETCH belong to the ORDER BY clause in SQL Server, so a body without one
        // gives a syntax error. The offset is bound first here, the reverse of LIMIT.
        return "SELECT " + body + " OFFSET ? ROWS FETCH NEXT ? ROWS ONLY";
    }
    QVariantList pageParameters(int offset, int rows) const override { return {offset, rows}; }
    // The parts must be text expressions: with a numeric part, + adds instead of joining.
    QString concat(const QStringList& parts) const override { return "(" + parts.join(" + ") + ")"; }
    QString serverDateTimeExpression() const override
    {
        return QStringLiteral("CONVERT(varchar(19), GETDATE(), 120)");
    }
    QString tableColumnsQuery() const override
    {
        return QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE lower(TABLE_NAME) = ?");
    }
    QString tablesQuery() const override
    {
        return QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES");
    }
    QString indexQuery() const override
    {
        return QStringLiteral("SELECT name, CASE WHEN is_unique = 1 THEN 1 ELSE 0 END AS is_unique FROM sys.indexes "
                              "WHERE lower(name) = ?");
    }
    QString identityColumn() const override { return QStringLiteral("INT IDENTITY(1,1) PRIMARY KEY"); }
    QString identityValueColumn() const override { return QStringLiteral("INT IDENTITY(1,1)"); }
    QString updateReturning(const QString& table, const QString& assignments, const QString& condition,
                            const QStringList& returned) const override
    {
        // Columns are read from the changed row ("inserted"); expressions stay as written.
        static const QRegularExpression column(QStringLiteral("^(\\*|[A-Za-z_][A-Za-z0-9_]*)$"));
        QStringList output;
        // A plain name such as "id" becomes "inserted.id" and "*" becomes "inserted.*". Column
        // names inside a longer expression get no prefix.
        for (const QString& item : returned)
            output << (column.match(item).hasMatch() ? "inserted." + item : item);
        return QStringLiteral("UPDATE %1 SET %2 OUTPUT %3 WHERE %4").arg(table, assignments, output.join(", "), condition);
    }
    QString quoteIdentifier(const QString& name) const override
    {
        // Only the closing bracket ends the identifier, so only it is doubled: a]b becomes [a]]b].
        return '[' + QString(name).replace(QLatin1Char(']'), QStringLiteral("]]")) + ']';
    }
    QString trim(const QString& expr) const override { return "LTRIM(RTRIM(" + expr + "))"; }
    QString isDigits(const QString& expr) const override
    {
        return QStringLiteral("(NULLIF(%1, '') NOT LIKE '%[^0-9]%')").arg(trim(expr));
    }
    QString zeroPadded(const QString& numberExpr, int width) const override
    {
        // Twenty characters hold any 64-bit integer: 19 digits and a sign.
        const QString digits = QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(numberExpr);
        // At width 5, 42 becomes "0000042" and RIGHT keeps "00042". 1234567 takes the LEFT branch
        // and gives "12345"; RIGHT alone would keep its last digits.
        return QStringLiteral("CASE WHEN LEN(%1) >= %2 THEN LEFT(%1, %2) ELSE RIGHT(REPLICATE('0', %2) + %1, %2) END")
            .arg(digits)
            .arg(width);
    }
    QString savepoint(const QString& name) const override { return "SAVE TRANSACTION " + name; }
    QString rollbackToSavepoint(const QString& name) const override { return "ROLLBACK TRANSACTION " + name; }
    // SQL Server keeps a savepoint until the transaction ends, so there is no statement to run and
    // the caller gets an empty text.
    QString releaseSavepoint(const QString&) const override { return {}; }
    int maxParameters() const override { return 2000; }
};

}  // namespace

QString SqlDialect::typeName(ColumnType type, int size, int scale) const
{
    for (const TypeSpelling& s : kTypeSpellings) {
        if (s.type != type)
            continue;
        const Engine e = engine();
        QString spelling = QString::fromLatin1(e == Engine::SQLite       ? s.sqlite
                                               : e == Engine::PostgreSQL ? s.postgres
                                                                         : s.sqlServer);
        // Fixed spellings return before the size is looked at, so a size given for a Date or Memo
        // has no effect.
        if (!spelling.contains('%'))
            return spelling;
        // A text without a length is 100 characters; a char without one, 1.
        if (size <= 0 && type == ColumnType::Text)
            size = 100;
        else if (size <= 0 && type == ColumnType::Char)
            size = 1;
        // Only the Decimal spelling has a second marker: size 9 and scale 3 give NUMERIC(9,3). On
        // the others a second arg() would find nothing to replace.
        return type == ColumnType::Decimal ? spelling.arg(size).arg(scale) : spelling.arg(size);
    }
    return {};
}

QString SqlDialect::quoteIdentifier(const QString& name) const
{
    return '"' + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + '"';
}

QString SqlDialect::updateReturning(const QString& table, const QString& assignments, const QString& condition,
                                   const QStringList& returned) const
{
    // One arg() call fills in all the texts together, so a "%1" inside a LIKE pattern of the
    // condition is not replaced.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4").arg(table, assignments, condition, returned.join(", "));
}

// The caller owns the dialect. The result is null only for a value outside the enumeration.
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
