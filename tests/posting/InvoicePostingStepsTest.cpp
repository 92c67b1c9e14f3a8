/*
 * Runs single stages of posting an invoice against the database and compares the rows they leave
 * behind. A test fills the shared context `pc`, seeds receivables, advances or payments, passes a
 * stage to post(), which runs it inside save(), and then reads the documents back as short texts.
 * The order matters: invoice() sets the type and number that appliedAdvance() copies into its
 * rows, so the invoice has to be chosen first. BankPosting adds a bank account and four payments
 * on top of the same context. Refusals are checked twice, by the message shown and by the rows and
 * counters that must be as they were.
 */
#include "posting/InvoicePostingSteps.h"

#include "platform/Prompt.h"
#include "posting/BankTransactions.h"
#include "session/SessionRoutinesFixture.h"
#include "support/Workstations.h"

#include <QDate>
#include <QSet>
#include <mutex>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Company 01 at location 001 (currency RD) with counters for credit notes NC (last
// 10), debit notes ND (last 20) and receipts RI (last 30); customer 1; advance
// documents of type AN. Each test posts invoice FT-1 (credit) or FC-10 (cash) dated
// 10/03/2026 to customer 1 with collector C1.
class InvoicePostingSteps : public SessionRoutinesTest {
protected:
    // Seeds the counters and the customer, then fills `pc` with the same codes, so that the stages
    // find these rows by their keys.
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CompanyCurrency = "RD";
        session.CurrentUser = "CAJERO";
        // A counter holds the last number given out, so the first documents posted are NC-11,
        // ND-21 and RI-31, the numbers the tests look for.
        for (const auto& [type, last] : {std::pair{"NC", 10}, {"ND", 20}, {"RI", 30}})
            insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
                   {"01", "001", type, last});
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres"}, {"01", "1", "JUAN PEREZ"});
        pc.company = "01";
        pc.location = "001";
        pc.postingCustomer = "1";
        pc.invoiceDate = date;
        pc.collector = "C1";
        pc.creditNoteType = "NC";
        pc.debitNoteType = "ND";
        pc.cashReceiptType = "RI";
        // The default is the credit invoice; a test of a cash invoice calls invoice() again, which
        // replaces it.
        invoice("FT", 1, 11800, "S");
    }

    // Sets the invoice in the context alone; no row goes into facturas. `bookedAsReceivable`
    // separates a credit invoice ("S") from a cash one ("N"), and the cash receipt stage depends
    // on it. The financing breakdown is not touched, so a breakdown set earlier stays in force.
    void invoice(const QString& type, qint64 number, double net, const QString& bookedAsReceivable)
    {
        pc.tdo_codigo = type;
        pc.fac_codigo = number;
        pc.invoice = Row{{"fac_neto", net},        {"caj_codigo", "01"},         {"mon_codigo", "RD"},
                         {"ven_codigo", "01"},     {"clt_codigo", "1"},          {"clt_nombres", "JUAN PEREZ"},
                         {"tdo_afecta_cxc", bookedAsReceivable}};
    }

    // A receivable document of the customer (item 1) with its balance.
    void document(const QString& type, int number, double original, double balance,
                  const QString& location = "001")
    {
        // The paid amount is derived from the other two: document("RI", 120, 5000, 5000) is a
        // receipt with 0 paid and everything still to apply, in state P.
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_monto_original",
                "cxc_monto_pagado", "cxc_balance", "cxc_estado"},
               {"01", location, type, number, 1, "1", original, original - balance, balance, "P"});
    }

    // Advance AN-number of the amount, a document of the location, applied to the
    // invoice being posted (the row kept under the advance's location).
    void appliedAdvance(int number, double amount, const QString& state, const QString& location = "001")
    {
        // The advance starts with its whole amount as balance, so a consumed one must end at 0.00
        // and an ignored one keeps the full amount.
        document("AN", number, amount, amount, location);
        // The row names the invoice by type and number, but its loc_codigo is the advance's
        // location. An invoice of the same type and number at that other location would match it
        // too, which is the case tested further down.
        insert("anticipo_aplicado",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "tdo_codigo_referencia",
                "cxc_codigo_referencia", "ana_monto", "ana_estado", "clt_codigo"},
               {"01", location, "AN", number, pc.tdo_codigo, pc.fac_codigo, amount, state, "1"});
    }

    // The default blank type and number 0 mean that no receipt took the down payment; that is
    // accepted when the down payment is 0 and refused otherwise.
    void breakdown(double downPayment, double advances, const QString& receiptType = "", int receipt = 0)
    {
        pc.financing = Row{{"fac_inicial", downPayment},
                           {"fac_anticipo", advances},
                           {"cxc_tdo_codigo", receiptType},
                           {"cxc_codigo", receipt}};
    }

    // Takes a stage as a plain function. `pc` belongs to the fixture, so stages posted one after
    // another in a test work on the same context. An exception from the stage leaves through
    // save(), and the tests then check that its writes are gone.
    template <typename Stage>
    void post(Stage stage)
    {
        save([&](Notices&) {
            stage(ctx(), pc);
            return 0;
        });
    }

    // Gives an empty optional when the document does not exist, which lets a test assert that a
    // number was not used.
    std::optional<Row> doc(const QString& type, int number, const QString& location = "001")
    {
        return db().row("SELECT * FROM transacciones_cxc WHERE cia_codigo = '01' AND loc_codigo = ? "
                        "AND tdo_codigo = ? AND cxc_codigo = ? AND cxc_item = 1",
                        {location, type, number});
    }

    // Ordered by item, so that links[0] and links[1] are the same lines on each engine. The
    // location is fixed at 001, where the notes and receipts of these tests are posted.
    QList<Row> applications(const QString& type, int number)
    {
        return db().rows("SELECT * FROM transacciones_cxc_detalle WHERE cia_codigo = '01' AND loc_codigo = '001' "
                         "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY dcc_item",
                         {type, number});
    }

    // Counts the whole table, seeded rows included: an expected 1 often means that just the seeded
    // row is there.
    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }

    // Amounts are compared as decimal text, "5000.00", so a rounding difference shows up instead
    // of vanishing in a floating-point comparison.
    static QString amount(const Row& r, const QString& column) { return r.money(column).toPlainText(); }

    // The application's reference and amount: "FT-1 INI 5000.00".
    static QString applied(const Row& r)
    {
        // An application to an advance has no payment code, which leaves two blanks in a row;
        // simplified() reduces "AN-1  2000.00" to "AN-1 2000.00".
        return QStringLiteral("%1-%2 %3 %4")
            .arg(r.text("tdo_codigo_referencia"), QString::number(r.integer("cxc_codigo_referencia")),
                 r.text("pag_codigo_referencia"), amount(r, "dcc_monto"))
            .simplified();
    }

    // A settled document: "paid original balance state customer".
    static QString settled(const std::optional<Row>& r)
    {
        // Absence is a text as well, so a table of cases can expect "missing" in the same column
        // as a settled receipt.
        if (!r)
            return "missing";
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(amount(*r, "cxc_monto_pagado"), amount(*r, "cxc_monto_original"), amount(*r, "cxc_balance"),
                 r->text("cxc_estado"), r->text("clt_codigo"));
    }

    PostingContext pc;
    const QDate date{2026, 3, 10};
};

