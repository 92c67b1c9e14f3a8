#include "receivables/NoteSave.h"

#include "platform/Errors.h"
#include "receivables/NoteJournal.h"
#include "receivables/QueuedReceiptCollection.h"
#include "receivables/ReceiptSave.h"
#include "receivables/ReceivablesFixture.h"
#include "support/DrawerShiftRows.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QDate kNoteDate(2025, 3, 1);
const QTime kNow(10, 20, 30);

// Customer C1 (balance 200.00, customer type T1 on account 1100) owes invoice FC-100
// in instalments 01 and 02 of 100.00. The credit note type NC and the debit note type
// ND count in the drawer (drawer 01 open in shift T7, drawer 02 in shift T2), keep
// their own journal, are posted at save and are numbered from their counters. The
// concept 01 is on account 4100; cash 1000, charges 4200, discounts 4300.
class NoteSave : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        s.CompanyCurrency = "DOP";
        type("ND", "ND", "D");
        typeAffects("FC", "S", "S");
        for (const QString code : {"NC", "ND"}) {
            db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'S', tdo_ind_cuadre_caja = 'S', "
                         "tdo_secuencia_auto = 'S', tdo_ediario_banco = 'E', tdo_autorizar = 'N', cat_codigo = '4100', "
                         "tdo_ind_ncf = 'S' WHERE tdo_codigo = ?",
                         {code});
            db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                                   {"tdo_codigo", code}, {"tdo_secuencia", 0},
                                                                   {"sdl_estado", "A"}});
        }
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "T7"}});
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "02"},
                                           {"caj_descripcion", "CAJA 2"}, {"caj_estado", "A"}, {"caj_turno", "T2"}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"clt_nombres", "CLIENTE"},
                                               {"clt_apellidos", "UNO"}, {"tcl_codigo", "T1"},
                                               {"clt_balance", M("200").toVariant()}});
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "T1"}, {"cat_codigo", "1100"}});
        db().insert(BaseTable("parametros_con"), Row{{"cia_codigo", "01"}, {"cat_efectivo", "1000"},
                                                     {"cat_otros_ingresos", "4200"}, {"cat_descto_ventas", "4300"}});
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"par_fpa_codigo", "EF"}});
        db().insert(BaseTable("conceptos_debitos_creditos"),
                    Row{{"cia_codigo", "01"}, {"cdc_codigo", "01"}, {"cat_codigo", "4100"}});
        for (const auto& [code, name] : QList<std::pair<QString, QString>>{
                 {"1000", "CAJA"}, {"1100", "CLIENTES"}, {"4100", "NOTAS"}, {"4200", "CARGOS"}, {"4300", "DESCUENTOS"}})
            db().insert(BaseTable("catalogo_cuentas"),
                        Row{{"cia_codigo", "01"}, {"cat_codigo", code}, {"cat_descripcion", name}, {"cat_tipo", "D"}});
        receivable({.pag = "01", .due = QDate(2025, 1, 10)});
        receivable({.item = 2, .pag = "02", .due = QDate(2025, 2, 10)});
        prompt.watch(db());
        note = base();
    }

    static ReceiptLine Line(const QString& pag, const char* applied, const char* discount = "0", const char* charge = "0")
    {
        ReceiptLine l;
        l.tdo_codigo = "FC";
        l.cxc_codigo = "100";
        l.pag_codigo = pag;
        l.fecha_vence = pag == "01" ? QDate(2025, 1, 10) : QDate(2025, 2, 10);
        l.balance = M("100");
        l.capital = M(applied);
        l.capitalDiscount = M(discount);
        l.lateFeeCollected = M(charge);
        l.balanceAfter = M("100") - M(applied) - M(discount);
        l.fac_ncf = "B0100000001";
        return l;
    }

    static NoteOnAccount base()
    {
        NoteOnAccount n;
        n.doc.tdo_codigo = "NC";
        n.doc.cxc_fecha = kNoteDate;
        n.doc.clt_codigo = "C1";
        n.doc.clt_nombre = "CLIENTE UNO";
        n.doc.cob_codigo = "COB1";
        n.doc.ven_codigo = "V1";
        n.doc.caj_codigo = "01";
        n.doc.mon_codigo = "DOP";
        n.doc.mon_tasa = 1;
        n.doc.cxc_concepto = "REBAJA";
        n.doc.lines = {Line("01", "100"), Line("02", "50"), ReceiptLine{}};
        n.doc.net = M("150");
        n.doc.applied = M("150");
        n.cdc_codigo = "01";
        return n;
    }

    NoteSaveResult save(const NoteSaveHook& hook = {})
    {
        return SaveNoteOnAccount(ctx(), note, kNoteDate, kNow, QTime(9, 5), hook);
    }

    QString refusal(const NoteSaveHook& hook = {})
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

    void setType(const QString& column, const QVariant& value, const QString& code = "NC")
    {
        db().execute("UPDATE tipos_documentos SET " + column + " = ? WHERE tdo_codigo = ?", {value, code});
    }

    Money balanceOf(const QString& pag)
    {
        return Money::fromVariant(
            db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FC' AND pag_codigo = ?", {pag}));
    }

    Money customerBalance()
    {
        return Money::fromVariant(db().scalar("SELECT clt_balance FROM clientes WHERE clt_codigo = 'C1'"));
    }

    QList<Row> noteLines(const QString& type = "NC")
    {
        return db().rows("SELECT dcc_item, pag_codigo_referencia, dcc_monto, dcc_cargo, dcc_interes_pagado, "
                         "dcc_capital_pagado, dcc_descuento, dcc_estado, fac_ncf FROM transacciones_cxc_detalle "
                         "WHERE tdo_codigo = ? ORDER BY dcc_item",
                         {type});
    }

    QList<Row> journal(const QString& type = "NC")
    {
        return db().rows("SELECT tdc_item, cat_codigo, tdc_debito, tdc_credito FROM transacciones_cxc_contable "
                         "WHERE tdo_codigo = ? ORDER BY tdc_item",
                         {type});
    }

    QStringList everything()
    {
        return EveryRow(db(), {"transacciones_cxc", "transacciones_cxc_detalle", "transacciones_cxc_contable",
                               "cuadre_caja_detalle", "proceso_ejecutado", "clientes", "secuencia_documentos_loc"});
    }

    NoteOnAccount note;
};

