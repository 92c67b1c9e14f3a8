/*
 * Posts receivable transactions against a test database and reads back the rows that should have
 * changed: installments, the transaction with its applications, the customer and the bank tables.
 * A typical test writes a pending header with transaction(), adds lines to it with apply(), and
 * hands both to postTransaction(), so the type and number must agree across the three calls. Other
 * tests skip that path and call the averaging, classification and has-transactions functions
 * directly over rows they prepare. The tests share one starting invoice from SetUp(), so those
 * that loop over cases put its balance back before posting again.
 */
#include "posting/ReceivablePosting.h"

#include "posting/CustomerBalance.h"

#include "posting/InvoicePostingFixture.h"
#include "support/Workstations.h"

#include <vector>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Reads day first, so "10/03/2024" is 10 March. A text that does not fit the pattern gives an
// invalid QDate rather than an error.
QDate D(const char* text) { return QDate::fromString(QString::fromLatin1(text), "dd/MM/yyyy"); }

// The sample company (types RI receipt, NC credit note, ND debit note, OI other
// income; customer 2) with invoice FT-1 of customer 2 in two installments: 01 of
// 300 due 10/03/2024 and 02 of 400 due 10/04/2024.
class ReceivablePosting : public InvoicePostingTest {
protected:
    // The two installments add up to 700, the amount that the down-payment test stores as the
    // customer's balance.
    void SetUp() override
    {
        InvoicePostingTest::SetUp();
        installment("FT", 1, 1, "01", "300.00", D("10/03/2024"));
        installment("FT", 1, 2, "02", "400.00", D("10/04/2024"));
    }

    // Writes an unpaid installment: the original amount and the balance are the same, and the
    // payment date and days late are left out so that a test can see whether a posting fills them.
    // The 25.00 in cxc_mora_pendiente is there to be cleared by a receipt. Company, location and
    // customer can be changed to place a row where a posting or a count should not pick it up.
    void installment(const QString& type, qint64 number, int item, const QString& code, const QString& balance,
                     const QDate& due, const QString& company = "01", const QString& location = "01",
                     const QString& customer = "2")
    {
        insert("transacciones_cxc",
               Row{{"cia_codigo", company}, {"loc_codigo", location}, {"tdo_codigo", type}, {"cxc_codigo", number},
                   {"cxc_item", item}, {"pag_codigo", code}, {"clt_codigo", customer}, {"cxc_fecha", D("10/02/2024")},
                   {"cxc_fecha_vence", due}, {"cxc_monto_original", balance}, {"cxc_balance", balance},
                   {"cxc_mora_pendiente", "25.00"}, {"cxc_estado", "A"}});
    }

    // A saved receivable transaction of customer 2 at the current company and location.
    void transaction(const QString& type, qint64 number, const QDate& date = D("15/03/2024"),
                     const QString& state = "P")
    {
        // The header goes into the same table as the installments, so queries here tell them apart
        // by tdo_codigo. It carries no amount; what a posting applies comes from the lines written
        // by apply(). State "P" is the one that can be posted, and a test passes "A" to get a
        // refusal.
        insert("transacciones_cxc",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"cxc_codigo", number},
                   {"cxc_item", 1}, {"clt_codigo", "2"}, {"cxc_fecha", date}, {"cxc_estado", state}});
    }

    // Adds application line `item` to the transaction, aimed at an installment by invoice number
    // and payment code. The reference type is FT unless `extra` says otherwise.
    void apply(const QString& type, qint64 number, int item, qint64 invoice, const QString& code, const QString& amount,
               Row extra = {})
    {
        Row r{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"cxc_codigo", number},
              {"dcc_item", item}, {"tdo_codigo_referencia", "FT"}, {"cxc_codigo_referencia", invoice},
              {"pag_codigo_referencia", code}, {"dcc_monto", amount}, {"dcc_estado", "P"}};
        // Merged after the defaults so that a key given twice takes the caller's value; the refund
        // test depends on this to aim at type AN instead of FT.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            r.insert(it.key(), it.value());
        insert("transacciones_cxc_detalle", r);
    }

    // Posts as the receipt screen does: in a transaction of its own, committed here.
    void postTransaction(const QString& type, qint64 number)
    {
        // If the posting throws, commit() is not reached and `tx` ends with the scope.
        // RefusalsLeaveEverythingAsItWas checks that no transaction stays open after that.
        Transaction tx(db());
        PostReceivableTransaction(ctx(), type, number);
        tx.commit();
    }

    // Requires the installment to exist, since the result is dereferenced. The query does not
    // filter by company or location, which lets a test also read an installment booked under other
    // codes.
    Row installmentOf(qint64 invoice, int item)
    {
        return *db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'FT' AND cxc_codigo = ? AND cxc_item = ?",
                         {invoice, item});
    }

    QString state(const QString& type, qint64 number)
    {
        // Trimmed so that trailing blanks in the column do not affect comparisons with a
        // one-letter state.
        return db().scalar("SELECT cxc_estado FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?",
                           {type, number})
            .toString()
            .trimmed();
    }

    QString customerClass()
    {
        return db().scalar("SELECT ccl_codigo FROM clientes WHERE cia_codigo = '01' AND clt_codigo = '2'").toString().trimmed();
    }

    // Defines a class by its range of average late days, both ends included. `to` is a QVariant so
    // that a test can store a range without an upper end.
    void customerClassRange(const QString& code, int from, const QVariant& to, const QString& isDefault = "N")
    {
        insert("clasificacion_cliente", Row{{"cia_codigo", "01"}, {"ccl_codigo", code}, {"ccl_descripcion", code},
                                            {"ccl_desde_dia", from}, {"ccl_hasta_dia", to}, {"ccl_estado", "A"},
                                            {"ccl_ind_default", isDefault}});
    }
};