// The receipt for the down payment exists before the posting; the stage settles that row in place
// and adds one application to the invoice.
TEST_P(InvoicePostingSteps, DownPaymentReceiptIsLinkedToTheInvoice)
{
    document("RI", 120, 5000, 5000);
    breakdown(5000, 0, "RI", 120);
    post(PostDownPaymentAndAdvances);
    const auto receipt = doc("RI", 120);
    EXPECT_EQ(settled(receipt), "5000.00 5000.00 0.00 A 1");
    EXPECT_EQ(receipt->text("pag_codigo"), "INI");
    EXPECT_EQ(receipt->text("cob_codigo"), "C1");
    // The receipt was seeded without a due date; the posting gives it the invoice's date.
    EXPECT_EQ(receipt->date("cxc_fecha_vence"), date);
    const auto links = applications("RI", 120);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(applied(links[0]), "FT-1 INI 5000.00");
    EXPECT_EQ(links[0].date("dcc_fecha"), date);
    // The seeded RI-120 is the one row. Without advances in the breakdown no note is created.
    EXPECT_EQ(count("transacciones_cxc"), 1) << "no credit or debit note";
}

TEST_P(InvoicePostingSteps, DownPaymentWithoutItsReceiptRefuses)
{
    // Either half of the receipt's key is enough to refuse: first the type is blank with number
    // 120, then the type is RI with number 0.
    for (const auto& [type, number] : {std::pair{"", 120}, {"RI", 0}}) {
        SCOPED_TRACE(type);
        // The prompt collects messages, so the second pass would otherwise see the first one's
        // too.
        prompt.shown.clear();
        breakdown(5000, 0, type, number);
        // SilentAbort carries nothing to show: the user has already been told through the prompt,
        // so the text is checked there.
        EXPECT_THROW(post(PostDownPaymentAndAdvances), SilentAbort);
        EXPECT_EQ(prompt.shown, QStringList{"Error al insertar inicial. Falta el tipo doc. o el numero."});
        EXPECT_EQ(count("transacciones_cxc"), 0);
    }
}

