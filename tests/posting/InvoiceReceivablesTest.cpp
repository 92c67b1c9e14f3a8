/*
 * Checks what posting a credit invoice leaves in transacciones_cxc and in the customer's
 * clt_balance. Plain tests call the date and code helpers directly. The fixture tests write an
 * invoice with its lines, add a breakdown or payments where the case needs them, post it and read
 * the rows back. Settings on the document type, the location or the parameters are updated before
 * the posting, because they decide how it splits and where it books. The last test posts from
 * several connections at once and checks the totals they share.
 */
#include "posting/InvoiceReceivables.h"

#include "posting/InvoicePostingFixture.h"
#include "support/Workstations.h"

#include <string>
#include <vector>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Text that doesn't match the pattern gives an invalid QDate, and two invalid dates compare equal,
// so dates in the tables must be real ones with two-digit days and months.
QDate D(const char* text) { return QDate::fromString(QString::fromLatin1(text), "dd/MM/yyyy"); }

TEST(InstallmentDueDates, FollowThePaymentDayWithMonthCaps)
{
    // A paymentDay of 0 means that no day was agreed, and then termDays alone moves the date.
    struct Case {
        const char* current;
        int paymentDay;
        int termDays;
        const char* next;
    };
    // The cap applies to one month and isn't carried on: from 28/02/2024 with payment day 31 the
    // next date is 31/03/2024, not 28/03. The day is taken again from paymentDay at each step, not
    // from the date before. The last row shows that a term of one day wins over the payment day
    // 20.
    const Case cases[] = {
        {"31/01/2024", 31, 30, "28/02/2024"},  // February caps at 28, also in a leap year
        {"31/01/2023", 30, 30, "28/02/2023"},
        {"28/02/2024", 31, 30, "31/03/2024"},
        {"31/03/2024", 31, 30, "30/04/2024"},  // 30-day months cap at 30
        {"31/08/2024", 31, 30, "30/09/2024"},
        {"15/12/2024", 15, 30, "15/01/2025"},  // December turns into January of the next year
        {"10/01/2024", 0, 15, "25/01/2024"},   // no payment day: the term's days
        {"10/01/2024", 20, 1, "11/01/2024"},   // a daily term: the next day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(NextInstallmentDueDate(D(c.current), c.paymentDay, c.termDays), D(c.next));
    }
    // The start lies in February so that the month asked for is March, which the caps of 28 and 30
    // don't touch. Day 32 then has no date to fall on and is refused.
    EXPECT_THROW(NextInstallmentDueDate(D("10/02/2024"), 32, 30), UserError);  // no 32nd of March
}

