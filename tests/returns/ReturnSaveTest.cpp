#include "returns/ReturnSaveFixture.h"
#include "support/DrawerShiftRows.h"

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class ReturnSave : public quorbit::test::ReturnSaveTest {
protected:
    // Rows that a save of a return may leave anywhere.
    int rowsOfReturns()
    {
        return count("devoluciones_ventas") + count("devoluciones_ventas_detalle") + count("cuadre_caja_detalle")
               + count("transacciones_cxc WHERE tdo_codigo <> 'FT'") + count("facturas_detalle_contable") + count("proceso_ejecutado");
    }

    std::optional<Row> drawerRow(const QString& type, qint64 number)
    {
        return db().row("SELECT * FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?", {type, number});
    }
};

// A new cash return of two units: number 15 of DV01, the invoice's references, NCF,
// currency and user, its line as recomputed, its e-NCF, the cash given back out of
// the drawer's shift (the net less the invoice's advance of 300.00, which goes back on
// the refund receipt RD 8), and the audit row.
TEST_P(ReturnSave, ANewCashReturnIsWrittenWhole)
{
    const ReturnSaveResult r = save();
    EXPECT_EQ(r.number, 15);
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.ncf, "E340000000010");
    EXPECT_EQ(r.refundNumber, 8);
    EXPECT_EQ(counter("DV01"), 15);

    const Row h = *header("DV01", 15);
    EXPECT_EQ(h.text("tdo_codigo_referencia"), "FT");
    EXPECT_EQ(h.integer("fac_codigo_referencia"), 100);
    EXPECT_EQ(h.text("fac_ncf"), "E310000000001");
    EXPECT_EQ(h.text("mon_codigo"), "RD");
    EXPECT_EQ(h.text("usr_codigo"), "ANA");
    EXPECT_EQ(h.text("usr_codigo_add"), "ANA");
    EXPECT_EQ(h.text("ncf_codigo"), "E34");
    EXPECT_EQ(h.text("dev_ncf"), "E340000000010");
    EXPECT_EQ(h.text("dev_estado"), "P");
    EXPECT_EQ(h.text("dev_impresa"), "N");
    EXPECT_EQ(h.text("dev_entrada_generada"), "N");
    EXPECT_EQ(h.text("caj_codigo"), "01");
    EXPECT_EQ(h.text("clt_codigo"), "C1");
    EXPECT_EQ(h.text("dev_concepto"), "MERCANCIA DEFECTUOSA");
    EXPECT_EQ(h.date("dev_fecha"), QDate(2026, 12, 10));
    EXPECT_EQ(h.money("dev_bruto"), Money::parse("1000"));
    EXPECT_EQ(h.money("dev_descuento"), Money());
    EXPECT_EQ(h.money("dev_subtotal"), Money::parse("1000"));
    EXPECT_EQ(h.money("dev_impuesto"), Money::parse("180"));
    EXPECT_EQ(h.money("dev_neto"), Money::parse("1180"));
    EXPECT_EQ(h.money("dev_costo"), Money::parse("582"));

    const QList<Row> l = lines("DV01", 15);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].integer("dde_item"), 1);
    EXPECT_EQ(l[0].text("art_codigo"), "A1");
    EXPECT_EQ(l[0].text("tpi_codigo"), "01");
    EXPECT_EQ(l[0].text("unm_codigo"), "UND");
    EXPECT_EQ(l[0].number("dde_cantidad"), 2);
    EXPECT_EQ(l[0].money("dde_precio"), Money::parse("500"));
    EXPECT_EQ(l[0].money("dde_bruto"), Money::parse("1000"));
    EXPECT_EQ(l[0].money("dde_impuesto"), Money::parse("180"));
    EXPECT_EQ(l[0].money("dde_neto"), Money::parse("1180"));
    EXPECT_EQ(l[0].money("dde_costo_total"), Money::parse("582"));
    EXPECT_EQ(l[0].number("dde_porciento_itbis"), 18);
    EXPECT_EQ(l[0].text("dde_estado"), "P");

    const std::optional<Row> cash = drawerRow("DV01", 15);
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->money("trs_monto"), Money::parse("880"));
    EXPECT_EQ(cash->text("fpa_codigo"), "EFE");
    EXPECT_EQ(cash->text("mon_codigo"), "RD");
    EXPECT_EQ(cash->text("caj_codigo"), "01");
    EXPECT_EQ(cash->text("ccd_turno"), "3");
    EXPECT_EQ(cash->text("trs_hora"), "0905");
    EXPECT_EQ(cash->text("ccd_estado"), "A");
    EXPECT_EQ(count("transacciones_cxc"), 1);

    // Cash, the customer's account by the refund of the advance, cost, ITBIS, goods
    // and inventory.
    EXPECT_EQ(r.journal.size(), 6);
    const std::optional<Row> audit = db().row("SELECT proceso, tdo_codigo, numero FROM proceso_ejecutado");
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->text("proceso"), "insertando");
    EXPECT_EQ(audit->text("tdo_codigo"), "DV01");
    EXPECT_EQ(audit->text("numero"), "15");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A quantity lowered and saved at once, before the line was recomputed, is stored with
