/*
 * Checks how a database row turns loosely typed column values into text, flags, dates, numbers and
 * amounts. The plain tests put single values in a row through rowOf() and compare what the
 * accessors return, including for NULL and malformed input. The last test writes two rows, one
 * full and one nearly all NULL, and reads them back on each engine, so that differences in what
 * the drivers return do not show through the accessors.
 */
#include "platform/Database.h"
#include "platform/Errors.h"
#include "support/TestDatabase.h"

#include <optional>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// The column is named in lower case, so a test that asks for "C" also checks that case is ignored.
Row rowOf(const QVariant& value)
{
    Row row;
    row.insert(QStringLiteral("c"), value);
    return row;
}

// Text loses trailing blanks but keeps leading ones and line breaks. A flag is true for a lone S
// in either case, with blanks on both sides ignored, so "SI" is false.
TEST(Row, TextAndFlag)
{
    struct Case {
        QVariant value;
        const char* text;
        bool flag;
    };
    const Case cases[] = {
        {QVariant(), "", false},
        {QVariant(QString()), "", false},
        {QStringLiteral("S"), "S", true},
        {QStringLiteral("s"), "s", true},
        {QStringLiteral("S   "), "S", true},   // CHAR(4) padding
        {QStringLiteral(" S"), " S", true},   // leading blanks are data
        {QStringLiteral("N"), "N", false},
        {QStringLiteral("SI"), "SI", false},
        {QStringLiteral("A B  "), "A B", false},
        {QStringLiteral("line\n"), "line\n", false},
        {12, "12", false},
        {QVariant(QMetaType(QMetaType::Double)), "", false},  // a typed NULL number
    };
    for (const Case& c : cases) {
        const Row row = rowOf(c.value);
        EXPECT_EQ(row.text("c"), QString::fromLatin1(c.text)) << c.value.toString().toStdString();
        // A null QString equals "" in a comparison, so only this line proves that NULL gives an
        // empty string that is not null.
        EXPECT_FALSE(row.text("c").isNull());
        EXPECT_EQ(row.flag("C"), c.flag) << c.value.toString().toStdString();
    }
    // A column the row lacks reads as NULL.
    EXPECT_EQ(rowOf(1).text("other"), "");
    EXPECT_FALSE(rowOf(1).flag("other"));
}

// Times are cut off without moving the day, slashed dates are read day first, and text that is no
// real date, such as 30 February, gives an invalid QDate instead of an exception.
TEST(Row, Date)
{
    const QDate day(2026, 3, 15);
    const std::pair<QVariant, QDate> cases[] = {
        {QVariant(), QDate()},
        {day, day},
        {QDateTime(day, QTime(23, 59, 59)), day},
        {QStringLiteral("2026-03-15"), day},
        {QStringLiteral("2026-03-15T10:20:30.000"), day},
        {QStringLiteral("2026-03-15 10:20:30"), day},
        {QStringLiteral("15/03/2026"), day},
        {QStringLiteral(" 2026-03-15 "), day},
        {QStringLiteral("2026-02-30"), QDate()},
        {QStringLiteral("mañana"), QDate()},
        {QStringLiteral(""), QDate()},
    };
    for (const auto& [value, date] : cases)
        EXPECT_EQ(rowOf(value).date("c"), date) << value.toString().toStdString();
}

