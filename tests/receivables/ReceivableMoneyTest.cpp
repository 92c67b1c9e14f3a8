#include "posting/CustomerBalance.h"
#include "receivables/NoteGridRules.h"
#include "receivables/NoteSave.h"
#include "receivables/ReceiptPrint.h"
#include "receivables/ReceiptSave.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoiceAdvances.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"
#include "support/SqlitePlans.h"

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QDate kToday(2025, 3, 1);
const QTime kNow(10, 20, 30);

// What the customer owes and what moves it, through the three ways money is applied:
// a receipt, a note on account and a queued receipt collected at the cash desk.
//
// Customer C1 (type T1: receivable 1100, exchange difference 7100) owes
//   FC-100 "INI" 500.00 and "01" 1,000.00 in pesos,
//   FC-200 "01" 100.00 dollars booked at 58.50,
// and holds the credit-side down payment AN-9 "INI" of 500.00. Its stored balance is
// what the company's recount gives: 1,500.00 + 5,850.00. The receipt type RI, the
// queued type RP, the credit note NC and the down-payment refund DI keep their own
// journal; the notes post at save, receipts when they are printed.
class ReceivableMoney : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        s.CompanyCurrency = "DOP";
        db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"mon_codigo", "DOP"}});
        type("RP", "RI", "C");
        type("AN", "FT", "C");
        type("DI", "NC", "C");
        typeAffects("FC", "S", "S");
        for (const QString code : {"RI", "NC", "DI"}) {
            db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'S', tdo_ind_cuadre_caja = 'S', "
                         "tdo_secuencia_auto = 'S', tdo_ediario_banco = 'E', tdo_autorizar = 'N', cat_codigo = '4100' "
                         "WHERE tdo_codigo = ?",
                         {code});
            db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                                   {"tdo_codigo", code}, {"tdo_secuencia", 0},
                                                                   {"sdl_estado", "A"}});
        }
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "T7"}});
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "T1"}, {"cat_codigo", "1100"},
                                                     {"cat_codigo_prima", "7100"}});
        db().insert(BaseTable("parametros_con"), Row{{"cia_codigo", "01"}, {"cat_efectivo", "1000"},
                                                     {"cat_otros_ingresos", "4200"}, {"cat_descto_ventas", "4300"},
                                                     {"cat_descuento_recibos", "4300"}});
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"par_fpa_codigo", "EF"}});
        db().insert(BaseTable("conceptos_debitos_creditos"),
                    Row{{"cia_codigo", "01"}, {"cdc_codigo", "01"}, {"cat_codigo", "4100"}});
        for (const auto& [code, name] :
             QList<std::pair<QString, QString>>{{"1000", "CAJA"}, {"1100", "CLIENTES"}, {"4100", "NOTAS"},
                                                {"4200", "CARGOS"}, {"4300", "DESCUENTOS"}, {"7100", "DIFERENCIA"}})
            db().insert(BaseTable("catalogo_cuentas"),
                        Row{{"cia_codigo", "01"}, {"cat_codigo", code}, {"cat_descripcion", name}, {"cat_tipo", "D"}});

        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"clt_nombres", "CLIENTE"},
                                               {"clt_apellidos", "UNO"}, {"tcl_codigo", "T1"}});
        documents();
        prompt.watch(db());
    }

    // The customer's documents as they stand before any case; whatever an earlier case
    // wrote is taken away.
    void documents()
    {
        for (const char* table : {"transacciones_cxc", "transacciones_cxc_detalle", "transacciones_cxc_contable",
                                  "transacciones_cxc_formas_pago", "transaccion_cxc_cola", "transaccion_cxc_cola_detalle",
                                  "cuadre_caja_detalle"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        receivable({.item = 1, .pag = "INI", .balance = "500", .due = QDate(2024, 12, 10)});
        receivable({.item = 2, .pag = "01", .balance = "1000", .due = QDate(2025, 1, 10)});
        receivable({.number = 200, .pag = "01", .balance = "100", .due = QDate(2025, 1, 10)});
        db().execute("UPDATE transacciones_cxc SET mon_codigo = 'USD', mon_tasa = 58.5 WHERE cxc_codigo = 200");
        receivable({.tdo = "AN", .number = 9, .pag = "INI", .balance = "500", .due = QDate(2024, 12, 10)});
        db().execute("UPDATE clientes SET clt_balance = ? WHERE clt_codigo = 'C1'", {M("7350").toVariant()});
    }

    enum class Window { Receipt, Note, Queue };
    enum class Document { PesoInvoice, DollarAtItsRate, DollarAtAnotherRate, DownPayment };

    struct Applied {
        QString tdo;
        qint64 number;
        QString pag;
        QString currency;
        double rate;
        const char* amount;
    };

    static Applied applied(Window window, Document document)
    {
        switch (document) {
        case Document::PesoInvoice:
            return {"FC", 100, "01", "DOP", 1, "400"};
        case Document::DollarAtItsRate:
            return {"FC", 200, "01", "USD", 58.5, "10"};
        case Document::DollarAtAnotherRate:
            return {"FC", 200, "01", "USD", 60, "10"};
        case Document::DownPayment:
            // A note refunds the customer's down payment; a receipt pays the invoice's.
            if (window == Window::Note)
                return {"AN", 9, "INI", "DOP", 1, "200"};
            return {"FC", 100, "INI", "DOP", 1, "200"};
        }
        return {};
    }

    static ReceiptLine line(const Applied& a)
    {
        const Money balance = a.tdo == "FC" && a.number == 200 ? M("100") : a.pag == "INI" ? M("500") : M("1000");
        ReceiptLine l;
        l.tdo_codigo = a.tdo;
        l.cxc_codigo = QString::number(a.number);
        l.pag_codigo = a.pag;
        l.fecha_vence = a.pag == "INI" ? QDate(2024, 12, 10) : QDate(2025, 1, 10);
        l.balance = balance;
        l.capital = M(a.amount);
        l.balanceAfter = balance - M(a.amount);
        l.mon_codigo = a.number == 200 ? "USD" : "DOP";
        l.fac_ncf = "B0100000001";
        return l;
    }

    static Receipt document(const QString& type, const Applied& a)
    {
        Receipt r;
        r.tdo_codigo = type;
        r.cxc_fecha = kToday;
        r.clt_codigo = "C1";
        r.clt_nombre = "CLIENTE UNO";
        r.cob_codigo = "COB1";
        r.ven_codigo = "V1";
        r.caj_codigo = "01";
        r.mon_codigo = a.currency;
        r.mon_tasa = a.rate;
        r.cxc_concepto = "PAGO";
        r.lines = {line(a)};
        r.net = r.applied = M(a.amount);
        return r;
    }

    // Saves (and posts) the document; gives its type and number.
    std::pair<QString, qint64> apply(Window window, const Applied& a)
    {
        switch (window) {
        case Window::Note: {
            NoteOnAccount note;
            note.doc = document(a.tdo == "AN" ? "DI" : "NC", a);
            note.cdc_codigo = "01";
            note.refundMode = a.tdo == "AN";
            const NoteSaveResult r = SaveNoteOnAccount(ctx(), note, kToday, kNow, QTime(9, 5), {});
            return {note.doc.tdo_codigo, r.number};
        }
        case Window::Queue: {
            queued({.monto = a.amount,
                    .lines = {QueuedLine{.pag = a.pag, .capital = a.amount, .pending = a.pag == "INI" ? "500" : "100",
                                         .tdo = a.tdo, .number = a.number}}});
            db().execute("UPDATE transaccion_cxc_cola SET mon_codigo = ?, mon_tasa = ?", {a.currency, a.rate});
            Receipt receipt = document("RI", a);
            receipt.queued = {"RP", 1};
            const ReceiptSaveResult r = SaveReceipt(ctx(), receipt, settings, kToday, kNow, QTime(9, 5), {});
            EXPECT_EQ(PostReceiptForPrint(ctx(), "RI", r.number), "");
            EXPECT_EQ(queuedState("RP", 1), "A");
            return {"RI", r.number};
        }
        case Window::Receipt: {
            const ReceiptSaveResult r = SaveReceipt(ctx(), document("RI", a), settings, kToday, kNow, QTime(9, 5), {});
            EXPECT_EQ(PostReceiptForPrint(ctx(), "RI", r.number), "");
            return {"RI", r.number};
        }
        }
        return {};
    }

    Money owed()
    {
        return Money::fromVariant(db().scalar("SELECT clt_balance FROM clientes WHERE clt_codigo = 'C1'"));
    }

    // The debit-side invoices' instalments in pesos, each at the rate it was booked at.
    Money countedRows()
    {
        Money total;
        for (const Row& r : db().rows("SELECT cxc_balance, mon_tasa FROM transacciones_cxc WHERE tdo_codigo = 'FC'"))
            total += Money::fromDouble(r.money("cxc_balance").toDouble() * r.number("mon_tasa"), Rounding::RoundTo2Decimals());
        return total;
    }

    Money downPayment()
    {
        return Money::fromVariant(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'AN'"));
    }

    QList<Row> journal(const std::pair<QString, qint64>& key)
    {
        return db().rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM transacciones_cxc_contable "
                         "WHERE tdo_codigo = ? AND cxc_codigo = ?",
                         {key.first, key.second});
    }

    ReceivableRuleSettings settings;
};

// After each save and posting the journal balances in pesos, what the customer owes
// moves exactly as the invoices' instalments it counts and as the journal's receivable
// side, and the company's recount gives the same figure. A receipt keeps its journal
// as built: at another rate its receivable side is the receipt's pesos. Refunding a
// down payment moves its own row and the cash, not what the customer owes nor the
// receivable account.
TEST_P(ReceivableMoney, EveryApplicationMovesTheBalanceAsItsRowsAndJournal)
{
    const struct {
        Window window;
        Document document;
        const char* owedChange;      // what the customer owes moves by, in pesos
        const char* receivableSide;  // the journal's credit less debit on the receivable account
        QList<const char*> exchange; // the exchange-difference line: debit, credit
    } cases[] = {
        {Window::Receipt, Document::PesoInvoice, "-400", "400", {}},
        {Window::Receipt, Document::DollarAtItsRate, "-585", "585", {}},
        {Window::Receipt, Document::DollarAtAnotherRate, "-585", "600", {}},
        {Window::Receipt, Document::DownPayment, "-200", "200", {}},
        {Window::Note, Document::PesoInvoice, "-400", "400", {}},
        {Window::Note, Document::DollarAtItsRate, "-585", "585", {}},
        {Window::Note, Document::DollarAtAnotherRate, "-585", "585", {"0", "15"}},
        {Window::Note, Document::DownPayment, "0", "0", {}},
        {Window::Queue, Document::PesoInvoice, "-400", "400", {}},
        {Window::Queue, Document::DollarAtItsRate, "-585", "585", {}},
        {Window::Queue, Document::DollarAtAnotherRate, "-585", "600", {}},
        {Window::Queue, Document::DownPayment, "-200", "200", {}},
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("window %1, document %2").arg(int(c.window)).arg(int(c.document));
        SCOPED_TRACE(name.toStdString());
        documents();
        const Money owedBefore = owed();
        const Money rowsBefore = countedRows();
        const Money downPaymentBefore = downPayment();
        const Applied a = applied(c.window, c.document);

        std::pair<QString, qint64> key;
        try {
            key = apply(c.window, a);
        } catch (const UserError& e) {
            ADD_FAILURE() << e.text().toStdString();
            continue;
        }

        Money debit, credit, receivable;
        QList<Money> exchange;
        for (const Row& r : journal(key)) {
            debit += r.money("tdc_debito");
            credit += r.money("tdc_credito");
            if (r.text("cat_codigo") == "1100")
                receivable += r.money("tdc_credito") - r.money("tdc_debito");
            if (r.text("cat_codigo") == "7100")
                exchange << r.money("tdc_debito") << r.money("tdc_credito");
        }
        EXPECT_FALSE(debit.isZero());
        EXPECT_EQ(debit, credit) << "the journal balances in pesos";
        EXPECT_EQ(receivable, M(c.receivableSide));
        QList<Money> expectedExchange;
        for (const char* amount : c.exchange)
            expectedExchange << M(amount);
        EXPECT_EQ(exchange, expectedExchange);

        EXPECT_EQ(owed() - owedBefore, M(c.owedChange));
        EXPECT_EQ(countedRows() - rowsBefore, M(c.owedChange)) << "the rows the balance counts";
        if (c.document == Document::DownPayment && c.window == Window::Note) {
            // What the down payment falls by leaves the drawer and the journal's cash.
            EXPECT_EQ(downPayment(), downPaymentBefore - M(a.amount));
            EXPECT_EQ(Money::fromVariant(db().scalar("SELECT trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = 'DI'")),
                      M(a.amount));
            Money cash;
            for (const Row& r : journal(key))
                if (r.text("cat_codigo") == "1000")
                    cash += r.money("tdc_credito") - r.money("tdc_debito");
            EXPECT_EQ(cash, M(a.amount));
        } else
            EXPECT_EQ(downPayment(), downPaymentBefore);

        const Money stored = owed();
        RecomputeCustomerBalances(db());
        EXPECT_EQ(owed(), stored) << "the recount agrees";
    }
}

// A credit note's line on FC-100 "01" (owing 1,000.00) typed as a clerk does: the
// document, then "Cargo", "Descto" and "Aplicado" 100.00, with "Neto Aplicar" the
// applied total ("Aplicado" + "Cargo" − "Descto" on a line with a charge). The line's
// "Balance Actual", the instalment, what the customer owes and the journal's
// receivable side move by one figure: "Aplicado", plus "Descto" when there is no
// charge (a discount with a charge comes off the charge).
TEST_P(ReceivableMoney, ACreditNoteLineWithChargeAndDiscountMovesOneFigure)
{
    const struct {
        const char* name;
        const char* charge;
        const char* discount;
        const char* net;
        const char* settled;  // what the instalment, the balance and the receivable fall by
    } cases[] = {
        {"neither", "0", "0", "100", "100"},
        {"charge", "50", "0", "150", "100"},
        {"discount", "0", "20", "100", "120"},
        {"charge and discount", "50", "20", "130", "100"},
        {"discount as large as the charge", "20", "20", "100", "100"},
    };
    const std::optional<NoteType> type = ReadNoteType(ctx(), "NC");
    ASSERT_TRUE(type);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        documents();
        const Money owedBefore = owed();

        NoteOnAccount note;
        note.doc = document("NC", applied(Window::Note, Document::PesoInvoice));
        note.cdc_codigo = "01";
        note.doc.lines = {ReceiptLine{}};
        note.doc.net = M(c.net);
        NoteAmountLeft(note, *type);
        ReceiptLine& line = note.doc.lines[0];
        try {
            line.tdo_codigo = "FC";
            NoteCellLeft(ctx(), note, *type, 0, NoteColType, "FC");
            line.cxc_codigo = "100";
            NoteCellLeft(ctx(), note, *type, 0, NoteColNumber, "100");
            line.pag_codigo = "01";
            NoteCellLeft(ctx(), note, *type, 0, NoteColInstalment, "01");
            line.lateFeeCollected = M(c.charge);
            NoteCellLeft(ctx(), note, *type, 0, NoteColCharge, c.charge);
            line.capitalDiscount = M(c.discount);
            NoteCellLeft(ctx(), note, *type, 0, NoteColDiscount, c.discount);
            line.capital = M("100");
            NoteCellLeft(ctx(), note, *type, 0, NoteColApplied, "100");
        } catch (const UserError& e) {
            ADD_FAILURE() << e.text().toStdString();
            continue;
        }
        EXPECT_EQ(note.doc.applied, M(c.net));
        EXPECT_EQ(line.balanceAfter, M("1000") - M(c.settled)) << "the screen's \"Balance Actual\"";

        const NoteSaveResult r = SaveNoteOnAccount(ctx(), note, kToday, kNow, QTime(9, 5), {});
        EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FC' "
                                                 "AND cxc_codigo = 100 AND pag_codigo = '01'")),
                  M("1000") - M(c.settled));
        EXPECT_EQ(Money::fromVariant(db().scalar("SELECT dcc_balance_actual FROM transacciones_cxc_detalle "
                                                 "WHERE tdo_codigo = 'NC' AND cxc_codigo = ?",
                                                 {r.number})),
                  M("1000") - M(c.settled));
        EXPECT_EQ(owed() - owedBefore, -M(c.settled));
        Money debit, credit, receivable;
        for (const Row& j : journal({"NC", r.number})) {
            debit += j.money("tdc_debito");
            credit += j.money("tdc_credito");
            if (j.text("cat_codigo") == "1100")
                receivable += j.money("tdc_credito") - j.money("tdc_debito");
        }
        EXPECT_EQ(debit, credit) << "the journal balances";
        EXPECT_EQ(receivable, M(c.settled));
        const Money stored = owed();
        RecomputeCustomerBalances(db());
        EXPECT_EQ(owed(), stored) << "the recount agrees";
    }
}