// the amounts of the quantity saved, in the line, the totals and the drawer (less the
// invoice's advance).
TEST_P(ReturnSave, TheSaveStoresWhatItComputes)
{
    doc.lines[0].quantity = 1;  // the line still shows the tax and net of two units
    const ReturnSaveResult r = save();
    const QList<Row> l = lines("DV01", r.number);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].money("dde_impuesto"), Money::parse("90"));
    EXPECT_EQ(l[0].money("dde_neto"), Money::parse("590"));
    EXPECT_EQ(header("DV01", r.number)->money("dev_neto"), Money::parse("590"));
    EXPECT_EQ(header("DV01", r.number)->money("dev_costo"), Money::parse("291"));
    EXPECT_EQ(drawerRow("DV01", r.number)->money("trs_monto"), Money::parse("290"));
}

// A return of an invoice whose NCF is of type 44 stores its lines' tax percent as 0.
TEST_P(ReturnSave, AnInvoiceOfType44StoresNoTaxPercent)
{
    struct Case {
        const char* invoiceNcf;
        double percent;
    };
    const Case cases[] = {{"E310000000001", 18}, {"E440000000001", 0}, {"B440000000001", 0}};
    const QStringList cf{"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"};
    insert("comprobantes_fiscales", cf, {"01", "E44", "REGIMENES ESPECIALES", "S", "A"});
    insert("comprobantes_fiscales", cf, {"01", "B44", "REGIMENES ESPECIALES", "S", "A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoiceNcf);
        doc = returnOf("DV01", 1);
        doc.fac_ncf = c.invoiceNcf;
        const ReturnSaveResult r = save();
        EXPECT_EQ(lines("DV01", r.number).value(0).number("dde_porciento_itbis"), c.percent);
        EXPECT_EQ(header("DV01", r.number)->text("fac_ncf"), c.invoiceNcf);
    }
}

// A return is saved again while the drawer shift its cash went out of is open; once
// that shift is closed, saving it again is refused and the shift and the return stay
// as they were.
TEST_P(ReturnSave, AReturnOfAClosedShiftIsNotSavedAgain)
{
    const ReturnSaveResult first = save();
    doc.dev_codigo = first.number;
    doc.ncf_codigo = first.ncf;
    RecordShiftOfDocument(db(), "DV01", first.number, "A");
    doc.lines = {line("A1", 1)};
    recompute(doc);
    save();

    db().execute("DELETE FROM cuadre_caja_moneda");
    RecordShiftOfDocument(db(), "DV01", first.number, "C");
    const QStringList tables{"devoluciones_ventas", "devoluciones_ventas_detalle", "cuadre_caja_detalle",
                             "cuadre_caja_moneda", "transacciones_cxc", "proceso_ejecutado"};
    const QStringList closed = EveryRow(db(), tables);
    doc.lines = {line("A1", 2)};
    recompute(doc);
    EXPECT_EQ(refusal(), "El turno 3 de la caja 01 de este documento ya fue cerrado: no puede modificarse.");
    EXPECT_EQ(EveryRow(db(), tables), closed);
}

// A new cash return's cash leaves the shift its drawer has open now, read inside the
// save's transaction, whatever shift the window read: a drawer closed from another
// workstation since (a partial close, a shift close) refuses the return, naming the
// drawer, and nothing is written; a drawer opened again in shift 4 takes it there.
TEST_P(ReturnSave, ANewReturnLeavesTheShiftItsDrawerHasOpenNow)
{
    const std::unique_ptr<Database> other = testDatabase().connect();
    insert("cuadre_caja_moneda",
           {"cia_codigo", "div_codigo", "loc_codigo", "caj_codigo", "cca_fecha_inicio", "cca_turno", "mon_codigo",
            "usr_codigo", "cca_estado"},
           {"01", "01", "001", "01", QDate(2026, 12, 10), "3", "RD", "ANA", "A"});
    const QStringList tables{"devoluciones_ventas", "devoluciones_ventas_detalle", "cuadre_caja_detalle",
                             "proceso_ejecutado"};
    const QString closed = QStringLiteral("Esta caja no está abierta!!! (caja 01)");
    struct Case {
        const char* name;
        QString drawerState;  // the drawer as the other workstation left it
        QString drawerShift;
        QString shiftThreeState;
        QString refusal;
        QString movementShift;
    };
    const Case cases[] = {
        {"the drawer open", "A", "3", "A", "", "3"},
        {"after a partial close", "C", "3", "A", closed, ""},
        {"after a shift close", "C", "3", "C", closed, ""},
        {"opened again in shift 4", "A", "4", "C", "", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other->execute("UPDATE caja SET caj_estado = ?, caj_turno = ? WHERE cia_codigo = ? AND caj_codigo = ?",
                       {c.drawerState, c.drawerShift, "01", "01"});
        other->execute("UPDATE cuadre_caja_moneda SET cca_estado = ? WHERE cia_codigo = ? AND cca_turno = ?",
                       {c.shiftThreeState, "01", "3"});
        doc = returnOf("DV01", 1);
        state.DrawerShift = "3";
        const QStringList before = EveryRow(db(), tables);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(refusal(), c.refusal);
            EXPECT_EQ(EveryRow(db(), tables), before);
            continue;
        }
        const ReturnSaveResult saved = save();
        EXPECT_EQ(drawerRow("DV01", saved.number)->text("ccd_turno"), c.movementShift);
    }
}

// A return saved again: its lines are rewritten from item 1 and the surplus removed,
// it keeps its e-NCF, its creating user and the shift its cash went out of (the window
// that called it up never went through the drawer), and the audit row says so.
TEST_P(ReturnSave, ASavedReturnSavedAgain)
{
    doc.lines = {line("A1", 1), line("A1", 1)};
    recompute(doc);
    const ReturnSaveResult first = save();
    ASSERT_EQ(lines("DV01", 15).size(), 2);

    struct Case {
        const char* name;
        const char* windowShift;
    };
    const Case cases[] = {{"no shift in the window", ""}, {"a later shift in the window", "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.CurrentUser = "LUIS";
        doc.dev_codigo = first.number;
        doc.ncf_codigo = first.ncf;
        doc.lines = {line("A1", 1)};
        recompute(doc);
        state.DrawerShift = c.windowShift;
        const ReturnSaveResult again = save();
        EXPECT_FALSE(again.inserted);
        EXPECT_EQ(again.number, 15);
        EXPECT_EQ(again.ncf, "E340000000010");
        const QList<Row> l = lines("DV01", 15);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].integer("dde_item"), 1);
        const Row h = *header("DV01", 15);
        EXPECT_EQ(h.text("dev_ncf"), "E340000000010");
        EXPECT_EQ(h.text("usr_codigo"), "LUIS");
        EXPECT_EQ(h.text("usr_codigo_add"), "ANA");
        EXPECT_EQ(h.money("dev_neto"), Money::parse("590"));
        EXPECT_EQ(count("cuadre_caja_detalle"), 1);
        EXPECT_EQ(drawerRow("DV01", 15)->text("ccd_turno"), "3");
        EXPECT_EQ(drawerRow("DV01", 15)->money("trs_monto"), Money::parse("290"));
    }
    EXPECT_EQ(ncfSequence(), "0000000010") << "no second e-NCF";
    EXPECT_EQ(counter("DV01"), 15);
    EXPECT_EQ(db().scalar("SELECT proceso FROM proceso_ejecutado ORDER BY id DESC").toString(), "modificando");
}

