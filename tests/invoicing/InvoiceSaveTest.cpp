#include "invoicing/InvoiceSave.h"
#include "invoicing/InvoiceLoading.h"
#include "posting/InvoicePosting.h"
#include "invoicing/SaleAgreement.h"

#include "invoicing/InvoiceHeader.h"
#include "sales/InvoicePricing.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/TestDatabase.h"

#include <functional>
#include <ostream>
#include <tuple>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database with a cash invoice FC of customer 3 ready to save: two lines
// (2 x 0001 at 250 and 1 x 0002 at 320, ITBIS 18 %), counted in the cash drawer, at
// the sample's e-CF location, e-NCF E32 from the company's sequence.
class InvoiceSave : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
        totals = {M("820"), M("0"), M("820"), M("147.60"), M("967.60"), M("420")};
        // The customer's advances the cases apply: AN-7 and AN-8 here, AN-9 at location 02.
        for (const auto& [location, number] : QList<std::pair<QString, qint64>>{{"01", 7}, {"01", 8}, {"02", 9}})
            advance(location, number, "1000");
    }

    // A posted advance AN-`number` of customer 3 at `location` holding `balance`.
    void advance(const QString& location, qint64 number, const char* balance)
    {
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", location}, {"tdo_codigo", "AN"}, {"cxc_codigo", number},
                        {"cxc_item", 1}, {"clt_codigo", "3"}, {"cxc_monto_original", M(balance).toVariant()},
                        {"cxc_balance", M(balance).toVariant()}, {"cxc_estado", "A"}});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SavedInvoice save(const std::optional<PaymentBreakdown>& payments = std::nullopt,
                      const std::function<void(SaveStage)>& hook = {})
    {
        return SaveInvoice(dm, doc, totals, payments, notices, hook);
    }

    // The refusal text of a save that must fail.
    QString refusal(const std::optional<PaymentBreakdown>& payments = std::nullopt)
    {
        try {
            save(payments);
        } catch (const UserError& e) {
            return e.text();
        }
        return QString();
    }

    qint64 count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), params)
            .toLongLong();
    }

    void setSequence(const QString& current, const QString& last)
    {
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cia_codigo = ? "
                     "AND cld_codigo = ? AND ncf_codigo = ?",
                     {current, last, "01", "FT", "E32"});
    }
    QString sequence()
    {
        return db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                           "ncf_codigo = ?",
                           {"01", "FT", "E32"})
            .toString();
    }

    // Location 02: a copy of the sample's location 01 with its own cash box and its
    // own FC counter, at 0.
    void addSecondLocation()
    {
        for (const QString& table : QStringList{"localidades", "caja"}) {
            Row row = *db().row("SELECT * FROM " + table + " WHERE cia_codigo = ? AND loc_codigo = ?", {"01", "01"});
            row.insert("loc_codigo", "02");
            db().insert(BaseTable(table), row);
        }
        Row counter = *db().row("SELECT * FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                "tdo_codigo = ?",
                                {"01", "01", "FC"});
        counter.insert("loc_codigo", "02");
        counter.insert("tdo_secuencia", 0);
        db().insert(BaseTable("secuencia_documentos_loc"), counter);
    }

    // The advances applied to invoice FC-number at the location: "AN-7 100.00".
    QStringList appliedAdvances(const QString& location, qint64 number)
    {
        QStringList applied;
        for (const Row& r : db().rows("SELECT tdo_codigo, cxc_codigo, ana_monto FROM anticipo_aplicado WHERE "
                                      "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo_referencia = ? AND "
                                      "cxc_codigo_referencia = ? ORDER BY tdo_codigo, cxc_codigo",
                                      {"01", location, "FC", number}))
            applied << r.text("tdo_codigo") + "-" + QString::number(r.integer("cxc_codigo")) + " " +
                           r.money("ana_monto").toText(2);
        return applied;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    InvoiceTotals totals;
    Notices notices;
};

// A new invoice is saved on its drawer only while the drawer is open at the company
// and location when the save runs, and its movement goes into the shift the drawer
// has then: what the screen's drawer box found earlier (a refusal it went past, a
// shift since closed) does not decide. The refusal names the drawer and the company,
// and nothing of the invoice is written.
TEST_P(InvoiceSave, ANewInvoiceIsSavedOnlyOnADrawerOpenNowInItsCompany)
{
    // Drawer 02 of company 03 is closed while company 01's drawer 02 is open.
    db().execute("UPDATE caja SET caj_estado = 'A', caj_turno = '4' WHERE cia_codigo = '01' AND caj_codigo = '02'");
    db().insert(BaseTable("caja"), Row{{"cia_codigo", "03"}, {"loc_codigo", "01"}, {"caj_codigo", "02"},
                                       {"caj_descripcion", "CAJA"}, {"caj_estado", "C"}, {"caj_ind_cajachica", "N"},
                                       {"caj_turno", "4"}});
    const struct {
        const char* name;
        const char* company;
        const char* drawer;
        const char* screenShift;  // what the drawer box left in the document
        QString refusal;          // empty: saved
        const char* shift;        // of the movement written
    } cases[] = {
        {"open drawer, shift read now", "01", "01", "", "", "1"},
        {"open drawer, stale shift", "01", "02", "9", "", "4"},
        {"unknown drawer", "01", "09", "", "Caja no encontrada. (caja 09)", ""},
        {"closed in the company", "03", "02", "", "Esta caja no está abierta!!! (caja 02)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.CurrentCompany = c.company;
        SaleDocument typed = doc;
        typed.caj_codigo = c.drawer;
        typed.drawerShift = c.screenShift;
        const int invoices = db().scalar("SELECT COUNT(*) FROM facturas").toInt();
        QString refused;
        qint64 number = 0;
        try {
            number = SaveInvoice(dm, typed, totals, std::nullopt, notices).number;
        } catch (const Refusal& e) {
            refused = e.text();
            EXPECT_EQ(e.focus(), "editcaj_codigo");
        }
        EXPECT_EQ(refused, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), invoices);
            continue;
        }
        EXPECT_EQ(db().scalar("SELECT ccd_turno FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?",
                              {"FC", number})
                      .toString()
                      .trimmed(),
                  c.shift);
    }
}