TEST(InstallmentCodes, TakeThreeDigitsFromItemOneHundred)
{
    // k counts installments and item counts receivable rows. The two differ when down payment rows
    // come first: after three of them, installment 96 is item 99.
    struct Case {
        int k;
        int item;
        const char* code;
    };
    // The width follows item, not k: installment 97 is written "097" because its item is 100,
    // while 96 with item 99 stays at two digits. When k is wider than the width, its leading
    // digits are kept, so 123 at item 99 gives "12".
    const Case cases[] = {{1, 1, "01"}, {8, 8, "08"}, {96, 99, "96"}, {97, 100, "097"}, {100, 100, "100"},
                          {123, 99, "12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(InstallmentCode(c.k, c.item), c.code);
    }
}

TEST(BreakdownDueDates, ReadAsDayMonthYearText)
{
    EXPECT_EQ(DueDateFromText("31/01/2024"), QDate(2024, 1, 31));
    // Day and month may have a single digit here, unlike in D above.
    EXPECT_EQ(DueDateFromText("5/2/2024"), QDate(2024, 2, 5));
    // Empty text and a day the month doesn't have both end in a UserError, so a caller never goes
    // on with an invalid date.
    EXPECT_THROW(DueDateFromText(""), UserError);
    EXPECT_THROW(DueDateFromText("31/02/2024"), UserError);
}

// The helpers fix company 01, location 01 and type FT, so within a test the invoice number alone
// tells documents apart.
class InvoiceReceivables : public InvoicePostingTest {
protected:
    // Adds the caller's columns to the invoice's key. A column the test leaves out isn't part of
    // the insert at all, which is how a case without down payment or interest is made.
    void breakdown(qint64 number, Row values)
    {
        Row r{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", number}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            r.insert(it.key(), it.value());
        insert("facturas_desglose", r);
    }

    // The item separates payments of one invoice, so the same method can appear twice with
    // different amounts.
    void payment(qint64 number, int item, const QString& method, const QString& amount)
    {
        insert("facturas_formas_pago", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                           {"fac_codigo", number}, {"fpa_item", item}, {"fpa_codigo", method},
                                           {"fpa_monto", amount}});
    }

    // The query doesn't filter by company or location, since installments may be booked under the
    // external codes. The order by cxc_item is what lets the tests compare rows by index.
    QList<Row> receivables(qint64 number)
    {
        return db().rows("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'FT' AND cxc_codigo = ? ORDER BY cxc_item",
                         {number});
    }

    // The customer must exist in company 01, as the row is dereferenced directly. The balance is
    // looked up there even when the receivables are booked under another company.
    Money balance(const QString& customer)
    {
        return db().row("SELECT clt_balance FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {customer})
            ->money("clt_balance");
    }

    // Has to run before post. The tests that split an invoice by its breakdown all turn this on
    // first.
    void takePromissoryNotes() { db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = 'S' WHERE tdo_codigo = 'FT'"); }
};

TEST_P(InvoiceReceivables, CreditInvoiceWithoutNotesIsOneInstallmentAfterTheTerm)
{
    invoice("FT", 1, "2", "30", "12000.00", D("15/01/2024"));
    line("FT", 1, 1, "0001", 1);
    post("FT", 1);

    EXPECT_EQ(balance("2"), Money::fromWhole(12000));
    const QList<Row> rows = receivables(1);
    ASSERT_EQ(rows.size(), 1);
    const Row& r = rows[0];
    EXPECT_EQ(r.text("cia_codigo"), "01");
    EXPECT_EQ(r.text("loc_codigo"), "01");
    EXPECT_EQ(r.integer("cxc_item"), 1);
    EXPECT_EQ(r.text("pag_codigo"), "01");
    EXPECT_EQ(r.date("cxc_fecha"), D("15/01/2024"));
    // 30 days after 15/01: 16 of them reach 31/01 and the other 14 end on 14/02.
    EXPECT_EQ(r.date("cxc_fecha_vence"), D("14/02/2024"));
    EXPECT_EQ(r.money("cxc_monto_original"), Money::fromWhole(12000));
    EXPECT_EQ(r.money("cxc_balance"), Money::fromWhole(12000));
    EXPECT_EQ(r.money("cxc_monto_pagado"), Money());
    // Capital stays at zero for a document type that takes no notes. The test of notes without a
    // breakdown expects the whole net here instead.
    EXPECT_EQ(r.money("cxc_capital"), Money());
    // With no agreed payment day, the day stored is that of the due date, 14.
    EXPECT_EQ(r.integer("cxc_dia_pago"), 14);
    EXPECT_EQ(r.text("clt_codigo"), "2");
    EXPECT_EQ(r.text("cob_codigo"), "01");
    EXPECT_EQ(r.text("cxc_estado"), "A");
    EXPECT_EQ(r.text("mon_codigo"), "DOP");
    EXPECT_EQ(invoiceState("FT", 1), "A");
}

TEST_P(InvoiceReceivables, EightInstallmentsFallOnThePaymentDayWithinEachMonth)
{
    takePromissoryNotes();
    invoice("FT", 1, "2", "30", "12000.00", D("02/01/2024"));
    line("FT", 1, 1, "0001", 1);
    // The number of installments is fac_cuotas plus fac_gracia, 6 + 2 = 8, and 8 × 1500.00 gives
    // the remainder of 12000.00. Each 1500.00 is made of 1400.00 capital and 100.00 interest.
    breakdown(1, Row{{"fac_restante", "12000.00"}, {"fac_cuotas", 6}, {"fac_gracia", 2}, {"fac_monto_cuotas", "1500.00"},
                     {"fac_vence_pcuota", "31/01/2024"}, {"fac_dia_pago", 31}, {"fac_monto_capital", "1400.00"},
                     {"fac_monto_interes", "100.00"}});
    post("FT", 1);

    EXPECT_EQ(balance("2"), Money::fromWhole(12000));
    const QList<Row> rows = receivables(1);
    const char* due[] = {"31/01/2024", "28/02/2024", "31/03/2024", "30/04/2024",
                         "31/05/2024", "30/06/2024", "31/07/2024", "31/08/2024"};
    ASSERT_EQ(rows.size(), 8);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k + 1);
        const Row& r = rows[k];
        EXPECT_EQ(r.integer("cxc_item"), k + 1);
        // The fixed leading zero is right only while k + 1 has one digit, which holds for eight
        // rows.
        EXPECT_EQ(r.text("pag_codigo"), QString("0%1").arg(k + 1));
        EXPECT_EQ(r.date("cxc_fecha_vence"), D(due[k]));
        // The day stored is the one the installment really falls on, so February has 28 although
        // the breakdown asks for 31.
        EXPECT_EQ(r.integer("cxc_dia_pago"), D(due[k]).day());
        EXPECT_EQ(r.money("cxc_monto_original"), Money::fromWhole(1500));
        EXPECT_EQ(r.money("cxc_balance"), Money::fromWhole(1500));
        EXPECT_EQ(r.money("cxc_capital"), Money::fromWhole(1400));
        EXPECT_EQ(r.money("cxc_interes"), Money::fromWhole(100));
    }
}

// The breakdown's installment is a share of the remainder rounded to cents (a
// breakdown saved with its ten-thousandths still has them); every engine stores the
// same cents, and the last installment takes what the others leave.
TEST_P(InvoiceReceivables, InstallmentsAreCentsAndAddUpToTheRemainder)
{
    takePromissoryNotes();
    // 746.50 / 4 is 186.625, which becomes 186.63. Three of those make 559.89 and leave 186.61 for
    // the last. With 1000.00 in three, two of 333.33 leave 333.34, so the last one can be smaller
    // or larger than the others. The stored value gives the same amounts whether it has two
    // decimals or more.
    struct Case {
        const char* remainder;
        int installments;
        const char* stored;  // fac_monto_cuotas
        std::vector<const char*> amounts;
    } cases[] = {
        {"746.50", 4, "186.63", {"186.63", "186.63", "186.63", "186.61"}},
        {"746.50", 4, "186.625", {"186.63", "186.63", "186.63", "186.61"}},
        {"1000.00", 3, "333.33", {"333.33", "333.33", "333.34"}},
        {"1000.00", 3, "333.3333", {"333.33", "333.33", "333.34"}},
        {"900.00", 3, "300.00", {"300.00", "300.00", "300.00"}},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remainder) + " in " + c.stored);
        // The cases share one database, so each needs a number of its own.
        ++number;
        invoice("FT", number, "2", "30", c.remainder, D("15/01/2024"));
        line("FT", number, 1, "0001", 1);
        breakdown(number, Row{{"fac_restante", c.remainder}, {"fac_cuotas", c.installments}, {"fac_gracia", 0},
                              {"fac_monto_cuotas", c.stored}, {"fac_vence_pcuota", "15/02/2024"},
                              {"fac_dia_pago", 15}});
        post("FT", number);
        std::vector<std::string> amounts;
        Money sum;
        for (const Row& r : receivables(number)) {
            EXPECT_EQ(r.money("cxc_balance"), r.money("cxc_monto_original"));
            amounts.push_back(r.money("cxc_monto_original").toDecimalText().toStdString());
            sum += r.money("cxc_monto_original");
        }
        // Both sides go through toDecimalText, so the comparison doesn't depend on how an amount
        // is written in the table.
        std::vector<std::string> expected;
        for (const char* amount : c.amounts)
            expected.push_back(Money::parse(amount).toDecimalText().toStdString());
        EXPECT_EQ(amounts, expected);
        EXPECT_EQ(sum, Money::parse(c.remainder));
    }
}