TEST_P(ReceivablePosting, ReceiptPaysInstallmentsAndStampsPaymentDateAndDaysLate)
{
    // The two ranges tell the ways of averaging apart. The late installment alone gives 5, which
    // is ATRASADO; counting the early one as 0 days would give 2.5, which rounds to 3 and would be
    // PUNTUAL.
    customerClassRange("PUNTUAL", 0, 3);
    customerClassRange("ATRASADO", 4, 10);
    transaction("RI", 1, D("15/03/2024"));
    apply("RI", 1, 1, 1, "01", "300.00");
    apply("RI", 1, 2, 1, "02", "200.00");
    postTransaction("RI", 1);

    struct Expected {
        int item;
        int balance;
        int daysLate;
    };
    // Installment 01 was due on 10/03 and paid on 15/03, so it is 5 days late and 300 - 300 = 0
    // remains. Installment 02 is due on 10/04, 26 days after the payment, hence -26, and 400 - 200
    // = 200 remains.
    for (const Expected& e : {Expected{1, 0, 5}, Expected{2, 200, -26}}) {
        SCOPED_TRACE(e.item);
        const Row r = installmentOf(1, e.item);
        EXPECT_EQ(r.money("cxc_balance"), Money::fromWhole(e.balance));
        EXPECT_EQ(r.date("cxc_fecha_ultimo_pago"), D("15/03/2024"));
        EXPECT_EQ(r.integer("cxc_dia_atrazo_pago"), e.daysLate);
        // The 25.00 pending from installment() is cleared on both rows, including the one paid
        // early and only in part.
        EXPECT_EQ(r.money("cxc_mora_pendiente"), Money());
        // An installment keeps state "A" even when its balance reaches zero; payment shows in the
        // balance, not in the state.
        EXPECT_EQ(r.text("cxc_estado"), "A");
    }
    EXPECT_EQ(db().row("SELECT clt_fecha_ultimo_pago FROM clientes WHERE clt_codigo = '2'")->date("clt_fecha_ultimo_pago"),
              D("15/03/2024"));
    const Row receipt = *db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'RI'");
    EXPECT_EQ(receipt.text("cxc_estado"), "A");
    EXPECT_EQ(receipt.text("cxc_autorizada"), "S");
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE tdo_codigo = 'RI' AND dcc_estado = 'A'"), 2);
    // Neither application exceeds its installment's balance, so no over-application message is
    // left in the session.
    EXPECT_TRUE(s.SystemMessageText.isEmpty());
    // Only the installment paid late counts: an average of 5 days.
    EXPECT_EQ(customerClass(), "ATRASADO");
}

