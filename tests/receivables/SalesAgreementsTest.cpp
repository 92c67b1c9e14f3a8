/*
 * Tests sales agreements: whether the receipts applied to an invoice reach the agreed amount in
 * time, and the credit note that cancels what its instalments still hold. The note's number,
 * header, lines and accounting entries must be written together or not at all, both in a
 * transaction of its own and inside the caller's. Further tests cover customer queries: last
 * payment date, invoice balance, pending documents and pending collector receipts. A test that
 * writes a note first needs noteSetup for the counter and accounts, and instalments to cancel.
 */
#include "receivables/SalesAgreements.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"

#include <functional>
#include <optional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class SalesAgreements : public ReceivablesTest {
public:
    // What the cases of a table arrange.
    using ReceivablesTest::application;

protected:
    // Writes the invoice row alone; instalments and receipts are separate. Without an agreed
    // amount the column is left unset, and the agreement is measured against fac_neto.
    void invoice(const char* net, std::optional<const char*> agreed, const QDate& agreedDue)
    {
        Row row{{"cia_codigo", "01"},      {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                {"fac_codigo", 100},       {"clt_codigo", "C1"}, {"fac_neto", M(net).toVariant()},
                {"fac_vence_acuerdo", agreedDue}};
        if (agreed)
            row.insert("fac_monto_acuerdo", M(*agreed).toVariant());
        db().insert(BaseTable("facturas"), row);
    }
    // The same parameter row carries the note type NC, which is why noteSetup calls this too. A
    // test therefore uses one or the other, or deletes the row in between.
    void graceDays(int days)
    {
        db().insert(BaseTable("parametros_cxc"),
                    Row{{"cia_codigo", "01"}, {"dias_gracia_acuerdo", days}, {"tdo_nc_nd", "NC"}});
    }
    // The counter of the note type at location 01, the accounts, and a customer type.
    void noteSetup(qint64 lastNumber)
    {
        graceDays(0);
        db().insert(BaseTable("secuencia_documentos_loc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NC"}, {"tdo_secuencia", lastNumber}});
        db().insert(BaseTable("parametros_con"), Row{{"cia_codigo", "01"}, {"cat_descto_ventas", "4101"}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"tcl_codigo", "T1"}});
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "T1"}, {"cat_codigo", "1201"}});
    }
    // Instalments INI (paid down payment), 01 open 300, 02 open 0.01, 03 open 200.
    void agreementInvoice()
    {
        receivable({.item = 1, .pag = "INI", .balance = "1000"});
        receivable({.item = 2, .pag = "01", .balance = "300"});
        receivable({.item = 3, .pag = "02", .balance = "0.01"});
        // The due date differs from the default 10/01/2025, so a test can tell that the note's
        // line took the date of this instalment.
        receivable({.item = 4, .pag = "03", .balance = "200", .due = QDate(2025, 3, 10)});
    }
    qint64 counter()
    {
        return db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'NC'").toLongLong();
    }
    // The table name goes into the SQL text because a bound parameter cannot stand for a name.
    // Counting NC alone keeps the invoice and the receipts out of the figure.
    qint64 count(const char* table)
    {
        return db().scalar(QString("SELECT COUNT(*) FROM %1 WHERE tdo_codigo = 'NC'").arg(table)).toLongLong();
    }
};