// The two notes mirror each other. NC-11 credits the invoice once with the total, 3000, and ND-21
// debits the same 3000 with a line for each advance, 2000 and 1000, which uses up their balances.
TEST_P(InvoicePostingSteps, AdvancesOfACreditInvoiceBecomeACreditAndADebitNote)
{
    appliedAdvance(1, 2000, "P");
    appliedAdvance(2, 1000, "P");
    appliedAdvance(3, 500, "R");  // voided: neither applied nor lowered
    // The total in the breakdown is that of the pending advances, 2000 + 1000; the voided 500 is
    // not in it.
    breakdown(0, 3000);
    post(PostDownPaymentAndAdvances);

    EXPECT_EQ(settled(doc("NC", 11)), "3000.00 3000.00 0.00 A 1");
    EXPECT_EQ(doc("NC", 11)->text("pag_codigo"), "INI");
    const auto credit = applications("NC", 11);
    ASSERT_EQ(credit.size(), 1);
    EXPECT_EQ(applied(credit[0]), "FT-1 INI 3000.00");

    EXPECT_EQ(settled(doc("ND", 21)), "3000.00 3000.00 0.00 A 1");
    const auto debit = applications("ND", 21);
    ASSERT_EQ(debit.size(), 2);
    // The text has no payment code here, while the credit note's application to the invoice
    // carries INI.
    EXPECT_EQ(applied(debit[0]), "AN-1 2000.00");
    EXPECT_EQ(applied(debit[1]), "AN-2 1000.00");
    EXPECT_EQ(debit[1].integer("dcc_item"), 2);

    EXPECT_EQ(amount(*doc("AN", 1), "cxc_balance"), "0.00");
    EXPECT_EQ(amount(*doc("AN", 2), "cxc_balance"), "0.00");
    EXPECT_EQ(amount(*doc("AN", 3), "cxc_balance"), "500.00");
    // AN-1 and AN-2 are still P. The cash invoice's stage differs here: it turns the rows it
    // consumes to A.
    EXPECT_EQ(value("SELECT COUNT(*) FROM anticipo_aplicado WHERE ana_estado = 'P'").toInt(), 2)
        << "the applied advances keep their state";
}

// The credit note is numbered before the advances are looked up, so the refusal comes when there
// is already something to undo.
TEST_P(InvoicePostingSteps, CreditInvoiceWhoseAdvancesAreAllVoidedRefuses)
{
    appliedAdvance(3, 500, "R");
    breakdown(0, 500);
    EXPECT_THROW(post(PostDownPaymentAndAdvances), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"Error buscando los anticipos aplicado a la factura."});
    // The row left is the seeded advance AN-3.
    EXPECT_EQ(count("transacciones_cxc"), 1) << "the credit note is rolled back";
    // The counter goes back to 10 with the note, so the next credit note is NC-11 and the
    // numbering has no gap.
    EXPECT_EQ(value("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'NC'").toInt(), 10);
}