// How each class of transaction changes installment 01 (balance 300, due 10/03).
TEST_P(ReceivablePosting, EachClassMovesTheBalanceItsOwnWay)
{
    struct Case {
        const char* type;
        int balance;
        bool stamped;     // payment date and days late written
        bool classified;  // the customer re-classified
    };
    const Case cases[] = {
        {"RI", 200, true, true},     // receipt: credit
        {"NC", 200, false, false},   // credit note: credit, no payment stamped
        {"ND", 400, false, false},   // debit note: raises the balance
        {"OI", 300, false, false},   // other income: applies nothing
    };
    // The receipt is dated 15/03 against a due date of 10/03, so its average of 5 days falls in
    // this range. The other types must leave the class empty.
    customerClassRange("REGULAR", 0, 10);
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The cases work on the same installment, so it starts again at 300 with no payment
        // stamped. Without this, the date left by the receipt in the first case would make the
        // credit note look as if it had stamped one.
        db().execute("UPDATE transacciones_cxc SET cxc_balance = 300, cxc_fecha_ultimo_pago = NULL, "
                     "cxc_dia_atrazo_pago = NULL WHERE tdo_codigo = 'FT' AND cxc_item = 1");
        // Clears the class the receipt case assigned, for the same reason.
        db().execute("UPDATE clientes SET ccl_codigo = NULL");
        transaction(c.type, ++number);
        apply(c.type, number, 1, 1, "01", "100.00");
        postTransaction(c.type, number);

        const Row r = installmentOf(1, 1);
        EXPECT_EQ(r.money("cxc_balance"), Money::fromWhole(c.balance));
        EXPECT_EQ(r.date("cxc_fecha_ultimo_pago").isValid(), c.stamped);
        EXPECT_EQ(!r.valueOf("cxc_dia_atrazo_pago").isNull(), c.stamped);
        EXPECT_EQ(customerClass() == "REGULAR", c.classified);
        EXPECT_EQ(state(c.type, number), "A");
        // Installment 02 is not named by any application, so its 400 must stay as it was.
        EXPECT_EQ(installmentOf(1, 2).money("cxc_balance"), Money::fromWhole(400));
    }
}

// Refunding a down payment ("DI" on the credit-side "AN" row) moves that row, not what
// the customer owes: the balance counts debit-side invoice instalments only, as the
// recount does.
TEST_P(ReceivablePosting, ARefundOfADownPaymentLeavesWhatTheCustomerOwes)
{
    installment("AN", 9, 1, "INI", "500.00", D("10/02/2024"));
    // 700 is 300 + 400 from invoice FT-1. The 500 of the AN row is left out, since a down payment
    // is not part of what the customer owes.
    db().execute("UPDATE clientes SET clt_balance = 700 WHERE cia_codigo = '01' AND clt_codigo = '2'");
    const auto owed = [this] {
        return Money::fromVariant(db().scalar("SELECT clt_balance FROM clientes WHERE cia_codigo = '01' AND "
                                              "clt_codigo = '2'"));
    };
    transaction("DI", 1);
    // The extra value replaces the default FT reference, so the refund is applied to row AN-9.
    apply("DI", 1, 1, 9, "INI", "500.00", Row{{"tdo_codigo_referencia", "AN"}});
    postTransaction("DI", 1);
    EXPECT_EQ(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'AN' AND cxc_codigo = 9")
                  .toDouble(),
              0.0);
    EXPECT_EQ(owed(), Money::fromWhole(700));
    // Recounting from the installment rows must give the same 700 that the posting left, which
    // shows that the running balance and the recount follow the same rule.
    RecomputeCustomerBalances(db());
    EXPECT_EQ(owed(), Money::fromWhole(700));

    // A credit note on the invoice still lowers it.
    transaction("NC", 2);
    apply("NC", 2, 1, 1, "01", "100.00");
    postTransaction("NC", 2);
    EXPECT_EQ(owed(), Money::fromWhole(600));
}