// A return no longer pending is not saved again, and nothing of the save stays.
TEST_P(ReturnSave, AReturnNoLongerPendingIsRefusedByItsState)
{
    struct Case {
        const char* state;
        const char* text;
    };
    const Case cases[] = {
        {"A", "STOP!!! Esta devolución no puede ser guadada debido a su estado: ['Actualizada']"},
        {"N", "STOP!!! Esta devolución no puede ser guadada debido a su estado: ['Nula']"},
        {"R", "STOP!!! Esta devolución no puede ser guadada debido a su estado: ['Nula']"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        db().execute("DELETE FROM devoluciones_ventas");
        insert("devoluciones_ventas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "dev_impresa", "dev_ncf",
                "tdo_codigo_referencia", "fac_codigo_referencia", "dev_neto"},
               {"01", "001", "DV01", 15, c.state, "S", "E340000000003", "FT", 100, 590});
        doc.dev_codigo = 15;
        doc.ncf_codigo = "E340000000003";
        EXPECT_EQ(refusal(), c.text);
        EXPECT_EQ(header("DV01", 15)->text("dev_estado"), c.state);
        EXPECT_EQ(header("DV01", 15)->money("dev_neto"), Money::parse("590"));
        EXPECT_EQ(rowsOfReturns(), 1);
    }
}