TEST_P(InvoiceSave, ANewCashInvoiceIsSavedWithItsNumberENcfAndEveryRow)
{
    const SavedInvoice saved = save();

    EXPECT_EQ(saved.number, 1);
    EXPECT_TRUE(saved.inserted);
    EXPECT_EQ(saved.fiscalNumber, "E320000000001");
    EXPECT_EQ(doc.fac_codigo, 1);
    EXPECT_EQ(doc.ncf_secuencia, "0000000001");
    EXPECT_EQ(doc.loadedKey, (InvoiceKey{"FC", 1}));
    EXPECT_TRUE(notices.isEmpty());

    const auto h = db().row("SELECT * FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                            {"01", "FC", 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("fac_estado"), "P");
    EXPECT_EQ(h->text("fac_ind_impresa"), "N");
    EXPECT_EQ(h->text("fac_ncf"), "E320000000001");
    EXPECT_EQ(h->money("fac_neto"), M("967.60"));
    EXPECT_EQ(h->text("clt_direccion"), "Republica Dominicana");
    EXPECT_FALSE(h->text("token").isEmpty());
    EXPECT_EQ(count("facturas_detalle", "fac_codigo = ?", {1}), 2);
    EXPECT_EQ(count("facturas_clientes_contado", "fac_codigo = ?", {1}), 1);

    const auto pay = db().row("SELECT * FROM facturas_formas_pago WHERE fac_codigo = ?", {1});
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->text("fpa_codigo"), "EF");
    EXPECT_EQ(pay->money("fpa_monto"), M("967.60"));
    const auto drawer = db().row("SELECT * FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?", {"FC", 1});
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->money("trs_monto"), M("967.60"));
    EXPECT_EQ(drawer->text("ccd_turno"), "1");

    const auto ecf = db().row("SELECT * FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1});
    ASSERT_TRUE(ecf);
    EXPECT_EQ(ecf->text("fac_estado"), "P");
    EXPECT_EQ(ecf->text("estatus_proceso"), "Pendiente");
    EXPECT_EQ(ecf->text("comprobante"), "E320000000001");
    EXPECT_EQ(ecf->money("monto_total"), M("967.60")) << "the net total saved, not a value left from an earlier issue";
    const auto audit = db().row("SELECT * FROM proceso_ejecutado WHERE tdo_codigo = ? AND numero = ?", {"FC", 1});
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->text("proceso"), "insertando");
    EXPECT_EQ(audit->text("comentario"), "Cliente: 3 CLIENTE DE EJEMPLO DOS)");
}

// A typed number that names an existing invoice is not a loaded invoice; a posted
// invoice is never rewritten. Either refusal leaves the stored invoice as it was.
TEST_P(InvoiceSave, AnInvoiceThatWasNotLoadedOrIsPostedIsNotRewritten)
{
    save();
    db().execute("UPDATE facturas SET fac_neto = ? WHERE fac_codigo = ?", {5, 1});

    SaleDocument typed = doc;
    typed.loadedKey = {};
    std::swap(doc, typed);
    EXPECT_EQ(refusal(), "STOP!!! Ya existe la factura FC-1. Cárguela en la pantalla antes de modificarla.");
    std::swap(doc, typed);

    db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ?", {"A", 1});
    EXPECT_EQ(refusal(), "STOP!!! La factura FC-1 ya fue aplicada y no puede modificarse.");

    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT fac_neto FROM facturas WHERE fac_codigo = ?", {1})), M("5"));
    EXPECT_EQ(count("facturas_detalle", "fac_codigo = ?", {1}), 2);
    EXPECT_EQ(count("proceso_ejecutado", "numero = ?", {1}), 1);
}

// A number typed by hand on an earlier invoice stands in the counter's way: a new
// invoice passes over it instead of being refused, and the counter moves on with it.
TEST_P(InvoiceSave, ANumberTypedEarlierIsPassedOverByTheCounter)
{
    const SaleDocument blank = doc;
    doc.fac_codigo = 2;
    EXPECT_EQ(save().number, 2);

    QList<qint64> numbers;
    for (int i = 0; i < 3; ++i) {
        doc = blank;
        numbers << save().number;
        EXPECT_EQ(doc.fac_codigo, numbers.last());
    }
    EXPECT_EQ(numbers, (QList<qint64>{1, 3, 4}));
    EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? "
                          "AND tdo_codigo = ?",
                          {"01", "01", "FC"})
                  .toInt(),
              4);
    EXPECT_EQ(count("facturas"), 4);
}