// An application whose payment code is blank still has to find an installment. The invoice has INI
// as its first row and 01 as its second, and the payment must pass over INI: 500 - 120 = 380 on
// row 2, with the 50 on row 1 untouched.
TEST_P(ReceivablePosting, ApplicationWithoutInstallmentPaysTheFirstRowAfterTheDownPayment)
{
    installment("FT", 2, 1, "INI", "50.00", D("10/02/2024"));
    installment("FT", 2, 2, "01", "500.00", D("10/03/2024"));
    transaction("RI", 1);
    apply("RI", 1, 1, 2, "  ", "120.00");
    postTransaction("RI", 1);
    EXPECT_EQ(installmentOf(2, 1).money("cxc_balance"), Money::fromWhole(50));
    EXPECT_EQ(installmentOf(2, 2).money("cxc_balance"), Money::fromWhole(380));
}

// The amount applied: the application's amount plus its discount, or for a
// financing company the capital plus the interest paid.
TEST_P(ReceivablePosting, AmountAppliedFollowsTheCompanysKind)
{
    struct Case {
        bool financing;
        int balance;
    };
    // One application row carries both sets of amounts, so the company flag alone decides. Without
    // it, 100 + 10 of discount gives 110 and leaves 190; with it, 80 of capital + 15 of interest
    // gives 95 and leaves 205.
    for (const Case& c : {Case{false, 300 - 110}, Case{true, 300 - 95}}) {
        SCOPED_TRACE(c.financing);
        db().execute("UPDATE transacciones_cxc SET cxc_balance = 300 WHERE tdo_codigo = 'FT'");
        s.CompanyIsFinancial = c.financing;
        // A new number per case, because a transaction that has been posted is refused the second
        // time.
        const qint64 number = c.financing ? 2 : 1;
        transaction("NC", number);
        apply("NC", number, 1, 1, "01", "100.00",
              Row{{"dcc_descuento", "10.00"}, {"dcc_capital_pagado", "80.00"}, {"dcc_interes_pagado", "15.00"}});
        postTransaction("NC", number);
        EXPECT_EQ(installmentOf(1, 1).money("cxc_balance"), Money::fromWhole(c.balance));
    }
}

TEST_P(ReceivablePosting, OverApplicationBeyondHalfAUnitIsListed)
{
    struct Case {
        const char* amount;
        const char* listed;
    };
    // Against a balance of 300 the excess is 0.40, 0.50 and 0.60. Exactly half a unit is still
    // tolerated. The number in the message is that of the invoice, 1, not that of the note, which
    // is 3 by then.
    const Case cases[] = {
        {"300.40", ""},
        {"300.50", ""},
        {"300.60", "El monto aplicado es mayor que el balance pendiente para las siguientes facturas: 1"},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Resets both installments of FT-1, so installment 02 also stands at 300 instead of its
        // original 400 when note 10 is posted below.
        db().execute("UPDATE transacciones_cxc SET cxc_balance = 300 WHERE tdo_codigo = 'FT'");
        transaction("NC", ++number);
        apply("NC", number, 1, 1, "01", c.amount);
        postTransaction("NC", number);
        EXPECT_EQ(s.SystemMessageText, c.listed);
        EXPECT_EQ(state("NC", number), "A") << "over-application does not stop the posting";
    }

    // Every over-applied document is listed; a later posting starts the list afresh.
    installment("FT", 7, 1, "01", "10.00", D("10/03/2024"));
    transaction("NC", 10);
    // 500 against 300 on invoice 1 and 20 against 10 on invoice 7 both pass the tolerance, so the
    // message names the two invoices in the order of the applications.
    apply("NC", 10, 1, 1, "02", "500.00");
    apply("NC", 10, 2, 7, "01", "20.00");
    postTransaction("NC", 10);
    EXPECT_EQ(s.SystemMessageText, "El monto aplicado es mayor que el balance pendiente para las siguientes facturas: 1, 7");
}