// A cash invoice gets no shared note: AN-1 is settled by ND-21 and AN-2 by ND-22, each for its own
// amount.
TEST_P(InvoicePostingSteps, PendingAdvancesOfACashInvoiceGetADebitNoteEach)
{
    // Comes before the advances, because appliedAdvance() copies the type and number from the
    // context.
    invoice("FC", 10, 10000, "N");
    appliedAdvance(1, 2000, "P");
    appliedAdvance(2, 1000, "P");
    appliedAdvance(3, 500, "R");
    // No breakdown is set in this test, so the amounts have to come from the applied advance rows
    // themselves.
    post(SettlePendingAdvances);

    for (const auto& [note, advance, paid] : {std::tuple{21, 1, "2000.00"}, {22, 2, "1000.00"}}) {
        SCOPED_TRACE(note);
        const auto debit = doc("ND", note);
        // The same amount stands for paid and original, since each note is born fully applied:
        // "2000.00 2000.00 0.00 A 1".
        EXPECT_EQ(settled(debit), QStringLiteral("%1 %1 0.00 A 1").arg(paid));
        EXPECT_EQ(debit->text("cxc_concepto"), "Aplicado en la Factura: FC-10");
        EXPECT_EQ(debit->text("mon_codigo"), "RD");
        const auto links = applications("ND", note);
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(applied(links[0]), QStringLiteral("AN-%1 %2").arg(advance).arg(paid));
        const auto used = doc("AN", advance);
        EXPECT_EQ(amount(*used, "cxc_monto_pagado"), paid);
        EXPECT_EQ(amount(*used, "cxc_balance"), "0.00");
    }
    // A consumed row changes from P to A, while the voided one below keeps its R.
    EXPECT_EQ(value("SELECT ana_estado FROM anticipo_aplicado WHERE cxc_codigo = 1").toString(), "A");
    EXPECT_EQ(value("SELECT ana_estado FROM anticipo_aplicado WHERE cxc_codigo = 3").toString(), "R");
    EXPECT_EQ(amount(*doc("AN", 3), "cxc_balance"), "500.00");
    // Two notes for three rows: the voided advance has not used up a number.
    EXPECT_FALSE(doc("ND", 23));
}

// An advance of location 002 applied to an invoice of location 001 is kept under
// 002; the posting finds it there and lowers its balance there, on a credit invoice
// (credit and debit notes) and on a cash invoice (a debit note per advance).
TEST_P(InvoicePostingSteps, AnAdvanceOfAnotherLocationIsConsumedAtItsLocation)
{
    struct Case {
        const char* name;
        void (*stage)(SessionContext, PostingContext&);
        const char* invoiceType;
        const char* bookedAsReceivable;
        const char* state;    // of the applied advance afterwards
        const char* receipt;  // the cash receipt: what was paid in money; none on credit
    };
    // Both invoices have a net of 10000. The cash one leaves 10000 - 2000 - 1000 = 7000 to be
    // received in money, so the advance at 002 must be deducted too.
    for (const Case& c : {Case{"credit", PostDownPaymentAndAdvances, "FT", "S", "P", "missing"},
                          Case{"cash", SettlePendingAdvances, "FC", "N", "A", "7000.00 7000.00 0.00 A 1"}}) {
        SCOPED_TRACE(c.name);
        // Both cases use AN-1 and AN-5, so the documents of the first are removed. The counters
        // are not reset: RI-31 is still free for the cash case because the credit case issues no
        // receipt.
        db().execute("DELETE FROM anticipo_aplicado");
        db().execute("DELETE FROM transacciones_cxc");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        // QLatin1String makes this a comparison of text; two plain char pointers would be compared
        // by address.
        invoice(c.invoiceType, c.invoiceType == QLatin1String("FT") ? 1 : 10, 10000, c.bookedAsReceivable);
        appliedAdvance(1, 2000, "P");
        appliedAdvance(5, 1000, "P", "002");
        breakdown(0, 3000);
        // The switch is on for the credit invoice as well, so its missing receipt is due to the
        // invoice being booked as a receivable.
        pc.cashReceiptOn = true;
        // The receipt is posted ahead of the stage under test, while the applied advances are
        // still pending.
        post(PostCashInvoiceReceipt);
        post(c.stage);

        EXPECT_EQ(settled(doc("RI", 31)), c.receipt);

        EXPECT_EQ(amount(*doc("AN", 1), "cxc_balance"), "0.00");
        const auto other = doc("AN", 5, "002");
        EXPECT_EQ(amount(*other, "cxc_balance"), "0.00");
        EXPECT_EQ(value("SELECT ana_estado FROM anticipo_aplicado WHERE loc_codigo = '002'").toString(), c.state);
        // Looked up by the advance and not by note number, since the debit note counter has moved
        // on between the cases. Exactly one line may consume AN-5.
        EXPECT_EQ(value("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE tdo_codigo = 'ND' "
                        "AND tdo_codigo_referencia = 'AN' AND cxc_codigo_referencia = 5")
                      .toInt(),
                  1);
    }
}

