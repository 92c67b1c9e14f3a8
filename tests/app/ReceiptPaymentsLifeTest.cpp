/*
 * Runs one receipt on account through its whole life by calling the receivables functions
 * directly, with no window on screen. The amount is first distributed over the customer's pending
 * instalments, then broken down into payment lines, saved, and printed three times. Each stage
 * hands its result to the next through the Receipt, the shared Session or the database, so the
 * order of the steps matters. Saving leaves the receipt pending; it is the first print that posts
 * it and moves the balances. Hooks stand where the window would be and record what printing asks
 * for, and the rows read back from the tables are compared with amounts worked out by hand.
 */
#include "output/ReportPainter.h"
#include "receivables/PaymentDistribution.h"
#include "receivables/ReceiptPayments.h"
#include "receivables/ReceiptPrint.h"
#include "receivables/ReceiptSave.h"
#include "receivables/ReceivableLedger.h"
#include "schema/BaseSchema.h"
#include "session/SessionContext.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A receipt of the sample's breakdown type RP, taken without the window: customer 5
// owes FF 1 in three instalments of 1,000.00, the first more than 5 days late (5 %
// fee). 1,050.00 pays instalment 01 with its fee, in cash, by card (the card charges
// 5 % and 18 % ITBIS on it) and by a deposit into the sample's bank account. The user
// CAJERO saves and prints it; the administrator ADMIN prints it again. Every report
// output is written as a PDF; the first print's is kept where
// QUORBIT_RECEIPT_PRINT_SAMPLE says (docs/income-receipt-print.pdf and its picture).
class ReceiptPaymentsLife : public DatabaseTest {
protected:
    // The base fixture is set up first because everything after it needs db(). The rows added here
    // complete the sample data: two users, the card's percents and a customer class, which the
    // last checks on the customer depend on.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no report is written
        // into a folder that could not be created. TearDown still runs.
        ASSERT_TRUE(folder.isValid());
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"},
                                               {"usr_nombre", "ADMINISTRADOR"},
                                               {"cia_codigo", "01"},
                                               {"usr_estado", "A"},
                                               {"usr_ind_administrador", "S"}});
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"},
                                               {"usr_nombre", "CAJERA DE EJEMPLO"},
                                               {"cia_codigo", "01"},
                                               {"usr_estado", "A"},
                                               {"usr_ind_administrador", "N"}});
        // The card's charge is set here: on the sample it would change what the
        // point of sale and the invoices charge by card.
        db().execute("UPDATE formas_pago SET fpa_porciento_cargo = ?, fpa_porciento_itbis = ? WHERE cia_codigo = ? "
                     "AND fpa_codigo = ?",
                     {5.0, 18.0, "01", "TC"});
        // Any customer paying late is classified "ATRASADO".
        db().insert(BaseTable("clasificacion_cliente"), Row{{"cia_codigo", "01"},
                                                            {"ccl_codigo", "AT"},
                                                            {"ccl_descripcion", "ATRASADO"},
                                                            {"ccl_desde_dia", 1},
                                                            {"ccl_hasta_dia", 9999},
                                                            {"ccl_estado", "A"},
                                                            {"ccl_ind_default", "N"}});
        // No login runs here, so the session values it would leave behind are filled in by hand.
        // The cashier is the current user until the test switches to ADMIN for the last print.
        s.CurrentUser = "CAJERO";
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        // QTemporaryDir::path() ends without a separator, so one is added for code that appends a
        // file name straight to the folder.
        s.SettingsFolder = folder.path() + "/";
        today = db().serverDate();

        // The hooks capture this and write into the fixture's lists, which lets the test count
        // what each print asked for: reprint frames, reports output and windows cleared.
        hooks.showReprintFrame = [this](const ReprintRequest& r) { frames << r; };
        hooks.outputReport = [this](const ReportDocument& doc, bool toPrinter) {
            printed << doc;
            printerAsked << toPrinter;
            // The document is already in the list when the path is chosen, so the first print sees
            // a size of 1 and goes to the kept path if one is set. The reprint sees 2 and goes to
            // recibo.pdf in the temporary folder, leaving the kept file as the first print wrote
            // it.
            const QString kept = qEnvironmentVariable("QUORBIT_RECEIPT_PRINT_SAMPLE");
            WriteReportPdf(doc, kept.isEmpty() || printed.size() > 1 ? folder.filePath("recibo.pdf") : kept);
            // The answer tells the caller the output succeeded, and the test then expects the
            // receipt to be marked as printed.
            return true;
        };
        hooks.clearWindow = [this] { ++cleared; };
        prompt.watch(db());
    }

    void TearDown() override
    {
        // Checked after the whole test, whichever step showed the message: a message box that
        // waits for the user while a transaction is open would hold its locks for as long as he
        // takes.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        // Undoes the watch made at the end of SetUp, while db() is still there to be used; the
        // base fixture is torn down last.
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // Built afresh at each call from the present session, so the switch to ADMIN near the end of
    // the test reaches the next print.
    SessionContext ctx() { return {db(), s, prompt}; }

    // The receipt as the window holds it once the customer is typed and 1,050.00 is
    // distributed over the pending list.
    Receipt distributed()
    {
        Receipt r;
        r.tdo_codigo = "RP";
        r.cxc_fecha = today;
        r.clt_codigo = "5";
        r.clt_nombre = "CLIENTE A CREDITO DE EJEMPLO TRES";
        r.cob_codigo = "01";
        r.ven_codigo = "01";
        r.caj_codigo = "01";
        r.mon_codigo = "DOP";
        r.mon_tasa = 1;
        r.cxc_concepto = "ABONO A FACTURA";
        r.net = M("1050");
        r.amountToPay = M("1050");
        // Kept in the fixture because SaveReceipt is later given the same settings. distributed()
        // therefore has to run before the receipt is saved.
        settings = LoadReceivableRuleSettings(ctx());
        const QList<PendingLine> pending = FillPendingList(settings, LoadReceivableCustomer(ctx(), "5"),
                                                           OpenTrsCliente(ctx(), "5"), r.lines, today);
        // The late fee is taken before the capital: 1,050.00 covers the 50.00 fee and the 1,000.00
        // of instalment 01. Nothing is left for instalments 02 and 03, so the receipt ends with
        // one line.
        distribuirpago(r, settings, pending, M("1050"), today);
        return r;
    }

    // A line of the breakdown typed as the panel takes it: the method left (its
    // description, percents and accounts), then the amount.
    void pay(Receipt& r, const QString& method, const char* amount, const QString& bank = {},
             const QString& account = {})
    {
        r.payments << ReceiptPaymentLine();
        const int row = int(r.payments.size()) - 1;
        r.payments[row].fpa_codigo = method;
        r.payments[row].amount = M(amount);
        // The method is left before the amount because it brings the percents the card's charge is
        // worked out from. It gets the whole list and the row's index, not just the one line.
        PaymentMethodLeft(ctx(), r, r.payments, row);
        PaymentAmountLeft(s, r.payments[row]);
        r.payments[row].ban_codigo = bank;
        r.payments[row].cta_numero = account;
        // Bank and account are left for a line that names them, here the deposit, and the bank
        // goes first. Cash and card lines skip both steps.
        if (!bank.isEmpty())
            PaymentBankLeft(ctx(), r.payments[row]);
        if (!account.isEmpty())
            PaymentAccountLeft(ctx(), r.payments[row]);
        // For the card this runs before its number and approval are filled in, since the test sets
        // those after pay() returns.
        CheckPaymentRowOnEnter(r.payments[row]);
    }

    // The number is fixed at 1, the one SaveReceipt is expected to give the first RP receipt, so
    // this can be called once the receipt is saved.
    ReceiptPrintResult print() { return PrintReceipt(ctx(), "RP", "1", options, account, hooks); }

    // Reads the instalment again at each call, so the same helper shows its balance before and
    // after posting. The row must exist, as the result is dereferenced without a test.
    Row instalment(const QString& pag)
    {
        return *db().row("SELECT * FROM transacciones_cxc WHERE cia_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                         "AND pag_codigo = ?",
                         {"01", "FF", 1, pag});
    }
    Row receipt() { return *db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?", {"RP", 1}); }
    QStringList audit()
    {
        // Ordered by id, so the list follows the order in which the entries were logged and a
        // comparison also checks their sequence.
        QStringList out;
        for (const Row& r : db().rows("SELECT proceso, usr_codigo FROM proceso_ejecutado WHERE tdo_codigo = ? "
                                      "AND numero = ? ORDER BY id",
                                      {"RP", "1"}))
            out << r.text("proceso") + " " + r.text("usr_codigo");
        return out;
    }

    Session s;
    QTemporaryDir folder;
    // Taken from the database server and not from the local clock, then passed to every step that
    // needs a date, so lateness, saving and the expected payment dates agree on one day.
    QDate today;
    ReceivableRuleSettings settings;
    ReceiptPrintOptions options;
    SmtpAccount account;
    ReceiptPrintHooks hooks;
    QList<ReportDocument> printed;
    QList<bool> printerAsked;
    QList<ReprintRequest> frames;
    int cleared = 0;
};

TEST_P(ReceiptPaymentsLife, PaidInCashByCardAndDepositSavedPostedPrintedAndReprinted)
{
    Receipt r = distributed();
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0].tdo_codigo, "FF");
    EXPECT_EQ(r.lines[0].pag_codigo, "01");
    EXPECT_EQ(r.lines[0].lateFeeCollected, M("50"));
    EXPECT_EQ(r.lines[0].capital, M("1000"));
    EXPECT_EQ(r.applied, M("1050"));
    EXPECT_EQ(r.pendingToApply, Money());

    // Typed in lower case on purpose of the check below, which expects the line to hold the code
    // as "EF".
    pay(r, "ef", "500");
    pay(r, "TC", "300");
    // The card's number keeps its last four digits; its approval is not used elsewhere.
    CardOrChequeLeft(r.payments[1], "4111 1111 1111 4242");
    r.payments[1].approval = "A77001";
    PaymentApprovalLeft(ctx(), r, r.payments[1]);
    pay(r, "DB", "250", "01", "1001");
    EXPECT_EQ(r.payments[0].fpa_codigo, "EF");
    EXPECT_EQ(r.payments[1].fpa_descripcion, "TARJETA DE CREDITO");
    // 5 % of 300.00 and 18 % of it, kept unrounded.
    EXPECT_DOUBLE_EQ(r.payments[1].charge, 15);
    // Both percents apply to the 300.00 paid: 300 x 5 % = 15 and 300 x 18 % = 54. The journal
    // below uses the same figures, leaving 300 - 15 - 54 = 231.00 for the card's own account line.
    EXPECT_DOUBLE_EQ(r.payments[1].chargeItbis, 54);
    EXPECT_TRUE(r.payments[1].isCard);
    EXPECT_EQ(r.payments[1].cardOrCheque, "4242");
    EXPECT_TRUE(r.payments[2].needsBank);
    // The methods must add up to the receipt's net: 500 + 300 + 250 = 1,050.00. The card's charge
    // and its ITBIS are not added on top, so nothing received is left over.
    EXPECT_EQ(CheckReceiptPaymentsTotal(ctx(), r.payments, r, r.net), M("1050"));
    EXPECT_EQ(ReceivedLeft(r.payments, M("1050"), r.net), Money());

    // The times are fixed at 10:00, so what is stored does not depend on when the test runs.
    const ReceiptSaveResult saved = SaveReceipt(ctx(), r, settings, today, QTime(10, 0), QTime(10, 0));
    EXPECT_EQ(saved.number, 1);
    EXPECT_TRUE(saved.inserted);
    // The prompt has not been cleared since the test began, so this also covers the distribution
    // and the three payment lines: none of them showed a message.
    EXPECT_EQ(prompt.shown, QStringList());

    // One payment row per method, the deposit with its bank and account.
    QStringList rows;
    for (const Row& p : db().rows("SELECT fpa_item, fpa_codigo, fpa_monto, ban_codigo, cta_numero FROM "
                                  "transacciones_cxc_formas_pago WHERE tdo_codigo = ? AND cxc_codigo = ? ORDER BY fpa_item",
                                  {"RP", 1}))
        rows << QStringList{p.text("fpa_item"), p.text("fpa_codigo"), p.money("fpa_monto").toText(),
                            p.text("ban_codigo"), p.text("cta_numero")}
                    .join(' ')
                    .trimmed();
    // Cash and card have no bank or account, which leaves two trailing spaces after the join;
    // trimmed() removes them, so those rows end at the amount.
    EXPECT_EQ(rows, (QStringList{"1 EF 500.00", "2 TC 300.00", "3 DB 250.00 01 1001"}));
    const Row card = *db().row("SELECT fpa_numero_tarjeta, chk_numero, fpa_numero_aprobacion FROM "
                               "transacciones_cxc_formas_pago WHERE tdo_codigo = ? AND cxc_codigo = ? AND fpa_codigo = ?",
                               {"RP", 1, "TC"});
    EXPECT_EQ(card.text("fpa_numero_tarjeta"), "4242");
    // The line has a single field for a card or cheque number. For a card its digits go to the
    // card column and the cheque column stays null.
    EXPECT_TRUE(card.valueOf("chk_numero").isNull());
    EXPECT_EQ(card.text("fpa_numero_aprobacion"), "A77001");
    // One drawer movement per method, in the open shift of drawer 01.
    QStringList movements;
    for (const Row& m : db().rows("SELECT caj_codigo, fpa_codigo, trs_monto, ccd_estado FROM cuadre_caja_detalle WHERE "
                                  "tdo_codigo = ? AND trs_numero = ? ORDER BY fpa_codigo",
                                  {"RP", 1}))
        movements << QStringList{m.text("caj_codigo"), m.text("fpa_codigo"), m.money("trs_monto").toText(),
                                 m.text("ccd_estado")}
                         .join(' ');
    // Sorted by method code, so the deposit comes first although it was typed last. The card
    // enters the drawer at its full 300.00, not net of the charge.
    EXPECT_EQ(movements, (QStringList{"01 DB 250.00 A", "01 EF 500.00 A", "01 TC 300.00 A"}));

    // The accounting lines balance, stored as returned.
    ASSERT_FALSE(saved.journal.isEmpty());
    Money debit, credit;
    QStringList returned;
    for (const ReceiptJournalLine& l : saved.journal) {
        debit += l.debit;
        credit += l.credit;
        returned << l.cat_codigo + " " + l.debit.toText() + " " + l.credit.toText();
    }
    // Debits are 500 + 231 + 15 + 54 + 250 = 1,050.00 and credits 50 + 1,000 = 1,050.00.
    EXPECT_EQ(debit, credit);
    EXPECT_EQ(debit, M("1050"));
    QStringList stored;
    for (const Row& l : db().rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM transacciones_cxc_contable WHERE "
                                  "tdo_codigo = ? AND cxc_codigo = ? ORDER BY tdc_item",
                                  {"RP", 1}))
        stored << l.text("cat_codigo") + " " + l.money("tdc_debito").toText() + " " + l.money("tdc_credito").toText();
    EXPECT_EQ(stored, returned);
    // Cash, the card net of its charge, the charge and its ITBIS, the deposit; the
    // late fee and the capital collected.
    EXPECT_EQ(returned, (QStringList{"1101 500.00 0.00", "1102 231.00 0.00", "6101 15.00 0.00", "1401 54.00 0.00",
                                     "1102 250.00 0.00", "4302 0.00 50.00", "1201 0.00 1,000.00"}));
    EXPECT_EQ(receipt().text("cxc_estado"), "P");
    // Saving alone pays nothing off: the receipt is still pending and instalment 01 keeps its full
    // balance until the print posts it.
    EXPECT_EQ(instalment("01").money("cxc_balance"), M("1000"));

    // The first print posts the receipt, prints the detailed report and marks it.
    options.printedAt = QDateTime(today, QTime(10, 5));
    prompt.clear();
    ReceiptPrintResult first = print();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(first.end, ReceiptPrintEnd::Printed);
    EXPECT_TRUE(first.posted);
    EXPECT_FALSE(first.summary);
    EXPECT_TRUE(first.markedPrinted);
    EXPECT_EQ(first.logged, "impresion");
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(printed.size(), 1);
    // The report was meant for the printer; the hook wrote it as a PDF instead.
    EXPECT_EQ(printerAsked, QList<bool>{true});
    const QString text = printed[0].texts(0).join('\n');
    for (const char* expected : {"CLIENTE A CREDITO DE EJEMPLO TRES", "FF", "01", "EFECTIVO", "TARJETA DE CREDITO",
                                 "DEPOSITO BANCARIO", "1,050.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();

    const Row posted = receipt();
    EXPECT_EQ(posted.text("cxc_estado"), "A");
    EXPECT_EQ(posted.text("cxc_ind_impresa"), "S");
    const Row first01 = instalment("01");
    EXPECT_EQ(first01.money("cxc_balance"), Money());
    EXPECT_EQ(first01.date("cxc_fecha_ultimo_pago"), today);
    // The receipt has no line for instalment 02, so posting must leave its balance alone.
    EXPECT_EQ(instalment("02").money("cxc_balance"), M("1000"));
    const Row customer = *db().row("SELECT clt_fecha_ultimo_pago, ccl_codigo FROM clientes WHERE cia_codigo = ? AND "
                                   "clt_codigo = ?",
                                   {"01", "5"});
    EXPECT_EQ(customer.date("clt_fecha_ultimo_pago"), today);
    // Instalment 01 was paid more than 5 days late, which falls in the 1 to 9999 day range of the
    // class added in SetUp.
    EXPECT_EQ(customer.text("ccl_codigo"), "AT");
    // The deposit went into the bank account, under the customers' deposit concept.
    const QList<Row> deposits = db().rows("SELECT ban_codigo, cta_numero, bat_tipo, bat_numero, bat_monto, cdc_codigo, "
                                          "bat_referencia FROM bancos_transacciones WHERE cia_codigo = ?",
                                          {"01"});
    ASSERT_EQ(deposits.size(), 1);
    EXPECT_EQ(deposits[0].text("ban_codigo"), "01");
    EXPECT_EQ(deposits[0].text("cta_numero"), "1001");
    EXPECT_EQ(deposits[0].text("bat_tipo"), "DPT");
    EXPECT_EQ(deposits[0].text("bat_numero"), "1");
    EXPECT_EQ(deposits[0].money("bat_monto"), M("250"));
    EXPECT_EQ(deposits[0].text("cdc_codigo"), "DEP");
    EXPECT_EQ(deposits[0].text("bat_referencia"), "01-RP-1");
    QStringList bankLines;
    for (const Row& l : db().rows("SELECT cat_codigo, bdc_debito, bdc_credito FROM bancos_detalle_contable WHERE "
                                  "cia_codigo = ? ORDER BY bat_item",
                                  {"01"}))
        bankLines << l.text("cat_codigo") + " " + l.money("bdc_debito").toText() + " " + l.money("bdc_credito").toText();
    // The deposit's own entry moves 250.00 from account 1103 to 1102, apart from the receipt's
    // journal checked earlier.
    EXPECT_EQ(bankLines, (QStringList{"1102 250.00 0.00", "1103 0.00 250.00"}));
    EXPECT_EQ(audit(), (QStringList{"insertando CAJERO", "impresion CAJERO"}));

    // Again as the cashier: the reprint-request frame, nothing output or logged.
    prompt.clear();
    const ReceiptPrintResult second = print();
    // The receipt is now marked as printed and the cashier is no administrator, so printing stops
    // at the request. The counts of reports and cleared windows stay where the first print left
    // them.
    EXPECT_EQ(second.end, ReceiptPrintEnd::ReprintRequested);
    EXPECT_EQ(printed.size(), 1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].documentType, "RP");
    EXPECT_EQ(frames[0].number, 1);
    EXPECT_EQ(frames[0].amount, M("1050"));
    EXPECT_EQ(second.logged, "");
    EXPECT_EQ(cleared, 1);

    // The administrator prints it again, logged as a reprint; nothing is posted twice.
    s.CurrentUser = "ADMIN";
    // Set by hand along with the user's name, since no login reads the ADMIN row here. The name is
    // what the audit entry shows.
    s.UserIsAdministrator = true;
    const ReceiptPrintResult third = print();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(third.end, ReceiptPrintEnd::Printed);
    EXPECT_FALSE(third.posted);
    EXPECT_EQ(third.logged, "reimpresion");
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(frames.size(), 1);
    EXPECT_EQ(audit(), (QStringList{"insertando CAJERO", "impresion CAJERO", "reimpresion ADMIN"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM bancos_transacciones").toInt(), 1);
    // A second posting would have taken the 1,000.00 off again or added another deposit; the zero
    // balance and the single bank row show that it did not happen.
    EXPECT_EQ(instalment("01").money("cxc_balance"), Money());
}

}  // namespace

// A TEST_P does not run until it is instantiated with its parameters, which is what this line is
// for.
QUORBIT_ON_ALL_ENGINES(ReceiptPaymentsLife);