TEST_P(ReceivablePosting, RefusalsLeaveEverythingAsItWas)
{
    transaction("RI", 1, D("15/03/2024"));
    apply("RI", 1, 1, 1, "01", "300.00");
    transaction("RI", 2, D("15/03/2024"), "A");
    apply("RI", 2, 1, 1, "01", "300.00");
    transaction("RI", 3);  // without applications

    struct Case {
        const char* type;
        qint64 number;
        const char* text;
        const char* following;
    };
    // Three ways to be refused: a document that does not exist, one already in state "A", and one
    // that is pending but has no application lines.
    const Case cases[] = {
        {"XX", 1, "Documento no encontrado. Por favor verifique.", ""},
        {"RI", 2, "No se puede actualizar esta transacción. RI: 2. Por favor verifique.",
         "No se puede actualizar esta transacción. Por favor verifique."},
        {"RI", 3, "No se puede actualizar esta transacción. RI: 3. Por favor verifique.",
         "No se puede actualizar esta transacción. Por favor verifique."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::to_string(c.number));
        try {
            postTransaction(c.type, c.number);
            ADD_FAILURE() << "posted";
        } catch (const Refusal& e) {
            // A Refusal carries a second message, checked here against the case. A plain UserError
            // has none to compare, so the other handler accepts it just for cases that expect no
            // second message.
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
            EXPECT_EQ(e.followingError(), QString::fromUtf8(c.following));
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
            EXPECT_STREQ(c.following, "");
        }
        EXPECT_FALSE(db().inTransaction());
    }
    // Outside a transaction nothing is posted either.
    EXPECT_THROW(PostReceivableTransaction(ctx(), "RI", 1), UserError);
    // RI 1 was pending and complete, so the missing transaction is what stopped it. The balance of
    // 300 also shows that the refused RI 2 applied nothing.
    EXPECT_EQ(installmentOf(1, 1).money("cxc_balance"), Money::fromWhole(300));
    EXPECT_EQ(state("RI", 1), "P");
}

// Installments booked under the location's external company and location are not
// found at the current ones: the receipt is refused, names the document, and leaves
// nothing applied, not even the payments it made before it, while the caller's
// transaction stays open.
TEST_P(ReceivablePosting, PaymentToAnInstallmentNotFoundHereRefusesTheWholeReceipt)
{
    installment("FT", 3, 1, "01", "900.00", D("10/03/2024"), "02", "EX");
    transaction("RI", 1);
    // The application that can be paid comes first on purpose: by the time the second one fails
    // there is work to undo.
    apply("RI", 1, 1, 1, "01", "300.00");
    apply("RI", 1, 2, 3, "01", "300.00");

    // postTransaction() is not used here because its transaction would end with the exception and
    // hide any write left behind. Committing after the refusal makes such a write visible to the
    // checks below.
    Transaction tx(db());
    try {
        PostReceivableTransaction(ctx(), "RI", 1);
        ADD_FAILURE() << "posted";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("No se encontró el documento FT-3, cuota 01 al que se aplica la "
                                              "transacción RI-1. Por favor verifique."));
    }
    ASSERT_TRUE(db().inTransaction());
    tx.commit();  // even a caller that commits keeps nothing of the refused receipt

    EXPECT_EQ(state("RI", 1), "P");
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE dcc_estado = 'A'"), 0);
    EXPECT_EQ(installmentOf(1, 1).money("cxc_balance"), Money::fromWhole(300));
    EXPECT_TRUE(installmentOf(1, 1).valueOf("cxc_fecha_ultimo_pago").isNull());
    EXPECT_EQ(installmentOf(3, 1).money("cxc_balance"), Money::fromWhole(900));
    EXPECT_TRUE(db().row("SELECT clt_fecha_ultimo_pago FROM clientes WHERE clt_codigo = '2'")
                    ->valueOf("clt_fecha_ultimo_pago")
                    .isNull());
}

// Workstations post notes on the same installment at the same time, each in a
// transaction of its own: every note counts in its balance.
TEST_P(ReceivablePosting, ConcurrentPostingsOnOneInstallmentAllCount)
{
    constexpr int kWorkstations = 4;
    constexpr int kNotes = 5;
    // Raised to 1000 so that the twenty notes, 205.00 together, fit within the balance.
    db().execute("UPDATE transacciones_cxc SET cxc_balance = 1000 WHERE tdo_codigo = 'FT' AND cxc_item = 1");
    for (int n = 1; n <= kWorkstations * kNotes; ++n) {
        transaction("NC", n);
        apply("NC", n, 1, 1, "01", "10.25");
    }
    const QStringList errors = RunWorkstations(testDatabase(), kWorkstations, [&](Database& connection, int w) {
        // The posting writes messages into the session, so each workstation works on its own copy,
        // with its own prompt and connection, instead of sharing the fixture's.
        Session session = s;
        ScriptedPrompt p;
        const SessionContext context{connection, session, p};
        for (int i = 0; i < kNotes; ++i) {
            Transaction tx(connection);
            // With w counting from 0, workstation 0 posts notes 1 to 5 and workstation 3 posts 16
            // to 20, so no two of them take the same note and the installment is what they compete
            // for.
            PostReceivableTransaction(context, "NC", w * kNotes + i + 1);
            tx.commit();
        }
    });
    // Checked first, because a workstation that stopped early would also make the balance wrong.
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // 20 notes of 10.25 take 205.00 from 1000 and leave 795.00. A posting that overwrote another's
    // balance would leave more than that.
    EXPECT_EQ(installmentOf(1, 1).money("cxc_balance"),
              Money::fromWhole(1000) - Money::parse("10.25") * (kWorkstations * kNotes));
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'NC' AND cxc_estado = 'A'"),
              kWorkstations * kNotes);
}

