#include "platform/ChunkedRead.h"
#include "platform/Errors.h"
#include "platform/TableDef.h"
#include "support/TestDatabase.h"

#include <limits>
#include <optional>
#include <stdexcept>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

class ChunkedRead : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        probe.name = "probe";
        probe.columns = {{"code", ColumnType::Text, 10},
                         {"amount", ColumnType::Money},
                         {"day", ColumnType::Date},
                         {"big", ColumnType::BigInt},
                         {"stamp", ColumnType::DateTime}};
        probe.primaryKey = {"code"};
        CreateMissingTables(db(), {probe});
    }
    // Rows C01 … Cnn, the amounts 1.25 apart and of either sign, every third without a
    // date, a time of day on the stamp; `big` the row's number (negative where the amount is), or the smallest
    // 64-bit whole number in row `smallestAt`.
    void fill(int rows, int smallestAt = 0)
    {
        QList<Row> batch;
        for (int i = 1; i <= rows; ++i)
            batch << Row{{"code", QString("C%1").arg(i, 2, 10, QLatin1Char('0'))},
                         {"amount", (i % 2 ? 1.25 : -1.25) * i},
                         {"day", i % 3 == 0 ? QVariant() : QVariant(QDate(2024, 5, i % 28 + 1))},
                         {"stamp", QDateTime(QDate(2024, 6, i % 28 + 1), QTime(13, 45, 10))},
                         {"big", i == smallestAt ? std::numeric_limits<qint64>::min() : qint64(i % 2 ? i : -i)}};
        if (!batch.isEmpty())
            db().insertBatch(probe, batch);
    }
    int count() { return db().scalar("SELECT COUNT(*) FROM probe").toInt(); }

    TableDef probe;
};

// Every row once, in the statement's order, with the values any other read gives,
// whether the rows fill their last chunk, stop short of it or there are none; in a
// transaction of the caller's, which stays open and usable, and outside one.
TEST_P(ChunkedRead, EveryRowOnceInOrderAcrossChunkBoundaries)
{
    constexpr int kChunk = 4;
    const struct {
        const char* name;
        int rows;
    } cases[] = {{"none", 0}, {"one", 1}, {"a chunk short of one row", 3}, {"one whole chunk", 4},
                 {"a chunk and one row", 5}, {"two chunks and one row", 9}};
    // A '?' inside a quoted text is not a value's place.
    const QString sql = "SELECT code, amount, day, big, '?' AS mark, stamp FROM probe WHERE code <> ? ORDER BY code";
    for (const auto& c : cases) {
        for (const bool joined : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (joined ? ", in the caller's transaction" : ""));
            db().execute("DELETE FROM probe");
            fill(c.rows);
            std::optional<Transaction> tx;
            if (joined) {
                tx.emplace(db());
                db().execute("DELETE FROM probe WHERE code = ?", {"C01"});
            }
            // What the transaction sees: without C01 in it.
            const QList<Row> expected = db().rows(sql, {"none"});
            ASSERT_EQ(expected.size(), c.rows - (joined && c.rows > 0 ? 1 : 0));
            int seen = 0;
            ReadInChunks(
                db(), sql, {"none"},
                [&](const ChunkRow& row) {
                    ASSERT_LT(seen, expected.size());
                    const Row& want = expected.at(seen++);
                    EXPECT_EQ(row.text(0), want.text("code"));
                    EXPECT_EQ(row.money(1), want.money("amount"));
                    EXPECT_EQ(row.number(1), want.number("amount"));
                    EXPECT_EQ(row.isNull(2), want.value("day").isNull());
                    EXPECT_EQ(row.date(2), want.date("day"));
                    EXPECT_EQ(row.integer(3), want.integer("big"));
                    EXPECT_EQ(row.text(4), "?");
                    EXPECT_EQ(row.date(5), want.date("stamp")) << "the day of a timestamp";
                },
                kChunk);
            EXPECT_EQ(seen, expected.size());
            EXPECT_EQ(db().inTransaction(), joined);
            if (joined) {
                // The caller's transaction goes on and keeps what it did before.
                db().execute("INSERT INTO probe (code, amount) VALUES (?, ?)", {"Z1", 0});
                tx->commit();
                EXPECT_EQ(count(), expected.size() + 1);
            }
        }
    }
}

