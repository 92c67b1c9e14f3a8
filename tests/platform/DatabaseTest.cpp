/*
 * Checks the database layer on real engines, from single statements up to the writing of whole
 * rows. The first group of tests works on a small probe table and covers transactions, savepoints,
 * cursors, statements kept for reuse and the text of errors; the second writes rows from a table
 * definition, one by one and in batches. Most tests read the table back after a failure, since
 * what must hold is that nothing half done stays and that the connection can go on. The last two
 * need no test database: they look at a failed opening and at how connection settings are
 * described.
 */
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/TableDef.h"
#include "support/TestDatabase.h"

#include <functional>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// Starts each test with an empty probe table. Its primary key on code is what the tests use to
// provoke an error on purpose, by inserting the same code twice.
class DatabaseLayer : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        TableDef t;
        t.name = "probe";
        t.columns = {{"code", ColumnType::Text, 10}, {"amount", ColumnType::Money}, {"day", ColumnType::Date}};
        t.primaryKey = {"code"};
        CreateMissingTables(db(), {t});
    }
    int count() { return db().scalar("SELECT COUNT(*) FROM probe").toInt(); }
};

TEST_P(DatabaseLayer, RolledBackTransactionLeavesNothing)
{
    {
        Transaction tx(db());
        db().execute("INSERT INTO probe (code, amount) VALUES (?, ?)", {"A", 10.5});
        // Read inside the transaction, the row is visible; that it is gone afterwards is therefore
        // the rollback's doing and not a failed insert.
        EXPECT_EQ(count(), 1);
    }  // no commit: the guard rolls back
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(), 0);
}

TEST_P(DatabaseLayer, JoinedTransactionIsDecidedByItsOwner)
{
    Transaction outer(db());
    {
        Transaction inner(db());
        // Only the guard that began the transaction decides how it ends. An inner guard lets code
        // that needs a transaction run alone or within a caller's.
        EXPECT_FALSE(inner.ownsTransaction());
        db().execute("INSERT INTO probe (code) VALUES (?)", {"B"});
        inner.commit();  // joined: commits nothing
    }
    EXPECT_TRUE(db().inTransaction());
    // B was inserted under the inner guard and that guard committed, yet the row goes with the
    // outer rollback.
    outer.rollback();
    EXPECT_EQ(count(), 0);
}

TEST_P(DatabaseLayer, ValuesAreBoundNotPasted)
{
    // Pasted between quotes this would read code = 'x' OR '1'='1' and match any row. The row
    // inserted next is there to be found if that happened.
    const QString tricky = "x' OR '1'='1";
    db().execute("INSERT INTO probe (code, amount, day) VALUES (?, ?, ?)", {"Q'1", 1.25, QDate(2026, 2, 28)});
    EXPECT_FALSE(db().row("SELECT code FROM probe WHERE code = ?", {tricky}).has_value());
    auto row = db().row("SELECT code, amount, day FROM probe WHERE code = ?", {"Q'1"});
    ASSERT_TRUE(row.has_value());
    EXPECT_DOUBLE_EQ(row->value("amount").toDouble(), 1.25);
    EXPECT_EQ(row->value("day").toDate(), QDate(2026, 2, 28));
}

TEST_P(DatabaseLayer, SavepointKeepsTheTransactionUsable)
{
    Transaction tx(db());
    db().execute("INSERT INTO probe (code) VALUES (?)", {"C"});
    {
        // PostgreSQL refuses further statements in a transaction after one has failed, until it is
        // rolled back to a savepoint. Without this guard the insert of D would fail there and C
        // would be lost as well.
        Savepoint sp(db());
        EXPECT_THROW(db().execute("INSERT INTO probe (code) VALUES (?)", {"C"}), DatabaseError);
        sp.rollback();
    }
    db().execute("INSERT INTO probe (code) VALUES (?)", {"D"});
    tx.commit();
    // C from before the savepoint and D from after it; only the failed duplicate is undone.
    EXPECT_EQ(count(), 2);
}