// Only a credit note's line on an invoice takes a charge or a discount, and its discount
// may not exceed its charge: refused in the grid's cell and again at the save, naming
// the column, with nothing written.
TEST_P(ReceivableMoney, ChargesAndDiscountsOnlyOnACreditNoteLine)
{
    type("ND", "ND", "D");
    db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'S', tdo_ind_cuadre_caja = 'S', "
                 "tdo_secuencia_auto = 'S', tdo_ediario_banco = 'E', tdo_autorizar = 'N', cat_codigo = '4100' "
                 "WHERE tdo_codigo = 'ND'");
    db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                           {"tdo_codigo", "ND"}, {"tdo_secuencia", 0},
                                                           {"sdl_estado", "A"}});
    const struct {
        const char* name;
        QString noteType;
        Document document;
        const char* charge;
        const char* discount;
        int column;
        QString expected;
    } cases[] = {
        {"discount above the charge", "NC", Document::PesoInvoice, "10", "20", NoteColDiscount,
         "El descuento no puede ser mayor que el cargo."},
        {"charge on a debit note", "ND", Document::PesoInvoice, "50", "0", NoteColCharge,
         "La columna \"Cargo\" no aplica a una nota de débito: déjela en 0.00."},
        {"discount on a debit note", "ND", Document::PesoInvoice, "0", "20", NoteColDiscount,
         "La columna \"Descto\" no aplica a una nota de débito: déjela en 0.00."},
        {"charge on a refund", "DI", Document::DownPayment, "50", "0", NoteColCharge,
         "La columna \"Cargo\" no aplica a una devolución de inicial: déjela en 0.00."},
        {"discount on a refund", "DI", Document::DownPayment, "0", "20", NoteColDiscount,
         "La columna \"Descto\" no aplica a una devolución de inicial: déjela en 0.00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        documents();
        const std::optional<NoteType> type = ReadNoteType(ctx(), c.noteType);
        ASSERT_TRUE(type);
        NoteOnAccount note;
        note.doc = document(c.noteType, applied(Window::Note, c.document));
        note.cdc_codigo = "01";
        note.refundMode = c.noteType == "DI";
        ReceiptLine& line = note.doc.lines[0];
        line.lateFeeCollected = M(c.charge);
        line.capitalDiscount = M(c.discount);
        note.doc.net = note.doc.applied = NoteAppliedTotal(note);

        try {
            NoteCellLeft(ctx(), note, *type, 0, c.column, c.column == NoteColCharge ? c.charge : c.discount);
            ADD_FAILURE() << "the cell was accepted";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), c.expected);
            EXPECT_EQ(e.focus(), QString::number(c.column));
        }
        try {
            SaveNoteOnAccount(ctx(), note, kToday, kNow, QTime(9, 5), {});
            ADD_FAILURE() << "the note was saved";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), c.expected);
        }
        EXPECT_FALSE(db().scalar("SELECT 1 FROM transacciones_cxc WHERE tdo_codigo = ?", {c.noteType}).isValid());
        EXPECT_FALSE(db().scalar("SELECT 1 FROM cuadre_caja_detalle").isValid());
    }
}