// Location 002's own invoice FT-1 of the same customer owns the row kept under 002:
// this location's FT-1 neither consumes that advance nor takes it off its receipt.
TEST_P(InvoicePostingSteps, AnotherLocationsInvoiceOfTheSameNumberKeepsItsAdvance)
{
    // This row makes the difference from the test above: once location 002 has its own FC-10, the
    // advance kept under 002 belongs to that invoice.
    insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo"},
           {"01", "002", "FC", 10, "1"});
    invoice("FC", 10, 10000, "N");
    appliedAdvance(1, 2000, "P");
    appliedAdvance(5, 1000, "P", "002");
    pc.cashReceiptOn = true;
    post(PostCashInvoiceReceipt);
    post(SettlePendingAdvances);

    // 10000 - 2000 = 8000: the 1000 of AN-5 is not deducted.
    EXPECT_EQ(settled(doc("RI", 31)), "8000.00 8000.00 0.00 A 1");
    EXPECT_EQ(amount(*doc("AN", 1), "cxc_balance"), "0.00");
    EXPECT_EQ(amount(*doc("AN", 5, "002"), "cxc_balance"), "1000.00");
    EXPECT_EQ(value("SELECT ana_estado FROM anticipo_aplicado WHERE loc_codigo = '002'").toString(), "P");
}

// The receipt is for the net less the pending advances, 10000 - 3000 = 7000; the voided 1000 of
// AN-2 does not lower it.
TEST_P(InvoicePostingSteps, CashInvoiceReceiptTakesAndAppliesWhatWasPaid)
{
    invoice("FC", 10, 10000, "N");
    appliedAdvance(1, 3000, "P");
    appliedAdvance(2, 1000, "R");
    pc.cashReceiptOn = true;
    post(PostCashInvoiceReceipt);

    const auto receipt = doc("RI", 31);
    EXPECT_EQ(settled(receipt), "7000.00 7000.00 0.00 A 1");
    EXPECT_EQ(receipt->text("cxc_concepto"), "Factura Contado: FC-10");
    EXPECT_EQ(receipt->text("cxc_referencia"), "FC-10");
    EXPECT_EQ(receipt->text("caj_codigo"), "01");
    EXPECT_EQ(receipt->text("usr_codigo_add"), "CAJERO");
    auto links = applications("RI", 31);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(applied(links[0]), "FC-10 7000.00");

    // Posting again rewrites the same receipt instead of numbering another.
    db().execute("UPDATE anticipo_aplicado SET ana_monto = 2500 WHERE cxc_codigo = 1");
    // With the advance lowered to 2500 the receipt becomes 10000 - 2500 = 7500. Its application
    // has to follow, or the receipt would show more paid than it applies.
    post(PostCashInvoiceReceipt);
    EXPECT_EQ(settled(doc("RI", 31)), "7500.00 7500.00 0.00 A 1");
    EXPECT_EQ(applied(applications("RI", 31)[0]), "FC-10 7500.00");
    EXPECT_FALSE(doc("RI", 32));
}

