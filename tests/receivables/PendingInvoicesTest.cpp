/*
 * These tests write receivable rows, one per instalment, and check how ListPendingInvoices folds
 * them into one entry per invoice. They cover the sums and dates of an entry, the rows that must
 * not produce one, and the customer code being used as a plain value. The helper instalment
 * inserts a row, and keys reduces the result to short texts so that whole lists can be compared.
 * The suite is parameterised by database engine and builds on the sample company's data, whose own
 * rows the expectations have to allow for.
 */
#include "receivables/PendingInvoices.h"

#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

#include <string>
#include <vector>

namespace quorbit::test {
namespace {

// The sample company with a second location; receivable rows are written by hand,
// one per instalment.
class PendingInvoicesList : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the new location is inserted through the
        // connection it prepares.
        DatabaseTest::SetUp();
        db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "02"}, {"div_codigo", "01"},
                                                  {"loc_descripcion", "SUCURSAL NORTE"}, {"loc_estado", "A"}});
    }

    // The code is a QVariant so that a test can store a null in it; the other columns take plain
    // values. The state is fixed at "A".
    void instalment(const QString& location, const QString& type, qint64 number, int item, const QVariant& code,
                    const QString& balance, const QString& original, const QDate& date, const QDate& due,
                    const QString& customer = "2", const QString& company = "01")
    {
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", company}, {"loc_codigo", location}, {"tdo_codigo", type}, {"cxc_codigo", number},
                        {"cxc_item", item}, {"pag_codigo", code}, {"clt_codigo", customer}, {"cxc_balance", balance},
                        {"cxc_monto_original", original}, {"cxc_fecha", date}, {"cxc_fecha_vence", due},
                        {"cxc_estado", "A"}});
    }

    static std::string Key(const PendingInvoice& p)
    {
        // Location, type and number together name an invoice, so the location is part of the text
        // compared.
        return (p.loc_codigo + "/" + p.tdo_codigo + "/" + QString::number(p.cxc_codigo)).toStdString();
    }

    std::vector<std::string> keys(const QString& customer = "2")
    {
        std::vector<std::string> out;
        for (const PendingInvoice& p : ListPendingInvoices(db(), "01", customer))
            out.push_back(Key(p));
        return out;
    }
};

TEST_P(PendingInvoicesList, OneRowPerInvoiceWithItsOpenInstalmentsSummed)
{
    // Invoice 7 must add up to 0 + 400 + 1000 = 1400, without the 500 of the down payment. One row
    // is dated three days later than the rest, yet the invoice keeps the date d, and its due date
    // is the latest one, three months on.
    const QDate d(2025, 3, 1);
    instalment("01", "FF", 7, 1, "INI", "500.00", "500.00", d, d);                 // down payment owed: not counted
    instalment("01", "FF", 7, 2, "01", "0.00", "1000.00", d, d.addMonths(1));       // paid
    instalment("01", "FF", 7, 3, "02", "400.00", "1000.00", d, d.addMonths(2));
    instalment("01", "FF", 7, 4, "03", "1000.00", "1000.00", d.addDays(3), d.addMonths(3));
    // In SQL a null compared with <> yields neither true nor false, so a plain test against the
    // down payment's code would drop this row.
    instalment("02", "FT", 3, 1, QVariant(QMetaType::fromType<QString>()), "250.50", "250.50", d, d.addDays(30));

    const QList<PendingInvoice> list = ListPendingInvoices(db(), "01", "2");
    ASSERT_EQ(list.size(), 2);
    const PendingInvoice& ff = list[0];
    EXPECT_EQ(Key(ff), "01/FF/7");
    EXPECT_EQ(ff.cia_codigo, "01");
    EXPECT_EQ(ff.fecha_factura, d);
    EXPECT_EQ(ff.fecha_vence_factura, d.addMonths(3));
    EXPECT_EQ(ff.balance_pendiente, Money::parse("1400.00"));
    EXPECT_EQ(ff.monto_cuota, Money::parse("1000.00"));
    EXPECT_EQ(ff.descripcion_localidad, "LOCALIDAD DE EJEMPLO");
    // Another location's invoice is listed with that location's name; a missing
    // instalment code is no down payment.
    const PendingInvoice& ft = list[1];
    EXPECT_EQ(Key(ft), "02/FT/3");
    EXPECT_EQ(ft.balance_pendiente, Money::parse("250.50"));
    EXPECT_EQ(ft.descripcion_localidad, "SUCURSAL NORTE");
}

// Each row breaks one condition for being listed, and a single valid invoice is stored beside them
// to show that the list is not simply empty.
TEST_P(PendingInvoicesList, LeavesOutWhatIsNoOpenInvoiceOfTheCustomer)
{
    const QDate d(2025, 3, 1);
    struct Case {
        const char* why;
        const char* type;
        const char* code;
        const char* balance;
        const char* customer;
        const char* company;
    };
    const Case cases[] = {
        {"only its down payment is owed", "FF", "INI", "500.00", "2", "01"},
        {"nothing is owed", "FT", "01", "0.00", "2", "01"},
        {"a credit balance", "FT", "01", "-10.00", "2", "01"},
        {"a credit-side document", "DV", "01", "100.00", "2", "01"},
        {"a debit note, not an invoice", "ND", "01", "100.00", "2", "01"},
        {"another customer", "FT", "01", "100.00", "4", "01"},
        {"another company", "FT", "01", "100.00", "2", "02"},
    };
    // Numbers 101 to 107 give each row a document of its own, so a row let through by mistake
    // appears under its own key.
    qint64 number = 100;
    for (const Case& c : cases)
        instalment("01", c.type, ++number, 1, c.code, c.balance, c.balance, d, d, c.customer, c.company);
    // One cent owed is enough for an invoice to be listed.
    instalment("01", "FT", 1, 1, "01", "0.01", "100.00", d, d);

    EXPECT_EQ(keys(), std::vector<std::string>{"01/FT/1"});
    EXPECT_TRUE(ListPendingInvoices(db(), "01", "3").isEmpty());
}

TEST_P(PendingInvoicesList, CustomerCodeIsTakenLiterally)
{
    const QDate d(2025, 3, 1);
    instalment("01", "FT", 1, 1, "01", "100.00", "100.00", d, d);
    // The stored invoice gives a wrong match something to return: pasted into the SQL text, this
    // code would make the condition true for other customers' rows, and the "%" below would match
    // any code in a LIKE.
    EXPECT_TRUE(keys("2' OR '1'='1").empty());
    EXPECT_TRUE(keys("%").empty());
}

// The sample's customer on instalments owes one invoice, part of it overdue.
TEST_P(PendingInvoicesList, SampleCustomerOnInstalmentsOwesOneInvoice)
{
    const QList<PendingInvoice> list = ListPendingInvoices(db(), "01", "5");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(Key(list[0]), "01/FF/1");
    EXPECT_EQ(list[0].balance_pendiente, Money::fromWhole(3000));
    EXPECT_EQ(list[0].monto_cuota, Money::fromWhole(1000));
    // The comparison is with today's date, so the sample invoice must always be more than a month
    // old when the test runs.
    EXPECT_LT(list[0].fecha_factura.addMonths(1), QDate::currentDate());
}

// A TEST_P suite runs nothing until it is instantiated, so this line has to stay for the tests
// above to run.
QUORBIT_ON_ALL_ENGINES(PendingInvoicesList);

}  // namespace
}  // namespace quorbit::test