// A credit note of a type posted at save: the note, its lines, its drawer movement
// and its journal are written and the instalments lowered in the same transaction,
// with its audit row.
TEST_P(NoteSave, ACreditNoteIsSavedAndPostedAtOnce)
{
    const NoteSaveResult r = save();
    EXPECT_EQ(r.number, 1);
    EXPECT_TRUE(r.inserted);
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(r.state, "A");
    const Row header = *db().row("SELECT cxc_estado, cxc_monto_original, cxc_monto_pagado, cxc_balance, cdc_codigo, "
                                 "cxc_ind_impresa, usr_codigo_add FROM transacciones_cxc WHERE tdo_codigo = 'NC'");
    EXPECT_EQ(header.text("cxc_estado"), "A");
    EXPECT_EQ(header.money("cxc_monto_original"), M("150"));
    EXPECT_EQ(header.money("cxc_monto_pagado"), M("150"));
    EXPECT_EQ(header.money("cxc_balance"), Money());
    EXPECT_EQ(header.text("cdc_codigo"), "01");
    EXPECT_EQ(header.text("cxc_ind_impresa"), "N");
    EXPECT_EQ(balanceOf("01"), Money());
    EXPECT_EQ(balanceOf("02"), M("50"));
    const QList<Row> lines = noteLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].money("dcc_monto"), M("50"));
    EXPECT_EQ(lines[1].text("dcc_estado"), "A");
    EXPECT_EQ(lines[1].text("fac_ncf"), "B0100000001");
    const Row movement = *db().row("SELECT caj_codigo, ccd_turno, trs_monto, fpa_codigo, ccd_item FROM "
                                   "cuadre_caja_detalle WHERE tdo_codigo = 'NC'");
    EXPECT_EQ(movement.text("ccd_turno"), "T7");
    EXPECT_EQ(movement.money("trs_monto"), M("150"));
    EXPECT_EQ(movement.text("fpa_codigo"), "EF");
    const QList<Row> j = journal();
    ASSERT_EQ(j.size(), 2);
    EXPECT_EQ(j[0].text("cat_codigo"), "4100");
    EXPECT_EQ(j[0].money("tdc_debito"), M("150"));
    EXPECT_EQ(j[1].text("cat_codigo"), "1100");
    EXPECT_EQ(j[1].money("tdc_credito"), M("150"));
    const QList<Row> audit = db().rows("SELECT proceso, numero, comentario FROM proceso_ejecutado");
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].text("proceso"), "insertando");
    EXPECT_EQ(audit[0].text("comentario"), "Cliente: C1 CLIENTE UNO\r\rMonto: 150.00\r\rConcepto: REBAJA\r");
}