// A credit return of an invoice that had an advance of 300.00 owes that refund to the
// customer: a receivable of the refund-receipt type RD, numbered on the first save and
// kept under that number by the next; no cash leaves the drawer.
TEST_P(ReturnSave, TheRefundOfACreditReturnIsNumberedOnce)
{
    makeCredit();
    const ReturnSaveResult first = save();
    EXPECT_EQ(first.number, 5);
    EXPECT_EQ(first.refundNumber, 8);
    doc.dev_codigo = first.number;
    doc.ncf_codigo = first.ncf;
    const ReturnSaveResult again = save();
    EXPECT_EQ(again.refundNumber, 8);
    EXPECT_EQ(counter("RD"), 8);

    const Row h = *header("DV02", 5);
    EXPECT_EQ(h.integer("cxc_codigo"), 8);
    EXPECT_EQ(h.text("tdo_codigo_recibo"), "RD");
    const QList<Row> refund = db().rows("SELECT * FROM transacciones_cxc WHERE tdo_codigo <> 'FT'");
    ASSERT_EQ(refund.size(), 1);
    const Row& r = refund[0];
    EXPECT_EQ(r.text("tdo_codigo"), "RD");
    EXPECT_EQ(r.integer("cxc_codigo"), 8);
    EXPECT_EQ(r.integer("cxc_item"), 1);
    EXPECT_EQ(r.text("cxc_concepto"), "Devolucion de Venta: DV02-5");
    EXPECT_EQ(r.text("clt_codigo"), "C1");
    EXPECT_EQ(r.text("caj_codigo"), "01");
    EXPECT_EQ(r.text("mon_codigo"), "RD");
    EXPECT_EQ(r.date("cxc_fecha"), QDate(2026, 12, 10));
    EXPECT_EQ(r.date("cxc_fecha_vence"), QDate(2026, 12, 10));
    EXPECT_EQ(r.money("cxc_monto_original"), Money::parse("300"));
    EXPECT_EQ(r.money("cxc_monto_pagado"), Money());
    EXPECT_EQ(r.money("cxc_balance"), Money::parse("300"));
    EXPECT_EQ(r.text("cxc_estado"), "A");
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);
}