// "Neto Aplicar" typed again after the lines (no cell left since): the save takes the
// applied total from the lines and refuses an amount of 0 or less, or one that differs
// from that total, before anything is written; a refunded down payment keeps its
// balance and its drawer takes nothing.
TEST_P(ReceivableMoney, TheAmountChangedAfterTheLinesIsCheckedAtTheSave)
{
    const struct {
        const char* name;
        Document document;
        const char* net;
        QString expected;
    } cases[] = {
        {"credit note, zero", Document::PesoInvoice, "0", "Debe especificar un neto a aplicar."},
        {"credit note, minus zero", Document::PesoInvoice, "-0", "Debe especificar un neto a aplicar."},
        {"credit note, below its lines", Document::PesoInvoice, "399.99", "El monto aplicado es mayor al neto a aplicar."},
        {"credit note, above its lines", Document::PesoInvoice, "400.01",
         "Verifique el balance pendiente en el neto a aplicar."},
        {"refund, zero", Document::DownPayment, "0", "Debe especificar un neto a aplicar."},
        {"refund, negative", Document::DownPayment, "-50", "Debe especificar un neto a aplicar."},
        {"refund, below its lines", Document::DownPayment, "150", "El monto aplicado es mayor al neto a aplicar."},
        {"refund, above its lines", Document::DownPayment, "250", "Verifique el balance pendiente en el neto a aplicar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        documents();
        const Money downPaymentBefore = downPayment();
        const Applied a = applied(Window::Note, c.document);
        NoteOnAccount note;
        note.doc = document(a.tdo == "AN" ? "DI" : "NC", a);
        note.cdc_codigo = "01";
        note.refundMode = a.tdo == "AN";
        // The totals as the screen left them when the last cell was left.
        note.doc.net = Money::parse(QString::fromLatin1(c.net));
        try {
            SaveNoteOnAccount(ctx(), note, kToday, kNow, QTime(9, 5), {});
            ADD_FAILURE() << "the note was saved";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), c.expected);
            EXPECT_EQ(e.focus(), "editNetoAplicar");
        }
        EXPECT_FALSE(db().scalar("SELECT 1 FROM transacciones_cxc WHERE tdo_codigo = ?", {note.doc.tdo_codigo}).isValid());
        EXPECT_FALSE(db().scalar("SELECT 1 FROM cuadre_caja_detalle").isValid());
        EXPECT_EQ(downPayment(), downPaymentBefore);
    }
}

