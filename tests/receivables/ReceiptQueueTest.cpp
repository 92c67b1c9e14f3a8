/*
 * Checks how a receipt waits in a queue before it is collected: its pending list and grid rules,
 * its save, its loading back, its printed mark and its print. The fixture seeds one customer, the
 * fee and discount parameters, and a counter at 0 for each queued type. Tests add instalments with
 * receivable(), build a Receipt with Queued() and then either call one grid step on it or save it
 * and read the queue tables directly. Queued() adds up to 140 on lines and payments, and expected
 * balances follow from that. Settings, customer and grid context are read from the database or the
 * receipt when asked for, so rows and fields must be set before them.
 */
#include "receivables/ReceiptQueue.h"

#include "platform/Errors.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ReceivablesFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Date and time are fixed and due dates are written relative to this day, so days late, fees and
// discounts come out the same on each run.
const QDate kReceiptDate(2025, 3, 1);
const QTime kNow(10, 20, 30);

// Customer C1 owes invoice FC-100 in instalments; the queue's parameters charge 2 %
// per period after 5 days of grace and propose 5 % for payment by the due date; the
// queued types "RI" (income receipt, with a payment breakdown), "OI" (other income)
// take their numbers from the location's counters.
class ReceiptQueueTest : public ReceivablesTest {
protected:
    // The base SetUp has to come first: the UPDATE below only changes type rows that already
    // exist, and RI is not created here.
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        type("OI", "OI", "C");
        typeAffects("FC", "S", "S");
        for (const QString code : {"RI", "OI"}) {
            // Only RI gets the payment breakdown. That is why an RI without payment lines is
            // refused in SaveRefusals while an OI saves with none.
            db().execute("UPDATE tipos_documentos SET tdo_secuencia_auto = ?, tdo_presentar_desglose = ? "
                         "WHERE tdo_codigo = ?",
                         {"S", code == "RI" ? "S" : "N", code});
            // Counters start at 0 and the first number handed out is 1. The tests on numbering and
            // on aborted saves rely on this start.
            db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"},
                                                                   {"loc_codigo", "01"},
                                                                   {"tdo_codigo", code},
                                                                   {"tdo_secuencia", 0},
                                                                   {"sdl_estado", "A"}});
        }
        // On a balance of 1000 these give a fee of 20 per period once more than 5 days have
        // passed. On 500 they give a discount of 25, and with 0 days of discount grace it is gone
        // the day after the due date.
        db().insert(BaseTable("parametros_cxc"), Row{{"cia_codigo", "01"},
                                                     {"par_cargos_auto", "S"},
                                                     {"par_cargos", 2.0},
                                                     {"par_cargos_gracia", 5},
                                                     {"par_descuentos_auto", "S"},
                                                     {"par_descuentos", 5.0},
                                                     {"par_descuentos_gracia", 0}});
        // CAJERO is the user the saves record as author and modifier. The right to change printed
        // receipts starts granted, and SaveRefusals withdraws it for one case.
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_modificar_imprimir", "S"}});
        // Queued() leaves the customer's name blank, so the "ANA PEREZ" expected after loading can
        // only come from this row.
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"clt_nombres", "ANA"},
                                               {"clt_apellidos", "PEREZ"}, {"cgr_codigo", "G1"}});
        db().insert(BaseTable("clientes_grupos"),
                    Row{{"cia_codigo", "01"}, {"cgr_codigo", "G1"}, {"cgr_indicador_relacionado", "N"}});
        prompt.watch(db());
    }

    // The flag sits on the group, not on the customer, and the update has no WHERE, so it switches
    // every group. Load the customer after calling this, or the old flag is used.
    void related(bool yes)
    {
        db().execute("UPDATE clientes_grupos SET cgr_indicador_relacionado = ?", {yes ? "S" : "N"});
    }

    ReceivableRuleSettings settings() { return LoadReceiptQueueSettings(ctx()); }

    // The fee is given as owed and as collected in full. The balance is fixed at 100, so a test
    // with another balance has to overwrite it, and balanceAfter with it if the code under test
    // does not work it out again.
    static ReceiptLine Line(const QString& pag, const char* applied, const char* fee = "0", qint64 number = 100,
                            const char* discount = "0")
    {
        ReceiptLine l;
        l.tdo_codigo = "FC";
        l.cxc_codigo = QString::number(number);
        l.pag_codigo = pag;
        l.fecha_vence = QDate(2025, 1, 10);
        l.balance = M("100");
        l.lateFee = M(fee);
        l.lateFeeCollected = M(fee);
        l.capitalDiscount = M(discount);
        l.capital = M(applied);
        // The discount is left out here: Line("02", "30", "0", 100, "5") carries 70, not 65.
        l.balanceAfter = M("100") - M(applied);
        return l;
    }

    // A line as typed: document and instalment, nothing filled yet.
    static ReceiptLine Typed(const QString& pag)
    {
        ReceiptLine l;
        l.tdo_codigo = "FC";
        l.cxc_codigo = "100";
        l.pag_codigo = pag;
        return l;
    }

    // The amounts agree three ways: capital 100 + 40, payments 100 + 40, and net and applied 140.
    // cxc_codigo stays blank, which makes the save draw a number from the counter; setting it
    // picks the number by hand or saves that receipt again.
    static Receipt Queued(const QString& type = "RI")
    {
        Receipt r;
        r.tdo_codigo = type;
        r.cxc_fecha = kReceiptDate;
        r.clt_codigo = "C1";
        r.cob_codigo = "COB1";
        r.ven_codigo = "V1";
        r.mon_codigo = "DOP";
        r.mon_tasa = 1;
        r.lines = {Line("01", "100"), Line("02", "40")};
        r.net = M("140");
        r.applied = M("140");
        ReceiptPaymentLine cash;
        cash.fpa_codigo = "EF";
        cash.amount = M("100");
        cash.mon_codigo = "DOP";
        cash.mon_tasa = 1;
        // Copying the cash line carries over currency and rate, so only the method, amount and
        // card data differ.
        ReceiptPaymentLine card = cash;
        card.fpa_codigo = "TC";
        card.amount = M("40");
        card.cardOrCheque = "123";
        card.approval = "A1";
        r.payments = {cash, card};
        return r;
    }

    // Takes the receipt as const, so the number drawn comes back only in the result. A test that
    // saves again must copy it into cxc_codigo itself.
    QueueSaveResult save(const Receipt& r, const QueueSaveHook& hook = {})
    {
        return SaveQueuedReceipt(ctx(), r, kReceiptDate, kNow, hook);
    }

    // A table name cannot be bound as a parameter, hence the concatenation. The count covers all
    // document types, unlike lines() and payments(), which read RI alone.
    int count(const QString& table)
    {
        return db().scalar("SELECT COUNT(*) FROM " + table).toInt();
    }

    // Ordered by item so that an index in the result is the line's stored position; without the
    // order the at(0) and at(1) checks would depend on the engine.
    QList<Row> lines(qint64 number)
    {
        return db().rows("SELECT * FROM transaccion_cxc_cola_detalle WHERE tdo_codigo = 'RI' AND cxc_codigo = ? "
                         "ORDER BY dcc_item",
                         {number});
    }

    QList<Row> payments(qint64 number)
    {
        return db().rows("SELECT * FROM transaccion_cxc_cola_formas_pago WHERE tdo_codigo = 'RI' AND cxc_codigo = ? "
                         "ORDER BY fpa_item",
                         {number});
    }
};