// A cash return of a sale that took an advance pays out of the drawer only the cash
// part of what it gives back; the advance goes back on a refund receipt of the type
// RD, as a credit return's does, numbered on the first save and kept by the next. The
// advance is the financing breakdown's, or else the advances the sale applied; it is
// given back once over the sale's returns, and never beyond what a return gives back.
TEST_P(ReturnSave, ACashReturnGivesTheAdvanceBackOnItsRefund)
{
    const auto applyAdvance = [this](double amount) {
        db().execute("DELETE FROM facturas_desglose");
        insert("anticipo_aplicado",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "tdo_codigo_referencia",
                "cxc_codigo_referencia", "clt_codigo", "ana_monto", "ana_estado"},
               {"01", "001", "AN", 1, "FT", 100, "C1", amount, "A"});
    };
    struct Saved {
        double quantity;
        const char* cash;    // out of the drawer; "" for no movement
        qint64 refund;       // the refund receipt's number, 0 for none
        const char* refundAmount;
    };
    struct Case {
        const char* name;
        std::function<void()> advance;
        QList<Saved> returns;  // saved one after the other, each saved twice
    };
    const QList<Case> cases{
        {"the breakdown's advance", [] {}, {{2, "880.00", 8, "300.00"}, {1, "590.00", 0, ""}}},
        {"an advance applied", [&] { applyAdvance(300); }, {{2, "880.00", 8, "300.00"}, {1, "590.00", 0, ""}}},
        {"an advance beyond the return", [&] { applyAdvance(800); },
         {{1, "", 8, "590.00"}, {1, "380.00", 9, "210.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"devoluciones_ventas", "devoluciones_ventas_detalle", "cuadre_caja_detalle",
                                  "transacciones_cxc", "anticipo_aplicado"})
            db().execute(QStringLiteral("DELETE FROM ") + table);
        db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE tdo_codigo = ?", {7, "RD"});
        c.advance();
        for (const Saved& given : c.returns) {
            doc = returnOf("DV01", given.quantity);
            const ReturnSaveResult first = save();
            doc.dev_codigo = first.number;
            doc.ncf_codigo = first.ncf;
            const ReturnSaveResult again = save();
            EXPECT_EQ(first.refundNumber, given.refund);
            EXPECT_EQ(again.refundNumber, given.refund);
            const std::optional<Row> cash = drawerRow("DV01", first.number);
            EXPECT_EQ(cash ? cash->money("trs_monto").toPlainText() : QString(), QString(given.cash));
            const std::optional<Row> refund =
                db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?",
                         {"RD", given.refund});
            EXPECT_EQ(refund ? refund->money("cxc_balance").toPlainText() : QString(),
                      given.refund ? QString(given.refundAmount) : QString());
        }
    }
}

// Without a refund-receipt type the refund has no counter: the save is refused and
// leaves nothing, rather than a credit return that owes no refund.
TEST_P(ReturnSave, ARefundWithoutItsReceiptTypeIsRefused)
{
    db().execute("UPDATE parametros_fac SET tdo_recibo_devolucion = ?", {""});
    makeCredit();
    EXPECT_EQ(refusal(), "Tipo de documento no valido.");
    EXPECT_EQ(rowsOfReturns(), 0);
    EXPECT_EQ(counter("DV02"), 4);
}