// Two conditions end the stage quietly, the switch being off and the invoice being a receivable; a
// blank receipt type is an error instead.
TEST_P(InvoicePostingSteps, CashInvoiceReceiptOnlyWhenAskedForAndOfAKnownType)
{
    invoice("FC", 10, 10000, "N");
    post(PostCashInvoiceReceipt);  // switch off
    invoice("FT", 1, 10000, "S");
    pc.cashReceiptOn = true;
    post(PostCashInvoiceReceipt);  // books a receivable
    EXPECT_EQ(count("transacciones_cxc"), 0);

    // A lower-case "n" is still a cash invoice. If it were not, the stage would return quietly and
    // the failure below would be reported.
    invoice("FC", 10, 10000, "n");
    pc.cashReceiptType = "";
    try {
        post(PostCashInvoiceReceipt);
        ADD_FAILURE() << "a blank receipt type is refused";
    } catch (const UserError& e) {
        // This refusal is a UserError, which carries its own text, so it is read from the
        // exception and not from the prompt.
        EXPECT_EQ(e.text(), "Tipo de documento no valido.");
    }
    EXPECT_EQ(count("transacciones_cxc"), 0);
}

// Bank B1 with account 100 (ledger BCO-B1, last deposit 4, deposit 5 already
// entered by hand), concept DC of customer deposits (ledger DEP-CLI); methods DP
// (deposit), TR (transfer) and EF (cash). Cash invoice FC-10.
class BankPosting : public InvoicePostingSteps {
protected:
    void SetUp() override
    {
        // The base goes first: it fills the context with FT-1, which the next line replaces with
        // the cash invoice.
        InvoicePostingSteps::SetUp();
        // 650 is the sum of the four payments below: 100 + 300 + 200 + 50.
        invoice("FC", 10, 650, "N");
        insert("bancos", {"cia_codigo", "ban_codigo", "ban_descripcion"}, {"01", "B1", "BANCO UNO"});
        insert("bancos_cuentas", {"cia_codigo", "ban_codigo", "cta_numero", "cat_codigo", "cta_descripcion", "cta_dpt_numero"},
               {"01", "B1", 100, "BCO-B1", "CUENTA CORRIENTE", 4});
        // The counter says 4 but number 5 is taken, so a posting that trusted the counter alone
        // would collide with this row.
        insert("bancos_transacciones", {"cia_codigo", "ban_codigo", "cta_numero", "bat_tipo", "bat_numero", "bat_estado"},
               {"01", "B1", 100, "DPT", 5, "P"});
        insert("conceptos_debitos_creditos", {"cia_codigo", "cdc_codigo", "cat_codigo"}, {"01", "DC", "DEP-CLI"});
        insert("parametros_bco", {"cia_codigo", "cdc_codigo"}, {"01", "DC"});
        // The kind of the method decides what reaches the bank: D and T do, a blank kind does not.
        for (const auto& [method, kind] : {std::pair{"DP", "D"}, {"TR", "T"}, {"EF", ""}})
            insert("formas_pago", {"cia_codigo", "fpa_codigo", "fpa_deposito_transferencia"}, {"01", method, kind});
        // The cash payment names an account too, which shows that the account alone does not make
        // it a deposit.
        payment(1, "EF", 100, "B1", "100");
        payment(2, "DP", 300, "B1", "100");
        payment(3, "TR", 200, "B1", "100");
        payment(4, "DP", 50, "", "");  // names no account
    }

    // The account may be blank; such a payment is passed over without an error, even when its
    // method is a deposit.
    void payment(int item, const QString& method, double amount, const QString& bank, const QString& account)
    {
        insert("facturas_formas_pago",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo", "fpa_monto",
                "ban_codigo", "cta_numero"},
               {"01", "001", "FC", 10, item, method, amount, bank, account});
    }

    // There is a single account in the table, so no filter is needed. The value is the last number
    // used.
    int counter() { return value("SELECT cta_dpt_numero FROM bancos_cuentas").toInt(); }
};