// The pending list charges from the due date plus the grace; the grid counts every
// day from the due date. A related customer pays no fee in the list only.
TEST_P(ReceiptQueueTest, PendingListAndGridLateFees)
{
    // Overdue by 32 days, the instalment tells the two counts apart. The list takes 32 - 5 = 27
    // days, one period, 20; the grid takes all 32 days, two periods, 40.
    receivable({.pag = "01", .balance = "1000", .due = kReceiptDate.addDays(-32)});
    struct Case {
        const char* name;
        bool related;
        const char* listFee;
        const char* listTotal;
    } cases[] = {{"ordinary customer", false, "20", "1020"}, {"related customer", true, "0", "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        related(c.related);
        Receipt r = Queued();
        // Lines already on the receipt lower what the list offers, so they are removed to let the
        // full 1000 appear.
        r.lines.clear();
        const ReceivableCustomer customer = LoadReceivableCustomer(ctx(), "C1");
        const QList<PendingLine> list = QueuePendingList(ctx(), settings(), customer, r);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.first().lateFee, M(c.listFee));
        EXPECT_EQ(TotalPendingList(list).total, M(c.listTotal));

        // The flag is handed to the receipt on purpose: the grid still charges 40 for the related
        // customer, which the list lets off.
        r.RelatedCustomerFlag = customer.RelatedCustomerFlag;
        r.lines = {Typed("01")};
        r.pendingToApply = M("1000");
        QueueLineInstalmentLeft(QueueGridContext(ctx(), settings(), r, "RI", true), r, 0);
        EXPECT_EQ(r.lines.first().lateFee, M("40"));
        EXPECT_EQ(r.lines.first().lateFeeCollected, M("40"));
    }
}

