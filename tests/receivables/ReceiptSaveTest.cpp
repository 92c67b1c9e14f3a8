#include "receivables/ReceiptSave.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"
#include "support/DrawerShiftRows.h"

#include <QThread>
#include <thread>

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QDate kReceiptDate(2025, 3, 1);
const QTime kNow(10, 20, 30);

// Invoice FC-100 of customer C1 with two instalments of 100.00 (due 10/01 and 10/02),
// an open drawer "01" in shift "T7", the company's cash form "EF" (billing parameters),
// and counters for the receipt types: "RI" (income receipt, counts in the drawer), "OI"
// (other income) and "FT2" (credit-side invoice).
class ReceiptSave : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        type("OI", "OI", "C");
        for (const QString code : {"RI", "OI", "FT2"}) {
            db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ?, tdo_secuencia_auto = ? WHERE "
                         "tdo_codigo = ?",
                         {"S", "S", code});
            db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"},
                                                                   {"loc_codigo", "01"},
                                                                   {"tdo_codigo", code},
                                                                   {"tdo_secuencia", 0},
                                                                   {"sdl_estado", "A"}});
        }
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "T7"}});
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"par_fpa_codigo", "EF"}});
        receivable({.pag = "01", .due = QDate(2025, 1, 10)});
        receivable({.item = 2, .pag = "02", .due = QDate(2025, 2, 10)});
        prompt.watch(db());
        receipt = base();
    }

    static ReceiptLine Line(const QString& pag, const char* capital, const char* fee = "0")
    {
        ReceiptLine l;
        l.tdo_codigo = "FC";
        l.cxc_codigo = "100";
        l.pag_codigo = pag;
        l.fecha_vence = pag == "01" ? QDate(2025, 1, 10) : QDate(2025, 2, 10);
        l.balance = M("100");
        l.lateFee = M(fee);
        l.lateFeeCollected = M(fee);
        l.capital = M(capital);
        l.balanceAfter = M("100") - M(capital);
        l.mon_codigo = "DOP";
        return l;
    }

    static Receipt base()
    {
        Receipt r;
        r.tdo_codigo = "RI";
        r.cxc_fecha = kReceiptDate;
        r.clt_codigo = "C1";
        r.clt_nombre = "CLIENTE UNO";
        r.cob_codigo = "COB1";
        r.ven_codigo = "V1";
        r.caj_codigo = "01";
        r.mon_codigo = "DOP";
        r.mon_tasa = 1;
        r.lines = {Line("01", "100"), Line("02", "40")};
        r.net = M("140");
        r.applied = M("140");
        return r;
    }

    ReceiptSaveResult save(const ReceiptSaveHook& hook = {})
    {
        return SaveReceipt(ctx(), receipt, settings, kReceiptDate, kNow, QTime(9, 5), hook);
    }

    // The text of the refusal that stopped the save; a save that went through fails.
    QString refusal(const ReceiptSaveHook& hook = {})
    {
        try {
            save(hook);
        } catch (const UserError& e) {
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "the save went through";
        return {};
    }

    int count(const QString& table, const QString& type = "RI")
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + " WHERE tdo_codigo = ?", {type}).toInt();
    }

    int rowsOfReceipts()
    {
        return count("transacciones_cxc", "RI") + count("transacciones_cxc", "OI") + count("transacciones_cxc_detalle")
               + count("mora_nocobrada_recibo") + count("cuadre_caja_detalle", "RI") + count("cuadre_caja_detalle", "OI")
               + db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt();
    }

    int counter(const QString& type = "RI")
    {
        return db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {type}).toInt();
    }

    QList<Row> lines()
    {
        return db().rows("SELECT dcc_item, pag_codigo_referencia, dcc_monto, dcc_capital_pagado, dcc_interes_pagado, "
                         "dcc_balance_factura, dcc_balance_actual, dcc_estado FROM transacciones_cxc_detalle "
                         "WHERE tdo_codigo = ? ORDER BY dcc_item",
                         {"RI"});
    }

    QList<Row> audit() { return db().rows("SELECT proceso, tdo_codigo, numero, comentario FROM proceso_ejecutado ORDER BY id"); }

    Receipt receipt;
    ReceivableRuleSettings settings;
};