TEST_P(InvoiceReceivables, NotesWithoutBreakdownAreOneInstallmentOfTheNet)
{
    takePromissoryNotes();
    invoice("FT", 1, "2", "30", "900.00", D("15/01/2024"));
    line("FT", 1, 1, "0001", 1);
    post("FT", 1);
    const QList<Row> rows = receivables(1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].date("cxc_fecha_vence"), D("14/02/2024"));
    EXPECT_EQ(rows[0].text("pag_codigo"), "01");
    // With notes on and no breakdown, the single installment carries the full net as capital.
    EXPECT_EQ(rows[0].money("cxc_capital"), Money::fromWhole(900));
    EXPECT_EQ(balance("2"), Money::fromWhole(900));
}

TEST_P(InvoiceReceivables, DownPaymentRowsComeFirstAndInstallmentsGoUnderTheExternalCodes)
{
    // External booking needs both this parameter and the codes on the location. The test of a
    // location without codes sets only the parameter and stays at home.
    db().execute("UPDATE parametros_fac SET par_ind_tres_d = 'S'");
    db().execute("UPDATE localidades SET cia_codigo_externa = '02', loc_codigo_externa = 'EX' WHERE loc_codigo = '01'");
    takePromissoryNotes();
    invoice("FT", 1, "2", "30", "10000.00", D("15/01/2024"));
    line("FT", 1, 1, "0001", 1);
    // The installments cover fac_restante alone: 2 × 3000.00 = 6000.00. The three down payment
    // amounts, 2000.00, 500.00 and 300.00, each get a row of their own with its own due date.
    breakdown(1, Row{{"fac_restante", "6000.00"}, {"fac_cuotas", 2}, {"fac_gracia", 0}, {"fac_monto_cuotas", "3000.00"},
                     {"fac_vence_pcuota", "15/02/2024"}, {"fac_dia_pago", 0}, {"fac_inicial", "2000.00"},
                     {"cxc_tdo_codigo", "AN"}, {"cxc_codigo", 120}, {"fac_completivo_inicial", "500.00"},
                     {"fac_vence_completivo", "20/01/2024"}, {"fac_inicial_no_pagado", "300.00"},
                     {"fac_vence_inicial_npag", "25/01/2024"}});
    post("FT", 1);

    // The balance stays with the current company.
    EXPECT_EQ(balance("2"), Money::fromWhole(6000));
    const QList<Row> rows = receivables(1);
    ASSERT_EQ(rows.size(), 5);
    struct Expected {
        int item;
        const char* code;
        const char* company;
        const char* location;
        const char* due;
        int original, paid, balance;
    };
    // Items run on through all five rows, but installment codes start again at "01" on item 4. The
    // INI row stays under the home codes and falls due on the invoice date, while the other four
    // go to 02/EX. From 15/02/2024, 30 days lead to 16/03, as February has 29 days that year.
    const Expected expected[] = {
        {1, "INI", "01", "01", "15/01/2024", 2000, 2000, 0},
        {2, "CIN", "02", "EX", "20/01/2024", 500, 500, 500},
        {3, "INP", "02", "EX", "25/01/2024", 300, 300, 300},
        {4, "01", "02", "EX", "15/02/2024", 3000, 0, 3000},
        {5, "02", "02", "EX", "16/03/2024", 3000, 0, 3000},  // no payment day: 30 days on
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].code);
        const Row& r = rows[i];
        EXPECT_EQ(r.integer("cxc_item"), expected[i].item);
        EXPECT_EQ(r.text("pag_codigo"), expected[i].code);
        EXPECT_EQ(r.text("cia_codigo"), expected[i].company);
        EXPECT_EQ(r.text("loc_codigo"), expected[i].location);
        EXPECT_EQ(r.date("cxc_fecha_vence"), D(expected[i].due));
        EXPECT_EQ(r.money("cxc_monto_original"), Money::fromWhole(expected[i].original));
        EXPECT_EQ(r.money("cxc_monto_pagado"), Money::fromWhole(expected[i].paid));
        EXPECT_EQ(r.money("cxc_balance"), Money::fromWhole(expected[i].balance));
    }
}