// The grace decides whether a fee is due, not how many days count. At 5 days nothing is owed; at 6
// the first period is charged whole, 2 % of 1000 = 20. The further cases agree with one charge per
// started 30 days: 29 days give one, 32 give two, 61 give three.
TEST_P(ReceiptQueueTest, GridLateFeeByDaysLate)
{
    const ReceivableRuleSettings s = settings();
    struct Case {
        int daysLate;
        const char* fee;
    } cases[] = {{5, "0"}, {6, "20"}, {29, "20"}, {32, "40"}, {61, "60"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysLate);
        EXPECT_EQ(QueueGridLateFee(s, M("1000"), kReceiptDate.addDays(-c.daysLate), kReceiptDate), M(c.fee));
    }
}

// The three balances make 600, and the receipt's own line already applies 40 to FC-101, so 560 is
// left. FC-101 stays listed because part of it is still open. Everything falls due on the receipt
// date, so no fee is added and total equals balance.
TEST_P(ReceiptQueueTest, PendingListTotalsRowAndNothingPending)
{
    receivable({.number = 100, .pag = "01", .balance = "100", .due = kReceiptDate});
    receivable({.number = 101, .pag = "01", .balance = "200", .due = kReceiptDate});
    receivable({.number = 102, .pag = "01", .balance = "300", .due = kReceiptDate});
    Receipt r = Queued();
    r.lines = {Line("01", "40", "0", 101)};
    const QList<PendingLine> list = QueuePendingList(ctx(), settings(), {"C1", false}, r);
    ASSERT_EQ(list.size(), 3);
    const PendingListTotals totals = TotalPendingList(list);
    EXPECT_EQ(totals.balance, M("560"));
    EXPECT_EQ(totals.total, M("560"));

    // A customer with nothing pending gets a refusal, not an empty list. FAIL() returns from the
    // test at once, so it is reached only when no refusal came; the same pattern is used in the
    // tests below.
    try {
        QueuePendingList(ctx(), settings(), {"C2", false}, r);
        FAIL();
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "No existen documentos pendientes.");
    }
}

// Leaving the instalment column: the prompt-payment discount, the order of the
// instalments (numeric codes compared as numbers) and the codes never held back.
TEST_P(ReceiptQueueTest, InstalmentColumnRules)
{
    // Compared as text, "10" would sort before "2" and the order check would let it through. CIN
    // and INP are one day overdue, inside the 5 days of fee grace, and are accepted although "2"
    // is still open.
    receivable({.item = 1, .pag = "2", .balance = "500", .due = kReceiptDate});
    receivable({.item = 2, .pag = "10", .balance = "500", .due = kReceiptDate.addDays(30)});
    receivable({.item = 3, .pag = "CIN", .balance = "500", .due = kReceiptDate.addDays(-1)});
    receivable({.item = 4, .pag = "INP", .balance = "500", .due = kReceiptDate.addDays(-1)});
    // A row with a refusal leaves discount null, and the loop moves on before reading it, since
    // M() is only given a discount when the line is accepted.
    struct Case {
        const char* name;
        const char* pag;
        QDate receiptDate;
        const char* discount;
        const char* refusal;
    } cases[] = {
        {"discount on the due date", "2", kReceiptDate, "25", nullptr},
        {"no discount a day later", "2", kReceiptDate.addDays(1), "0", nullptr},
        {"10 comes after 2", "10", kReceiptDate, nullptr, "Antes debe afectar el pagare anterior."},
        {"CIN out of order", "CIN", kReceiptDate, "0", nullptr},
        {"INP out of order", "INP", kReceiptDate, "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receipt r = Queued();
        // Only the receipt's date changes between the first two cases, so it is this date that
        // decides the discount: 5 % of 500 = 25 on the due date and 0 a day later. The grid
        // context is built afterwards because it takes the receipt as input.
        r.cxc_fecha = c.receiptDate;
        r.lines = {Typed(c.pag)};
        r.pendingToApply = M("500");
        const ReceiptGridContext grid = QueueGridContext(ctx(), settings(), r, "RI", true);
        if (c.refusal) {
            try {
                QueueLineInstalmentLeft(grid, r, 0);
                FAIL();
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.text(), c.refusal);
                EXPECT_EQ(refusal.focus(), "2");
            }
            continue;
        }
        // Typed() gives no balance, so the 500 checked below was filled in from the stored
        // instalment.
        QueueLineInstalmentLeft(grid, r, 0);
        EXPECT_EQ(r.lines.first().capitalDiscount, M(c.discount));
        EXPECT_EQ(r.lines.first().balance, M("500"));
    }
}