// A debit note raises what the customer owes.
TEST_P(NoteSave, ADebitNoteRaisesTheBalance)
{
    note.doc.tdo_codigo = "ND";
    note.doc.lines = {Line("01", "25")};
    note.doc.lines[0].balanceAfter = M("125");
    note.doc.net = note.doc.applied = M("25");
    save();
    EXPECT_EQ(balanceOf("01"), M("125"));
    const QList<Row> j = journal("ND");
    ASSERT_EQ(j.size(), 2);
    EXPECT_EQ(j[0].text("cat_codigo"), "1100");
    EXPECT_EQ(j[0].money("tdc_debito"), M("25"));
}

// A type that needs authorisation stays pending: not posted, no audit row.
TEST_P(NoteSave, ATypeNeedingAuthorisationStaysPending)
{
    setType("tdo_autorizar", "S");
    const NoteSaveResult r = save();
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(db().scalar("SELECT cxc_estado FROM transacciones_cxc WHERE tdo_codigo = 'NC'").toString(), "P");
    EXPECT_EQ(balanceOf("01"), M("100"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
}

// Each check refuses before anything is written.
TEST_P(NoteSave, ChecksRefuseAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(NoteOnAccount&)> change;
        const char* expected;
    };
    const QList<Case> cases{
        {"type", [](NoteOnAccount& n) { n.doc.tdo_codigo.clear(); }, "Debe especificar un tipo de documento."},
        {"date", [](NoteOnAccount& n) { n.doc.cxc_fecha = QDate(); }, "Debe especificar una fecha."},
        {"customer", [](NoteOnAccount& n) { n.doc.clt_codigo.clear(); }, "Debe especificar un cliente."},
        {"collector", [](NoteOnAccount& n) { n.doc.cob_codigo.clear(); }, "Debe especificar un cobrador."},
        {"concept", [](NoteOnAccount& n) { n.cdc_codigo.clear(); }, "Debe especificar un concepto de débito y crédito."},
        {"seller", [](NoteOnAccount& n) { n.doc.ven_codigo.clear(); }, "Debe especificar un vendedor."},
        {"drawer", [](NoteOnAccount& n) { n.doc.caj_codigo.clear(); }, "Debe especificar una caja."},
        {"applied below the amount", [](NoteOnAccount& n) { n.doc.lines[1].capital = M("49.99"); },
         "Verifique el balance pendiente en el neto a aplicar."},
        {"nothing applied",
         [](NoteOnAccount& n) {
             n.doc.lines = {ReceiptLine{}};
             n.doc.applied = n.doc.net = Money();
         },
         "Debe afectar por lo menos una factura."},
        {"currency", [](NoteOnAccount& n) { n.doc.mon_tasa = 0; }, "Debe especificar una moneda."},
        {"number not whole", [](NoteOnAccount& n) { n.doc.cxc_codigo = "1.5"; },
         "El número de transacción debe ser un número entero."},
        {"duplicate line", [](NoteOnAccount& n) { n.doc.lines = {Line("01", "75"), Line("01", "75")}; },
         "STOP!!! Hay registros duplicados en este documento."},
        {"line without a number",
         [](NoteOnAccount& n) {
             n.doc.lines[1].cxc_codigo = "1OO";
         },
         "STOP!!! Hay campos requeridos que están el blanco."},
        {"a note in dollars on a peso invoice",
         [](NoteOnAccount& n) {
             n.doc.mon_codigo = "USD";
             n.doc.mon_tasa = 58.5;
         },
         "STOP!!! El documento FC-100 está en DOP: la nota debe ser en la moneda de los documentos que afecta."},
        {"unbalanced journal",
         [](NoteOnAccount& n) {
             n.doc.journal = {ReceiptJournalLine{"4100", "NOTAS", {}, M("150"), Money()},
                              ReceiptJournalLine{"1100", "CLIENTES", {}, Money(), M("149")}};
         },
         "Debitos y Creditos no Balanceados en el detalle contable."},
    };
    const QStringList before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        note = base();
        c.change(note);
        EXPECT_EQ(refusal(), c.expected);
        EXPECT_EQ(everything(), before);
    }
    // A hand-numbered type needs its number.
    setType("tdo_secuencia_auto", "N");
    note = base();
    EXPECT_EQ(refusal(), "Debe especificar un número de transacción.");
    EXPECT_EQ(everything(), before);
}