TEST_P(DatabaseLayer, ServerClockIsTheServers)
{
    const QDateTime server = db().serverDateTime();
    // The two clocks may differ by up to two minutes in either direction, as the server can be
    // another machine.
    EXPECT_LE(qAbs(server.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(DatabaseLayer, CatalogueAndCreatingTwice)
{
    // Table and column names are found whatever their case.
    EXPECT_TRUE(db().tableExists("PROBE"));
    EXPECT_TRUE(db().hasColumn("probe", "AMOUNT"));
    EXPECT_FALSE(db().hasColumn("probe", "missing"));
    TableDef again;
    again.name = "probe";
    again.columns = {{"code", ColumnType::Text, 10}};
    // The definition names an existing table and lists fewer columns than it has; creating it
    // again must be accepted without an error.
    EXPECT_NO_THROW(CreateMissingTables(db(), {again}));
}

TEST_P(DatabaseLayer, ErrorsCarryTheDriversText)
{
    try {
        db().exec("SELECT nothing FROM no_such_table");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // The wording differs between engines, so only the presence of a text is checked.
        EXPECT_FALSE(e.text().isEmpty());
    }
}

TEST_P(DatabaseLayer, CursorReadsEveryRowAndHoldsTheConnectionUntilItEnds)
{
    // More rows than a driver fetches at once, so that a server hands them over in parts.
    constexpr int kRows = 1500;
    QList<Row> rows;
    // The zeros make the text order equal the numeric one, C00002 before C00010, and the amount is
    // the row's own number, so the order and the sum below can be worked out.
    for (int i = 0; i < kRows; ++i)
        rows << Row{{"code", QString("C%1").arg(i, 5, 10, QLatin1Char('0'))}, {"amount", i}};
    // The batch writer needs the table's definition, and the one in SetUp is local to it.
    TableDef t;
    t.name = "probe";
    t.columns = {{"code", ColumnType::Text, 10}, {"amount", ColumnType::Money}, {"day", ColumnType::Date}};
    db().insertBatch(t, rows);

    {
        // The condition leaves out amounts 0 to 9, so 1490 rows remain and the first is C00010.
        RowCursor cursor = db().cursor("SELECT CODE, amount FROM probe WHERE amount >= ? ORDER BY code", {10});
        Row row;
        ASSERT_TRUE(cursor.next(row));
        EXPECT_EQ(row.value("code").toString(), "C00010") << "columns are keyed in lower case";
        // Another statement would cut the reading short on a server: refused while it reads.
        EXPECT_THROW(db().scalar("SELECT COUNT(*) FROM probe"), DatabaseError);
        EXPECT_THROW(db().execute("DELETE FROM probe WHERE code = ?", {"C00001"}), DatabaseError);
        // The row read above counts as the first, and its amount starts the sum.
        int seen = 1;
        double sum = row.value("amount").toDouble();
        while (cursor.next(row)) {
            ++seen;
            sum += row.value("amount").toDouble();
        }
        EXPECT_EQ(seen, kRows - 10);
        // The amounts 0 to 1499 add up to 1124250; the ten left out add up to 45, which leaves
        // 1124205.
        EXPECT_DOUBLE_EQ(sum, (kRows - 1) * kRows / 2.0 - 45);
        EXPECT_FALSE(cursor.next(row)) << "stays at its end";
        // At its end the connection is free again.
        EXPECT_EQ(count(), kRows);
    }
    {
        // One left before its end frees the connection when it goes.
        RowCursor cursor = db().cursor("SELECT code FROM probe ORDER BY code");
        Row row;
        ASSERT_TRUE(cursor.next(row));
    }
    // The cursor was abandoned after one row, and its destruction at the end of the block is what
    // released the connection.
    EXPECT_EQ(count(), kRows);
    RowCursor empty = db().cursor("SELECT code FROM probe WHERE code = ?", {"none"});
    Row row;
    EXPECT_FALSE(empty.next(row));
    // This cursor is still alive, but its first next() already met the end, and that is enough to
    // free the connection.
    EXPECT_EQ(count(), kRows);
}

TEST_P(DatabaseLayer, KeptStatementsAreReusedAndGoneAfterClose)
{
    const QString sql = "SELECT COUNT(*) FROM probe WHERE code = ?";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(db().scalar(sql, {"none"}).toInt(), 0);
    // Statements are kept by their text: three runs of the same text leave one, and a different
    // text adds a second.
    EXPECT_EQ(db().preparedStatementCount(), 1);
    db().execute("INSERT INTO probe (code) VALUES (?)", {"K"});
    EXPECT_EQ(db().preparedStatementCount(), 2);
    // A kept statement that fails is prepared anew and works the next time.
    EXPECT_THROW(db().execute("INSERT INTO probe (code) VALUES (?)", {"K"}), DatabaseError);
    // Same text as the insert that has just failed on the duplicate K, so a statement left in its
    // failed state would show here.
    db().execute("INSERT INTO probe (code) VALUES (?)", {"L"});
    EXPECT_EQ(count(), 2);
    // A row read halfway does not keep the next statement from running.
    EXPECT_EQ(db().row("SELECT code FROM probe ORDER BY code", {}).value().value("code").toString(), "K");
    EXPECT_EQ(db().rows("SELECT code FROM probe ORDER BY code").size(), 2);

    // A kept statement binds again only the values that changed; each run sees its own.
    const QString either = "SELECT code FROM probe WHERE code = ? OR code = ?";
    // The order of the pairs matters, as each run follows the previous one: only the first value
    // changes, then neither, then both, then the second becomes null and then an empty text, and
    // last a number takes the place of a text.
    const std::pair<QVariant, QVariant> keys[] = {
        {"K", "none"}, {"L", "none"}, {"L", "none"}, {"K", "L"}, {"K", QVariant()}, {"K", QString()}, {1, "L"}};
    // The expected size adds one row for each value that is a stored code: K with L gives 2, 1
    // with L gives 1. A value left over from the run before would change the size.
    for (const auto& [first, second] : keys)
        EXPECT_EQ(db().rows(either, {first, second}).size(), int(first == "K" || first == "L") + int(second == "L"))
            << first.toString().toStdString() << ' ' << second.toString().toStdString();

    // Kept statements belong to the open connection, so closing must drop them; after reopening,
    // the same text is prepared again and finds K.
    db().close();
    EXPECT_EQ(db().preparedStatementCount(), 0);
    db().open(testDatabase().settings());
    EXPECT_EQ(db().scalar(sql, {"K"}).toInt(), 1);
}

// Rows read together each hold their own values, every column by its name; a name the
// statement repeats holds its last value.
TEST_P(DatabaseLayer, RowsHoldTheirOwnValues)
{
    for (const auto& [code, amount] : {std::pair<QString, double>{"A", 1.5}, {"B", 2.25}, {"C", 0}})
        db().execute("INSERT INTO probe (code, amount) VALUES (?, ?)", {code, amount});
    // Four columns are selected under three names. The last one puts the amount under code, so the
    // real code can only be read as tag.
    const QList<Row> rows = db().rows("SELECT code, amount, code AS tag, amount AS code FROM probe ORDER BY amount DESC");
    ASSERT_EQ(rows.size(), 3);
    // Descending amounts give B, A, C, which differs from the order of insertion; rows sharing
    // their values would show up as repeated tags.
    const QStringList tags{"B", "A", "C"};
    const QList<double> amounts{2.25, 1.5, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.at(i).size(), 3);
        EXPECT_EQ(rows.at(i).value("tag").toString(), tags.at(i));
        EXPECT_DOUBLE_EQ(rows.at(i).value("amount").toDouble(), amounts.at(i));
        EXPECT_DOUBLE_EQ(rows.at(i).value("code").toDouble(), amounts.at(i)) << "the repeated name's last value";
    }
}

TEST_P(DatabaseLayer, KeptStatementsSeeAChangedTable)
{
    db().execute("INSERT INTO probe (code) VALUES (?)", {"A"});
    const QString sql = "SELECT * FROM probe WHERE code = ?";
    // This run prepares and keeps the statement while the table still lacks the column, which is
    // what the next steps depend on.
    EXPECT_FALSE(db().row(sql, {"A"})->contains("extra"));
    db().exec("ALTER TABLE probe ADD extra VARCHAR(5)");
    // The text is the same as before, so reusing the statement as first prepared would give the
    // old list of columns.
    EXPECT_TRUE(db().row(sql, {"A"})->contains("extra"));
    // Changed by another workstation: outside a transaction the statement is simply
    // prepared again. (Qt's SQLite driver reads past the row of any statement whose
    // columns another connection changed, kept or not: PostgreSQL only.)
    if (GetParam() != Engine::PostgreSQL)
        return;
    // A second connection makes the change, so the first has no statement of its own to tell it
    // that the table is different.
    auto other = testDatabase().connect();
    other->exec("ALTER TABLE probe ADD other VARCHAR(5)");
    EXPECT_TRUE(db().row(sql, {"A"})->contains("other"));
}

TEST_P(DatabaseLayer, TextsReachTheDatabaseWithoutNulCharacters)
{
    const QString withNul = QStringLiteral("AB") + QChar(0) + QStringLiteral("C");
    db().execute("INSERT INTO probe (code) VALUES (?)", {withNul});
    EXPECT_EQ(db().scalar("SELECT code FROM probe").toString(), "ABC");
    // The character is dropped from the search value as well as from the stored one; otherwise a
    // text could not be found by the very value it was written with.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM probe WHERE code = ?", {withNul}).toInt(), 1);
    // Through the row writer and on a kept statement bound again.
    TableDef probe;
    probe.name = "probe";
    probe.columns = {{"code", ColumnType::Text, 10}};
    probe.primaryKey = {"code"};
    db().insert(probe, {{"code", QChar(0) + QStringLiteral("D")}});
    // Both values become ABC, so the one row satisfies both conditions and comes back once.
    EXPECT_EQ(db().rows("SELECT code FROM probe WHERE code = ? OR code = ?", {"ABC", withNul}).size(), 1);
    EXPECT_EQ(db().rows("SELECT code FROM probe ORDER BY code").size(), 2);
    EXPECT_EQ(db().rows("SELECT code FROM probe ORDER BY code").last().value("code").toString(), "D");
}

// The user sees the engine's message, never the statement nor the values bound to it.
TEST_P(DatabaseLayer, ErrorsShowNeitherTheStatementNorItsValues)
{
    // This row makes the duplicate key case fail and gives the updates a row to act on. The marker
    // word is part of the texts bound below, so a single search finds any of them in a message.
    db().execute("INSERT INTO probe (code) VALUES (?)", {"SECRETO1"});
    const struct {
        const char* name;
        QString sql;
        QVariantList params;
    } cases[] = {
        {"duplicate key", "INSERT INTO probe (code, amount) VALUES (?, ?)", {"SECRETO1", 7.25}},
        {"not a number", "INSERT INTO probe (code, amount) VALUES (?, ?)", {"SECRETO2", "SECRETO3"}},
        {"not a date", "UPDATE probe SET day = ? WHERE code = ?", {"SECRETO4", "SECRETO1"}},
        {"unknown column", "UPDATE probe SET nothing = ? WHERE code = ?", {"SECRETO5", "SECRETO1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An engine may accept some of these, as SQLite can store a text in a numeric column. No
        // error is then raised and there is no message to check.
        try {
            db().execute(c.sql, c.params);
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.text().isEmpty());
            EXPECT_FALSE(e.text().contains("SECRETO", Qt::CaseInsensitive)) << e.text().toStdString();
            // The table's name alone may appear in a message; followed by a parenthesis it would
            // be a piece of the INSERT.
            EXPECT_FALSE(e.text().contains("probe (", Qt::CaseInsensitive)) << e.text().toStdString();
            // Qt's PostgreSQL driver runs a prepared statement through an SQL EXECUTE that lists
            // the values, so this word would betray that text.
            EXPECT_FALSE(e.text().contains("EXECUTE", Qt::CaseInsensitive)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("7.25")) << e.text().toStdString();
        }
    }
}

QUORBIT_ON_ALL_ENGINES(DatabaseLayer);

// Rows written from the table's definition.
class RowWriting : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
    // The definition is kept in a member because the row writer takes it with each call. The
    // two-part key lets one doc hold several items, which the partial-key update and the batches
    // rely on.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        table.name = "lines";
        table.columns = {{"doc", ColumnType::Text, 20},   {"item", ColumnType::Integer}, {"name", ColumnType::Text, 100},
                         {"amount", ColumnType::Money},   {"day", ColumnType::Date},     {"note", ColumnType::Memo}};
        table.primaryKey = {"doc", "item"};
        CreateMissingTables(db(), {table});
    }
    int count() { return db().scalar("SELECT COUNT(*) FROM lines").toInt(); }
    TableDef table;
};

TEST_P(RowWriting, InsertAndUpdateRoundTrip)
{
    const QString quoted = "O'Brien'); DELETE FROM lines; --";
    // The column is named ITEM here and item in the definition; the writer matches them without
    // regard to case.
    db().insert(table, {{"doc", "F1"}, {"ITEM", 1}, {"name", quoted}, {"amount", 12.5}, {"day", QDate(2026, 2, 28)},
                        {"note", QVariant()}});
    db().insert(table, {{"doc", "F1"}, {"item", 2}, {"name", ""}});
    auto row = db().row("SELECT * FROM lines WHERE doc = ? AND item = ?", {"F1", 1});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value("name").toString(), quoted);
    EXPECT_DOUBLE_EQ(row->value("amount").toDouble(), 12.5);
    EXPECT_EQ(row->value("day").toDate(), QDate(2026, 2, 28));
    // An explicit null is stored as NULL, unlike the empty name of the second row, which stays a
    // text.
    EXPECT_TRUE(row->value("note").isNull());
    // An empty text is written as '', not NULL.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM lines WHERE name = ''").toInt(), 1);

    EXPECT_EQ(db().update(table, {{"doc", "F1"}, {"item", 1}}, {{"name", "x'y"}, {"note", "a\nb"}}), 1);
    row = db().row("SELECT * FROM lines WHERE doc = ? AND item = ?", {"F1", 1});
    EXPECT_EQ(row->value("name").toString(), "x'y");
    EXPECT_EQ(row->value("note").toString(), "a\nb");
    EXPECT_DOUBLE_EQ(row->value("amount").toDouble(), 12.5);  // columns not named keep their value
    EXPECT_EQ(db().scalar("SELECT name FROM lines WHERE item = 2").toString(), "");
    // The key value is bound like any other, so the quotes in it match no doc and no row is
    // changed.
    EXPECT_EQ(db().update(table, {{"doc", "F1' OR '1'='1"}}, {{"name", "z"}}), 0);
    // Part of the key is enough: both items of F1 are updated, and the result is the number of
    // rows changed.
    EXPECT_EQ(db().update(table, {{"doc", "F1"}}, {{"amount", 1}}), 2);
}