// An instalment paid in parts stores 0, not a residue of binary floating point, and so
// leaves every list of what is owed; what the customer owes stays at the cent.
TEST_P(ReceivableMoney, AnInstalmentPaidInPartsStoresZero)
{
    db().execute("UPDATE transacciones_cxc SET cxc_monto_original = ?, cxc_balance = ? WHERE tdo_codigo = 'FC' "
                 "AND cxc_codigo = 100 AND pag_codigo = '01'",
                 {M("550").toVariant(), M("550").toVariant()});
    RecomputeCustomerBalances(db());
    const Money owedBefore = owed();
    for (const char* amount : {"333.33", "216.67"}) {
        Applied a = applied(Window::Note, Document::PesoInvoice);
        a.amount = amount;
        apply(Window::Note, a);
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'FC' AND cxc_codigo = 100 "
                          "AND pag_codigo = '01' AND cxc_balance = ?",
                          {0})
                  .toInt(),
              1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'FC' AND cxc_codigo = 100 "
                          "AND pag_codigo = '01' AND cxc_balance > ?",
                          {0})
                  .toInt(),
              0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM clientes WHERE clt_codigo = 'C1' AND clt_balance = ?",
                          {(owedBefore - M("550")).toVariant()})
                  .toInt(),
              1);
}