// Payments of 9,500 and discounts of 500 reach an agreement of 10,000 due yesterday.
TEST_P(SalesAgreements, AgreementMetWithinTheGraceDays)
{
    // Yesterday by the database's own date: 0 days of grace have run out, while 3 still cover it.
    const QDate yesterday = db().serverDate().addDays(-1);
    struct Case {
        const char* name;
        int grace;
        const char* net;
        std::optional<const char*> agreed;
        bool met;
    } cases[] = {
        {"grace 3", 3, "12000", "10000", true},
        {"grace 0", 0, "12000", "10000", false},
        {"short by 0.01", 3, "12000", "10000.01", false},
        {"measured against the net", 3, "10000", std::nullopt, true},
        {"net not reached", 3, "10000.01", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The cases reuse invoice 100 and the same receipt numbers, so the rows of the case before
        // must go first.
        db().execute("DELETE FROM facturas");
        db().execute("DELETE FROM parametros_cxc");
        db().execute("DELETE FROM transacciones_cxc");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        invoice(c.net, c.agreed, yesterday);
        graceDays(c.grace);
        // 5000 + 500 + 4500 = 10,000: discounts count towards the agreement, and an agreed
        // 10000.01 is missed by a cent.
        application({.number = 1, .monto = "5000", .descuento = "500"});
        application({.number = 2, .monto = "4500"});
        // Neither a pending receipt nor a note counts.
        application({.number = 3, .headerEstado = "P", .monto = "5000"});
        // A note is left out by its type. The pending receipt above is left out by its header,
        // since its line has the default state A.
        application({.tdo = "NC", .number = 4, .monto = "5000"});
        EXPECT_EQ(SalesAgreementMet(ctx(), "01", "01", "FC", 100), c.met) << c.name;
    }
}

TEST_P(SalesAgreements, NoAgreementWithoutAnIncomeReceiptLine)
{
    // The agreed amount is due today, within the grace days, so the missing receipt line is what
    // decides the answer.
    invoice("100", "100", db().serverDate());
    graceDays(3);
    EXPECT_FALSE(SalesAgreementMet(ctx(), "01", "01", "FC", 100));
}

TEST_P(SalesAgreements, OpenBalanceLeavesOutTheDownPaymentAndSettledInstalments)
{
    agreementInvoice();
    // Left out for its state P, although it has 50 of balance.
    receivable({.item = 5, .pag = "04", .balance = "50", .estado = "P"});
    // A blank instalment code counts, and 0.02 is enough to be open where 0.01 is not: 300 + 200 +
    // 0.02 = 500.02.
    receivable({.item = 6, .pag = "", .balance = "0.02"});
    EXPECT_EQ(DocumentOpenBalance(ctx(), "01", "01", "FC", 100), M("500.02"));
    // A document without rows gives zero, not an error.
    EXPECT_EQ(DocumentOpenBalance(ctx(), "01", "01", "FC", 999), Money());
}

TEST_P(SalesAgreements, TheNoteCancelsTheOpenInstalments)
{
    noteSetup(40);
    agreementInvoice();
    const QDate today = db().serverDate();

    // The counter stands at 40, so the note takes 41 and leaves the counter there. With no
    // transaction open the call runs its own, which has ended by the time it returns.
    EXPECT_EQ(CreateSalesAgreementNote(ctx(), "01", "01", "FC", 100), 41);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(counter(), 41);

    const auto h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'NC'");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->integer("cxc_codigo"), 41);
    EXPECT_EQ(h->integer("cxc_item"), 1);
    EXPECT_EQ(h->text("clt_codigo"), "C1");
    EXPECT_EQ(h->text("cob_codigo"), "COB1");
    EXPECT_EQ(h->text("ven_codigo"), "V1");
    EXPECT_EQ(h->text("mon_codigo"), "DOP");
    EXPECT_EQ(h->date("cxc_fecha"), today);
    EXPECT_EQ(h->text("cxc_concepto"), "Por acuerdo de venta");
    // 300 + 200, the total of the lines. Paid and balance are 0 and the state is P, so the note is
    // still pending when the call returns.
    EXPECT_EQ(h->money("cxc_monto_original"), M("500"));
    EXPECT_EQ(h->money("cxc_monto_pagado"), Money());
    EXPECT_EQ(h->money("cxc_balance"), Money());
    EXPECT_EQ(h->text("usr_codigo_add"), "CAJERO");
    EXPECT_EQ(h->text("cxc_autorizada"), "N");
    EXPECT_EQ(h->text("cxc_ind_impresa"), "N");
    EXPECT_EQ(h->text("cxc_estado"), "P");

    // A line reads item, type-number/instalment, amount, pending before, balance after and state.
    // Items 2 and 4 are those of instalments 01 and 03, not a new count from 1.
    QStringList lines;
    for (const Row& r : db().rows("SELECT * FROM transacciones_cxc_detalle WHERE tdo_codigo = 'NC' ORDER BY dcc_item"))
        lines << QString("%1 %2-%3/%4 %5 %6 %7 %8")
                     .arg(r.integer("dcc_item"))
                     .arg(r.text("tdo_codigo_referencia"))
                     .arg(r.integer("cxc_codigo_referencia"))
                     .arg(r.text("pag_codigo_referencia"), r.money("dcc_monto").toText(),
                          r.money("dcc_monto_pendiente").toText(), r.money("dcc_balance_actual").toText(),
                          r.text("dcc_estado"));
    EXPECT_EQ(lines, QStringList({"2 FC-100/01 300.00 300.00 0.00 P", "4 FC-100/03 200.00 200.00 0.00 P"}));
    EXPECT_EQ(db().row("SELECT dcc_fecha_vence FROM transacciones_cxc_detalle WHERE dcc_item = 4")->date("dcc_fecha_vence"),
              QDate(2025, 3, 10));

    QStringList accounting;
    for (const Row& r : db().rows("SELECT * FROM transacciones_cxc_contable ORDER BY tdc_item"))
        accounting << QString("%1 %2 %3 %4 %5")
                          .arg(r.integer("tdc_item"))
                          .arg(r.text("cat_codigo"), r.money("tdc_debito").toText(), r.money("tdc_credito").toText(),
                               r.text("tdc_estado"));
    // Both sides total 500: the discount account is debited and the account of the customer's type
    // credited.
    EXPECT_EQ(accounting, QStringList({"1 4101 500.00 0.00 P", "2 1201 0.00 500.00 P"}));

    const auto audit = db().row("SELECT proceso, tdo_codigo, numero FROM proceso_ejecutado");
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->text("proceso"), "notacreditoautomatica");
    EXPECT_EQ(audit->text("tdo_codigo"), "NC");
    EXPECT_EQ(audit->integer("numero"), 41);
}