TEST_P(InvoiceReceivables, CreditFiscalInvoiceBooksItsInstallmentsAtHome)
{
    db().execute("UPDATE parametros_fac SET par_ind_tres_d = 'S'");
    db().execute("UPDATE localidades SET cia_codigo_externa = '02', loc_codigo_externa = 'EX' WHERE loc_codigo = '01'");
    // The ncf_codigo keeps this invoice at home although the external codes are set. Invoice 2 is
    // posted under the same settings without it and goes to 02/EX, which shows that the settings
    // were in force.
    invoice("FT", 1, "4", "30", "500.00", D("15/01/2024"), Row{{"ncf_codigo", "E31"}});
    line("FT", 1, 1, "0001", 1);
    invoice("FT", 2, "2", "30", "700.00", D("15/01/2024"));
    line("FT", 2, 1, "0001", 1);
    post("FT", 1);
    post("FT", 2);
    // value(0) gives a default Row when the list is empty, where [0] would be out of range.
    EXPECT_EQ(receivables(1).value(0).text("cia_codigo"), "01");
    EXPECT_EQ(receivables(1).value(0).text("loc_codigo"), "01");
    EXPECT_EQ(receivables(2).value(0).text("cia_codigo"), "02");
    EXPECT_EQ(receivables(2).value(0).text("loc_codigo"), "EX");
}