// A class "FT" note is a debt of its own: due date, balance equal to its amount, no
// application rows.
TEST_P(NoteSave, AClassFtNoteOwesItsAmount)
{
    type("NF", "FT", "D");
    db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'S', tdo_autorizar = 'S' WHERE tdo_codigo = 'NF'");
    db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                           {"tdo_codigo", "NF"}, {"tdo_secuencia", 0}, {"sdl_estado", "A"}});
    note.doc.tdo_codigo = "NF";
    note.doc.cxc_fecha_vence = QDate(2025, 4, 1);
    note.doc.net = note.doc.applied = M("80");
    save();
    const Row h = *db().row("SELECT cxc_monto_original, cxc_monto_pagado, cxc_balance, cxc_fecha_vence FROM "
                            "transacciones_cxc WHERE tdo_codigo = 'NF'");
    EXPECT_EQ(h.money("cxc_balance"), M("80"));
    EXPECT_EQ(h.money("cxc_monto_pagado"), Money());
    EXPECT_EQ(h.date("cxc_fecha_vence"), QDate(2025, 4, 1));
    EXPECT_TRUE(noteLines("NF").isEmpty());

    note.doc.cxc_fecha_vence = QDate();
    note.doc.cxc_codigo.clear();
    EXPECT_EQ(refusal(), "Debe Expecificar una fecha de vencimiento.");
}

// Lines that carry nothing are not written and the items stay consecutive; the charge
// is stored as interest paid, the capital paid is what is left of what the line takes
// off the instalment (with a charge, the discount comes off the charge: "Aplicado").
TEST_P(NoteSave, EmptyLinesAreNotWritten)
{
    setType("tdo_ediario_banco", "N");
    note.doc.lines = {Line("01", "0"), Line("02", "60", "5", "10"), ReceiptLine{}};
    note.doc.net = note.doc.applied = M("65");
    save();
    const QList<Row> lines = noteLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].integer("dcc_item"), 1);
    EXPECT_EQ(lines[0].text("pag_codigo_referencia"), "02");
    EXPECT_EQ(lines[0].money("dcc_cargo"), M("10"));
    EXPECT_EQ(lines[0].money("dcc_interes_pagado"), M("10"));
    EXPECT_EQ(lines[0].money("dcc_capital_pagado"), M("50"));
    EXPECT_TRUE(journal().isEmpty());
}

// A pending note saved again loses the lines and accounting rows it no longer has.
TEST_P(NoteSave, SavingAgainRemovesSurplusRows)
{
    setType("tdo_autorizar", "S");
    note.doc.journal = {ReceiptJournalLine{"4100", "NOTAS", {}, M("150"), Money()},
                        ReceiptJournalLine{"1100", "CLIENTES", {}, Money(), M("100")},
                        ReceiptJournalLine{"1000", "CAJA", {}, Money(), M("50")}};
    save();
    note.doc.cxc_codigo = "1";
    note.doc.lines = {Line("01", "90")};
    note.doc.net = note.doc.applied = M("90");
    note.doc.journal = {ReceiptJournalLine{"4100", "NOTAS", {}, M("90"), Money()},
                        ReceiptJournalLine{"1100", "CLIENTES", {}, Money(), M("90")}};
    const NoteSaveResult r = save();
    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(noteLines().size(), 1);
    EXPECT_EQ(journal().size(), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle").toInt(), 1);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_monto_original FROM transacciones_cxc WHERE tdo_codigo = 'NC'")),
              M("90"));
}

// A note saved again on another drawer keeps one movement, in that drawer's shift.
TEST_P(NoteSave, AnotherDrawerReplacesTheMovement)
{
    setType("tdo_autorizar", "S");
    save();
    note.doc.cxc_codigo = "1";
    note.doc.caj_codigo = "02";
    save();
    const QList<Row> m = db().rows("SELECT caj_codigo, ccd_turno, ccd_item FROM cuadre_caja_detalle");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].text("caj_codigo"), "02");
    EXPECT_EQ(m[0].text("ccd_turno"), "T2");
}

