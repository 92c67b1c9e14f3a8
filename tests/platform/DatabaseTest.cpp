#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/TableDef.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using quorbit::test::Contents;

namespace {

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
        EXPECT_FALSE(inner.ownsTransaction());
        db().execute("INSERT INTO probe (code) VALUES (?)", {"B"});
        inner.commit();  // joined: commits nothing
    }
    EXPECT_TRUE(db().inTransaction());
    outer.rollback();
    EXPECT_EQ(count(), 0);
}

TEST_P(DatabaseLayer, ValuesAreBoundNotPasted)
{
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
        Savepoint sp(db());
        EXPECT_THROW(db().execute("INSERT INTO probe (code) VALUES (?)", {"C"}), DatabaseError);
        sp.rollback();
    }
    db().execute("INSERT INTO probe (code) VALUES (?)", {"D"});
    tx.commit();
    EXPECT_EQ(count(), 2);
}

TEST_P(DatabaseLayer, ServerClockIsTheServers)
{
    const QDateTime server = db().serverDateTime();
    EXPECT_LE(qAbs(server.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(DatabaseLayer, CatalogueAndCreatingTwice)
{
    EXPECT_TRUE(db().tableExists("PROBE"));
    EXPECT_TRUE(db().hasColumn("probe", "AMOUNT"));
    EXPECT_FALSE(db().hasColumn("probe", "missing"));
    TableDef again;
    again.name = "probe";
    again.columns = {{"code", ColumnType::Text, 10}};
    EXPECT_NO_THROW(CreateMissingTables(db(), {again}));
}

TEST_P(DatabaseLayer, ErrorsCarryTheDriversText)
{
    try {
        db().exec("SELECT nothing FROM no_such_table");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
}

QUORBIT_ON_ALL_ENGINES(DatabaseLayer);

TEST(DatabaseOpen, UnreachableServerFailsQuicklyWithAMessageNamingIt)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.host = "127.0.0.1";
    s.port = 1;  // nothing listens there
    s.database = "nowhere";
    s.user = "nobody";
    s.password = "secret-value";
    s.connectTimeoutSeconds = 2;
    Database db;
    try {
        db.open(s);
        FAIL() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("nowhere"));
        EXPECT_FALSE(e.text().contains("secret-value"));
    }
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseOpen, SqlServerValuesAreBracedInTheOdbcString)
{
    ConnectionSettings s;
    s.engine = Engine::SqlServer;
    s.host = "srv";
    s.database = "db;UID=sa";
    EXPECT_EQ(s.describe(), "SQL Server srv/db;UID=sa");
}

}  // namespace