// A re-save writes the invoice afresh: lines, payment items, drawer movements and
// applied advances of the earlier save that this one did not write are gone; the
// e-NCF and the e-CF state row stay single.
TEST_P(InvoiceSave, AReSaveLeavesNoStaleRows)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FC"});
    doc.lines << SampleLine("0003", 1, 210) << SampleLine("0004", 1, 395);
    doc.advances = {{"01", "AN", 7, M("100"), M("100")}, {"01", "AN", 8, M("50"), M("50")}};
    PaymentBreakdown three;
    for (const char* amount : {"500", "300", "167.60"}) {
        PaymentItem p;
        p.fpa_codigo = "EF";
        p.amount = M(amount);
        three.items << p;
    }
    save(three);
    ASSERT_EQ(count("facturas_detalle", "fac_codigo = ?", {1}), 4);

    doc.lines = {SampleLine("0001", 2, 250), SaleLine{}, SampleLine("0005", 1, 95)};
    doc.advances = {{"01", "AN", 8, M("50"), M("50")}};
    // One payment of the whole total: the entry the save writes must balance.
    PaymentBreakdown one;
    one.items = {three.items.at(0)};
    one.items[0].amount = totals.net;
    const SavedInvoice again = save(one);

    EXPECT_FALSE(again.inserted);
    EXPECT_TRUE(again.fiscalNumber.isEmpty());
    EXPECT_EQ(sequence(), "0000000001");
    QList<qint64> items;
    for (const Row& r : db().rows("SELECT dfa_item FROM facturas_detalle WHERE fac_codigo = ? ORDER BY dfa_item", {1}))
        items << r.integer("dfa_item");
    EXPECT_EQ(items, (QList<qint64>{1, 3}));
    EXPECT_EQ(count("facturas_formas_pago", "fac_codigo = ?", {1}), 1);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"FC", 1}), 1);
    EXPECT_EQ(count("anticipo_aplicado", "cxc_codigo_referencia = ?", {1}), 1);
    EXPECT_EQ(count("ecf_estados", "fac_codigo = ?", {1}), 1);
    EXPECT_EQ(db().scalar("SELECT fac_ncf FROM facturas WHERE fac_codigo = ?", {1}).toString(), "E320000000001");
    EXPECT_EQ(db().scalar("SELECT proceso FROM proceso_ejecutado WHERE numero = ? ORDER BY id DESC", {1}).toString(),
              "modificacion");
}

// Invoice numbers are per location: saving FC-1 at one location, and saving it again
// there without its advances, leaves the advances applied by FC-1 of another location.
TEST_P(InvoiceSave, AnInvoiceOfTheSameNumberAtAnotherLocationKeepsItsAdvances)
{
    addSecondLocation();
    const SaleDocument blank = doc;
    doc.advances = {{"01", "AN", 7, M("100"), M("100")}};
    ASSERT_EQ(save().number, 1);

    s.CurrentLocation = "02";
    doc = blank;
    doc.advances = {{"02", "AN", 9, M("50"), M("50")}};
    ASSERT_EQ(save().number, 1);
    EXPECT_EQ(appliedAdvances("02", 1), QStringList{"AN-9 50.00"});
    EXPECT_EQ(appliedAdvances("01", 1), QStringList{"AN-7 100.00"}) << "the first save at 02";

    doc.advances.clear();
    save();
    EXPECT_EQ(appliedAdvances("02", 1), QStringList()) << "removed at its own location";
    EXPECT_EQ(appliedAdvances("01", 1), QStringList{"AN-7 100.00"}) << "the re-save at 02";
}

// An advance applied while the total was 590.00 (2 x 0001) pays no more than the
// 295.00 left once the quantity is lowered to 1: the save writes 295.00, the screen
// gets it back, the entry balances and the posting takes 295.00 from the advance.
TEST_P(InvoiceSave, AnAdvanceAboveALoweredTotalIsCappedAtTheTotal)
{
    db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'AN' AND cxc_codigo = 7");
    db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                 "clt_codigo, cxc_estado, cxc_monto_original, cxc_monto_pagado, cxc_balance) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {"01", "01", "AN", 7, 1, "3", "A", 1000, 0, 1000});
    // As the advances grid applied it to 590.00: the balance capped at the total.
    doc.advances = {{"01", "AN", 7, M("590"), M("590")}};
    doc.lines = {SampleLine("0001", 1, 250)};
    totals = {M("250"), M("0"), M("250"), M("45"), M("295"), M("180")};
    const SavedInvoice saved = save();

    const auto applied = db().row("SELECT ana_monto, cxc_pendiente FROM anticipo_aplicado WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?",
                                  {"01", "01", "FC", saved.number});
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->money("ana_monto"), M("295"));
    EXPECT_EQ(applied->money("cxc_pendiente"), M("295"));
    ASSERT_EQ(doc.advances.size(), 1);
    EXPECT_EQ(doc.advances.at(0).amount, M("295"));

    const QVariantList key{"01", "01", "FC", saved.number};
    const auto sums = db().row("SELECT SUM(tdc_debito) AS debits, SUM(tdc_credito) AS credits FROM "
                               "facturas_detalle_contable WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                               "AND fac_codigo = ?",
                               key);
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->money("debits"), sums->money("credits"));
    {
        Transaction posting(db());
        PostInvoice(dm, "FC", saved.number);
        posting.commit();
    }
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                             "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? AND cxc_item = ?",
                                             {"01", "01", "AN", 7, 1})),
              M("705"));
}