// The two nullable fields select the expected outcome. A message without balanceAfter means
// refused for exceeding the balance; neither means refused for lack of a rate; a balanceAfter
// means accepted. With a fee of 50, an applied 30 goes to the fee and the balance stays at 1000;
// without a fee, 300 brings 1000 down to 700.
TEST_P(ReceiptQueueTest, AppliedColumn)
{
    struct Case {
        const char* name;
        const char* balance;
        const char* fee;
        const char* applied;
        const char* balanceAfter;  // nullptr: refused
        const char* message;
    } cases[] = {
        {"above the balance", "500", "0", "600", nullptr, "500-600"},
        {"only the fee", "1000", "50", "30", "1000", nullptr},
        {"part of the balance", "1000", "0", "300", "700", nullptr},
        {"no rate", "1000", "0", "300", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt keeps what earlier cases showed, so it is emptied to let the size check below
        // count this case alone.
        prompt.clear();
        Receipt r = Queued();
        r.lines = {Line("01", c.applied, c.fee)};
        // Line() worked out balanceAfter from 100, so it is stale here (-200 for an applied 300).
        // The expected 700 can only come from a fresh calculation.
        r.lines[0].balance = M(c.balance);
        const ReceiptGridContext grid = QueueGridContext(ctx(), settings(), r, "RI", true);
        if (!c.message && !c.balanceAfter) {
            // The rate is zeroed after the grid context is built and the refusal still comes, so
            // what counts is the receipt's rate at the moment the column is left.
            r.mon_tasa = 0;
            try {
                QueueAppliedLeft(grid, r, 0, prompt);
                FAIL();
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.text(), "Debe especificar una moneda.");
            }
            continue;
        }
        if (!c.balanceAfter) {
            try {
                QueueAppliedLeft(grid, r, 0, prompt);
                FAIL();
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.text(), "Este valor es mayor el balance pendiente.");
                EXPECT_EQ(refusal.focus(), "7");
            }
            // The figures, balance first and then the amount typed, are shown on the prompt once;
            // the refusal carries only the fixed sentence and the focus.
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(prompt.shown.first(), c.message);
            continue;
        }
        QueueAppliedLeft(grid, r, 0, prompt);
        EXPECT_EQ(r.lines[0].balanceAfter, M(c.balanceAfter));
    }
}

// The rate is checked first, so the same receipt can be used again once it has one.
TEST_P(ReceiptQueueTest, DiscountColumnNeedsARate)
{
    Receipt r = Queued();
    r.lines = {Line("01", "0", "0", 100, "10")};
    r.mon_tasa = 0;
    r.pendingToApply = M("50");
    try {
        QueueDiscountLeft(r, 0);
        FAIL();
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "Debe especificar una moneda.");
    }
    r.mon_tasa = 1;
    // The balance after is 100 - 10 = 90: it takes off the discount but not the capital. The
    // capital is then filled with the 50 still waiting in pendingToApply, which is less than those
    // 90.
    QueueDiscountLeft(r, 0);
    EXPECT_EQ(r.lines[0].balanceAfter, M("90"));
    EXPECT_EQ(r.lines[0].capital, M("50"));
}