TEST_P(ReceiptSave, ANewReceiptStoresItsHeaderLinesDrawerMovementAndAudit)
{
    const ReceiptSaveResult r = save();
    EXPECT_EQ(r.number, 1);
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.turno, "T7");
    EXPECT_EQ(receipt.cxc_codigo, "") << "the receipt given is not changed";

    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?",
                                          {"RI", 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("cxc_estado"), "P");
    EXPECT_EQ(h->integer("cxc_item"), 1);
    EXPECT_EQ(h->text("clt_codigo"), "C1");
    EXPECT_EQ(h->date("cxc_fecha"), kReceiptDate);
    EXPECT_EQ(h->money("cxc_monto_original"), M("140"));
    EXPECT_EQ(h->money("cxc_monto_pagado"), M("140"));
    EXPECT_EQ(h->money("cxc_balance"), M("0"));
    EXPECT_EQ(h->text("cxc_autorizada"), "S");
    EXPECT_EQ(h->text("cxc_ind_impresa"), "N");
    EXPECT_EQ(h->text("cxc_entrada_generada"), "N");
    EXPECT_EQ(h->text("usr_codigo_add"), "CAJERO");
    EXPECT_EQ(h->date("fecha_add"), kReceiptDate);
    EXPECT_EQ(h->text("caj_codigo"), "01");

    const QList<Row> stored = lines();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].text("pag_codigo_referencia"), "01");
    EXPECT_EQ(stored[0].money("dcc_capital_pagado"), M("100"));
    EXPECT_EQ(stored[0].money("dcc_interes_pagado"), M("0"));
    EXPECT_EQ(stored[0].money("dcc_balance_factura"), M("100")) << "200 owed on the invoice, less 100";
    EXPECT_EQ(stored[1].money("dcc_monto"), M("40"));
    EXPECT_EQ(stored[1].money("dcc_balance_factura"), M("60")) << "the line before's balance, less 40";
    EXPECT_EQ(stored[1].money("dcc_balance_actual"), M("60"));
    EXPECT_EQ(stored[1].text("dcc_estado"), "P");

    const std::optional<Row> m = db().row("SELECT * FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?",
                                          {"RI", 1});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->money("trs_monto"), M("140"));
    EXPECT_EQ(m->text("fpa_codigo"), "EF") << "the company's cash form, as a note's cash";
    EXPECT_EQ(m->text("ccd_turno"), "T7");
    EXPECT_EQ(m->text("trs_hora"), "0905");
    EXPECT_EQ(m->text("cliente_suplidor_beneficiario"), "CLIENTE UNO");

    const QList<Row> a = audit();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].text("proceso"), "insertando");
    EXPECT_EQ(a[0].text("numero"), "1");
    EXPECT_EQ(a[0].text("comentario"), "Cliente: C1 CLIENTE UNO");
}

// Each invoice's lines count down from that invoice's own balance.
TEST_P(ReceiptSave, EachInvoiceGetsItsOwnDocumentBalance)
{
    receivable({.number = 101, .balance = "300"});
    ReceiptLine other = Line("01", "50");
    other.cxc_codigo = "101";
    receipt.lines = {Line("01", "100"), Line("02", "40"), other};
    receipt.net = receipt.applied = M("190");
    save();
    QList<Money> balances;
    for (const Row& r : lines())
        balances << r.money("dcc_balance_factura");
    EXPECT_EQ(balances, (QList<Money>{M("100"), M("60"), M("250")}));
}

// A receipt saved again with one line less keeps its number and drops the stale line.
TEST_P(ReceiptSave, ASecondSaveRewritesAndRemovesSurplusLines)
{
    save();
    receipt.cxc_codigo = "1";
    receipt.lines = {Line("01", "90")};
    receipt.net = receipt.applied = M("90");
    const ReceiptSaveResult r = save();
    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(counter(), 1);
    const QList<Row> stored = lines();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].money("dcc_monto"), M("90"));
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = ?", {"RI"})),
              M("90"));
    EXPECT_EQ(audit().last().text("proceso"), "modificacion");
}

// A receipt is saved again while the drawer shift of its movement is open; once that
// shift is closed, saving it again is refused and the shift and the receipt stay as
// they were.
TEST_P(ReceiptSave, AReceiptOfAClosedShiftIsNotSavedAgain)
{
    save();
    receipt.cxc_codigo = "1";
    RecordShiftOfDocument(db(), "RI", 1, "A");
    receipt.lines = {Line("01", "90")};
    receipt.net = receipt.applied = M("90");
    save();

    db().execute("DELETE FROM cuadre_caja_moneda");
    RecordShiftOfDocument(db(), "RI", 1, "C");
    const QStringList tables{"transacciones_cxc", "transacciones_cxc_detalle", "cuadre_caja_detalle",
                             "cuadre_caja_moneda", "proceso_ejecutado"};
    const QStringList closed = EveryRow(db(), tables);
    receipt.lines = {Line("01", "80")};
    receipt.net = receipt.applied = M("80");
    EXPECT_EQ(refusal(), "El turno de caja de este documento ya fue cerrado: no puede modificarse.");
    EXPECT_EQ(EveryRow(db(), tables), closed);
}