// The e-NCF near the end of its range warns after the commit; an exhausted range
// refuses and leaves nothing, its counter included.
TEST_P(InvoiceSave, TheENcfWarnsNearTheEndAndRefusesWhenExhausted)
{
    struct Case {
        const char* current;
        const char* assigned;
        bool warned;
    };
    for (const Case& c : {Case{"0000000088", "E320000000089", false}, Case{"0000000089", "E320000000090", true},
                          Case{"0000000090", "E320000000091", true}}) {
        SCOPED_TRACE(c.current);
        setSequence(c.current, "100");
        doc.fac_codigo = 0;
        doc.ncf_secuencia.clear();
        doc.loadedKey = {};
        notices = Notices();
        EXPECT_EQ(save().fiscalNumber, c.assigned);
        EXPECT_EQ(notices.texts(), c.warned ? QStringList{"Advertencia de NCF!!! Comuníquese al DPTO de contabilidad "
                                                          "para resolver esta situación."}
                                            : QStringList());
    }

    setSequence("0000000100", "100");
    doc.fac_codigo = 0;
    doc.ncf_secuencia.clear();
    doc.loadedKey = {};
    const qint64 saved = count("facturas");
    EXPECT_EQ(refusal(), "STOP!!! Secuencia de NCF AGOTADA.");
    EXPECT_EQ(count("facturas"), saved);
    EXPECT_EQ(doc.fac_codigo, 0);
    EXPECT_EQ(sequence(), "0000000100");
    EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {"FC"}).toInt(), 3);
}

TEST_P(InvoiceSave, ENcfNumbersInUseAtALocationOfTheSameRncAreSkipped)
{
    setSequence("0000000090", "1000");
    for (qint64 n : {91, 92})
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                               {"fac_codigo", n}, {"fac_estado", "A"},
                                               {"fac_ncf", QString("E3200000000%1").arg(n)}});
    EXPECT_EQ(save().fiscalNumber, "E320000000093");
    EXPECT_EQ(sequence(), "0000000093");
}

// A save interrupted at any point leaves nothing of the invoice, and gives its
// document and e-NCF numbers back.
TEST_P(InvoiceSave, ASaveInterruptedAtAnyPointLeavesNothing)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE tdo_codigo = ?", {"S", "FC"});
    doc.documentIsPromissory = true;
    doc.financing.initialPayment = M("100");
    doc.financing.paymentMethod = "EF";
    db().execute("UPDATE parametros_fac SET par_tdo_iniciales = ? WHERE cia_codigo = ?", {"AN", "01"});
    doc.advances = {{"01", "AN", 7, M("100"), M("100")}};
    for (SaveStage stage : {SaveStage::Number, SaveStage::Header, SaveStage::Lines, SaveStage::Financing,
                            SaveStage::Advances, SaveStage::Payments, SaveStage::FiscalNumber, SaveStage::Completion}) {
        SCOPED_TRACE(int(stage));
        EXPECT_THROW(save(std::nullopt,
                          [stage](SaveStage at) {
                              if (at == stage)
                                  throw DatabaseError("conexión perdida");
                          }),
                     DatabaseError);
        for (const char* table : {"facturas", "facturas_detalle", "facturas_clientes_contado", "facturas_desglose",
                                  "anticipo_aplicado", "facturas_formas_pago", "cuadre_caja_detalle", "ecf_estados",
                                  "proceso_ejecutado"})
            EXPECT_EQ(count(table), 0) << table;
        EXPECT_EQ(sequence(), "0000000000");
        EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {"FC"}).toInt(),
                  0);
        EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {"AN"}).toInt(),
                  0);
        EXPECT_EQ(doc.fac_codigo, 0);
    }
    save();
    EXPECT_EQ(db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE fac_codigo = ?", {1}).toInt(), 1);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"AN", 1}), 1);
}

// A sale agreement with days is saved with the invoice as a note of the customer
// that refers to it; without note type and action in the parameters nothing is saved.
TEST_P(InvoiceSave, TheSaleAgreementBecomesANoteOfTheCustomer)
{
    doc.agreement.days = 30;
    doc.agreement.due = QDate(2027, 1, 13);
    doc.agreement.date = QDate(2026, 12, 14);
    doc.agreement.detail = "PAGARA EL BALANCE EN 30 DIAS";
    doc.agreement.amount = M("967.60");
    EXPECT_EQ(refusal(), "STOP!!! Antes de continuar, debe completar el tipo de nota y acción en los parámetros "
                         "de facturación.");
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(count("nota_cliente"), 0);

    doc.settings.agreementNoteType = "4";
    doc.settings.agreementAction = "7";
    const SavedInvoice saved = save();
    const auto note = db().row("SELECT * FROM nota_cliente WHERE cia_codigo = ? AND ncl_referencia = ?",
                               {"01", AgreementReference("FC", saved.number)});
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->text("clt_codigo"), "3");
    EXPECT_EQ(note->integer("status_notaid"), 4);
    EXPECT_EQ(note->integer("codigo_accion"), 7);
}