TEST_P(ReceivablePosting, DepositPaymentsOfAReceiptBecomeBankTransactions)
{
    // The deposit needs a bank, an account with its ledger code, and a concept with its own ledger
    // code, which parametros_bco then selects.
    insert("bancos", Row{{"cia_codigo", "01"}, {"ban_codigo", "B1"}, {"ban_descripcion", "BANCO UNO"}});
    insert("bancos_cuentas", Row{{"cia_codigo", "01"}, {"ban_codigo", "B1"}, {"cta_numero", 100},
                                 {"cat_codigo", "BCO-B1"}, {"cta_descripcion", "CUENTA CORRIENTE"}, {"cta_dpt_numero", 0}});
    insert("conceptos_debitos_creditos", Row{{"cia_codigo", "01"}, {"cdc_codigo", "DC"}, {"cat_codigo", "DEP-CLI"}});
    db().execute("UPDATE parametros_bco SET cdc_codigo = 'DC'");
    transaction("RI", 1);
    apply("RI", 1, 1, 1, "01", "300.00");
    // The payment rows are dated 16/03 while the receipt is dated 15/03, so the date on the bank
    // transaction shows which of the two was taken.
    const auto pay = [&](int item, const QString& method, const QString& amount, const QString& account) {
        insert("transacciones_cxc_formas_pago",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 1},
                   {"fpa_item", item}, {"fpa_codigo", method}, {"fpa_monto", amount}, {"ban_codigo", "B1"},
                   {"cta_numero", account}, {"cxc_fecha", D("16/03/2024")}});
    };
    pay(1, "EF", "100.00", "100");  // cash: no bank transaction
    pay(2, "TR", "200.00", "100");
    pay(3, "TR", "50.00", "");      // names no account
    postTransaction("RI", 1);

    const QList<Row> posted = db().rows("SELECT * FROM bancos_transacciones");
    ASSERT_EQ(posted.size(), 1);
    const Row& t = posted[0];
    EXPECT_EQ(t.text("bat_tipo"), "DPT");
    // The amount is that of the one transfer that names an account, not the 300 applied to the
    // invoice.
    EXPECT_EQ(t.money("bat_monto"), Money::fromWhole(200));
    EXPECT_EQ(t.date("bat_fecha"), D("16/03/2024"));
    EXPECT_EQ(t.text("bat_concepto"), QString::fromUtf8("Pago recibido de CLIENTE DE EJEMPLO UNO por la transacción: RI-1"));
    EXPECT_EQ(t.text("bat_referencia"), "01-RI-1");
    // The single deposit produces two accounting lines.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bancos_detalle_contable"), 2);
}

