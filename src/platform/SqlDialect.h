#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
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
    // "SELECT body" limited to one page of its rows: body ends with the ORDER BY that
    // makes the pages follow each other. The page is bound after the body's own
    // values, as pageParameters() gives them.
    virtual QString selectPage(const QString& body) const = 0;
    // The values selectPage() binds: the page of at most `rows` rows from row
    // `offset` (counted from 0) on.
    virtual QVariantList pageParameters(int offset, int rows) const = 0;
    // Statement listing the index of that name (one bound parameter: the name in
    // lower case); no row when the database has none.
    virtual QString indexQuery() const = 0;
    // Text concatenation of SQL expressions.
    virtual QString concat(const QStringList& parts) const = 0;
    // Expression of the server's local date and time as text "yyyy-MM-dd hh:mm:ss".
    virtual QString serverDateTimeExpression() const = 0;
    // One row, one column: the server's local date and time as "yyyy-MM-dd hh:mm:ss".
    QString serverDateTimeQuery() const { return QStringLiteral("SELECT ") + serverDateTimeExpression(); }
    // Statement listing the column names of a table (one bound parameter: the table
    // name in lower case); the result's first column is the column name.
    virtual QString tableColumnsQuery() const = 0;
    // Statement listing every table name of the database (first column).
    virtual QString tablesQuery() const = 0;
    // The table or column name quoted as an identifier, quote characters inside it
    // doubled. A name in lower case means the same quoted or not on every engine
    // (PostgreSQL folds unquoted names to lower case).
    virtual QString quoteIdentifier(const QString& name) const;
    // Column type as written in CREATE TABLE.
    QString typeName(ColumnType type, int size, int scale) const;
    // Whole column definition of an auto-numbered integer key.
    virtual QString identityColumn() const = 0;
    // Whole column definition of an auto-numbered integer column that is not the
    // table's key (a document's id beside its key of type and number).
    virtual QString identityValueColumn() const = 0;
    // The statement (no parameters) that gives the number of a new row's
    // auto-numbered column, run inside the transaction that inserts the row; empty
    // when the database numbers the row itself. SQLite numbers only a key column: there
    // the next number is one more than the largest, which the write lock that its
    // transactions take before they write keeps to one writer at a time. The names
    // come from the program, never from outside input.
    virtual QString nextIdentityValueQuery(const QString& table, const QString& column) const
    {
        Q_UNUSED(table);
        Q_UNUSED(column);
        return {};
    }

    // An UPDATE that gives back the changed rows: "UPDATE table SET assignments
    // WHERE condition" returning `returned` (column names, "*", or expressions) of
    // each row as it is after the change. One statement: the row is locked,
    // changed and read in one round trip.
    virtual QString updateReturning(const QString& table, const QString& assignments, const QString& condition,
                                    const QStringList& returned) const;
    // The text expression as a LIKE pattern in upper case is matched against: the
    // text in upper case. SQLite's LIKE already ignores the case of ASCII letters (and
    // its UPPER changes no others), so it matches the expression as it stands there.
    virtual QString upperForLike(const QString& expr) const { return "UPPER(" + expr + ")"; }
    // The text expression without leading and trailing blanks.
    virtual QString trim(const QString& expr) const { return "TRIM(" + expr + ")"; }
    // Condition: the text expression, without its blanks, is one or more digits (false
    // for NULL). The expression is written once, so it may hold a parameter.
    virtual QString isDigits(const QString& expr) const = 0;
    // The whole-number expression as text, padded on the left with zeros to `width`
    // characters (a longer number keeps its first `width` digits). The expression may
    // be written more than once, so it holds no parameter.
    virtual QString zeroPadded(const QString& numberExpr, int width) const = 0;

    virtual QString savepoint(const QString& name) const { return "SAVEPOINT " + name; }
    virtual QString rollbackToSavepoint(const QString& name) const { return "ROLLBACK TO SAVEPOINT " + name; }
    // Empty when the engine has no release statement.
    virtual QString releaseSavepoint(const QString& name) const { return "RELEASE SAVEPOINT " + name; }
    // Most values one statement may bind (the smallest limit of the engine's
    // versions in use).
    virtual int maxParameters() const = 0;
};

}  // namespace quorbit