TEST_P(ReceiptSave, AReceiptNoLongerPendingIsRefusedAndKept)
{
    save();
    db().execute("UPDATE transacciones_cxc SET cxc_estado = ? WHERE tdo_codigo = ?", {"A", "RI"});
    receipt.cxc_codigo = "1";
    receipt.lines = {Line("01", "90")};
    receipt.net = receipt.applied = M("90");
    EXPECT_EQ(refusal(), "STOP!!! Esta transacción ha cambiado de Status: A");
    EXPECT_EQ(lines().size(), 2);
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
}

// A number already used (typed by hand on another receipt) is passed over.
TEST_P(ReceiptSave, TheCounterPassesOverANumberInUse)
{
    application({.number = 1, .headerEstado = "P"});
    EXPECT_EQ(save().number, 2);
    EXPECT_EQ(counter(), 2);
}

struct KindCase {
    const char* type;
    const char* balance;
    const char* paid;
};

// Other income and a credit-side invoice store a header and a drawer movement but no
// application lines; the invoice keeps its net as its open balance.
TEST_P(ReceiptSave, OtherIncomeAndCreditInvoiceWriteNoLines)
{
    for (const KindCase& c : {KindCase{"OI", "0", "75"}, KindCase{"FT2", "75", "0"}}) {
        SCOPED_TRACE(c.type);
        receipt.tdo_codigo = c.type;
        receipt.net = M("75");
        const ReceiptSaveResult r = save();
        const std::optional<Row> h = db().row(
            "SELECT * FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?", {c.type, r.number});
        ASSERT_TRUE(h);
        EXPECT_EQ(h->money("cxc_balance"), M(c.balance));
        EXPECT_EQ(h->money("cxc_monto_pagado"), M(c.paid));
        EXPECT_EQ(h->money("cxc_monto_original"), M("75"));
        if (QString(c.type) == "FT2") {
            EXPECT_EQ(h->date("cxc_fecha_vence"), kReceiptDate) << "a blank due date takes the receipt date";
        }
        EXPECT_EQ(count("transacciones_cxc_detalle", c.type), 0);
        EXPECT_EQ(count("cuadre_caja_detalle", c.type), 1);
    }
}

struct CheckCase {
    const char* name;
    std::function<void(Receipt&)> change;
    const char* text;
};