// The credit application and the quotation the invoice comes from are closed with it.
TEST_P(InvoiceSave, TheCreditApplicationAndTheQuotationAreClosed)
{
    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    db().insert(BaseTable("cotizaciones"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"},
                                               {"cot_codigo", 4}, {"cot_estado", "P"}});
    db().insert(BaseTable("cotizaciones_detalle"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"},
                                                       {"cot_codigo", 4}, {"dco_item", 1}, {"dco_estado", "P"}});
    doc.referenceLocation = "01";
    doc.creditApplicationNumber = "77";
    doc.tdo_codigo_referencia = "CT";
    doc.fac_codigo_referencia = 4;
    save();
    const auto application = db().row("SELECT * FROM solicitud_credito WHERE clt_codigo = ?", {"77"});
    EXPECT_EQ(application->text("clt_ind_facturada"), "S");
    EXPECT_EQ(application->integer("numero_factura"), 1);
    const auto quotation = db().row("SELECT * FROM cotizaciones WHERE cot_codigo = ?", {4});
    EXPECT_EQ(quotation->text("cot_estado"), "A");
    EXPECT_EQ(quotation->date("cot_fecha_actualizada"), QDate(2026, 12, 14));
    EXPECT_EQ(db().scalar("SELECT dco_estado FROM cotizaciones_detalle WHERE cot_codigo = ?", {4}).toString(), "A");
}

