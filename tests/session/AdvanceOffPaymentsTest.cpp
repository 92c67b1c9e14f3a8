/*
 * Checks how an advance is spread over the payment rows of a sale, comparing for each row the
 * amount taken in the sale's currency and the rest in the row's own. The fixture stores one
 * exchange rate, and a table of cases supplies the rows, the sale's currency and rate, and the
 * advance. The cases run against each engine the suite is registered for.
 */
#include "session/AdvanceOffPayments.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Dollars change at 60.00 pesos (the pair USD → DOP).
class AdvanceOffPayments : public DatabaseTest {
protected:
    // The base set-up runs first because the inserts below go through db().
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
        // The rate is dated before the sale day of 2 March 2026 used by the cases, so it is
        // already in force there.
        db().execute("INSERT INTO monedas_conversion (mon_codigo, mon_codigo_base, fecha, mon_tasa) VALUES (?, ?, ?, ?)",
                     {"USD", "DOP", QDate(2026, 1, 1), 60});
    }
};

TEST_P(AdvanceOffPayments, TakesTheAdvanceOffTheRowsInItemOrderEachCountedInTheSalesCurrency)
{
    struct Case {
        const char* name;
        const char* saleCurrency;
        double saleRate;
        QList<StoredPaymentRow> rows;
        const char* advance;
        QStringList shares;  // "taken rest" per row: taken in the sale's currency, rest in the row's
    };
    const StoredPaymentRow dop1000{M("1000"), "DOP", 1};
    // Rows are used up in list order, and what one cannot cover passes to the next. With 967.60
    // pesos, the 12.00 dollar row gives 12 x 60 = 720.00 and the peso row the remaining 247.60.
    const QList<Case> cases = {
        {"no advance", "DOP", 1, {dop1000}, "0", {"0.00 1,000.00"}},
        {"part of the first row", "DOP", 1, {dop1000}, "300", {"300.00 700.00"}},
        {"more than the rows", "DOP", 1, {dop1000}, "1200", {"1,000.00 0.00"}},
        {"over two rows", "DOP", 1, {{M("500"), "DOP", 1}, {M("500"), "DOP", 1}}, "700",
         {"500.00 0.00", "200.00 300.00"}},
        {"an empty row is passed over", "DOP", 1,
         {{M("200"), "DOP", 1}, {M("0"), "DOP", 1}, {M("500"), "DOP", 1}}, "300",
         {"200.00 0.00", "0.00 0.00", "100.00 400.00"}},
        // 12.00 dollars are 720.00 pesos: 300.00 pesos take 5.00 dollars off them.
        {"pesos off a dollar row", "DOP", 1, {{M("12"), "USD", 60}, {M("247.60"), "DOP", 1}}, "300",
         {"300.00 7.00", "0.00 247.60"}},
        {"a dollar row taken whole, then pesos", "DOP", 1, {{M("12"), "USD", 60}, {M("247.60"), "DOP", 1}}, "967.60",
         {"720.00 0.00", "247.60 0.00"}},
        // A dollar sale at 58.75: 5.00 dollars of advance are 293.75 pesos of the peso row.
        {"dollars off a peso row", "USD", 58.75, {{M("1000"), "DOP", 1}, {M("10"), "USD", 58.75}}, "5",
         {"5.00 706.25", "0.00 10.00"}},
        {"a row without a currency is in the sale's", "USD", 58.75, {{M("10"), "", 0}}, "4", {"4.00 6.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PaymentRowShare> shares =
            AdvanceOffPaymentRows(db(), c.rows, {c.saleCurrency, c.saleRate, "DOP", QDate(2026, 3, 2)}, M(c.advance));
        // The two-decimal text carries a thousands separator, which is why the expected strings
        // read 1,000.00.
        QStringList got;
        for (const PaymentRowShare& share : shares)
            got << share.advance.toText(2) + " " + share.rest.toText(2);
        // Comparing whole lists also checks that rows the advance never reaches still get a share,
        // with 0.00 taken.
        EXPECT_EQ(got, c.shares);
    }
}

QUORBIT_ON_ALL_ENGINES(AdvanceOffPayments);

}  // namespace