// A type that does not count in the drawer writes no cash movement and keeps no
// drawer in its header; the refund receipt of the invoice's advance is a receivable,
// not a drawer movement, and is written all the same, cash or credit.
TEST_P(ReturnSave, ATypeOutsideTheDrawerWritesNoMovementButItsRefund)
{
    struct Case {
        const char* type;
        bool credit;
        qint64 refund;
    };
    const Case cases[] = {{"DV03", false, 8}, {"DV02", true, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        db().execute("DELETE FROM devoluciones_ventas");
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'RD'");
        doc = returnOf(c.type, 1);
        state.bAfectaCXC = c.credit;
        state.TypeCountsInDrawer = "N";
        const ReturnSaveResult r = save();
        EXPECT_EQ(r.refundNumber, c.refund);
        EXPECT_EQ(header(c.type, r.number)->text("caj_codigo"), "");
        EXPECT_EQ(count("cuadre_caja_detalle"), 0);
        const std::optional<Row> refund =
            db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'RD' AND cxc_codigo = ?", {c.refund});
        ASSERT_TRUE(refund);
        EXPECT_EQ(refund->money("cxc_balance"), Money::parse("300"));
        EXPECT_EQ(refund->text("caj_codigo"), "");
    }
    EXPECT_EQ(counter("RD"), 9);
}

// Stopped at any of its points, a save leaves the whole return or nothing: no number,
// e-NCF, line, drawer movement, refund or audit row of a new return; a return saved
// before keeps what it had.
TEST_P(ReturnSave, AStoppedSaveLeavesNothing)
{
    const ReturnSaveStage stages[] = {ReturnSaveStage::Number, ReturnSaveStage::Header,
                                      ReturnSaveStage::Lines,  ReturnSaveStage::DrawerOrReceivable,
                                      ReturnSaveStage::Ncf,    ReturnSaveStage::Journal,
                                      ReturnSaveStage::Audit};
    for (const bool credit : {false, true}) {
        for (const ReturnSaveStage stop : stages) {
            SCOPED_TRACE(testing::Message() << (credit ? "credit" : "cash") << " stage " << int(stop));
            doc = returnOf(credit ? "DV02" : "DV01", 2);
            state.bAfectaCXC = credit;
            const auto hook = [stop](ReturnSaveStage stage) {
                if (stage == stop)
                    throw Refusal("parada");
            };
            EXPECT_EQ(refusal(hook), "parada");
            EXPECT_EQ(rowsOfReturns(), 0);
            EXPECT_EQ(counter("DV01"), 14);
            EXPECT_EQ(counter("DV02"), 4);
            EXPECT_EQ(counter("RD"), 7);
            EXPECT_EQ(ncfSequence(), "0000000009");
            EXPECT_TRUE(lastNotices.isEmpty());
        }
    }

    doc = returnOf("DV01", 1);
    doc.lines = {line("A1", 1), line("A1", 1)};
    recompute(doc);
    const ReturnSaveResult first = save();
    const int before = rowsOfReturns();
    doc.dev_codigo = first.number;
    doc.ncf_codigo = first.ncf;
    doc.lines = {line("A1", 1)};
    recompute(doc);
    state.DrawerShift = "4";
    for (const ReturnSaveStage stop : stages) {
        SCOPED_TRACE(testing::Message() << "saved again, stage " << int(stop));
        EXPECT_EQ(refusal([stop](ReturnSaveStage stage) {
                      if (stage == stop)
                          throw Refusal("parada");
                  }),
                  "parada");
        EXPECT_EQ(rowsOfReturns(), before);
        EXPECT_EQ(lines("DV01", first.number).size(), 2);
        EXPECT_EQ(header("DV01", first.number)->money("dev_neto"), Money::parse("1180"));
    }
}

// The save is a transaction of its own.
TEST_P(ReturnSave, IsRefusedInsideAnotherTransaction)
{
    Transaction other(db());
    EXPECT_THROW(save(), UserError);
    other.rollback();
    EXPECT_EQ(rowsOfReturns(), 0);
}

// A counter left behind the saved returns does not make a new return overwrite one.
TEST_P(ReturnSave, ANewReturnSkipsANumberAlreadySaved)
{
    insert("devoluciones_ventas",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "dev_concepto"},
           {"01", "001", "DV01", 15, "P", "OTRA"});
    const ReturnSaveResult r = save();
    EXPECT_EQ(r.number, 16);
    EXPECT_EQ(header("DV01", 15)->text("dev_concepto"), "OTRA");
    EXPECT_EQ(count("devoluciones_ventas_detalle WHERE dev_codigo = ?", {15}), 0);
}

// The sequence's warning near its end comes back in the notices, for the window to
// show once the save is committed.
TEST_P(ReturnSave, TheNcfWarningComesBackAfterTheCommit)
{
    db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ?", {"0000000095", "100"});
    const ReturnSaveResult r = save();
    EXPECT_EQ(r.ncf, "E340000000096");
    EXPECT_EQ(lastNotices.texts().size(), 1);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnSave);