// Three dollar notes of 33.33 on one instalment of 100.00 dollars, at the rate it was
// booked at: what the customer owes moves each time by the change of the instalment's
// converted balance, so it ends where the company's recount puts it; each journal
// moves the receivable by that figure and puts the cent its own conversion differs by
// on the exchange-difference line.
TEST_P(ReceivableMoney, DollarNotesMoveTheBalanceAsTheRecountConvertsIt)
{
    Money rowsBefore = countedRows();
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Money owedBefore = owed();
        Applied a = applied(Window::Note, Document::DollarAtItsRate);
        a.amount = "33.33";
        const std::pair<QString, qint64> key = apply(Window::Note, a);
        const Money change = owedBefore - owed();
        EXPECT_EQ(rowsBefore - countedRows(), change) << "the rows the balance counts";
        rowsBefore = countedRows();
        Money debit, credit, receivable, exchange;
        for (const Row& r : journal(key)) {
            debit += r.money("tdc_debito");
            credit += r.money("tdc_credito");
            if (r.text("cat_codigo") == "1100")
                receivable += r.money("tdc_credito") - r.money("tdc_debito");
            if (r.text("cat_codigo") == "7100")
                exchange += r.money("tdc_credito") - r.money("tdc_debito");
        }
        EXPECT_EQ(debit, credit) << "the journal balances";
        EXPECT_EQ(receivable, change);
        EXPECT_EQ(receivable + exchange, M("1949.81")) << "the note's own conversion, 33.33 at 58.50";
    }
    const Money stored = owed();
    RecomputeCustomerBalances(db());
    EXPECT_EQ(owed(), stored) << "the recount agrees";
}

QUORBIT_ON_ALL_ENGINES(ReceivableMoney);