TEST_P(BankPosting, DepositAndTransferPaymentsBecomeBankTransactions)
{
    post(PostBankTransactions);
    // Leaves out the deposit entered by hand. Of the four payments two remain: the cash one has no
    // bank kind and item 4 has no account.
    const auto posted = db().rows("SELECT * FROM bancos_transacciones WHERE bat_numero <> 5 ORDER BY bat_numero");
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].integer("bat_numero"), 6) << "the number already used is skipped";
    EXPECT_EQ(posted[1].integer("bat_numero"), 7);
    // The counter ends at the last number used, the skipped one included: 4, then 6 and 7.
    EXPECT_EQ(counter(), 7);
    EXPECT_EQ(amount(posted[0], "bat_monto"), "300.00");
    EXPECT_EQ(amount(posted[1], "bat_monto"), "200.00");
    const Row& t = posted[0];
    EXPECT_EQ(t.text("bat_tipo"), "DPT");
    EXPECT_EQ(t.date("bat_fecha"), date);
    EXPECT_EQ(t.text("bat_concepto"), "Pago recibido de JUAN PEREZ por la factura: FC-10");
    // Location, type and number together identify the invoice, since another location may have its
    // own FC-10.
    EXPECT_EQ(t.text("bat_referencia"), "001-FC-10");
    EXPECT_EQ(t.text("bat_beneficiario"), "CUENTA CORRIENTE");
    EXPECT_EQ(t.text("cdc_codigo"), "DC");
    EXPECT_EQ(t.text("mon_codigo"), "RD");
    EXPECT_EQ(t.text("bat_estado"), "P");

    // A line reads number/item, ledger account, debit, credit, location and state.
    QStringList lines;
    for (const Row& r : db().rows("SELECT * FROM bancos_detalle_contable ORDER BY bat_numero, bat_item"))
        lines << QStringLiteral("%1/%2 %3 D%4 C%5 %6 %7")
                     .arg(r.integer("bat_numero"))
                     .arg(r.integer("bat_item"))
                     .arg(r.text("cat_codigo"), amount(r, "bdc_debito"), amount(r, "bdc_credito"),
                          r.text("loc_codigo"), r.text("bdc_estado"));
    // Each transaction balances: the bank's ledger account is debited and the deposit concept's
    // credited with the same amount. The extra parentheses keep the commas of the braced list from
    // being read as macro arguments.
    EXPECT_EQ(lines, (QStringList{"6/1 BCO-B1 D300.00 C0.00 001 P", "6/2 DEP-CLI D0.00 C300.00 001 P",
                                  "7/1 BCO-B1 D200.00 C0.00 001 P", "7/2 DEP-CLI D0.00 C200.00 001 P"}));
}

// The concept names whom the invoice was made out to: a cash sale to the walk-in
// customer keeps the buyer's name, not the master record's.
TEST_P(BankPosting, TheConceptNamesTheInvoicesBuyer)
{
    struct Case {
        const char* customer;
        const char* invoiceName;
        const char* shown;
    } cases[] = {
        {"1", "JUAN PEREZ", "Pago recibido de JUAN PEREZ por la factura: FC-10"},
        {"1", "MARIA GOMEZ ", "Pago recibido de MARIA GOMEZ por la factura: FC-10"},
        {"9", "PEDRO DIAZ", "Pago recibido de PEDRO DIAZ por la factura: FC-10"},  // no master record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoiceName);
        // The counter is not reset, so each pass gets higher numbers; the rows are therefore told
        // apart by not being 5.
        db().execute("DELETE FROM bancos_transacciones WHERE bat_numero <> 5");
        db().execute("DELETE FROM bancos_detalle_contable");
        // Changes just the buyer in the context and keeps the rest of the invoice. The trailing
        // blank of "MARIA GOMEZ " must not reach the concept.
        pc.invoice.insert("clt_codigo", c.customer);
        pc.invoice.insert("clt_nombres", c.invoiceName);
        post(PostBankTransactions);
        QStringList concepts;
        for (const Row& r : db().rows("SELECT bat_concepto FROM bancos_transacciones WHERE bat_numero <> 5"))
            concepts << r.text("bat_concepto");
        // The concept appears twice, once for the deposit and once for the transfer.
        EXPECT_EQ(concepts, (QStringList{c.shown, c.shown}));
    }
}