// Both instalments must exist because the stored document balance is worked out from the ledger:
// 200 owed, 100 after the first line, 60 after the second. The count of 2 in transacciones_cxc is
// those same two instalments, so queueing leaves the ledger alone.
TEST_P(ReceiptQueueTest, SaveWritesHeaderLinesAndPaymentsQueued)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    const QueueSaveResult result = save(Queued());
    EXPECT_EQ(result.number, 1);
    EXPECT_TRUE(result.inserted);
    const std::optional<Row> header = db().row("SELECT * FROM transaccion_cxc_cola");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text("cxc_estado"), "P");
    EXPECT_EQ(header->text("cxc_ind_impresa"), "N");
    EXPECT_EQ(header->text("usr_codigo_add"), "CAJERO");
    EXPECT_EQ(header->money("cxc_monto_original"), M("140"));
    EXPECT_EQ(header->money("cxc_monto_pagado"), M("140"));
    ASSERT_EQ(lines(1).size(), 2);
    EXPECT_EQ(lines(1).at(1).money("dcc_balance_factura"), M("60"));
    ASSERT_EQ(payments(1).size(), 2);
    // The card number is typed as text but stored as an integer, which is why a lot number with
    // letters is refused in SaveRefusals.
    EXPECT_EQ(payments(1).at(1).integer("chk_numero"), 123);
    EXPECT_EQ(count("transacciones_cxc"), 2);  // nothing posted

    // Loaded back as it was queued.
    const std::optional<QueuedReceipt> loaded = LoadQueuedReceipt(ctx(), "RI", "1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->receipt.lines.size(), 2);
    EXPECT_EQ(loaded->receipt.lines.at(1).capital, M("40"));
    EXPECT_EQ(loaded->receipt.payments.size(), 2);
    EXPECT_EQ(loaded->receipt.clt_nombre, "ANA PEREZ");
    EXPECT_EQ(loaded->cxc_estado, "P");
}

// Saving again rewrites the lines in order and deletes those above the count written,
// application and payment lines alike.
TEST_P(ReceiptQueueTest, ResaveDeletesLinesAboveTheCount)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    receivable({.item = 3, .pag = "03", .balance = "100"});
    Receipt r = Queued();
    // Three lines and three payments are queued so that removing the middle one shows both
    // effects: the third moves up to position 2 and the row at position 3 is deleted.
    r.lines << Line("03", "10");
    ReceiptPaymentLine again = r.payments.first();
    again.amount = M("10");
    r.payments << again;  // the same method twice
    const qint64 number = save(r).number;
    ASSERT_EQ(lines(number).size(), 3);
    ASSERT_EQ(payments(number).size(), 3);

    // With its number set the receipt is saved over the stored one, and inserted comes back false.
    r.cxc_codigo = QString::number(number);
    r.lines.removeAt(1);
    r.payments.removeAt(1);  // the middle one
    EXPECT_FALSE(save(r).inserted);
    const QList<Row> stored = lines(number);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).text("pag_codigo_referencia"), "01");
    EXPECT_EQ(stored.at(1).text("pag_codigo_referencia"), "03");
    const QList<Row> paid = payments(number);
    ASSERT_EQ(paid.size(), 2);
    EXPECT_EQ(paid.at(0).text("fpa_codigo"), "EF");
    // Position 2 held the card before. Finding EF with 10 there shows that rows are rewritten by
    // position; keyed by payment method, the two cash lines would fall into one.
    EXPECT_EQ(paid.at(1).text("fpa_codigo"), "EF");
    EXPECT_EQ(paid.at(1).money("fpa_monto"), M("10"));
    EXPECT_EQ(db().scalar("SELECT usr_codigo_mod FROM transaccion_cxc_cola").toString(), "CAJERO");
}

// The running balance is kept per document and counts discounts. FC-100 owes 200: less 50 is 150,
// less 30 and the discount of 5 is 115. FC-200 starts again from its own 300, less 100, although
// Line() says 100 as its balance.
TEST_P(ReceiptQueueTest, DocumentBalanceOfEachLine)
{
    receivable({.number = 100, .pag = "01", .balance = "100"});
    receivable({.number = 100, .item = 2, .pag = "02", .balance = "100"});
    receivable({.number = 200, .pag = "01", .balance = "300"});
    Receipt r = Queued();
    r.lines = {Line("01", "50", "0", 100), Line("02", "30", "0", 100, "5"), Line("01", "100", "0", 200),
               Line("01", "0", "0", 300)};
    // Net and payments are raised together: 50 + 30 + 100 = 180 applied, 140 + 40 = 180 paid.
    r.net = r.applied = M("180");
    r.payments.first().amount = M("140");
    const qint64 number = save(r).number;
    const QList<Row> stored = lines(number);
    ASSERT_EQ(stored.size(), 3);  // a line with nothing applied is not stored
    EXPECT_EQ(stored.at(0).money("dcc_balance_factura"), M("150"));
    EXPECT_EQ(stored.at(1).money("dcc_balance_factura"), M("115"));
    EXPECT_EQ(stored.at(2).money("dcc_balance_factura"), M("200"));
}