// Two workstations on customer C1's documents, each on its own connection and
// session: the other station leaves pending what another window's save leaves
// pending (a sale that takes AN-9 as its advance, a credit return on FC-100), or
// saves a note itself.
class OwedNowAtOnce : public ReceivableMoney {
protected:
    void SetUp() override
    {
        ReceivableMoney::SetUp();
        other = testDatabase().connect();
        otherSession = s;
        // FC-100 was sold with a down payment of 500.00.
        db().insert(BaseTable("facturas_desglose"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                                        {"fac_codigo", 100}, {"fac_inicial", M("500").toVariant()},
                                                        {"fac_anticipo", Money().toVariant()}});
    }

    SessionContext otherStation() { return {*other, otherSession, otherPrompt}; }

public:
    // What the cases of a table arrange.
    void clearSalesAndReturns()
    {
        for (const char* table : {"facturas", "anticipo_aplicado", "devoluciones_ventas"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'RD'");
    }

    // FC-`number` of C1, saved (state 'P') or posted ('A'), taking `amount` of AN-9.
    void saleTakingTheAdvance(qint64 number, const char* amount, const QString& state = "P")
    {
        other->insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                                 {"fac_codigo", number}, {"fac_fecha", kToday}, {"clt_codigo", "C1"},
                                                 {"fac_estado", state}});
        other->insert(BaseTable("anticipo_aplicado"),
                      Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", 9},
                          {"tdo_codigo_referencia", "FC"}, {"cxc_codigo_referencia", number}, {"ana_estado", "P"},
                          {"ana_fecha", kToday}, {"clt_codigo", "C1"}, {"ana_monto", M(amount).toVariant()},
                          {"cxc_pendiente", M("500").toVariant()}});
    }

    // Credit return DV-`number` on FC-100 of `net`, pending ('P') or posted ('A'); with a
    // refund receipt number, its refund receipt gives the down payment back.
    void creditReturn(qint64 number, const char* net, qint64 refundReceipt = 0, const QString& state = "P")
    {
        other->insert(BaseTable("devoluciones_ventas"),
                      Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", number},
                          {"dev_fecha", kToday}, {"clt_codigo", "C1"}, {"tdo_codigo_referencia", "FC"},
                          {"fac_codigo_referencia", 100}, {"dev_estado", state}, {"dev_neto", M(net).toVariant()},
                          {"cxc_codigo", refundReceipt}, {"tdo_codigo_recibo", refundReceipt > 0 ? "RD" : ""}});
        // Its refund receipt gives back the invoice's down payment of 500.00.
        if (refundReceipt > 0)
            other->insert(BaseTable("transacciones_cxc"),
                          Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RD"},
                              {"cxc_codigo", refundReceipt}, {"cxc_item", 1}, {"clt_codigo", "C1"},
                              {"cxc_monto_original", M("500").toVariant()}, {"cxc_balance", M("500").toVariant()},
                              {"cxc_estado", "A"}});
    }

protected:
    // A down-payment refund "DI" of `amount` on AN-9.
    NoteOnAccount refund(const char* amount)
    {
        NoteOnAccount note;
        note.doc = document("DI", {"AN", 9, "INI", "DOP", 1, amount});
        note.cdc_codigo = "01";
        note.refundMode = true;
        return note;
    }

    // The refusal of a save; empty when it went through.
    template <class F>
    QString refusalOf(SessionContext station, F f)
    {
        try {
            f();
        } catch (const UserError& e) {
            EXPECT_FALSE(station.db.inTransaction());
            return e.text();
        }
        return {};
    }

    QStringList written()
    {
        QStringList out;
        for (const char* table : {"transacciones_cxc", "transacciones_cxc_detalle", "cuadre_caja_detalle"})
            out << QString::number(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong());
        out << downPayment().toText(2);
        return out;
    }

    std::unique_ptr<Database> other;
    Session otherSession;
    ScriptedPrompt otherPrompt;
};

