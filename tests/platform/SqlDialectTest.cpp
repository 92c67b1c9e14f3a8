/*
 * Checks the SQL text that each engine's dialect produces, first as plain strings and then by
 * running it. The plain tests ask SqlDialect::create for a dialect and need no database. The
 * parameterised ones take the dialect from a live connection, build a statement from its fragments
 * and read the result back, so a fragment that looks right but does not run is caught there. The
 * last line of the suite instantiates those tests for the engines.
 */
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using quorbit::test::Contents;

namespace {

TEST(SqlDialectTypes, EveryTypeIsSpelledOnEveryEngine)
{
    const ColumnType types[] = {ColumnType::Text,  ColumnType::Char,    ColumnType::Integer,  ColumnType::BigInt,
                                ColumnType::Money, ColumnType::Decimal, ColumnType::Float,    ColumnType::Date,
                                ColumnType::DateTime, ColumnType::Time, ColumnType::Blob,     ColumnType::Memo};
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL, Engine::SqlServer}) {
        const auto dialect = SqlDialect::create(engine);
        for (ColumnType type : types) {
            // Size 12 and scale 3 are passed for each type, including those such as Date that have
            // no use for them, so a spelling must cope with arguments it does not need.
            const QString spelling = dialect->typeName(type, 12, 3);
            EXPECT_FALSE(spelling.isEmpty()) << EngineName(engine).toStdString() << ' ' << int(type);
            // A percent sign left in the result would be a QString::arg placeholder that was never
            // filled in.
            EXPECT_FALSE(spelling.contains('%')) << spelling.toStdString();
        }
    }
}

TEST(SqlDialectTypes, SizesAndEngineSpellings)
{
    struct Case {
        Engine engine;
        ColumnType type;
        int size, scale;
        const char* expected;
    };
    // Size 0 means that no size was given: Text then falls back to 100 and Char to 1, while Text
    // with size 20 gives VARCHAR(20).
    const Case cases[] = {
        {Engine::SQLite, ColumnType::Text, 0, 0, "VARCHAR(100)"},
        {Engine::PostgreSQL, ColumnType::Text, 20, 0, "VARCHAR(20)"},
        {Engine::SqlServer, ColumnType::Char, 0, 0, "CHAR(1)"},
        {Engine::PostgreSQL, ColumnType::Decimal, 18, 4, "NUMERIC(18,4)"},
        {Engine::SqlServer, ColumnType::Memo, 0, 0, "VARCHAR(MAX)"},
        {Engine::PostgreSQL, ColumnType::DateTime, 0, 0, "TIMESTAMP"},
        {Engine::SQLite, ColumnType::BigInt, 0, 0, "INTEGER"},
        {Engine::SqlServer, ColumnType::Blob, 0, 0, "VARBINARY(MAX)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlDialect::create(c.engine)->typeName(c.type, c.size, c.scale), QString(c.expected))
            << EngineName(c.engine).toStdString();
}

TEST(SqlDialectTypes, SqlServerReturnsTheChangedRowThroughOutput)
{
    const auto d = SqlDialect::create(Engine::SqlServer);
    // Plain columns and the star take the inserted prefix, which makes OUTPUT give the values
    // after the update. A call such as GETDATE() must stay without it, and the clause has to stand
    // before WHERE.
    EXPECT_EQ(d->updateReturning("t", "n = n + 1", "k = ?", {"n", "*", "GETDATE()"}),
              "UPDATE t SET n = n + 1 OUTPUT inserted.n, inserted.*, GETDATE() WHERE k = ?");
}

TEST(SqlDialectTypes, SqlServerQuotesNamesInBrackets)
{
    // Only the closing bracket is doubled, since it alone could end the quoted name early.
    EXPECT_EQ(SqlDialect::create(Engine::SqlServer)->quoteIdentifier("a]b"), "[a]]b]");
}

// The dialect's expressions run on each engine.
class SqlDialectOnEngine : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
};

TEST_P(SqlDialectOnEngine, UpdateReturningIncrementsAndGivesTheNewValue)
{
    db().exec("CREATE TABLE counter (k VARCHAR(5) NOT NULL, n INTEGER, t VARCHAR(20))");
    db().execute("INSERT INTO counter (k, n, t) VALUES (?, ?, ?)", {"a", 41, "0000000009"});
    const SqlDialect& d = db().dialect();
    // The statement is built once and run repeatedly, with the key as its only parameter.
    const QString take = d.updateReturning("counter", "n = n + 1", "k = ?", {"n"});
    // Update and read are one statement: 41 becomes 42 here and 43 on the next run, and the caller
    // never needs a separate SELECT.
    EXPECT_EQ(db().scalar(take, {"a"}).toInt(), 42);
    EXPECT_EQ(db().scalar(take, {"a"}).toInt(), 43);
    // No row has key b, so nothing is updated and the scalar comes back as an invalid QVariant,
    // which is how a caller tells a missing counter from a value.
    EXPECT_FALSE(db().scalar(take, {"b"}).isValid());
    // Advances a number kept as padded text: 0000000009 is trimmed, cast to 9, raised to 10 and
    // padded back to ten characters. The isDigits condition restricts the update to rows whose
    // text is a number. The returned list mixes the star with an expression, which each engine
    // must accept.
    const QString text = d.updateReturning(
        "counter", "t = " + d.zeroPadded("CAST(" + d.trim("t") + " AS BIGINT) + 1", 10),
        "k = ? AND " + d.isDigits("t"), {"*", d.serverDateTimeExpression()});
    const auto row = db().row(text, {"a"});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value("t").toString(), "0000000010");
    // The second update sets only t, so n still holds the 43 left by the two runs above.
    EXPECT_EQ(row->value("n").toInt(), 43);
    EXPECT_EQ(db().scalar("SELECT t FROM counter").toString(), "0000000010");
}