// The amount lives in the header alone, so the net must survive without any line. An OI loads in
// this state, whereas an RI that has lost its lines counts as not found.
TEST_P(ReceiptQueueTest, OtherIncomeKeepsOnlyItsHeader)
{
    Receipt r = Queued("OI");
    r.lines.clear();
    r.payments.clear();
    const qint64 number = SaveQueuedReceipt(ctx(), r, kReceiptDate, kNow).number;
    EXPECT_EQ(count("transaccion_cxc_cola"), 1);
    EXPECT_EQ(count("transaccion_cxc_cola_detalle"), 0);
    EXPECT_EQ(count("transaccion_cxc_cola_formas_pago"), 0);
    const std::optional<QueuedReceipt> loaded = LoadQueuedReceipt(ctx(), "OI", QString::number(number));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->receipt.net, M("140"));
}

// A number typed by hand leaves the counter where it was, so the next receipt gets 1. The one
// after finds 2 taken and gets 3, and the counter ends on 3. The three receipts apply the same
// amounts to the same instalments and are all accepted: a queued receipt reserves nothing.
TEST_P(ReceiptQueueTest, NumberLoopPassesOverQueuedNumbers)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    Receipt typed = Queued();
    typed.cxc_codigo = "2";
    save(typed);
    EXPECT_EQ(save(Queued()).number, 1);
    EXPECT_EQ(save(Queued()).number, 3);
    EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'RI'").toInt(), 3);
}

// Bad input and a receipt no longer queued are refused; nothing is written.
TEST_P(ReceiptQueueTest, SaveRefusals)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    const qint64 stored = save(Queued()).number;
    // change edits the receipt about to be saved, while before alters the stored rows, as another
    // station would between loading and saving. Cases about a stored receipt set its number, so
    // the save meets the existing row.
    struct Case {
        const char* name;
        std::function<void(Receipt&)> change;
        std::function<void()> before;
        const char* text;
    } cases[] = {
        {"no type", [](Receipt& r) { r.tdo_codigo.clear(); }, {}, "Debe especificar un tipo de documento."},
        {"no collector", [](Receipt& r) { r.cob_codigo.clear(); }, {}, "Debe especificar un cobrador."},
        {"still pending", [](Receipt& r) { r.pendingToApply = M("5"); }, {},
         "Verifique el balance pendiente en el neto a aplicar."},
        {"nothing applied", [](Receipt& r) { r.net = r.applied = Money(); }, {},
         "Debe afectar por lo menos una factura."},
        {"rate 0", [](Receipt& r) { r.mon_tasa = 0; }, {}, "Debe especificar una moneda."},
        {"number not whole", [](Receipt& r) { r.cxc_codigo = "1.5"; }, {},
         "El número de transacción debe ser un número entero."},
        {"letters as lot number", [](Receipt& r) { r.payments[1].cardOrCheque = "12A"; }, {},
         "El número de cheque o de lote solo puede contener dígitos. Por favor verifique."},
        {"no payment lines", [](Receipt& r) { r.payments.clear(); }, {},
         "Debe especificar las formas de pago del recibo en el desglose."},
        {"collected meanwhile", [stored](Receipt& r) { r.cxc_codigo = QString::number(stored); },
         [this] { db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'A'"); },
         "STOP!!! Esta transacción ha cambiado de Status: A"},
        {"rejected meanwhile", [stored](Receipt& r) { r.cxc_codigo = QString::number(stored); },
         [this] { db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'R'"); },
         "STOP!!! Esta transacción ha cambiado de Status: R"},
        {"printed, user may not change", [stored](Receipt& r) { r.cxc_codigo = QString::number(stored); },
         [this] {
             // The case sets two things: the receipt is marked as printed and the user loses the
             // right to change printed ones.
             db().execute("UPDATE transaccion_cxc_cola SET cxc_ind_impresa = 'S'");
             db().execute("UPDATE usuarios SET usr_modificar_imprimir = 'N'");
         },
         "Usted no tiene acceso a modificar esta transaccion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What before writes outlasts its case, so state, printed mark and user right are put back
        // first. Otherwise the 'A' of one case would answer for the next.
        db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'P', cxc_ind_impresa = 'N'");
        db().execute("UPDATE usuarios SET usr_modificar_imprimir = 'S'");
        if (c.before)
            c.before();
        Receipt r = Queued();
        // The 77 is a marker. If a refused save had written over the stored receipt, its first
        // line would read 77 instead of 100; had it written a new one, the header count would be
        // 2.
        r.lines.first().capital = M("77");
        c.change(r);
        try {
            save(r);
            FAIL();
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.text);
        }
        EXPECT_EQ(count("transaccion_cxc_cola"), 1);
        EXPECT_EQ(lines(stored).first().money("dcc_monto"), M("100"));
        EXPECT_FALSE(db().inTransaction());
    }
}

// The hook throws as each stage is reported, with an exception that is not one of the program's
// own, and the save has to undo everything and let it through. The counter must return to 0 as
// well, or each aborted save would leave a gap in the numbers.
TEST_P(ReceiptQueueTest, AbortAtEachStageLeavesNothing)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    for (const QueueSaveStage stop :
         {QueueSaveStage::Number, QueueSaveStage::Header, QueueSaveStage::Lines, QueueSaveStage::Payments}) {
        SCOPED_TRACE(int(stop));
        EXPECT_THROW(save(Queued(),
                          [stop](QueueSaveStage stage) {
                              if (stage == stop)
                                  throw std::runtime_error("stopped");
                          }),
                     std::runtime_error);
        EXPECT_EQ(count("transaccion_cxc_cola"), 0);
        EXPECT_EQ(count("transaccion_cxc_cola_detalle"), 0);
        EXPECT_EQ(count("transaccion_cxc_cola_formas_pago"), 0);
        EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'RI'").toInt(),
                  0);
    }
    // The save runs a transaction of its own and refuses to start inside one the caller has open.
    // That transaction is still the caller's to end, hence the rollback.
    db().begin();
    EXPECT_THROW(save(Queued()), UserError);
    db().rollback();
}