// Inside the caller's transaction the note is the caller's to commit or roll back.
TEST_P(SalesAgreements, TheNoteJoinsTheCallersTransaction)
{
    noteSetup(0);
    agreementInvoice();
    db().begin();
    EXPECT_EQ(CreateSalesAgreementNote(ctx(), "01", "01", "FC", 100), 1);
    // The call must leave the caller's transaction open, so that the rollback below takes back the
    // note and its number together.
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_EQ(count("transacciones_cxc"), 0);
    EXPECT_EQ(counter(), 0);
}

// A line that cannot be written takes the header and the number back with it, and the
// caller's transaction goes on with its own rows.
TEST_P(SalesAgreements, AFailureLeavesNoNote)
{
    for (const bool callerTransaction : {false, true}) {
        // The first pass leaves its rows committed, so the tables that a pass fills are cleared
        // before the next.
        db().execute("DELETE FROM transacciones_cxc");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM secuencia_documentos_loc");
        db().execute("DELETE FROM parametros_cxc");
        db().execute("DELETE FROM parametros_con");
        db().execute("DELETE FROM clientes");
        db().execute("DELETE FROM tipos_clientes");
        // The last number 6 makes the next note NC 7, and its first line has item 2 because INI is
        // skipped. That is the key the stray line takes.
        noteSetup(6);
        agreementInvoice();
        // A stray line already holds the key of the note's first line.
        application({.tdo = "NC", .number = 7, .item = 2});
        // application() wrote a header NC 7 as well. It is removed so that the note's own header
        // can go in and the failure comes at the line, after something has been written.
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'NC'");
        if (callerTransaction) {
            db().begin();
            // A row of the caller's own, written before the failure: undoing the note must not
            // take it along.
            receivable({.number = 900});
        }
        EXPECT_THROW(CreateSalesAgreementNote(ctx(), "01", "01", "FC", 100), DatabaseError) << callerTransaction;
        if (callerTransaction) {
            ASSERT_TRUE(db().inTransaction());
            db().commit();
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE cxc_codigo = 900").toInt(), 1);
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(count("transacciones_cxc"), 0) << callerTransaction;
        // The one line left is the stray one.
        EXPECT_EQ(count("transacciones_cxc_detalle"), 1) << callerTransaction;
        EXPECT_EQ(count("transacciones_cxc_contable"), 0) << callerTransaction;
        EXPECT_EQ(counter(), 6) << callerTransaction;
    }
}

TEST_P(SalesAgreements, AMissingCounterIsRefusedBeforeAnythingIsWritten)
{
    // This supplies the note type without a counter row for it, so the type is known and its next
    // number is not.
    graceDays(0);
    agreementInvoice();
    try {
        CreateSalesAgreementNote(ctx(), "01", "01", "FC", 100);
        ADD_FAILURE() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "STOP!!! Secuencia de documento no encontrada en esta localidad");
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count("transacciones_cxc"), 0);
}

TEST_P(SalesAgreements, NothingOpenWritesNoNote)
{
    noteSetup(3);
    receivable({.item = 1, .pag = "INI", .balance = "1000"});
    receivable({.item = 2, .pag = "01", .balance = "0.01"});
    // 0 stands for no note, since a counter at 0 gives 1 as the first number. INI and an
    // instalment of 0.01 leave nothing to cancel, so no number is used up.
    EXPECT_EQ(CreateSalesAgreementNote(ctx(), "01", "01", "FC", 100), 0);
    EXPECT_EQ(count("transacciones_cxc"), 0);
    EXPECT_EQ(counter(), 3);
}