TEST_P(InvoiceReceivables, LocationWithoutExternalCodeBooksAtHome)
{
    db().execute("UPDATE parametros_fac SET par_ind_tres_d = 'S'");
    invoice("FT", 1, "2", "30", "700.00", D("15/01/2024"));
    line("FT", 1, 1, "0001", 1);
    post("FT", 1);
    EXPECT_EQ(receivables(1).value(0).text("cia_codigo"), "01");
    EXPECT_EQ(receivables(1).value(0).text("loc_codigo"), "01");
    // The parameter alone doesn't raise the flag; the posting leaves it down when the location has
    // no external codes.
    EXPECT_FALSE(s.ExternalCodesFlag);
}

TEST_P(InvoiceReceivables, OnlyTheCreditPartOfThePaymentsIsBooked)
{
    // fpa_afecta_cxc is what marks a payment method as credit. The posting looks at the payments
    // here because the document type is also set to present its breakdown.
    insert("formas_pago", Row{{"cia_codigo", "01"}, {"fpa_codigo", "CR"}, {"fpa_descripcion", "CREDITO"},
                              {"fpa_estado", "A"}, {"fpa_afecta_cxc", "S"}});
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = 'S' WHERE tdo_codigo = 'FT'");
    invoice("FT", 1, "2", "30", "1000.00");
    line("FT", 1, 1, "0001", 1);
    // The payments add up to the invoice's 1000.00, but only the two CR ones count: 350.25 +
    // 249.75 = 600.00. They are booked together as one receivable, not one for each payment.
    payment(1, 1, "TC", "400.00");
    payment(1, 2, "CR", "350.25");
    payment(1, 3, "CR", "249.75");
    post("FT", 1);
    EXPECT_EQ(balance("2"), Money::fromWhole(600));
    ASSERT_EQ(receivables(1).size(), 1);
    EXPECT_EQ(receivables(1)[0].money("cxc_monto_original"), Money::fromWhole(600));

    // Nothing on credit: no receivable, the balance unchanged, the invoice posted.
    invoice("FT", 2, "2", "30", "1000.00");
    line("FT", 2, 1, "0001", 1);
    payment(2, 1, "TC", "1000.00");
    post("FT", 2);
    // Still the 600 of the first invoice.
    EXPECT_EQ(balance("2"), Money::fromWhole(600));
    EXPECT_TRUE(receivables(2).isEmpty());
    EXPECT_EQ(invoiceState("FT", 2), "A");
}

// Workstations post credit invoices of the same customer at the same time, each in
// a transaction of its own: every posting counts in the customer's balance.
TEST_P(InvoiceReceivables, ConcurrentPostingsAllCountInTheCustomersBalance)
{
    constexpr int kWorkstations = 4;
    constexpr int kInvoices = 5;
    // Starts from a balance other than zero, so the final figure also shows that postings add to
    // what was there.
    db().execute("UPDATE clientes SET clt_balance = ? WHERE clt_codigo = '2'", {"10.50"});
    // The invoices are written before the workers start, which leaves the workers nothing but the
    // posting to compete over.
    for (int n = 1; n <= kWorkstations * kInvoices; ++n) {
        invoice("FT", n, "2", "30", "100.25");
        line("FT", n, 1, "0001", 1);
    }
    const QStringList errors = RunWorkstations(testDatabase(), kWorkstations, [&](Database& connection, int w) {
        // Each worker has its own session copy, prompt and connection, so the database is the only
        // thing they share while posting.
        Session session = s;
        ScriptedPrompt p;
        const SessionContext context{connection, session, p};
        for (int i = 0; i < kInvoices; ++i) {
            Transaction tx(connection);
            // Gives each worker five numbers of its own: worker 0 posts 1 to 5 and worker 3 posts
            // 16 to 20. No invoice is posted twice, so the workers meet only on the customer and
            // the article.
            PostInvoice(context, "FT", w * kInvoices + i + 1);
            tx.commit();
        }
    });
    // Stops here if a worker failed, because the totals below hold only when all 20 postings went
    // through.
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // 10.50 + 20 × 100.25 = 2015.50. An update that overwrote another one would leave less.
    EXPECT_EQ(balance("2"), Money::parse("10.50") + Money::parse("100.25") * (kWorkstations * kInvoices));
    EXPECT_EQ(onHand("0001"), 100 - kWorkstations * kInvoices);
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas WHERE fac_estado = 'A'"), kWorkstations * kInvoices);
}

// TEST_P bodies run only once their suite is instantiated, so this line has to stay for the
// fixture tests above to run.
QUORBIT_ON_ALL_ENGINES(InvoiceReceivables);

}  // namespace