TEST_P(ReceiptQueueTest, LoadingStatesAndNotFound)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    const qint64 number = save(Queued()).number;
    // mayChangePrinted counts only for a printed receipt: the queued one is editable without it,
    // and the collected and rejected ones stay locked despite it.
    struct Case {
        const char* name;
        const char* state;
        const char* printed;
        bool mayChangePrinted;
        bool enabled;
        const char* message;
    } cases[] = {
        {"queued", "P", "N", false, true, nullptr},
        {"collected", "A", "N", true, false, "Transacción actualizada."},
        {"rejected", "R", "N", true, false, "Transacción Rechazada."},
        {"printed, may change", "P", "S", true, true, nullptr},
        {"printed, may not change", "P", "S", false, false, "Usted no tiene acceso a modificar esta transaccion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = ?, cxc_ind_impresa = ?", {c.state, c.printed});
        const std::optional<QueuedReceipt> loaded = LoadQueuedReceipt(ctx(), "RI", QString::number(number));
        ASSERT_TRUE(loaded);
        const QueuedReceiptEditing editing = QueuedReceiptEditable(*loaded, c.mayChangePrinted);
        EXPECT_EQ(editing.saveEnabled, c.enabled);
        EXPECT_EQ(editing.messages, c.message ? QStringList{c.message} : QStringList{});
    }
    // An unknown number, a number that is not whole, and a known number under another type all
    // give an empty result instead of an exception.
    EXPECT_FALSE(LoadQueuedReceipt(ctx(), "RI", "99"));
    EXPECT_FALSE(LoadQueuedReceipt(ctx(), "RI", "1x"));
    EXPECT_FALSE(LoadQueuedReceipt(ctx(), "OI", QString::number(number)));
    db().execute("DELETE FROM transaccion_cxc_cola_detalle");
    EXPECT_FALSE(LoadQueuedReceipt(ctx(), "RI", QString::number(number)));  // an RI without lines
}

// Two receipts of the same type are needed: a mark set by type alone would also reach the first
// one.
TEST_P(ReceiptQueueTest, PrintedMarkOfOneQueuedReceipt)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    const qint64 first = save(Queued()).number;
    const qint64 second = save(Queued()).number;
    MarkQueuedReceiptPrinted(ctx(), "RI", second);
    EXPECT_FALSE(LoadQueuedReceipt(ctx(), "RI", QString::number(first))->printed);
    EXPECT_TRUE(LoadQueuedReceipt(ctx(), "RI", QString::number(second))->printed);
}