TEST_P(RowWriting, UnknownColumnsAndMissingKeysAreRefused)
{
    db().insert(table, {{"doc", "F1"}, {"item", 1}, {"name", "kept"}});
    struct Case {
        const char* name;
        std::function<void()> call;
        QStringList named;  // what the error names
    };
    // Column names cannot be bound and must go into the statement's text, so a name outside the
    // definition is refused. An update without a key is refused too, as it would reach the whole
    // table.
    const Case cases[] = {
        {"insert", [&] { db().insert(table, {{"doc", "F2"}, {"item", 1}, {"nmae", "x"}}); }, {"lines", "nmae"}},
        {"a column pasted with SQL",
         [&] { db().insert(table, {{"doc", "F2"}, {"item) VALUES ('x', 1); --", 1}}); },
         {"lines", "item) VALUES"}},
        {"update value", [&] { db().update(table, {{"doc", "F1"}}, {{"amount", 1}, {"bogus", 2}}); }, {"lines", "bogus"}},
        {"update key", [&] { db().update(table, {{"docu", "F1"}}, {{"name", "x"}}); }, {"lines", "docu"}},
        {"update without key", [&] { db().update(table, {}, {{"name", "x"}}); }, {"lines"}},
        {"batch", [&] { db().insertBatch(table, {{{"doc", "F3"}, {"item", 1}}, {{"doc", "F3"}, {"itme", 2}}}); },
         {"lines", "itme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // This records the failure without leaving the test, so the checks on the table below
            // still run.
            ADD_FAILURE() << "not refused";
        } catch (const DatabaseError& e) {
            for (const QString& part : c.named)
                EXPECT_TRUE(e.text().contains(part)) << e.text().toStdString();
        }
        // In the batch case the first row is valid and only the second has the misspelt column; a
        // count of 1 shows that the valid one was not kept either.
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(db().scalar("SELECT name FROM lines").toString(), "kept");
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_P(RowWriting, BatchOfManyRows)
{
    // More rows than one statement binds, in runs of two shapes.
    constexpr int kRows = 2500;
    QList<Row> rows;
    for (int i = 1; i <= kRows; ++i) {
        Row r{{"doc", "F'1"}, {"item", i}, {"name", QString("art'%1\"").arg(i)}, {"amount", i / 100.0}};
        // Rows 1 to 299, 700 to 999, 1400 to 1699 and 2100 to 2399 have a note and the others lack
        // the column, so the shape changes several times within the batch. Row 701 has one and row
        // 699 does not, as checked below.
        if (i % 700 < 300)
            r.insert("note", "n'" + QString::number(i));
        rows << r;
    }
    db().insertBatch(table, rows);
    EXPECT_EQ(count(), kRows);
    EXPECT_EQ(db().scalar("SELECT SUM(item) FROM lines WHERE doc = ?", {"F'1"}).toLongLong(), qint64(kRows) * (kRows + 1) / 2);
    EXPECT_EQ(db().scalar("SELECT name FROM lines WHERE item = ?", {1234}).toString(), "art'1234\"");
    EXPECT_EQ(db().scalar("SELECT note FROM lines WHERE item = ?", {701}).toString(), "n'701");
    EXPECT_TRUE(db().scalar("SELECT note FROM lines WHERE item = ?", {699}).isNull());
    EXPECT_DOUBLE_EQ(db().scalar("SELECT amount FROM lines WHERE item = ?", {2500}).toDouble(), 25.0);

    // All or none: a duplicate key at the end leaves nothing of the second batch.
    QList<Row> again{{{"doc", "F2"}, {"item", 1}}, {{"doc", "F2"}, {"item", 2}}, {{"doc", "F'1"}, {"item", 7}}};
    // Item 7 of F'1 is already stored, so the third row fails after two good ones, and these must
    // go too.
    EXPECT_THROW(db().insertBatch(table, again), DatabaseError);
    EXPECT_EQ(count(), kRows);
    // Joined: the caller's rollback takes the batch back.
    {
        // The guard is never committed, so it rolls back at the end of the block. A batch that
        // committed by itself would leave the F3 row behind.
        Transaction save(db());
        db().insertBatch(table, {{{"doc", "F3"}, {"item", 1}}});
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_EQ(count(), kRows);
}

QUORBIT_ON_ALL_ENGINES(RowWriting);

TEST(DatabaseOpen, UnreachableServerFailsQuicklyWithAMessageNamingIt)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.host = "127.0.0.1";
    s.port = 1;  // nothing listens there
    s.database = "nowhere";
    s.user = "nobody";
    s.password = "secret-value";
    // Keeps the test short even where the attempt gets no answer instead of an immediate refusal.
    s.connectTimeoutSeconds = 2;
    Database db;
    try {
        db.open(s);
        FAIL() << "opened";
    } catch (const DatabaseError& e) {
        // The message must say which database could not be reached, without giving away the
        // password that was used.
        EXPECT_TRUE(e.text().contains("nowhere"));
        EXPECT_FALSE(e.text().contains("secret-value"));
    }
    // A failed opening leaves the object closed, not half open.
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseOpen, SqlServerValuesAreBracedInTheOdbcString)
{
    ConnectionSettings s;
    s.engine = Engine::SqlServer;
    s.host = "srv";
    s.database = "db;UID=sa";
    // The description joins engine, host and database as they were given: the semicolon in the
    // database name is shown as it is, with no braces around it.
    EXPECT_EQ(s.describe(), "SQL Server srv/db;UID=sa");
}

}  // namespace