// Each check refuses before anything is written or numbered.
TEST_P(ReceiptSave, ChecksRefuseBeforeAnythingIsWritten)
{
    const std::vector<CheckCase> cases{
        {"type", [](Receipt& r) { r.tdo_codigo = " "; }, "Debe especificar un tipo de documento."},
        {"unknownType", [](Receipt& r) { r.tdo_codigo = "RI' OR '1'='1"; },
         "Documento no encontrado. Por favor verifique."},
        {"date", [](Receipt& r) { r.cxc_fecha = {}; }, "Debe especificar una fecha."},
        {"customer", [](Receipt& r) { r.clt_codigo = ""; }, "Debe especificar un cliente."},
        {"collector", [](Receipt& r) { r.cob_codigo = ""; }, "Debe especificar un cobrador."},
        {"seller", [](Receipt& r) { r.ven_codigo = ""; }, "Debe especificar un vendedor."},
        {"drawer", [](Receipt& r) { r.caj_codigo = ""; }, "Debe especificar una caja."},
        {"pending", [](Receipt& r) { r.pendingToApply = M("0.01"); },
         "Verifique el balance pendiente en el neto a aplicar."},
        {"nothing", [](Receipt& r) { r.net = r.applied = M("0"); }, "Debe afectar por lo menos una factura."},
        {"currency", [](Receipt& r) { r.mon_codigo = ""; }, "Debe especificar una moneda."},
        {"rate", [](Receipt& r) { r.mon_tasa = 0; }, "Debe especificar una moneda."},
        {"number", [](Receipt& r) { r.cxc_codigo = "1.5"; }, "El número de transacción debe ser un número entero."},
        {"number'", [](Receipt& r) { r.cxc_codigo = "1' OR '1'='1"; },
         "El número de transacción debe ser un número entero."},
        {"closed", [](Receipt&) {}, "Esta caja no está abierta!!!"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        receipt = base();
        c.change(receipt);
        if (QString(c.name) == "closed")
            db().execute("UPDATE caja SET caj_estado = ?", {"C"});
        EXPECT_EQ(refusal(), c.text);
        EXPECT_EQ(rowsOfReceipts(), 0);
        EXPECT_EQ(counter(), 0);
    }
}

TEST_P(ReceiptSave, ATypeNumberedByHandNeedsANumber)
{
    db().execute("UPDATE tipos_documentos SET tdo_secuencia_auto = ? WHERE tdo_codigo = ?", {"N", "RI"});
    EXPECT_EQ(refusal(), "Debe especificar un número de transacción.");
    receipt.cxc_codigo = "55";
    EXPECT_EQ(save().number, 55);
    EXPECT_EQ(counter(), 0);
}

// A type that presents the breakdown is saved with its payment lines, and refused
// without them.
TEST_P(ReceiptSave, ABreakdownWithoutLinesIsRefused)
{
    for (const auto& [column, value, text] :
         {std::tuple{"tdo_presentar_desglose", "S", "Debe especificar las formas de pago del recibo en el desglose."}}) {
        SCOPED_TRACE(column);
        db().execute(QString("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ediario_banco = ?"),
                     {"N", "N"});
        db().execute(QString("UPDATE tipos_documentos SET %1 = ? WHERE tdo_codigo = ?").arg(column), {value, "RI"});
        EXPECT_TRUE(refusal().startsWith(text));
        EXPECT_EQ(rowsOfReceipts(), 0);
    }
}

TEST_P(ReceiptSave, ALineCarryingMoneyWithoutItsKeysStopsTheSave)
{
    receipt.lines[1].pag_codigo = "";
    EXPECT_EQ(refusal(), "STOP!!! Hay campos requeridos que están el blanco.");
    EXPECT_TRUE(prompt.shown.isEmpty()) << "the handler shows the refusal";
    EXPECT_EQ(rowsOfReceipts(), 0);
}

TEST_P(ReceiptSave, AnOpenTransactionIsRefused)
{
    Transaction other(db());
    EXPECT_THROW(save(), UserError);
    other.rollback();
    EXPECT_EQ(rowsOfReceipts(), 0);
}

// Aborted at any point, the save leaves nothing and gives its number back; a retry
// then stores the whole receipt.
TEST_P(ReceiptSave, ASaveAbortedAtAnyPointLeavesNothing)
{
    for (const ReceiptSaveStage at :
         {ReceiptSaveStage::Drawer, ReceiptSaveStage::Number, ReceiptSaveStage::Header, ReceiptSaveStage::Lines,
          ReceiptSaveStage::UncollectedFee, ReceiptSaveStage::DrawerMovement, ReceiptSaveStage::Audit}) {
        SCOPED_TRACE(int(at));
        EXPECT_EQ(refusal([at](ReceiptSaveStage s) {
                      if (s == at)
                          throw UserError("corte");
                  }),
                  "corte");
        EXPECT_EQ(rowsOfReceipts(), 0);
        EXPECT_EQ(counter(), 0);
    }
    EXPECT_EQ(save().number, 1);
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
}

// A second save aborted half-way keeps the first one's rows as they were.
TEST_P(ReceiptSave, AnAbortedReSaveKeepsTheStoredReceipt)
{
    save();
    receipt.cxc_codigo = "1";
    receipt.lines = {Line("01", "90")};
    receipt.net = receipt.applied = M("90");
    refusal([](ReceiptSaveStage s) {
        if (s == ReceiptSaveStage::DrawerMovement)
            throw UserError("corte");
    });
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_monto_original FROM transacciones_cxc WHERE tdo_codigo = ?",
                                             {"RI"})),
              M("140"));
}

struct FeeCase {
    const char* name;
    const char* capital;
    const char* collected;
    int rows;
    const char* left;
};