TEST_P(SqlDialectOnEngine, DigitsAndZeroPadding)
{
    const SqlDialect& d = db().dialect();
    // Spaces around the digits are ignored, but a space between them, a sign or a letter is not.
    // Blank text and NULL count as not being digits.
    const std::pair<QVariant, bool> digits[] = {
        {"0000000057", true}, {" 12 ", true}, {"", false}, {"  ", false}, {"12a", false},
        {"-5", false},        {"1 2", false}, {QVariant(), false},
    };
    // The cast gives the bound parameter a text type, which a bare placeholder inside an
    // expression may lack.
    for (const auto& [text, expected] : digits)
        EXPECT_EQ(db().scalar("SELECT CASE WHEN " + d.isDigits("CAST(? AS VARCHAR(20))") + " THEN 1 ELSE 0 END", {text})
                      .toInt(),
                  expected ? 1 : 0)
            << '"' << text.toString().toStdString() << '"';
    // Ten digits fit exactly. With eleven, the result keeps the first ten and drops the last, so
    // callers must keep numbers within the width.
    const std::pair<qint64, const char*> padded[] = {
        {57, "0000000057"}, {0, "0000000000"}, {9999999999LL, "9999999999"}, {12345678901LL, "1234567890"}};
    for (const auto& [number, expected] : padded)
        EXPECT_EQ(db().scalar("SELECT " + d.zeroPadded("n", 10) + " FROM (SELECT CAST(? AS BIGINT) AS n) t", {number})
                      .toString(),
                  QString(expected));
}

// A quote character inside a quoted name stays part of the name.
TEST_P(SqlDialectOnEngine, QuotedNameKeepsItsQuoteCharacters)
{
    const SqlDialect& d = db().dialect();
    // The name holds both a double quote and a closing bracket, so whichever of the two an engine
    // quotes with has to be escaped.
    const QString table = d.quoteIdentifier("odd\"name]");
    db().exec("CREATE TABLE " + table + " (" + d.quoteIdentifier("c") + " INTEGER)");
    db().execute("INSERT INTO " + table + " (c) VALUES (?)", {5});
    EXPECT_EQ(db().scalar("SELECT c FROM " + table).toInt(), 5);
    // tableExists takes the bare name, not the quoted form used inside the SQL text.
    EXPECT_TRUE(db().tableExists("odd\"name]"));
}

QUORBIT_ON_ALL_ENGINES(SqlDialectOnEngine);

}  // namespace