// The print takes layout, paper and device from the printed receipt's own type, not
// from whichever type was looked up last.
TEST_P(ReceiptQueueTest, PrintPlanFollowsThePrintedReceiptsType)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    const qint64 detailed = save(Queued()).number;
    Receipt other = Queued("OI");
    other.lines.clear();
    const qint64 summary = save(other).number;
    // An OI gets the summary on 11 inches even with format M, while an RI gets 5.5 with M and 11
    // with C. Only the RI letter sent straight to the printer marks the receipt as printed; the
    // same letter as a preview does not.
    struct Case {
        const char* name;
        const char* type;
        qint64 number;
        const char* format;
        const char* preview;
        bool summary;
        double height;
        bool marks;
    } cases[] = {
        {"other income: summary", "OI", summary, "M", "N", true, 11, false},
        {"format M", "RI", detailed, "M", "S", false, 5.5, false},
        {"letter, preview", "RI", detailed, "C", "S", false, 11, false},
        {"letter, printer", "RI", detailed, "C", "N", false, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ?, tdo_vista_previa = ? WHERE tdo_codigo = ?",
                     {c.format, c.preview, c.type});
        // Another type looked up meanwhile changes nothing.
        db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = 'C', tdo_vista_previa = 'N' "
                     "WHERE tdo_codigo = 'FC'");
        const QueuedReceiptPrintPlan plan = PlanQueuedReceiptPrint(ctx(), c.type, QString::number(c.number));
        EXPECT_EQ(plan.summary, c.summary);
        EXPECT_EQ(plan.paperHeightInches, c.height);
        EXPECT_EQ(plan.marksPrinted(), c.marks);
    }
    // A number made of spaces counts as missing. An unknown type and an unknown number share one
    // text.
    struct Refused {
        const char* type;
        const char* number;
        const char* text;
    } refused[] = {{"", "1", "Debe especificar un tipo de documento."},
                   {"RI", " ", "Debe especificar un número de documento."},
                   {"RI", "99", "Documento no encontrado. Por favor verifique."},
                   {"XX", "1", "Documento no encontrado. Por favor verifique."}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.text);
        try {
            PlanQueuedReceiptPrint(ctx(), r.type, r.number);
            FAIL();
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), r.text);
        }
    }
}

// The detail layout shows the queued lines with the document balance stored with each
// and the payment lines, on the type's paper; the summary layout only the header.
TEST_P(ReceiptQueueTest, RenderedLayouts)
{
    receivable({.pag = "01", .balance = "100"});
    receivable({.item = 2, .pag = "02", .balance = "100"});
    const qint64 detailed = save(Queued()).number;
    Receipt other = Queued("OI");
    other.lines.clear();
    const qint64 summary = save(other).number;
    db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = 'M' WHERE tdo_codigo = 'RI'");

    const QueuedReceiptPrintPlan plan = PlanQueuedReceiptPrint(ctx(), "RI", QString::number(detailed));
    const ReportDocument doc = RenderQueuedReceipt(ctx(), plan, QDateTime(kReceiptDate, kNow));
    // Format M is 5.5 inches high, and 5.5 x 25.4 = 139.7 mm. The tolerance absorbs rounding in
    // the conversion.
    EXPECT_NEAR(doc.pageSizeMm.height(), 139.7, 0.1);
    // The separator keeps neighbouring texts apart, so a figure cannot be found by accident across
    // two of them.
    const QString texts = doc.texts().join('|');
    EXPECT_TRUE(texts.contains("60.00")) << texts.toStdString();   // FC-100 after both lines
    EXPECT_TRUE(texts.contains("140.00")) << texts.toStdString();  // the amount

    // An empty print time is accepted, and the amount still appears from the header alone.
    const ReportDocument header =
        RenderQueuedReceipt(ctx(), PlanQueuedReceiptPrint(ctx(), "OI", QString::number(summary)), QDateTime());
    EXPECT_TRUE(header.texts().join('|').contains("140.00"));
}

// TEST_P only defines the tests; this supplies the database engines they run on, so without it
// none of them would be executed.
QUORBIT_ON_ALL_ENGINES(ReceiptQueueTest);

}  // namespace