// A late fee of 5% per period: the first instalment, 50 days overdue, owes 5.00 on its
// 100.00, or 2.50 on the 50.00 a receipt leaves of it.
TEST_P(ReceiptSave, TheUncollectedLateFeeIsRecorded)
{
    settings.chargeLateFees = true;
    settings.lateFeePercent = 5;
    db().execute("DELETE FROM transacciones_cxc WHERE pag_codigo = ?", {"02"});
    for (const FeeCase& c : {FeeCase{"paidInFull", "100", "5", 0, "0"}, FeeCase{"partOfTheFee", "50", "1", 1, "1.50"},
                             FeeCase{"noFee", "50", "0", 1, "2.50"}}) {
        SCOPED_TRACE(c.name);
        // Each case is a receipt of its own on the instalment as stored: the earlier
        // receipt's lines go, or they would take what this one pays.
        db().execute("DELETE FROM transacciones_cxc_detalle WHERE tdo_codigo = ?", {"RI"});
        receipt = base();
        receipt.lines = {Line("01", c.capital, c.collected)};
        receipt.net = receipt.applied = M(c.capital) + M(c.collected);
        const qint64 number = save().number;
        const QList<Row> rows = db().rows("SELECT * FROM mora_nocobrada_recibo WHERE tdo_codigo = ? AND cxc_codigo = ?",
                                          {"RI", number});
        ASSERT_EQ(rows.size(), c.rows);
        if (c.rows) {
            EXPECT_EQ(rows[0].integer("cxc_item"), 1);
            EXPECT_EQ(rows[0].text("pag_codigo_referencia"), "01");
            EXPECT_EQ(rows[0].integer("cxc_codigo_referencia"), 100);
            EXPECT_EQ(rows[0].money("cxc_balance"), M("50"));
            EXPECT_EQ(rows[0].money("cxc_mora_pendiente"), M(c.left));
        }
    }
}

// Every overdue instalment keeps its own row, numbered in the pending list's order
// (type, number, item): an instalment paid in part keeps the fee on what is left, one
// paid in full or not yet due keeps none. Saved again with more paid, the receipt keeps
// only the rows still owed, numbered again from 1.
TEST_P(ReceiptSave, EveryOverdueInstalmentKeepsItsUncollectedFeeAcrossASecondSave)
{
    settings.chargeLateFees = true;
    settings.lateFeePercent = 5;
    receivable({.number = 101, .item = 1, .pag = "01", .balance = "300", .due = QDate(2024, 12, 10)});
    receivable({.number = 101, .item = 2, .pag = "02", .balance = "80", .due = QDate(2025, 1, 25)});
    receivable({.number = 101, .item = 3, .pag = "03", .balance = "100", .due = QDate(2025, 3, 20)});
    receivable({.number = 99, .item = 1, .pag = "01", .balance = "60", .due = QDate(2025, 2, 20)});
    const auto line = [](const char* number, const char* pag, const char* balance, const char* capital,
                         const char* fee) {
        ReceiptLine l = Line(pag, capital, fee);
        l.cxc_codigo = number;
        l.balance = M(balance);
        l.balanceAfter = M(balance) - M(capital);
        return l;
    };
    // Each row as "item document/instalment balance fee".
    const auto stored = [&](qint64 receiptNumber) {
        QStringList out;
        for (const Row& r : db().rows("SELECT * FROM mora_nocobrada_recibo WHERE cia_codigo = ? AND loc_codigo = ? "
                                      "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item",
                                      {"01", "01", "RI", receiptNumber}))
            out << QStringLiteral("%1 %2-%3/%4 %5 %6")
                       .arg(r.integer("cxc_item"))
                       .arg(r.text("tdo_codigo_referencia"))
                       .arg(r.integer("cxc_codigo_referencia"))
                       .arg(r.text("pag_codigo_referencia"), r.money("cxc_balance").toText(2),
                            r.money("cxc_mora_pendiente").toText(2));
        return out;
    };
    const QStringList firstSave{"1 FC-99/01 60.00 3.00", "2 FC-100/01 50.00 1.50", "3 FC-100/02 100.00 5.00",
                                "4 FC-101/01 300.00 15.00", "5 FC-101/02 50.00 2.50"};

    receipt.lines = {line("100", "01", "100", "50", "1"), line("101", "02", "80", "30", "0")};
    receipt.net = receipt.applied = M("81");
    const qint64 number = save().number;
    EXPECT_EQ(stored(number), firstSave);
    const qint64 other = save().number;
    ASSERT_NE(other, number);
    // The other receipt's lines go, so that the first one, saved again, may pay in
    // full what they took; its fee rows stay.
    db().execute("DELETE FROM transacciones_cxc_detalle WHERE tdo_codigo = ? AND cxc_codigo = ?", {"RI", other});

    receipt.cxc_codigo = QString::number(number);
    receipt.lines = {line("100", "01", "100", "100", "1"), line("101", "01", "300", "300", "0")};
    receipt.net = receipt.applied = M("401");
    save();
    EXPECT_EQ(stored(number), (QStringList{"1 FC-99/01 60.00 3.00", "2 FC-100/02 100.00 5.00", "3 FC-101/02 80.00 4.00"}));
    EXPECT_EQ(stored(other), firstSave) << "another receipt's rows stay";
}