// The picked pre-invoices end applied and invoiced by the invoice, with their lines;
// they are named by type and number, so a pre-invoice of another type with the same
// number, and one not picked, are left alone with their lines.
TEST_P(InvoiceSave, PickedPreInvoicesAreMarkedInvoicedWithTheirLines)
{
    const QList<std::pair<QString, int>> preInvoices{{"PF", 5}, {"PF", 6}, {"PF", 7}, {"PE", 5}};
    for (const auto& [type, code] : preInvoices) {
        db().insert(BaseTable("prefacturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                                  {"prf_codigo", code}, {"clt_codigo", "3"}, {"prf_estado", "P"}});
        db().insert(BaseTable("prefacturas_detalle"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                                          {"prf_codigo", code}, {"dpf_item", 1}, {"dpf_estado", "P"}});
    }
    doc.preInvoicePick = {{{"PF", 5}, {"PF", 6}}, "01", "01"};
    const SavedInvoice saved = save();
    for (const auto& [type, code, merged] :
         QList<std::tuple<QString, int, bool>>{{"PF", 5, true}, {"PF", 6, true}, {"PF", 7, false}, {"PE", 5, false}}) {
        SCOPED_TRACE((type + "-" + QString::number(code)).toStdString());
        const QVariantList key{type, code};
        const auto header = db().row("SELECT * FROM prefacturas WHERE tdo_codigo = ? AND prf_codigo = ?", key);
        EXPECT_EQ(header->text("prf_estado"), merged ? "A" : "P");
        EXPECT_EQ(header->text("prf_indicador_facturada").trimmed(), merged ? "S" : "");
        EXPECT_EQ(header->text("tdo_codigo_factura").trimmed(), merged ? "FC" : "");
        EXPECT_EQ(header->integer("numero_factura"), merged ? saved.number : 0);
        EXPECT_EQ(db().scalar("SELECT dpf_estado FROM prefacturas_detalle WHERE tdo_codigo = ? AND prf_codigo = ?", key)
                      .toString(),
                  merged ? "A" : "P");
    }
}

// Pre-invoices picked at another company or location than the sale's are not its
// goods: the save is refused with nothing written or numbered, and the document keeps
// its pick until it is cleared or merged again; merged again where the sale is, it
// marks them.
TEST_P(InvoiceSave, APickOfAnotherCompanyOrLocationRefusesTheSave)
{
    for (const char* company : {"01", "02"})
        for (const char* location : {"01", "02"})
            for (const int code : {5, 6}) {
                const Row key{{"cia_codigo", company}, {"loc_codigo", location}, {"tdo_codigo", "PF"},
                              {"prf_codigo", code}};
                Row header = key, line = key;
                header.insert("prf_estado", "P");
                line.insert("dpf_item", 1);
                line.insert("dpf_estado", "P");
                db().insert(BaseTable("prefacturas"), header);
                db().insert(BaseTable("prefacturas_detalle"), line);
            }
    const auto marked = [this] {
        return count("prefacturas", "prf_estado <> ?", {"P"}) + count("prefacturas_detalle", "dpf_estado <> ?", {"P"});
    };
    const struct {
        const char* name;
        const char* company;
        const char* location;
    } cases[] = {{"another company", "02", "01"}, {"another location", "01", "02"}, {"no place", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreInvoicePick pick{{{"PF", 5}, {"PF", 6}}, c.company, c.location};
        doc.preInvoicePick = pick;
        EXPECT_EQ(refusal(), "STOP!!! Las prefacturas seleccionadas son de otra compañía o localidad.");
        EXPECT_EQ(count("facturas"), 0);
        EXPECT_EQ(count("facturas_detalle"), 0);
        EXPECT_EQ(count("ecf_estados"), 0);
        EXPECT_EQ(sequence(), "0000000000");
        EXPECT_EQ(marked(), 0);
        EXPECT_EQ(doc.preInvoicePick, pick);
        EXPECT_EQ(doc.fac_codigo, 0);
    }

    doc.preInvoicePick = {{{"PF", 5}, {"PF", 6}}, "01", "01"};
    const SavedInvoice saved = save();
    EXPECT_EQ(count("prefacturas", "cia_codigo = ? AND loc_codigo = ? AND numero_factura = ?", {"01", "01", saved.number}),
              2);
    EXPECT_EQ(marked(), 4);
}

// The credit application is checked again by the save: one that is no longer
// approved, is another customer's or was invoiced by another invoice refuses the
// save with its message, and nothing is written.
TEST_P(InvoiceSave, ACreditApplicationNoLongerValidRefusesTheSave)
{
    struct Case {
        const char* name;
        Row application;
        bool approvalRequired;
        const char* number;
        QString refusal;
    };
    const QList<Case> cases{
        {"annulled", {{"clt_estado", "N"}}, false, "77", "Esta solicitud de credito fue ANULADA!!!"},
        {"another customer's", {{"codigo_cliente", "2"}}, false, "77",
         "Esta solicitud de credito no corresponde al cliente seleccionado!!!"},
        {"invoiced by another invoice", {{"clt_ind_facturada", "S"}, {"numero_factura", 40}}, false, "77",
         "Esta solicitud de credito ya fue FACTURADA!!!"},
        {"pending while approval is required", {{"clt_estado", "P"}}, true, "77",
         "Esta solicitud de crédito esta PENDIENTE DE APROBACION!!!"},
        {"missing", {}, false, "78", "Esta solicitud de credito no existe!!!"},
        {"not a whole number", {}, false, "77 OR 1=1", "El número de solicitud de crédito debe ser un número entero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM solicitud_credito");
        Row application{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"}, {"clt_estado", "A"},
                        {"clt_ind_facturada", "N"}};
        for (auto it = c.application.cbegin(); it != c.application.cend(); ++it)
            application.insert(it.key(), it.value());
        db().insert(BaseTable("solicitud_credito"), application);
        doc.creditApplicationNumber = c.number;
        doc.settings.creditApplicationNeedsApproval = c.approvalRequired;
        EXPECT_EQ(refusal(), c.refusal);
        EXPECT_EQ(count("facturas"), 0);
    }
}

// The invoice that invoiced its credit application is saved again without refusal.
TEST_P(InvoiceSave, TheInvoiceOfItsCreditApplicationIsSavedAgain)
{
    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    doc.creditApplicationNumber = "77";
    const SavedInvoice first = save();
    doc.fac_codigo = first.number;
    doc.loadedKey = {"FC", first.number};
    doc.loadedState = "P";
    EXPECT_EQ(refusal(), QString());
    const auto application = db().row("SELECT * FROM solicitud_credito WHERE clt_codigo = ?", {"77"});
    EXPECT_EQ(application->integer("numero_factura"), first.number);
    EXPECT_EQ(application->text("tdo_codigo_factura"), "FC");
}

// The payment breakdown comes from the dialog before the save: without it, a
// document type that presents the dialog is refused; without a default payment
// method, one that does not.
TEST_P(InvoiceSave, PaymentsNeedTheDialogsBreakdownOrADefaultMethod)
{
    db().execute("UPDATE parametros_fac SET par_fpa_codigo = ? WHERE cia_codigo = ?", {"", "01"});
    EXPECT_EQ(refusal(), "Debe definir una forma de pago por defecto en los parametros.!");
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FC"});
    EXPECT_EQ(refusal(), "Proceso cancelado en el desglose de pago.");
    EXPECT_EQ(count("facturas"), 0);
}

// Due dates reach the save as dates, whatever the cashier typed: the breakdown keeps
// them as "dd/mm/yyyy", the posting reads them, and the invoice loads with them again.
TEST_P(InvoiceSave, TheBreakdownsDueDatesAreSavedPostedAndLoaded)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FT"});
    doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "00000000001", "E32");
    totals = SampleCreditInvoiceTotals();
    // 280.00 of initial: 80.00 now, 100.00 topped up on 20/01 and 100.00 owed by 25/01.
    doc.financing.initialPayment = Money::fromWhole(80);
    doc.financing.initialTopUp = Money::fromWhole(100);
    doc.financing.topUpDue = QDate(2027, 1, 20);
    doc.financing.unpaidInitial = Money::fromWhole(100);
    doc.financing.unpaidInitialDue = QDate(2027, 1, 25);
    doc.financing.firstInstalmentDue = QDate(2027, 1, 5);
    doc.financing.paymentDay = 5;
    const SavedInvoice saved = save();
    const QVariantList key{"01", "01", "FT", saved.number};

    const auto stored = db().row("SELECT fac_vence_pcuota, fac_vence_completivo, fac_vence_inicial_npag FROM "
                                 "facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                                 "fac_codigo = ?",
                                 key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("fac_vence_pcuota"), "05/01/2027");
    EXPECT_EQ(stored->text("fac_vence_completivo"), "20/01/2027");
    EXPECT_EQ(stored->text("fac_vence_inicial_npag"), "25/01/2027");

    const std::optional<StoredInvoice> loaded = ReadSavedInvoice(dm, "FT", saved.number);
    ASSERT_TRUE(loaded && loaded->financing);
    EXPECT_EQ(loaded->financing->firstInstalmentDue, QDate(2027, 1, 5));
    EXPECT_EQ(loaded->financing->topUpDue, QDate(2027, 1, 20));
    EXPECT_EQ(loaded->financing->unpaidInitialDue, QDate(2027, 1, 25));

    {
        Transaction posting(db());
        PostInvoice(dm, "FT", saved.number);
        posting.commit();
    }
    QStringList dues;
    for (const Row& r : db().rows("SELECT pag_codigo, cxc_fecha_vence FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item",
                                  key))
        dues << r.text("pag_codigo").trimmed() + " " + r.date("cxc_fecha_vence").toString("dd/MM/yyyy");
    EXPECT_EQ(dues, (QStringList{"INI 14/12/2026", "CIN 20/01/2027", "INP 25/01/2027", "01 05/01/2027",
                                 "02 05/02/2027", "03 05/03/2027"}));
}

// A document without lines takes no number, no e-NCF and queues no e-CF: the save
// refuses it before its transaction begins.
TEST_P(InvoiceSave, AnInvoiceWithoutLinesIsRefusedBeforeAnythingIsTaken)
{
    const QString before = sequence();
    const QList<QList<SaleLine>> cases{{}, {SaleLine{}}};
    for (const QList<SaleLine>& lines : cases) {
        SCOPED_TRACE(lines.size());
        doc.lines = lines;
        totals = {};
        EXPECT_EQ(refusal(), "Debe especificar al menos un artículo.");
        EXPECT_EQ(count("facturas"), 0);
        EXPECT_EQ(count("ecf_estados"), 0);
        EXPECT_EQ(count("cuadre_caja_detalle"), 0);
        EXPECT_EQ(sequence(), before);
        EXPECT_EQ(doc.fac_codigo, 0);
    }
}

// A sale on an electronic receipt type whose e-CF the program does not write would be
// numbered and never issued: the save refuses it by name before anything is taken.
TEST_P(InvoiceSave, AReceiptTypeWithoutAnEcfIsRefusedBeforeAnythingIsTaken)
{
    db().insert(BaseTable("comprobantes_fiscales"), Row{{"cia_codigo", "01"}, {"ncf_codigo", "E47"},
                                                        {"ncf_descripcion", "PAGOS AL EXTERIOR"},
                                                        {"ncf_ind_credito_fiscal", "N"}});
    const QString before = sequence();
    for (const char* type : {"E47", "E41", "E43"}) {
        SCOPED_TRACE(type);
        doc.ncf_codigo = type;
        EXPECT_EQ(refusal(),
                  QString::fromUtf8("STOP!!! El programa no emite comprobantes fiscales electrónicos del tipo ") + type +
                      ".");
        EXPECT_EQ(count("facturas"), 0);
        EXPECT_EQ(count("ecf_estados"), 0);
        EXPECT_EQ(sequence(), before);
        EXPECT_EQ(doc.fac_codigo, 0);
    }
    doc.ncf_codigo = "E32";
    EXPECT_GT(save().number, 0);
}

// The sample company from the screen to the books: a credit invoice with a down
// payment and three instalments is saved, then posted as printing posts it.
TEST_P(InvoiceSave, ACreditInvoiceOnInstalmentsIsSavedAndPosted)
{
    // FT sells on instalments (promissory notes).
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FT"});
    doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "00000000001", "E32");
    totals = SampleCreditInvoiceTotals();
    const SavedInvoice saved = save();
    ASSERT_GT(saved.number, 0);
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?",
                          {"FT", saved.number}).toString(), "P");

    {
        Transaction posting(db());
        PostInvoice(dm, "FT", saved.number);
        posting.commit();
    }
    const QVariantList key{"01", "01", "FT", saved.number};
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                          "AND fac_codigo = ?", key).toString(), "A");
    EXPECT_EQ(db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = ? AND alm_codigo = ? "
                          "AND art_codigo = ?", {"01", "01", "0001"}).toDouble(), 96);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_inv_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                          "AND tdo_codigo = ? AND tri_codigo = ?", key).toInt(), 1);
    // The instalments fall on the payment day, capped at the month's last day.
    const QList<Row> instalments = db().rows(
        "SELECT pag_codigo, cxc_fecha_vence FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
        "AND tdo_codigo = ? AND cxc_codigo = ? AND pag_codigo NOT IN ('INI', 'CIN', 'INP') ORDER BY pag_codigo", key);
    QStringList dues;
    for (const Row& r : instalments)
        dues << r.date("cxc_fecha_vence").toString("dd/MM/yyyy");
    EXPECT_EQ(dues, (QStringList{"31/01/2027", "28/02/2027", "31/03/2027"}));
    EXPECT_GT(db().scalar("SELECT clt_balance FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?", {"01", "2"})
                  .toDouble(), 0);
    // Its accounting lines, written at the save, balance and are applied with it.
    const QList<Row> entry = db().rows("SELECT cat_codigo, tdc_debito, tdc_credito, tdc_estado FROM "
                                       "facturas_detalle_contable WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                       "tdo_codigo = ? AND fac_codigo = ? ORDER BY tdc_item", key);
    QStringList lines;
    Money debits, credits;
    for (const Row& r : entry) {
        lines << r.text("cat_codigo") + " " + r.money("tdc_debito").toText(2) + " " + r.money("tdc_credito").toText(2) +
                     " " + r.text("tdc_estado");
        debits += r.money("tdc_debito");
        credits += r.money("tdc_credito");
    }
    EXPECT_EQ(lines, (QStringList{"1201 900.00 0.00 A", "1101 280.00 0.00 A", "5102 720.00 0.00 A",
                                  "4101 0.00 1,000.00 A", "2101 0.00 180.00 A", "1301 0.00 720.00 A"}));
    EXPECT_EQ(debits, credits);
}