// A sale saved first on the other station takes AN-9 (500.00) as its advance: the
// down-payment refund's "Grabar" reads what the advance holds now and refuses more,
// naming it, nothing written; a posted sale's rows and what is left are let through.
TEST_P(OwedNowAtOnce, ARefundOfADownPaymentSeesThePendingSaleThatTakesIt)
{
    const struct {
        const char* name;
        const char* sale;
        QString saleState;
        const char* refund;
        QString refusal;
    } cases[] = {
        {"the sale takes it all", "500", "P", "500",
         "STOP!!! El pagaré INI del documento AN-9 debe ahora 0.00; la nota le aplica 500.00."},
        {"the sale takes 300.00", "300", "P", "250",
         "STOP!!! El pagaré INI del documento AN-9 debe ahora 200.00; la nota le aplica 250.00."},
        {"what the sale leaves", "300", "P", "200", ""},
        {"a posted sale's rows count in the balance alone", "500", "A", "500", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        documents();
        clearSalesAndReturns();
        saleTakingTheAdvance(5, c.sale, c.saleState);
        const QStringList before = written();
        const QString refused = refusalOf(ctx(), [&] { SaveNoteOnAccount(ctx(), refund(c.refund), kToday, kNow, QTime(9, 5), {}); });
        EXPECT_EQ(refused, c.refusal);
        if (!c.refusal.isEmpty())
            EXPECT_EQ(written(), before);
        else
            EXPECT_EQ(downPayment(), M("500") - M(c.refund));
    }
}

// The refund saved first on the other station, posted at once or left pending: a sale
// that then applies AN-9 is refused at its save's check, the advance cell proposes
// only what is left, and a sale within it goes through; the sale's own rows (a sale
// saved again) are left out of what the advance holds.
TEST_P(OwedNowAtOnce, ASaleOfTheAdvanceSeesTheRefundSavedBeforeIt)
{
    for (const bool posted : {true, false}) {
        SCOPED_TRACE(posted ? "refund posted" : "refund pending");
        documents();
        clearSalesAndReturns();
        db().execute("UPDATE tipos_documentos SET tdo_autorizar = ? WHERE tdo_codigo = 'DI'", {posted ? "N" : "S"});
        SaveNoteOnAccount(otherStation(), refund("200"), kToday, kNow, QTime(9, 5), {});

        const QString refused = refusalOf(ctx(), [&] {
            CheckAdvancesWithinHeld(ctx(), "FC", 6, {{"01", "AN", 9, M("500"), M("500")}});
        });
        EXPECT_EQ(refused, "STOP!!! El anticipo AN-9 tiene ahora 300.00; la factura FC-6 le aplica 500.00.");
        EXPECT_NO_THROW(CheckAdvancesWithinHeld(ctx(), "FC", 6, {{"01", "AN", 9, M("300"), M("300")}}));

        QList<AppliedAdvance> advances{{"01", "AN", 0, Money(), Money()}};
        CheckAdvanceNumberLeave(ctx(), "C1", advances, 0, "9", M("967.60"));
        EXPECT_EQ(advances.at(0).amount, M("300"));
        EXPECT_EQ(advances.at(0).maximum, M("300"));

        // FC-6 saved with 300.00 of it; saved again, its own rows are not counted twice.
        saleTakingTheAdvance(6, "300");
        EXPECT_NO_THROW(CheckAdvancesWithinHeld(ctx(), "FC", 6, {{"01", "AN", 9, M("300"), M("300")}}));
        advances = {{"01", "AN", 0, Money(), Money()}};
        EXPECT_EQ(refusalOf(ctx(), [&] { CheckAdvanceNumberLeave(ctx(), "C1", advances, 0, "9", M("967.60")); }),
                  "Este documento no tiene balance pendiente por aplicar.");
        CheckAdvanceNumberLeave(ctx(), "C1", advances, 0, "9", M("967.60"), Qt::CaseSensitive, "FC", 6);
        EXPECT_EQ(advances.at(0).amount, M("300"));
    }
}

// What FC-100's instalments (01: 1,000.00; INI: 500.00) hold with credit returns on
// the invoice: a pending one counts what its posting would credit, from the last
// instalment back and never the down payment, its net less the down payment its
// refund receipt gives back; a posted one counts in the balance alone, and the return
// being saved is left out.
TEST_P(OwedNowAtOnce, APendingCreditReturnCountsWhatItsPostingWouldCredit)
{
    const struct {
        const char* name;
        std::function<void(OwedNowAtOnce&)> arrange;
        const char* first;  // instalment 01
        const char* downPayment;
        qint64 saving = 0;  // the return DV being saved
    } cases[] = {
        {"none", [](OwedNowAtOnce&) {}, "1000", "500"},
        {"a pending return of 400.00", [](OwedNowAtOnce& t) { t.creditReturn(1, "400"); }, "600", "500"},
        {"a pending return beyond the instalments", [](OwedNowAtOnce& t) { t.creditReturn(1, "1500"); }, "0", "500"},
        {"its refund receipt gives the down payment back", [](OwedNowAtOnce& t) { t.creditReturn(1, "1300", 7); }, "200", "500"},
        {"two pending returns", [](OwedNowAtOnce& t) { t.creditReturn(1, "600"); t.creditReturn(2, "600"); }, "0", "500"},
        {"a posted return", [](OwedNowAtOnce& t) { t.creditReturn(1, "400", 0, "A"); }, "1000", "500"},
        {"the return being saved", [](OwedNowAtOnce& t) { t.creditReturn(1, "400"); }, "1000", "500", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSalesAndReturns();
        c.arrange(*this);
        EXPECT_EQ(InstalmentOwedNow(ctx(), "FC", 100, "01", "DV", c.saving), M(c.first));
        EXPECT_EQ(InstalmentOwedNow(ctx(), "FC", 100, "INI", "DV", c.saving), M(c.downPayment));
    }
}

// A credit return of 400.00 on FC-100 saved on the other station and not posted yet:
// a receipt of the whole instalment 01 is refused at its save, naming what the
// instalment owes now, nothing written; the receipt of what is left is saved and
// posted, and once the return posts nothing is left to credit beyond the balance.
TEST_P(OwedNowAtOnce, AReceiptSeesAPendingCreditReturnOnItsInvoice)
{
    creditReturn(1, "400");
    const QStringList before = written();
    EXPECT_EQ(refusalOf(ctx(), [&] { apply(Window::Receipt, {"FC", 100, "01", "DOP", 1, "1000"}); }),
              "STOP!!! El pagaré 01 del documento FC-100 debe ahora 600.00; el recibo le aplica 1,000.00.");
    EXPECT_EQ(written(), before);

    apply(Window::Receipt, {"FC", 100, "01", "DOP", 1, "600"});
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FC' "
                                             "AND cxc_codigo = 100 AND pag_codigo = '01'")),
              M("400"))
        << "what the return credits at its posting";
}