// A reformat of 1 gives a two-digit year, 0 a four-digit one. A blank type with number 0 takes the
// latest date over all locations, 02/05/2025 here. With a type given, a blank location means the
// current one, so document 300 at location 02 is found only when its location is named.
TEST_P(SalesAgreements, LastPaymentDateOfTheCustomerOrOfOneDocument)
{
    receivable({.number = 100, .lastPaid = QDate(2025, 3, 15)});
    receivable({.number = 200, .lastPaid = QDate(2025, 4, 1)});
    receivable({.number = 300, .location = "02", .lastPaid = QDate(2025, 5, 2)});
    struct Case {
        int reformat;
        const char* type;
        const char* location;
        qint64 number;
        const char* date;
    } cases[] = {
        {1, "FC", "", 100, "15/03/25"},
        {0, "FC", "", 100, "15/03/2025"},
        {0, "", "", 0, "02/05/2025"},     // every document of the company
        {0, "FC", "02", 300, "02/05/2025"},
        {0, "FC", "", 300, ""},           // not at the current location
        {1, "FC", "", 999, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastPaymentDate(ctx(), "C1", c.reformat, c.type, c.location, c.number), c.date) << c.number;
}

// A document of another company reads its own company's rows, whatever the current one.
TEST_P(SalesAgreements, LastPaymentDateAtAGivenCompany)
{
    receivable({.number = 100, .lastPaid = QDate(2025, 3, 15)});
    // The update goes by number, so it must come before the second insert; otherwise both rows
    // would move and company 01 would have none.
    db().execute("UPDATE transacciones_cxc SET cia_codigo = '02' WHERE cxc_codigo = 100");
    receivable({.number = 100, .lastPaid = QDate(2025, 6, 1)});
    struct Case {
        const char* company;
        const char* date;
    } cases[] = {{"02", "15/03/2025"}, {"01", "01/06/2025"}, {"03", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(LastPaymentDate(ctx(), c.company, "C1", 0, "FC", "01", 100), c.date) << c.company;
}

TEST_P(SalesAgreements, CustomerBalanceAndPendingDocuments)
{
    receivable({.number = 100, .balance = "300"});
    receivable({.number = 200, .balance = "50.25", .estado = "P"});
    receivable({.tdo = "FT2", .number = 300, .balance = "70"});
    receivable({.number = 400, .balance = "20", .location = "02"});
    // 300 + 50.25: a pending invoice counts in the balance. FT2 is left out for its credit side
    // and invoice 400 for its location.
    EXPECT_EQ(CustomerInvoiceBalance(ctx(), "01", "01", "C1"), M("350.25"));
    EXPECT_EQ(CustomerInvoiceBalance(ctx(), "01", "01", "C2"), Money());
    // True because of invoice 200, in state P; the one document at location 02 is in state A.
    EXPECT_TRUE(HasPendingDocuments(ctx(), "01", "01", "C1"));
    EXPECT_FALSE(HasPendingDocuments(ctx(), "01", "02", "C1"));
}

TEST_P(SalesAgreements, PendingCollectorReceiptsOfTheCustomer)
{
    // The state is kept in the header and the customer in the line, so both must be matched on the
    // same receipt: at location 01 C1 has a processed one and C2 the pending one.
    auto collectorReceipt = [&](qint64 number, const QString& location, const QString& state, const QString& customer) {
        db().insert(BaseTable("cobrador_recibo"), Row{{"cia_codigo", "01"},
                                                      {"loc_codigo", location},
                                                      {"tdo_codigo", "RC"},
                                                      {"cre_codigo", number},
                                                      {"cre_estado", state},
                                                      {"cre_fecha", QDate(2025, 3, 1)}});
        db().insert(BaseTable("cobrador_recibo_detalle"), Row{{"cia_codigo", "01"},
                                                              {"loc_codigo", location},
                                                              {"tdo_codigo", "RC"},
                                                              {"cre_codigo", number},
                                                              {"crd_item", 1},
                                                              {"clt_codigo", customer},
                                                              {"crd_monto", M("100").toVariant()}});
    };
    collectorReceipt(1, "01", "A", "C1");   // processed
    collectorReceipt(2, "02", "P", "C1");   // another location
    collectorReceipt(3, "01", "P", "C2");
    EXPECT_FALSE(HasPendingCollectorReceipts(ctx(), "01", "01", "C1"));
    EXPECT_TRUE(HasPendingCollectorReceipts(ctx(), "01", "01", "C2"));
    EXPECT_TRUE(HasPendingCollectorReceipts(ctx(), "01", "02", "C1"));
}

// The note written at a receipt's print applies to each open instalment what it holds
// now: its balance less what the pending receipts and notes on it apply (a pending
// debit note raises it), so that once they and the note post no instalment falls
// below 0; an instalment that holds nothing is left out, DocumentOpenBalance reads the
// same figure, and no note is written when no instalment holds anything.
TEST_P(SalesAgreements, TheNoteAppliesWhatEachInstalmentHoldsNow)
{
    noteSetup(40);
    // The base fixture has no debit note type; the side D is what makes a pending ND raise an
    // instalment instead of lowering it.
    type("ND", "ND", "D");
    struct Case {
        const char* name;
        std::function<void(SalesAgreements&)> arrange;
        QStringList lines;  // instalment=applied
        const char* open;
    };
    // On 01 the pending receipt leaves 300 - 120 - 10 = 170; on 03 the debit note gives 200 + 15 =
    // 215. The posted receipt of 120 changes nothing, because the stored balance is taken to
    // include it.
    const QList<Case> cases{
        {"nothing pending", [](SalesAgreements&) {}, {"01=300.00", "03=200.00"}, "500"},
        {"a pending receipt on 01",
         [](SalesAgreements& t) { t.application({.number = 7, .headerEstado = "P", .lineEstado = "P", .monto = "120", .descuento = "10"}); },
         {"01=170.00", "03=200.00"}, "370"},
        {"a pending debit note on 03",
         [](SalesAgreements& t) { t.application({.tdo = "ND", .number = 8, .headerEstado = "P", .lineEstado = "P", .refPag = "03", .monto = "15"}); },
         {"01=300.00", "03=215.00"}, "515"},
        {"a posted receipt counts in the balance alone",
         [](SalesAgreements& t) { t.application({.number = 7, .monto = "120"}); },
         {"01=300.00", "03=200.00"}, "500"},
        {"03 taken whole by a pending receipt",
         [](SalesAgreements& t) { t.application({.number = 7, .headerEstado = "P", .lineEstado = "P", .refPag = "03", .monto = "200"}); },
         {"01=300.00"}, "300"},
        {"every instalment taken",
         [](SalesAgreements& t) {
             // Instalment 01 falls to 300 - 300 = 0 and 03 to 200 - 250 = -50. The overrun counts
             // as nothing held, so the open figure is 0 and not -50.
             t.application({.number = 7, .headerEstado = "P", .lineEstado = "P", .monto = "300"});
             t.application({.number = 7, .item = 2, .headerEstado = "P", .lineEstado = "P", .refPag = "03", .monto = "250"});
         },
         {}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is not reset, so note numbers rise from case to case, and the lines are read
        // by the number returned.
        db().execute("DELETE FROM transacciones_cxc");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM transacciones_cxc_contable");
        agreementInvoice();
        c.arrange(*this);
        // Read before the note is written: the note is itself pending on these instalments and
        // would lower the figure.
        EXPECT_EQ(DocumentOpenBalance(ctx(), "01", "01", "FC", 100), M(c.open));
        const qint64 before = counter();
        const qint64 note = CreateSalesAgreementNote(ctx(), "01", "01", "FC", 100);
        QStringList lines;
        // When no note was written the number is 0, no row matches and the list stays empty, as
        // the case expects.
        for (const Row& r : db().rows("SELECT pag_codigo_referencia, dcc_monto FROM transacciones_cxc_detalle "
                                      "WHERE tdo_codigo = 'NC' AND cxc_codigo = ? ORDER BY dcc_item",
                                      {note}))
            lines << r.text("pag_codigo_referencia").trimmed() + "=" + r.money("dcc_monto").toText(2);
        EXPECT_EQ(lines, c.lines);
        if (c.lines.isEmpty()) {
            EXPECT_EQ(note, 0);
            EXPECT_EQ(counter(), before) << "no number taken";
            EXPECT_EQ(count("transacciones_cxc"), 0);
        } else {
            // The header's amount must equal the open figure read before the note, so the total
            // and the lines cannot drift apart.
            EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_monto_original FROM transacciones_cxc WHERE "
                                                     "tdo_codigo = 'NC' AND cxc_codigo = ?",
                                                     {note})),
                      M(c.open));
        }
    }
}

QUORBIT_ON_ALL_ENGINES(SalesAgreements);

}  // namespace