// A saved line's gross and discount are to the cent and its subtotal is their
// difference, so that the lines add up to the invoice's subtotal as the totals under
// the grid add them up (a discount of 8.785 is 8.79, and 70.28 less it is 61.49), on
// every engine alike.
TEST_P(InvoiceSave, SavedLinesAreToTheCentAndAddUpToTheSubtotal)
{
    struct Case {
        const char* article;
        double quantity;
        double price;
        double discountPercent;
        const char* gross;
        const char* discount;
        const char* subtotal;
    };
    const QList<Case> cases = {
        {"0001", 1, 70.28, 12.5, "70.28", "8.79", "61.49"},
        {"0002", 1.5, 88.09, 10, "132.14", "13.21", "118.93"},
        {"0003", 1.5, 52.89, 10, "79.34", "7.93", "71.41"},
        {"0004", 1, 57, 12.5, "57.00", "7.13", "49.87"},
        {"0005", 3, 33.333333, 12.5, "100.00", "12.50", "87.50"},
        {"0006", 2, 395, 100, "790.00", "790.00", "0.00"},
    };
    doc.settings.locationIssuesNcf = true;
    doc.lines.clear();
    for (const Case& c : cases) {
        SaleLine line = SampleLine(c.article, c.quantity, c.price);
        line.discountPercent = c.discountPercent;
        ComputeLineAmounts(doc, line);
        doc.lines << line;
    }
    totals = EntryTotals(doc);
    const qint64 number = save().number;
    const QList<Row> rows = db().rows("SELECT dfa_bruto, dfa_descuento, dfa_subtotal FROM facturas_detalle WHERE "
                                      "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? "
                                      "ORDER BY dfa_item",
                                      {"01", "01", "FC", number});
    ASSERT_EQ(rows.size(), cases.size());
    Money subtotals;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].article);
        EXPECT_EQ(rows[i].money("dfa_bruto").toPlainText(4), M(cases[i].gross).toPlainText(4));
        EXPECT_EQ(rows[i].money("dfa_descuento").toPlainText(4), M(cases[i].discount).toPlainText(4));
        EXPECT_EQ(rows[i].money("dfa_subtotal").toPlainText(4), M(cases[i].subtotal).toPlainText(4));
        subtotals += rows[i].money("dfa_subtotal");
    }
    EXPECT_EQ(subtotals.toPlainText(4), totals.subtotal.toPlainText(4));
    const Money header = Money::fromVariant(db().scalar("SELECT fac_subtotal FROM facturas WHERE cia_codigo = ? AND "
                                                        "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                                                        {"01", "01", "FC", number}));
    EXPECT_EQ(header.toPlainText(4), subtotals.toPlainText(4));
}

// Another workstation, on its own connection, leaves pending a credit note that takes
// 900.00 of AN-7 (1,000.00), or an invoice of the same customer that takes 900.00 of
// AN-8 as its advance: an invoice that applies 500.00 of that advance is refused at
// its save, which reads what the advance holds now under the customer's lock, naming
// the advance, the figure and the invoice; nothing is written and the number is given
// back. What is left (100.00) is saved.
TEST_P(InvoiceSave, AnAdvanceTakenMeanwhileIsRefusedAtTheSave)
{
    const std::unique_ptr<Database> other = testDatabase().connect();
    other->insert(BaseTable("transacciones_cxc"),
                  Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NC"}, {"cxc_codigo", 70},
                      {"cxc_item", 1}, {"clt_codigo", "3"}, {"cxc_balance", 0}, {"cxc_estado", "P"}});
    other->insert(BaseTable("transacciones_cxc_detalle"),
                  Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NC"}, {"cxc_codigo", 70},
                      {"dcc_item", 1}, {"tdo_codigo_referencia", "AN"}, {"cxc_codigo_referencia", 7},
                      {"dcc_monto", M("900").toVariant()}, {"dcc_descuento", 0}, {"dcc_estado", "P"}});
    other->insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                             {"fac_codigo", 70}, {"clt_codigo", "3"}, {"fac_estado", "P"}});
    other->insert(BaseTable("anticipo_aplicado"),
                  Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", 8},
                      {"tdo_codigo_referencia", "FT"}, {"cxc_codigo_referencia", 70}, {"ana_estado", "P"},
                      {"clt_codigo", "3"}, {"ana_monto", M("900").toVariant()}});

    qint64 next = 1;
    for (const qint64 advance : {7, 8}) {
        SCOPED_TRACE(advance);
        const qint64 invoices = count("facturas");
        doc.fac_codigo = 0;
        doc.ncf_secuencia.clear();
        doc.loadedKey = {};
        doc.advances = {{"01", "AN", advance, M("500"), M("500")}};
        EXPECT_EQ(refusal(), QStringLiteral("STOP!!! El anticipo AN-%1 tiene ahora 100.00; la factura FC-%2 le aplica "
                                            "500.00.")
                                 .arg(advance)
                                 .arg(next));
        EXPECT_EQ(count("facturas"), invoices) << "nothing written";
        EXPECT_EQ(count("anticipo_aplicado", "cxc_codigo_referencia = ?", {next}), 0);

        doc.fac_codigo = 0;
        doc.advances = {{"01", "AN", advance, M("100"), M("100")}};
        EXPECT_EQ(save().number, next) << "the number the refused save gave back";
        EXPECT_EQ(appliedAdvances("01", next), QStringList{QStringLiteral("AN-%1 100.00").arg(advance)});
        ++next;
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceSave);

}  // namespace