// A new note needs an open drawer; a pending note saved again keeps its shift while it
// is open, and once it is closed the note saved again unchanged keeps its movement as
// it is, and with another amount is refused with nothing changed.
TEST_P(NoteSave, AClosedShiftRefusesTheNote)
{
    db().execute("UPDATE caja SET caj_estado = 'C' WHERE caj_codigo = '02'");
    note.doc.caj_codigo = "02";
    EXPECT_EQ(refusal(), "Esta caja no está abierta!!! (caja 02)");

    setType("tdo_autorizar", "S");
    note.doc.caj_codigo = "01";
    save();
    note.doc.cxc_codigo = "1";
    RecordShiftOfDocument(db(), "NC", 1, "A");
    db().execute("UPDATE caja SET caj_turno = 'T8' WHERE caj_codigo = '01'");
    save();
    EXPECT_EQ(db().scalar("SELECT ccd_turno FROM cuadre_caja_detalle").toString(), "T7");

    db().execute("DELETE FROM cuadre_caja_moneda");
    RecordShiftOfDocument(db(), "NC", 1, "C");
    // Saved again unchanged, the note leaves its closed movement as it is.
    const QStringList drawer = EveryRow(db(), {"cuadre_caja_detalle", "cuadre_caja_moneda"});
    EXPECT_NO_THROW(save());
    EXPECT_EQ(EveryRow(db(), {"cuadre_caja_detalle", "cuadre_caja_moneda"}), drawer);
    const QStringList closed = everything();
    note.doc.lines = {Line("01", "90")};
    note.doc.net = note.doc.applied = M("90");
    EXPECT_EQ(refusal(), "El turno T7 de la caja 01 de este documento ya fue cerrado: no puede modificarse.");
    EXPECT_EQ(everything(), closed);
}

// A posting that leaves an instalment below −0.50 refuses the note: nothing of it
// stays, neither rows nor number nor movement. (A pending debit note raises what 01
// owes to 100.00 before the save's own check, but the posting reads the 10.00 stored.)
TEST_P(NoteSave, ARefusedPostingLeavesNothing)
{
    db().execute("UPDATE transacciones_cxc SET cxc_balance = 10 WHERE pag_codigo = '01'");
    application({.tdo = "ND", .number = 5, .headerEstado = "P", .lineEstado = "P", .monto = "90"});
    const QStringList before = everything();
    EXPECT_TRUE(refusal().startsWith("El monto aplicado es mayor que el balance pendiente para las siguientes facturas:"));
    EXPECT_EQ(everything(), before);
}

// Stopped at any point, the save leaves the whole note or nothing.
TEST_P(NoteSave, AnAbortedSaveLeavesNothing)
{
    const QStringList before = everything();
    for (const NoteSaveStage stage : {NoteSaveStage::Number, NoteSaveStage::Header, NoteSaveStage::Lines,
                                      NoteSaveStage::DrawerMovement, NoteSaveStage::Journal, NoteSaveStage::Posting,
                                      NoteSaveStage::Audit}) {
        SCOPED_TRACE(int(stage));
        EXPECT_EQ(refusal([stage](NoteSaveStage at) {
                      if (at == stage)
                          throw UserError("corte");
                  }),
                  "corte");
        EXPECT_EQ(everything(), before);
    }
    save();
    EXPECT_NE(everything(), before);
}

// A posted note saved again rewrites its accounting lines and audit row only, and is
// not posted a second time.
TEST_P(NoteSave, APostedNoteRewritesOnlyItsJournal)
{
    save();
    const QStringList rowsOf = EveryRow(db(), {"transacciones_cxc", "transacciones_cxc_detalle", "cuadre_caja_detalle"});
    note.doc.cxc_codigo = "1";
    note.doc.journal = {ReceiptJournalLine{"4100", "NOTAS", "CC1", M("150"), Money()},
                        ReceiptJournalLine{"1100", "CLIENTES", {}, Money(), M("150")}};
    const NoteSaveResult r = save();
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(r.state, "A");
    EXPECT_EQ(EveryRow(db(), {"transacciones_cxc", "transacciones_cxc_detalle", "cuadre_caja_detalle"}), rowsOf);
    EXPECT_EQ(balanceOf("01"), Money());
    EXPECT_EQ(db().scalar("SELECT cco_codigo FROM transacciones_cxc_contable WHERE tdc_item = 1").toString(), "CC1");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 2);
}