// A customer with more overdue instalments than one batch of rows takes: the items run
// on from batch to batch, each on its own instalment.
TEST_P(ReceiptSave, ManyOverdueInstalmentsKeepTheirFeesInOneRunOfItems)
{
    settings.chargeLateFees = true;
    settings.lateFeePercent = 5;
    constexpr int kInstalments = 1201;
    QList<Row> rows;
    for (int n = 0; n < kInstalments; ++n)
        rows << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"cxc_codigo", 5000 + n / 100},
                    {"cxc_item", 1 + n % 100}, {"pag_codigo", QStringLiteral("%1").arg(1 + n % 100, 3, 10, QLatin1Char('0'))},
                    {"clt_codigo", "C1"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1.0}, {"cxc_fecha", QDate(2024, 12, 10)},
                    {"cxc_fecha_vence", QDate(2025, 1, 10)}, {"cxc_monto_original", M("100").toVariant()},
                    {"cxc_balance", M("100").toVariant()}, {"cxc_mora_pendiente", M("0").toVariant()}, {"cxc_estado", "A"}};
    db().insertBatch(BaseTable("transacciones_cxc"), rows);
    receipt.lines = {Line("01", "100")};
    receipt.net = receipt.applied = M("100");
    const qint64 number = save().number;
    const std::optional<Row> stored = db().row(
        "SELECT COUNT(*) AS n, MIN(cxc_item) AS first, MAX(cxc_item) AS last, SUM(cxc_mora_pendiente) AS fees "
        "FROM mora_nocobrada_recibo WHERE tdo_codigo = ? AND cxc_codigo = ?",
        {"RI", number});
    ASSERT_TRUE(stored);
    // FC-100/02 and every new instalment, 5.00 each; FC-100/01 is paid.
    EXPECT_EQ(stored->integer("n"), kInstalments + 1);
    EXPECT_EQ(stored->integer("first"), 1);
    EXPECT_EQ(stored->integer("last"), kInstalments + 1);
    EXPECT_EQ(stored->money("fees"), M("5") * (kInstalments + 1));
    const std::optional<Row> at501 = db().row(
        "SELECT cxc_codigo_referencia, pag_codigo_referencia FROM mora_nocobrada_recibo "
        "WHERE tdo_codigo = ? AND cxc_codigo = ? AND cxc_item = ?",
        {"RI", number, 502});
    ASSERT_TRUE(at501);
    EXPECT_EQ(at501->integer("cxc_codigo_referencia"), 5005);
    EXPECT_EQ(at501->text("pag_codigo_referencia"), "001") << "after FC-100/02, the 501st new instalment";
}

// A related customer pays no late fee, so none is left uncollected.
TEST_P(ReceiptSave, ARelatedCustomerLeavesNoUncollectedFee)
{
    settings.chargeLateFees = true;
    settings.lateFeePercent = 5;
    receipt.RelatedCustomerFlag = true;
    receipt.lines = {Line("01", "50")};
    receipt.net = receipt.applied = M("50");
    save();
    EXPECT_EQ(count("mora_nocobrada_recibo"), 0);
}

TEST_P(ReceiptSave, ADiscountAwaitingAuthorisationAsksAndLogsTheRequest)
{
    receipt.lines[0].capital = M("90");
    receipt.lines[0].capitalDiscount = M("10");
    receipt.lines[0].authorisation = "S";
    receipt.lines[1].capitalDiscount = M("5");
    receipt.lines[1].lateFeeDiscount = M("2");
    receipt.net = receipt.applied = M("130");

    prompt.queueAnswer(false);
    EXPECT_THROW(save(), SilentAbort);
    EXPECT_EQ(rowsOfReceipts(), 0);

    prompt.queueAnswer(true);
    save();
    EXPECT_EQ(prompt.questions.size(), 2);
    EXPECT_EQ(prompt.questions.last(), "Este documento requiere enviar una solicitud de autorización. Desea continuar?");
    EXPECT_EQ(db().scalar("SELECT cxc_autorizada FROM transacciones_cxc WHERE tdo_codigo = ?", {"RI"}).toString(), "N");
    const QList<Row> a = audit();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].text("proceso"), "solicitudautorizacion");
    EXPECT_EQ(a[0].text("comentario"),
              "El usuario [CAJERO] envió esta solicitud de autorización de descuento.\r"
              "El descuento solicitado se detalle a continuación:\r"
              "Capital: 15.00\r"
              "Mora: 2.00\r\r"
              "De fecha: 01/03/2025\r\r"
              "Cliente: (C1) CLIENTE UNO\r\r"
              "Monto: RD$130.00\r\r");
}