// What the instalments a save takes owe now is read for them all at once: checking
// 204 instalments (FC-100's two, FC-200's, AN-9's and ten of each of FC-300 to FC-319,
// whose first five invoices carry five posted receipts and a pending one) runs the
// statements that checking two instalments of the same types runs (FC-100 01 and
// AN-9's: the stored rows are read once for each type), and each figure is the one the
// instalment reads alone, with a pending credit return on FC-100 and a pending sale
// taking AN-9 among what they count.
TEST_P(OwedNowAtOnce, TheInstalmentsOfASaveAreReadTogether)
{
    const auto code = [](int item) { return QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0')); };
    for (int n = 0; n < 20; ++n)
        for (int item = 1; item <= 10; ++item)
            receivable({.number = 300 + n, .item = item, .pag = code(item)});
    for (int receipt = 1; receipt <= 6; ++receipt) {
        const bool pending = receipt == 6;
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 500 + receipt},
                        {"cxc_item", 1}, {"clt_codigo", "C1"}, {"cxc_estado", pending ? "P" : "A"}});
        int line = 0;
        for (int n = 0; n < 5; ++n)
            for (int item = 1; item <= 10; ++item)
                db().insert(BaseTable("transacciones_cxc_detalle"),
                            Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"},
                                {"cxc_codigo", 500 + receipt}, {"dcc_item", ++line}, {"tdo_codigo_referencia", "FC"},
                                {"cxc_codigo_referencia", 300 + n}, {"pag_codigo_referencia", code(item)},
                                {"dcc_monto", M("1").toVariant()}, {"dcc_descuento", Money().toVariant()},
                                {"dcc_estado", pending ? "P" : "A"}});
    }
    creditReturn(1, "400");
    saleTakingTheAdvance(5, "300");

    const QList<InstalmentTake> two{{"FC", "100", "01", M("1")}, {"AN", "9", "INI", M("1")}};
    QList<InstalmentTake> all{{"FC", "100", "01", M("1")}, {"FC", "100", "INI", M("1")}, {"AN", "9", "INI", M("1")},
                              {"FC", "200", "01", M("1")}};
    for (int n = 0; n < 20; ++n)
        for (int item = 1; item <= 10; ++item)
            all << InstalmentTake{"FC", QString::number(300 + n), code(item), M("1")};
    const auto statements = [&](const QList<InstalmentTake>& takes) {
        const quint64 before = db().statementsRun();
        CheckTakesWithinOwed(ctx(), takes, "RI", 0, "el recibo");
        return db().statementsRun() - before;
    };
    EXPECT_EQ(statements(all), statements(two));

    const QList<Money> together = InstalmentsOwedNow(ctx(), all, "RI", 0);
    ASSERT_EQ(together.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(together[i],
                  InstalmentOwedNow(ctx(), all[i].tdo_codigo, all[i].cxc_codigo.toLongLong(), all[i].pag_codigo, "RI", 0))
            << qPrintable(all[i].tdo_codigo + "-" + all[i].cxc_codigo + " " + all[i].pag_codigo);
    EXPECT_EQ(together[0], M("600")) << "FC-100 01 less what the pending return credits";
    EXPECT_EQ(together[2], M("200")) << "AN-9 less what the pending sale takes";
    EXPECT_EQ(together[4], M("99")) << "FC-300 01 less the pending receipt";
    EXPECT_EQ(together.last(), M("100")) << "FC-319 10: nothing pending";
}

// What the instalments and advances of a save hold now is read from those documents,
// by what refers to them, and never from the location's or the company's pending work
// by its state, on SQLite, which plans without statistics: no statement searches by a
// state or scans a table.
TEST_P(OwedNowAtOnce, TheFigureStartsFromTheDocumentsTheSaveTakes)
{
    if (db().engine() != Engine::SQLite)
        GTEST_SKIP() << "the plans are SQLite's";
    creditReturn(3, "100");
    saleTakingTheAdvance(5, "100");
    RecordedStatements recorded(db());
    const QList<Money> owed = InstalmentsOwedNow(ctx(), {{"FC", "100", "01", M("1")}, {"AN", "9", "", M("1")}}, "RI", 0);
    ASSERT_EQ(owed.size(), 2);
    const QList<StatementPlan> plans = recorded.plans();
    ASSERT_GE(plans.size(), 5);
    for (const StatementPlan& p : plans)
        for (const QString& line : p.plan)
            EXPECT_FALSE(line.contains("_estado=") || line.startsWith("SCAN"))
                << line.toStdString() << "\n" << p.sql.toStdString();
}

QUORBIT_ON_ALL_ENGINES(OwedNowAtOnce);

}  // namespace