// The note's fiscal receipt number is taken once, when its header is first written;
// the header keeps the receipt type it was taken for. An older series' number is 11
// characters, 8 digits behind its type, and its sequence row keeps 8 digits. An
// electronic type is refused at a location that issues e-CF, before any number is
// taken.
TEST_P(NoteSave, TheFiscalNumberIsTakenOnce)
{
    s.LocationIssuesNcf = true;
    db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_ncf_cialoc", "C"}});
    db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_ind_ncf", "S"},
                                              {"loc_tipo_impresion", "FISCAL"}, {"par_loc_ecf", "S"}});
    for (const QString code : {"B04", "E34"})
        db().insert(BaseTable("comprobantes_fiscales"), Row{{"cia_codigo", "01"}, {"ncf_codigo", code},
                                                            {"ncf_ind_credito_fiscal", "N"}, {"ncf_estado", "A"}});
    db().insert(BaseTable("clases_documentos"), Row{{"cia_codigo", "01"}, {"cld_codigo", "NC"}, {"ncf_codigo", "B04"},
                                                    {"ncf_secuencia", "0000000004"}, {"ncf_secuencia_final", "100"},
                                                    {"cld_estado", "A"}});
    setType("tdo_autorizar", "S");
    note.ncfEnabled = true;

    note.ncfType = "E34";
    const QStringList before = everything();
    EXPECT_EQ(refusal(), "Las notas de débito y crédito en cuenta no llevan comprobante electrónico: especifique un "
                         "tipo de NCF que no sea electrónico.");
    EXPECT_EQ(everything(), before);

    note.ncfType.clear();
    EXPECT_EQ(refusal(), "Debe especificar un NCF");

    note.ncfType = "B04";
    const NoteSaveResult first = save();
    EXPECT_EQ(first.ncf, "B0400000005");
    note.doc.cxc_codigo = "1";
    const NoteSaveResult again = save();
    EXPECT_TRUE(again.ncf.isEmpty());
    const Row h = *db().row("SELECT ncf_codigo, cxc_ncf FROM transacciones_cxc WHERE tdo_codigo = 'NC'");
    EXPECT_EQ(h.text("ncf_codigo"), "B04");
    EXPECT_EQ(h.text("cxc_ncf"), "B0400000005");
    EXPECT_EQ(db().scalar("SELECT ncf_secuencia FROM clases_documentos").toString().trimmed(), "00000005");
}

// The save owns its transaction.
TEST_P(NoteSave, IsRefusedInsideAnotherTransaction)
{
    Transaction tx(db());
    EXPECT_THROW(save(), UserError);
}

// A credit note in dollars on a dollar invoice: its journal is in pesos at the note's
// rate and balances, and the customer's balance falls as the instalments' converted balances.
TEST_P(NoteSave, ADollarNoteJournalsAndPostsInPesos)
{
    db().execute("UPDATE transacciones_cxc SET mon_codigo = 'USD', mon_tasa = 58.5");
    db().execute("UPDATE tipos_clientes SET cat_codigo_prima = '7100' WHERE tcl_codigo = 'T1'");
    db().insert(BaseTable("catalogo_cuentas"), Row{{"cia_codigo", "01"}, {"cat_codigo", "7100"},
                                                   {"cat_descripcion", "DIFERENCIA"}, {"cat_tipo", "D"}});
    note.doc.mon_codigo = "USD";
    note.doc.mon_tasa = 58.5;
    note.doc.lines = {Line("01", "33.33"), Line("02", "33.34")};
    note.doc.net = note.doc.applied = M("66.67");
    save();
    Money debit, credit, receivable, exchange;
    for (const Row& r : journal()) {
        debit += r.money("tdc_debito");
        credit += r.money("tdc_credito");
        if (r.text("cat_codigo") == "1100")
            receivable += r.money("tdc_credito");
        if (r.text("cat_codigo") == "7100")
            exchange += r.money("tdc_credito");
    }
    EXPECT_EQ(debit, M("3900.20"));
    EXPECT_EQ(credit, debit);
    // The instalments' converted balances fall by 5,850.00 − 3,900.20 and 5,850.00 −
    // 3,899.61: the receivable and what the customer owes move by that; the cent the
    // note's own conversion differs by is an exchange difference.
    EXPECT_EQ(receivable, M("3900.19"));
    EXPECT_EQ(exchange, M("0.01"));
    EXPECT_EQ(customerBalance(), M("200") - M("3900.19"));
}