// Collecting a queued receipt: the save closes the queued receipt of the receipt's
// key ('P' to 'A'), and only that one, and the receipt keeps the user who queued it.
TEST_P(ReceiptSave, ACollectionClosesTheQueuedReceiptOfItsKeyOnly)
{
    queued({.tdo = "RP", .number = 1});
    queued({.tdo = "RQ", .number = 1});
    receipt.queued = {"RP", 1};
    EXPECT_EQ(save().number, 1);
    EXPECT_EQ(queuedState("RP", 1), "A");
    EXPECT_EQ(queuedState("RQ", 1), "P") << "another type's queued receipt of the same number";
    EXPECT_EQ(db().scalar("SELECT usr_codigo_add FROM transacciones_cxc WHERE tdo_codigo = ?", {"RI"}).toString(),
              "PREPARA");

    // A later receipt that collects nothing leaves the queue alone.
    receipt.queued = {};
    receipt.cxc_codigo.clear();
    receipt.lines = {Line("02", "10")};
    receipt.net = receipt.applied = M("10");
    EXPECT_EQ(save().number, 2);
    EXPECT_EQ(queuedState("RQ", 1), "P");
    EXPECT_EQ(db().scalar("SELECT usr_codigo_add FROM transacciones_cxc WHERE cxc_codigo = ?", {2}).toString(),
              "CAJERO");
}

// A queued receipt collected or rejected meanwhile, or gone, makes no receipt.
// A collection re-checks the customer's pending work inside its transaction: another
// receipt of the customer still pending refuses it, nothing is written and the queued
// receipt keeps waiting.
TEST_P(ReceiptSave, ACollectionForACustomerWithPendingWorkIsRefused)
{
    queued({.tdo = "RP", .number = 1});
    application({.number = 7, .headerEstado = "P"});
    const int before = db().scalar("SELECT COUNT(*) FROM transacciones_cxc").toInt();
    receipt.queued = {"RP", 1};
    try {
        save();
        ADD_FAILURE() << "saved";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "STOP!!! Este cliente tiene transacciones pendientes en esta localidad.");
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc").toInt(), before);
    EXPECT_EQ(queuedState("RP", 1), "P");
}

TEST_P(ReceiptSave, ACollectionOfAReceiptNoLongerWaitingIsRefused)
{
    const struct {
        const char* name;
        QString estado;
        QString text;
    } cases[] = {
        {"collected", "A", "STOP!!! Este recibo en cola ha cambiado de Status: A"},
        {"rejected", "R", "STOP!!! Este recibo en cola ha cambiado de Status: R"},
        {"gone", "", "Recibo de cola no encontrado."},
    };
    receipt.queued = {"RP", 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transaccion_cxc_cola");
        db().execute("DELETE FROM transaccion_cxc_cola_detalle");
        if (!c.estado.isEmpty())
            queued({.estado = c.estado});
        EXPECT_EQ(refusal(), c.text);
        EXPECT_EQ(rowsOfReceipts(), 0);
        EXPECT_EQ(counter(), 0);
        EXPECT_EQ(queuedState("RP", 1), c.estado);
    }
}

// Aborted at any point, a collection leaves the queued receipt waiting.
TEST_P(ReceiptSave, AnAbortedCollectionLeavesTheQueuedReceiptWaiting)
{
    queued({});
    receipt.queued = {"RP", 1};
    for (const ReceiptSaveStage at : {ReceiptSaveStage::Number, ReceiptSaveStage::Lines, ReceiptSaveStage::Audit}) {
        SCOPED_TRACE(int(at));
        refusal([at](ReceiptSaveStage s) {
            if (s == at)
                throw UserError("corte");
        });
        EXPECT_EQ(queuedState("RP", 1), "P");
        EXPECT_EQ(rowsOfReceipts(), 0);
    }
}

// Two stations load the same queued receipt and save it: one receipt is made.
TEST_P(ReceiptSave, TwoStationsCollectingOneQueuedReceiptMakeOneReceipt)
{
    queued({});
    receipt.queued = {"RP", 1};
    const std::unique_ptr<Database> other = testDatabase().connect();
    Session otherSession = s;
    ScriptedPrompt otherPrompt;
    EXPECT_EQ(save().number, 1);
    try {
        SaveReceipt({*other, otherSession, otherPrompt}, receipt, settings, kReceiptDate, kNow, QTime(9, 6));
        ADD_FAILURE() << "the second collection went through";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), "STOP!!! Este recibo en cola ha cambiado de Status: A");
    }
    EXPECT_EQ(count("transacciones_cxc"), 1);
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
    EXPECT_EQ(counter(), 1);
}