TEST_P(ReceivablePosting, AverageLateDaysCountsOnlyInvoiceInstallmentsPaidLate)
{
    struct Case {
        const char* name;
        std::vector<int> daysLate;
        int average;
    };
    // Zero and negative days are left out of both the sum and the count: {3, 10, 0, -26} averages
    // 13 / 2 = 6.5 and gives 7. {3, 4} gives 3.5 and so 4, while {1, 1, 2} gives 1.33 and so 1.
    const Case cases[] = {
        {"none paid late", {0, -4}, 0},
        {"3 and 10", {3, 10, 0, -26}, 7},  // 6.5: halves away from zero
        {"3 and 4", {3, 4}, 4},
        {"1, 1 and 2", {1, 1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the installments from SetUp(), so the rows of this case are the whole
        // input.
        db().execute("DELETE FROM transacciones_cxc");
        int item = 0;
        for (int days : c.daysLate) {
            installment("FT", 1, ++item, "01", "0.00", D("10/03/2024"));
            // Selects by item alone, which works because the rows that must not count are inserted
            // after this loop. Inserted before it, their item 1 would be hit too.
            db().execute("UPDATE transacciones_cxc SET cxc_dia_atrazo_pago = ? WHERE cxc_item = ?", {days, item});
        }
        // Late rows that do not count: a voided installment, a debit note, another customer's.
        installment("FT", 9, 1, "01", "0.00", D("10/03/2024"));
        installment("ND", 9, 1, "01", "0.00", D("10/03/2024"));
        installment("FT", 8, 1, "01", "0.00", D("10/03/2024"), "01", "01", "3");
        // 90 days is far from the expected averages, so a single one of these rows slipping into
        // the count would change the result.
        db().execute("UPDATE transacciones_cxc SET cxc_dia_atrazo_pago = 90 WHERE cxc_codigo IN (8, 9)");
        db().execute("UPDATE transacciones_cxc SET cxc_estado = 'R' WHERE tdo_codigo = 'FT' AND cxc_codigo = 9");
        EXPECT_EQ(AverageLateDays(ctx(), "2"), c.average);
    }
}

TEST_P(ReceivablePosting, ClassificationTakesTheRangeHoldingTheAverage)
{
    customerClassRange("A", 0, 0);
    customerClassRange("B", 1, 5);
    customerClassRange("C", 6, 15);
    customerClassRange("DEF", 0, 999, "S");  // the default class is never chosen
    customerClassRange("E", 16, QVariant());  // an open range never matches
    struct Case {
        int daysLate;  // of the one installment paid late; 0: none
        const char* result;
        const char* kept;  // the customer's class afterwards (it had "OLD")
    };
    // 0 days also lies in DEF but must give A. 20 days lies in DEF and above the start of E, yet
    // neither may be chosen, so the result is empty and the customer keeps OLD.
    const Case cases[] = {{0, "A", "A"}, {5, "B", "B"}, {6, "C", "C"}, {20, "", "OLD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysLate);
        db().execute("UPDATE clientes SET ccl_codigo = 'OLD' WHERE clt_codigo = '2'");
        db().execute("UPDATE transacciones_cxc SET cxc_dia_atrazo_pago = ? WHERE cxc_item = 1", {c.daysLate});
        EXPECT_EQ(UpdateCustomerClassification(ctx(), "2"), c.result);
        EXPECT_EQ(customerClass(), c.kept);
    }
}

// One row that is not voided is enough, whether it is a receivable or an invoice. The last two
// cases void one side and keep the other, so both tables have to be looked at.
TEST_P(ReceivablePosting, CustomerHasTransactionsUnlessAllAreVoided)
{
    struct Case {
        const char* name;
        const char* receivableState;  // of customer 3's receivable; empty: none
        const char* invoiceState;     // of customer 3's invoice; empty: none
        bool has;
    };
    const Case cases[] = {
        {"nothing", "", "", false},
        {"only voided", "R", "R", false},
        {"a receivable", "A", "R", true},
        {"a pending invoice", "R", "P", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transacciones_cxc WHERE clt_codigo = '3'");
        db().execute("DELETE FROM facturas WHERE clt_codigo = '3'");
        // Tests the first character, so an empty text writes no row. The row is created in state
        // "A" and then given the state of the case.
        if (*c.receivableState) {
            installment("FT", 5, 1, "01", "10.00", D("10/03/2024"), "01", "01", "3");
            db().execute("UPDATE transacciones_cxc SET cxc_estado = ? WHERE clt_codigo = '3'", {c.receivableState});
        }
        if (*c.invoiceState) {
            invoice("FT", 5, "3", "30", "10.00");
            db().execute("UPDATE facturas SET fac_estado = ? WHERE clt_codigo = '3'", {c.invoiceState});
        }
        EXPECT_EQ(CustomerHasTransactions(ctx(), "3"), c.has);
    }
    // Customer 2 has the two active installments from SetUp().
    EXPECT_TRUE(CustomerHasTransactions(ctx(), "2"));
}

QUORBIT_ON_ALL_ENGINES(ReceivablePosting);

}  // namespace