TEST(Row, Numbers)
{
    struct Case {
        QVariant value;
        double number;
        std::optional<qint64> integer;  // none: not a whole number
        const char* money;              // "": out of range
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: number() gives the even neighbour
    // below while integer() stays exact. As an amount it would need about 9e19 ten-thousandths,
    // too many for 64 bits, so money() throws.
    const Case cases[] = {
        {QVariant(), 0, 0, "0"},
        {QStringLiteral(" "), 0, 0, "0"},
        {42, 42, 42, "42"},
        {qlonglong(9007199254740993LL), 9007199254740992.0, 9007199254740993LL, ""},
        {12.0, 12, 12, "12"},
        {QStringLiteral("12.00"), 12, 12, "12"},
        {QStringLiteral(" 0000000007 "), 7, 7, "7"},
        {QStringLiteral("-3"), -3, -3, "-3"},
        {QStringLiteral("58.5"), 58.5, std::nullopt, "58.5"},
        {58.25, 58.25, std::nullopt, "58.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const Row row = rowOf(c.value);
        EXPECT_DOUBLE_EQ(row.number("c"), c.number);
        if (c.integer)
            EXPECT_EQ(row.integer("c"), *c.integer);
        else
            EXPECT_THROW(row.integer("c"), UserError);
        // An empty string starts with its terminating zero, so this is false for the out-of-range
        // case.
        if (*c.money)
            EXPECT_EQ(row.money("c"), Money::parse(QString::fromLatin1(c.money)));
        else
            EXPECT_THROW(row.money("c"), UserError);
    }
    // Unlike blank text, which reads as 0, these throw from all three accessors; a number followed
    // by a unit is not read in part.
    for (const char* bad : {"abc", "1.2.3", "12 kg"}) {
        EXPECT_THROW(rowOf(QString::fromLatin1(bad)).number("c"), UserError) << bad;
        EXPECT_THROW(rowOf(QString::fromLatin1(bad)).integer("c"), UserError) << bad;
        EXPECT_THROW(rowOf(QString::fromLatin1(bad)).money("c"), UserError) << bad;
    }
}

// What each engine hands back for CHAR, DATE, TIMESTAMP and NUMERIC columns reads
// the same through the accessors.
class RowColumns : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
};

TEST_P(RowColumns, EveryEngineReadsAlike)
{
    db().execute("CREATE TABLE row_probe (code CHAR(6), flag CHAR(3), day DATE, moment TIMESTAMP, "
                 "rate NUMERIC(18,4), sequence VARCHAR(10), amount NUMERIC(18,2))");
    // The values are picked to show differences: "AB" is shorter than CHAR(6) and may come back
    // padded, the timestamp lies a day after the date so the columns cannot be confused, and the
    // sequence has leading zeros that integer() must read as 12.
    db().execute("INSERT INTO row_probe (code, flag, day, moment, rate, sequence, amount) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {"AB", "s", QDate(2026, 3, 15), QDateTime(QDate(2026, 3, 16), QTime(8, 30)), 58.5, "0000000012",
                  Money::parse("1234.56").toVariant()});
    db().execute("INSERT INTO row_probe (code) VALUES (?)", {"NULOS"});
    // Sorting by code puts "AB" first and "NULOS" second, which the indexes below rely on.
    const QList<Row> rows = db().rows("SELECT * FROM row_probe ORDER BY code");
    ASSERT_EQ(rows.size(), 2);
    const Row& r = rows[0];
    EXPECT_EQ(r.text("code"), "AB");
    EXPECT_TRUE(r.flag("flag"));
    EXPECT_EQ(r.date("day"), QDate(2026, 3, 15));
    EXPECT_EQ(r.date("moment"), QDate(2026, 3, 16));
    EXPECT_DOUBLE_EQ(r.number("rate"), 58.5);
    EXPECT_EQ(r.integer("sequence"), 12);
    EXPECT_EQ(r.money("amount"), Money::parse("1234.56"));
    // This row was given only its code. Its other columns are NULL and must read as empty, false
    // or zero, except the date, which has no neutral value and is invalid.
    const Row& nulls = rows[1];
    EXPECT_EQ(nulls.text("flag"), "");
    EXPECT_FALSE(nulls.flag("flag"));
    EXPECT_FALSE(nulls.date("day").isValid());
    EXPECT_EQ(nulls.number("rate"), 0);
    EXPECT_EQ(nulls.integer("sequence"), 0);
    EXPECT_TRUE(nulls.money("amount").isZero());
}

// Gives the suite its engines; without parameters the TEST_P body above would not run.
QUORBIT_ON_ALL_ENGINES(RowColumns);

}  // namespace