// A dollar note at another rate than its dollar invoice moves the receivable at the
// invoice's rate, as the posting moves the instalment and what the customer owes; the
// difference goes on one line of the customer type's exchange-difference account.
// Without that account, or with the type's receivable account in its place, the save
// is refused naming the type, and nothing is written.
TEST_P(NoteSave, ANoteAtAnotherRateSettlesTheReceivableAtTheInvoiceRate)
{
    db().execute("UPDATE transacciones_cxc SET mon_codigo = 'USD', mon_tasa = 58.5");
    db().insert(BaseTable("catalogo_cuentas"),
                Row{{"cia_codigo", "01"}, {"cat_codigo", "7100"}, {"cat_descripcion", "DIFERENCIA"}, {"cat_tipo", "D"}});
    note.doc.mon_codigo = "USD";
    note.doc.mon_tasa = 60;
    note.doc.lines = {Line("01", "10")};
    note.doc.net = note.doc.applied = M("10");
    const QStringList before = everything();
    EXPECT_EQ(refusal(), "STOP!!! El tipo de cliente T1 no tiene cuenta de diferencia cambiaria: la nota es a otra "
                         "tasa que los documentos que afecta.");
    EXPECT_EQ(everything(), before);

    // Nor on the type's receivable account itself.
    db().execute("UPDATE tipos_clientes SET cat_codigo_prima = '1100' WHERE tcl_codigo = 'T1'");
    EXPECT_EQ(refusal(), "STOP!!! La cuenta de diferencia cambiaria del tipo de cliente T1 es su cuenta por cobrar: "
                         "especifique otra cuenta en el tipo de cliente.");
    EXPECT_EQ(everything(), before);

    db().execute("UPDATE tipos_clientes SET cat_codigo_prima = '7100' WHERE tcl_codigo = 'T1'");
    save();
    QStringList entry;
    for (const Row& r : journal())
        entry << r.text("cat_codigo") + (r.money("tdc_debito").isZero() ? " C " + r.money("tdc_credito").toText()
                                                                        : " D " + r.money("tdc_debito").toText());
    EXPECT_EQ(entry, (QStringList{"4100 D 600.00", "1100 C 585.00", "7100 C 15.00"}));
    EXPECT_EQ(customerBalance(), M("200") - M("585"));
}

QUORBIT_ON_ALL_ENGINES(NoteSave);