TEST_P(BankPosting, LeavesTheCallersTransactionOpenAndUncommitted)
{
    {
        // post() is not used here because the test needs a transaction of its own that it can roll
        // back.
        Transaction tx(db());
        PostBankTransactions(ctx(), pc);
        EXPECT_TRUE(db().inTransaction());
        tx.rollback();
    }
    // The row left is deposit 5, which was there before.
    EXPECT_EQ(count("bancos_transacciones"), 1);
    EXPECT_EQ(count("bancos_detalle_contable"), 0);
    // The number is taken in the caller's transaction, so the rollback gives it back.
    EXPECT_EQ(counter(), 4);
}

TEST_P(BankPosting, UnknownAccountOrConceptRefusesAndWritesNothing)
{
    struct Case {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"UPDATE facturas_formas_pago SET cta_numero = '999' WHERE fpa_item = 3",
         "No se encontró la cuenta bancaria o el concepto del depósito (banco B1, cuenta 999, concepto DC)."},
        {"UPDATE conceptos_debitos_creditos SET cat_codigo = ''",
         "La cuenta bancaria o el concepto del depósito no tiene cuenta contable (banco B1, cuenta 100, concepto DC)."},
        {"DELETE FROM parametros_bco",
         "No se ha definido el concepto de los depósitos de clientes en los parámetros de bancos."},
    };
    // The changes add up from case to case. In the second, payment 3 still names account 999, but
    // payment 2 comes first and is refused for its blank ledger account, so the message names
    // account 100. In the third the missing parameter is reported ahead of both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        prompt.shown.clear();
        db().execute(c.sql);
        EXPECT_THROW(post(PostBankTransactions), SilentAbort);
        // The messages have accented letters, so the bytes are decoded as UTF-8.
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.shown)});
        // In the first case payment 2 is valid, yet nothing of it may stay once payment 3 is
        // refused.
        EXPECT_EQ(count("bancos_transacciones"), 1);
        EXPECT_EQ(count("bancos_detalle_contable"), 0);
        EXPECT_EQ(counter(), 4);
    }
}

TEST_P(BankPosting, WorkstationsNeverTakeTheSameDepositNumber)
{
    constexpr int kWorkstations = 4;
    constexpr int kTakes = 15;
    std::mutex mutex;
    QList<int> taken;
    // Each workstation has its own connection; the errors raised in the threads come back as
    // texts, because the assertions are made after all of them have ended.
    const QStringList errors = RunWorkstations(testDatabase(), kWorkstations, [&](Database& connection, int) {
        // Session and prompt are local to the thread, so the workstations share nothing but the
        // database and the list of numbers.
        Session s;
        s.CurrentCompany = "01";
        ScriptedPrompt p;
        const SessionContext context{connection, s, p};
        for (int i = 0; i < kTakes; ++i) {
            Transaction tx(connection);
            const int number = NextBankAccountCounter(context, "B1", 100, "cta_dpt_numero");
            tx.commit();
            // Locked after the commit: the mutex guards the list alone, and holding it earlier
            // would line up the workstations and hide a collision in the database.
            std::lock_guard lock(mutex);
            taken << number;
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // A number taken twice would make the set smaller than 4 * 15 = 60.
    EXPECT_EQ(QSet<int>(taken.begin(), taken.end()).size(), kWorkstations * kTakes);
    // 4 + 60 = 64, so no number was passed over, not even 5, which a deposit already uses.
    // Skipping used numbers is thus the work of PostBankTransactions, not of the counter.
    EXPECT_EQ(counter(), 4 + kWorkstations * kTakes);
}

// Instantiation goes by suite name, so the derived BankPosting needs a line of its own or its
// tests would not run.
QUORBIT_ON_ALL_ENGINES(InvoicePostingSteps);
QUORBIT_ON_ALL_ENGINES(BankPosting);

}  // namespace