// Each value reaches the statement as Database binds it elsewhere: a text with a quote
// and a '?', one with a NUL character (left out), an empty one, whole and fractional
// numbers, a date and a date with its time find the same rows.
TEST_P(ChunkedRead, ValuesAreBoundAsEveryOtherStatementBindsThem)
{
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58));
    const QList<Row> rows{
        Row{{"code", "Q'?1"}, {"amount", 2.5}, {"day", QDate(2024, 2, 29)}, {"big", qint64(9007199254740993)},
            {"stamp", stamp}},
        Row{{"code", "NUL"}, {"amount", -7.25}, {"day", QDate(2023, 12, 31)}, {"big", qint64(-5)},
            {"stamp", stamp.addSecs(1)}},
        Row{{"code", ""}, {"amount", 0}, {"day", QDate(2024, 1, 1)}, {"big", qint64(0)}, {"stamp", stamp.addDays(-1)}},
    };
    db().insertBatch(probe, rows);
    const struct {
        const char* name;
        QString sql;
        QVariant value;
        QString found;
    } cases[] = {
        {"a quote and a question mark", "SELECT code FROM probe WHERE code = ?", "Q'?1", "Q'?1"},
        {"a NUL character", "SELECT code FROM probe WHERE code = ?", QString("N") + QChar(0) + "UL", "NUL"},
        {"an empty text", "SELECT code FROM probe WHERE code = ?", QString(), ""},
        {"a fraction", "SELECT code FROM probe WHERE amount = ?", -7.25, "NUL"},
        {"a large whole number", "SELECT code FROM probe WHERE big = ?", qint64(9007199254740993), "Q'?1"},
        {"a date", "SELECT code FROM probe WHERE day = ?", QDate(2024, 2, 29), "Q'?1"},
        {"a date and time", "SELECT code FROM probe WHERE stamp = ?", stamp.addSecs(1), "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Row> expected = db().rows(c.sql, {c.value});
        ASSERT_EQ(expected.size(), 1);
        ASSERT_EQ(expected.first().text("code"), c.found);
        QStringList found;
        ReadInChunks(db(), c.sql, {c.value}, [&](const ChunkRow& row) { found << row.text(0); });
        EXPECT_EQ(found, QStringList{c.found});
    }
}

struct Stop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A read that fails, at the statement's start, part-way through (the eleventh of
// twelve rows cannot be computed) or in the caller's own handling of a row, ends with
// that failure; the rows already handed over stay handed over; the caller's
// transaction stays usable and what it wrote stays; without one, none is left open.
TEST_P(ChunkedRead, AFailureEndsTheReadAndLeavesTheConnectionUsable)
{
    constexpr int kChunk = 4, kRows = 12, kBad = 11;
    enum class Failure { Statement, PartWay, Handler };
    const struct {
        const char* name;
        Failure failure;
        QString sql;
        int seenAtMost;
    } cases[] = {
        {"no such table", Failure::Statement, "SELECT code FROM no_such_table WHERE code <> ?", 0},
        // ABS of the smallest 64-bit whole number overflows on every engine.
        {"a row that cannot be computed", Failure::PartWay, "SELECT code, ABS(big) FROM probe WHERE code <> ?", kBad - 1},
        {"the handler throws", Failure::Handler, "SELECT code FROM probe WHERE code <> ? ORDER BY code", 6},
    };
    fill(kRows, kBad);
    for (const auto& c : cases) {
        for (const bool joined : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (joined ? ", in the caller's transaction" : ""));
            std::optional<Transaction> tx;
            if (joined) {
                tx.emplace(db());
                db().execute("INSERT INTO probe (code, amount) VALUES (?, ?)", {"Z0", 0});
            }
            int seen = 0;
            const auto read = [&] {
                ReadInChunks(
                    db(), c.sql, {"none"},
                    [&](const ChunkRow&) {
                        if (c.failure == Failure::Handler && seen == c.seenAtMost)
                            throw Stop("stop");
                        ++seen;
                    },
                    kChunk);
            };
            if (c.failure == Failure::Handler)
                EXPECT_THROW(read(), Stop);
            else
                EXPECT_THROW(read(), DatabaseError);
            EXPECT_LE(seen, c.seenAtMost);
            if (c.failure == Failure::PartWay) {
                EXPECT_GE(seen, kChunk) << "the rows before the failing one's chunk were handed over";
            }
            EXPECT_EQ(db().inTransaction(), joined);
            // The connection reads and writes again, and a new read finds every row.
            int again = 0;
            ReadInChunks(db(), "SELECT code FROM probe WHERE code <> ?", {"none"}, [&](const ChunkRow&) { ++again; },
                         kChunk);
            EXPECT_EQ(again, kRows + (joined ? 1 : 0));
            if (joined) {
                db().execute("INSERT INTO probe (code, amount) VALUES (?, ?)", {"Z1", 0});
                tx->commit();
                EXPECT_EQ(count(), kRows + 2);
                db().execute("DELETE FROM probe WHERE code IN (?, ?)", {"Z0", "Z1"});
            }
            EXPECT_EQ(count(), kRows);
        }
    }
}

QUORBIT_ON_ALL_ENGINES(ChunkedRead);

}  // namespace