// Two workstations at work on instalment 01 of FC-100 (100.00), each on its own
// connection and session: the receipt type RI is numbered from its counter.
class NoteAndReceiptAtOnce : public NoteSave {
protected:
    void SetUp() override
    {
        NoteSave::SetUp();
        db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                               {"tdo_codigo", "RI"}, {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
        other = testDatabase().connect();
        otherSession = s;
    }

    SessionContext otherStation() { return {*other, otherSession, otherPrompt}; }

    // A receipt typed in "Recibos de Ingresos" with `capital` on instalment 01.
    static Receipt typedReceipt(const char* capital)
    {
        Receipt r;
        r.tdo_codigo = "RI";
        r.cxc_fecha = kNoteDate;
        r.clt_codigo = "C1";
        r.clt_nombre = "CLIENTE UNO";
        r.cob_codigo = "COB1";
        r.ven_codigo = "V1";
        r.caj_codigo = "01";
        r.mon_codigo = "DOP";
        r.mon_tasa = 1;
        r.lines = {Line("01", capital)};
        r.net = r.applied = M(capital);
        return r;
    }

    QString receiptRefusal(SessionContext station, const Receipt& r)
    {
        try {
            SaveReceipt(station, r, {}, kNoteDate, kNow, QTime(9, 6));
        } catch (const UserError& e) {
            EXPECT_FALSE(station.db.inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "the receipt was saved";
        return {};
    }

    std::unique_ptr<Database> other;
    Session otherSession;
    ScriptedPrompt otherPrompt;
};

// A credit note typed on instalment 01 while the cash desk, at the other station,
// collects a queued receipt of the whole instalment: the note's "Grabar" reads the
// instalment again under the customer's lock, finds the pending receipt's 100.00 on
// it, and is refused naming the instalment and what it owes now; nothing is written.
// A note within what is left (a cent of rounding let through) is saved.
TEST_P(NoteAndReceiptAtOnce, ANoteSavedAfterTheDeskCollectedItsInstalmentIsRefused)
{
    queued({.monto = "70", .lines = {QueuedLine{.capital = "70"}}});
    note.doc.lines = {Line("01", "60")};
    note.doc.net = note.doc.applied = M("60");

    std::optional<Receipt> collected = ReadQueuedReceiptForCollection(otherStation(), {"RP", 1}, {});
    ASSERT_TRUE(collected);
    collected->tdo_codigo = "RI";
    EXPECT_EQ(SaveReceipt(otherStation(), *collected, {}, kNoteDate, kNow, QTime(9, 6)).number, 1);

    const QStringList before = everything();
    EXPECT_EQ(refusal(), "STOP!!! El pagaré 01 del documento FC-100 debe ahora 30.00; la nota le aplica 60.00.");
    EXPECT_EQ(everything(), before);

    note.doc.lines = {Line("01", "30.01")};
    note.doc.net = note.doc.applied = M("30.01");
    EXPECT_EQ(save().number, 1);
}

// A receipt typed in "Recibos de Ingresos" on the whole of instalment 01; meanwhile the
// other station saves a credit note of 60.00 on it, posted at once or left pending:
// the receipt's "Grabar" finds 40.00 owed now and is refused, nothing written; the
// receipt cut to what is owed is saved.
TEST_P(NoteAndReceiptAtOnce, AReceiptSavedAfterANoteOnItsInstalmentIsRefused)
{
    for (const bool posted : {true, false}) {
        SCOPED_TRACE(posted ? "posted at save" : "left pending");
        setType("tdo_autorizar", posted ? "N" : "S");
        note.doc.lines = {Line("01", "60")};
        note.doc.net = note.doc.applied = M("60");
        const NoteSaveResult noted = SaveNoteOnAccount(otherStation(), note, kNoteDate, kNow, QTime(9, 6));
        EXPECT_EQ(noted.posted, posted);

        const QStringList before = everything();
        EXPECT_EQ(receiptRefusal(ctx(), typedReceipt("100")),
                  "STOP!!! El pagaré 01 del documento FC-100 debe ahora 40.00; el recibo le aplica 100.00.");
        EXPECT_EQ(everything(), before);
        EXPECT_GT(SaveReceipt(ctx(), typedReceipt("40"), {}, kNoteDate, kNow, QTime(9, 7)).number, 0);

        // The next round starts from the invoice as it was.
        for (const char* table : {"transacciones_cxc_detalle", "transacciones_cxc_contable", "cuadre_caja_detalle"})
            db().execute(QString("DELETE FROM ") + table);
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo <> 'FC'");
        db().execute("UPDATE transacciones_cxc SET cxc_balance = ?", {M("100").toVariant()});
    }
}

QUORBIT_ON_ALL_ENGINES(NoteAndReceiptAtOnce);

// The three builds of the accounting lines.
TEST(NoteJournalBuild, ThreeCases)
{
    NoteJournalBasis basis;
    basis.accounts = {"4100", "1100", "1000", "4200", "4300"};
    NoteOnAccount n;
    n.doc.net = Money::parse("100");
    ReceiptLine l;
    l.tdo_codigo = "FC";
    l.capital = Money::parse("90");
    l.capitalDiscount = Money::parse("10");
    n.doc.lines = {l};
    const auto text = [](const QList<ReceiptJournalLine>& lines) {
        QStringList out;
        for (const ReceiptJournalLine& j : lines)
            out << j.cat_codigo + (j.debit.isZero() ? " C " + j.credit.toText(2) : " D " + j.debit.toText(2));
        return out;
    };
    const auto typeOf = [](const QString& kind, const QString& side) {
        NoteType t;
        t.kind = kind;
        t.side = side;
        return t;
    };
    const NoteType debitNote = typeOf("ND", "D");
    const NoteType creditNote = typeOf("NC", "C");
    const NoteType cashNote = typeOf("RE", "C");
    EXPECT_EQ(text(BuildNoteJournal(n, debitNote, basis)), (QStringList{"1100 D 100.00", "4100 C 100.00"}));
    EXPECT_EQ(text(BuildNoteJournal(n, creditNote, basis)),
              (QStringList{"4100 D 100.00", "4300 D 10.00", "1100 C 100.00"}));
    EXPECT_EQ(text(BuildNoteJournal(n, cashNote, basis)), (QStringList{"1000 D 100.00", "4100 C 100.00"}));
    // A charge is credited to its income; a refunded down payment leaves the cash.
    n.doc.lines[0].lateFeeCollected = Money::parse("20");
    n.doc.net = Money::parse("100");
    basis.creditSideDocuments = true;
    EXPECT_EQ(text(BuildNoteJournal(n, creditNote, basis)),
              (QStringList{"4100 D 100.00", "4300 D 10.00", "1000 C 90.00", "4200 C 20.00"}));
    n.doc.net = Money();
    EXPECT_TRUE(BuildNoteJournal(n, creditNote, basis).isEmpty());
}

}  // namespace