// The window read the queued receipt while its instalment still owed all of it; a note
// took part of it before "Grabar", posted (the stored balance lowered) or still
// pending: the save reads what the instalment owes now and refuses, and the queued
// receipt keeps waiting for the desk to reject it.
TEST_P(ReceiptSave, ACollectionOnAnInstalmentPaidInPartSinceIsRefused)
{
    queued({.monto = "100", .lines = {QueuedLine{}}});
    receipt.queued = {"RP", 1};
    receipt.lines = {Line("01", "100")};
    receipt.net = receipt.applied = M("100");
    // A pending note of the customer is pending work at the location, which the
    // collection asks about before what the instalment owes.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString refusal;
    } cases[] = {
        {"posted",
         [this] {
             db().execute("UPDATE transacciones_cxc SET cxc_balance = ? WHERE tdo_codigo = 'FC' AND pag_codigo = '01'",
                          {M("40").toVariant()});
         },
         "STOP!!! El pagaré 01 del documento FC-100 debe ahora 40.00; el recibo en cola le aplica 100.00."},
        {"pending",
         [this] { application({.tdo = "NC", .number = 7, .headerEstado = "P", .lineEstado = "P", .monto = "60"}); },
         "STOP!!! Este cliente tiene transacciones pendientes en esta localidad."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(refusal(), c.refusal);
        EXPECT_EQ(rowsOfReceipts(), 0);
        EXPECT_EQ(counter(), 0);
        EXPECT_EQ(queuedState("RP", 1), "P");
        db().execute("UPDATE transacciones_cxc SET cxc_balance = ? WHERE tdo_codigo = 'FC'", {M("100").toVariant()});
    }
}

// Two desks collect two queued receipts of one customer at the same moment, each on
// its own connection: the second waits for the first to commit (the customer's row is
// locked by the first save's first statement), then finds its receipt pending and is
// refused. On a server that reads only what is committed, the second would otherwise
// see nothing of the first and save as well.
TEST_P(ReceiptSave, TwoDesksCollectingOneCustomerAtOnceSaveOneReceipt)
{
    db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"clt_nombres", "CLIENTE"},
                                           {"clt_apellidos", "UNO"}, {"clt_estado", "A"}});
    queued({.number = 1, .monto = "60", .lines = {QueuedLine{.capital = "60"}}});
    queued({.number = 2, .monto = "30", .lines = {QueuedLine{.capital = "30"}}});
    receipt.lines = {Line("01", "60")};
    receipt.net = receipt.applied = M("60");
    // The second stays within what the instalment owes after the first.
    Receipt second = receipt;
    second.lines = {Line("01", "30")};
    second.net = second.applied = M("30");
    receipt.queued = {"RP", 1};
    second.queued = {"RP", 2};

    const std::unique_ptr<Database> watcher = testDatabase().connect();
    QString secondRefusal;
    std::thread secondDesk;
    ReceiptSaveResult first;
    const ReceiptSaveHook hook = [&](ReceiptSaveStage stage) {
        if (stage != ReceiptSaveStage::Audit)
            return;
        // The first desk has written its receipt and holds its locks: the second
        // desk starts now and this one commits once it waits for a lock.
        secondDesk = std::thread([&] {
            const std::unique_ptr<Database> other = testDatabase().connect();
            Session otherSession = s;
            ScriptedPrompt otherPrompt;
            try {
                SaveReceipt({*other, otherSession, otherPrompt}, second, settings, kReceiptDate, kNow,
                            QTime(9, 6));
            } catch (const UserError& e) {
                secondRefusal = e.text();
            }
        });
        // SQLite lets one writer in at a time: the second desk's transaction cannot
        // begin before this one ends. The server shows who waits for a lock.
        if (GetParam() != Engine::PostgreSQL)
            return;
        for (int polls = 0; polls < 20000; ++polls) {
            if (watcher->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                "AND wait_event_type = 'Lock'")
                    .toInt()
                > 0)
                return;
            QThread::msleep(1);
        }
        ADD_FAILURE() << "the second desk never waited for a lock";
    };
    try {
        first = save(hook);
    } catch (const UserError& e) {
        ADD_FAILURE() << e.text().toStdString();
    }
    if (secondDesk.joinable())
        secondDesk.join();
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(secondRefusal, "STOP!!! Este cliente tiene transacciones pendientes en esta localidad.");
    EXPECT_EQ(count("transacciones_cxc"), 1);
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
    EXPECT_EQ(queuedState("RP", 1), "A");
    EXPECT_EQ(queuedState("RP", 2), "P");
}

QUORBIT_ON_ALL_ENGINES(ReceiptSave);

}  // namespace
