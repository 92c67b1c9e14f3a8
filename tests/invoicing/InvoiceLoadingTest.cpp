#include "invoicing/InvoiceLoading.h"

#include "sales/InvoicePricing.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database (company 01, location 01, inventory type 01, warehouse 01 with
// 100 of every article, FC a cash invoice, customers 1 to 4, seller 01, term 00, cash
// box 01) with the invoice being edited on document type FC. Saved invoices are
// written row by row, as the save leaves them.
class InvoiceLoading : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        doc.settings = LoadInvoiceSettings(dm);
        LoadHeaderSettings(dm, doc.settings);
        doc.tdo_codigo = "FC";
        DocumentTypeExit(dm, doc, view);
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // A saved cash invoice FC of customer 3 with the given lines (article, quantity),
    // written in reverse item order.
    void saveInvoice(qint64 number, const QString& state, const QList<QPair<QString, double>>& lines,
                     const Row& more = {})
    {
        Row h{{"cia_codigo", "01"},
              {"loc_codigo", "01"},
              {"tdo_codigo", "FC"},
              {"fac_codigo", number},
              {"fac_estado", state},
              {"fac_fecha", QDate(2026, 2, 14)},
              {"clt_codigo", "3"},
              {"clt_nombres", "CLIENTE DE EJEMPLO DOS"},
              {"ven_codigo", "01"},
              {"cpa_codigo", "00"},
              {"caj_codigo", "01"},
              {"mon_codigo", "DOP"},
              {"mon_tasa", 1},
              {"ncf_codigo", "E32"},
              {"fac_ncf", "E320000000012"},
              {"fac_concepto", "VENTA DE PRUEBA"},
              {"fac_orden", "OC-1\nOC-2"},
              {"fac_delivery", "S"},
              {"fac_tipo_precio", "1"},
              {"fac_dias_acuerdo", 15},
              {"fac_vence_acuerdo", QDate(2026, 3, 1)},
              {"fac_detalle_acuerdo", "PAGO QUINCENAL"},
              {"fac_monto_acuerdo", 500},
              {"fac_bruto", 1100},
              {"fac_descuento", 100},
              {"fac_subtotal", 1000},
              {"fac_impuesto", 180},
              {"fac_neto", 1180},
              {"fac_costo", 712.35}};
        for (auto it = more.begin(); it != more.end(); ++it)
            h.insert(it.key(), it.value());
        db().insert(BaseTable("facturas"), h);
        for (int i = int(lines.size()); i >= 1; --i) {
            const auto& [article, quantity] = lines.at(i - 1);
            db().insert(BaseTable("facturas_detalle"),
                        Row{{"cia_codigo", "01"},          {"loc_codigo", "01"},
                            {"tdo_codigo", "FC"},          {"fac_codigo", number},
                            {"dfa_item", i},               {"tpi_codigo", "01"},
                            {"alm_codigo", "01"},          {"art_codigo", article},
                            {"unm_codigo", "UND"},         {"dfa_cantidad", quantity},
                            {"dfa_precio_itbis", 295},     {"dfa_pdescuento", 10},
                            {"dfa_impuesto", 40.5},        {"dfa_neto", 265.5},
                            {"art_despacho_conduce", "N"}, {"dfa_costo_unitario", 180.25},
                            {"ven_comision", 2.5},         {"dfa_precio", 250.123456},
                            {"lin_codigo", "L1"},          {"sbl_codigo", "S1"},
                            {"dfa_comentario", "LINEA " + QString::number(i)},
                            {"dfa_debajo_precio_minimo", i == 2 ? "S" : "N"}});
        }
    }

    InvoiceNumberOutcome leave(qint64 number, const Money& totalShown = Money())
    {
        doc.fac_codigo = number;
        return InvoiceNumberExit(dm, doc, view, InvoiceNumberScreenState{totalShown, {}});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    InvoiceHeaderView view;
};

TEST_P(InvoiceLoading, ASavedInvoiceComesBackWithItsHeaderLinesAndStoredTotals)
{
    // A saved invoice takes its cash box even when the box has been closed since.
    db().execute("UPDATE caja SET caj_estado = ? WHERE caj_codigo = ?", {"C", "01"});
    db().update(BaseTable("articulos"), {{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", "0002"}},
                {{"art_porciento_estandar", 12.5}, {"art_controla_existencia", "N"}});
    saveInvoice(7, "P", {{"0001", 2}, {"0002", 1.5}});
    const SaleDocument fresh = doc;

    const InvoiceNumberOutcome out = leave(7);
    ASSERT_EQ(out.result, InvoiceNumberResult::Loaded);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(s.PresetDocumentNumber, 0) << "the invoice shown is not handed over to another window";
    EXPECT_EQ(doc.loadedKey, (InvoiceKey{"FC", 7}));
    EXPECT_EQ(doc.loadedState, "P");
    EXPECT_FALSE(out.invoice->readOnly());

    EXPECT_EQ(doc.fac_fecha, QDate(2026, 2, 14));
    EXPECT_EQ(doc.clt_codigo, "3");
    EXPECT_EQ(doc.ven_codigo, "01");
    EXPECT_EQ(view.sellerName, "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(doc.cpa_codigo, "00");
    EXPECT_EQ(view.termDescription, "CONTADO");
    EXPECT_EQ(doc.caj_codigo, "01");
    EXPECT_EQ(doc.ncf_codigo, "E32");
    EXPECT_EQ(doc.ncf_secuencia, "0000000012");
    EXPECT_EQ(doc.receiptType, "32");
    EXPECT_EQ(doc.fac_concepto, "VENTA DE PRUEBA");
    EXPECT_EQ(doc.orderNumbers, "OC-1\nOC-2");
    EXPECT_EQ(doc.referenceDelivery, "S");
    EXPECT_EQ(doc.priceType, PriceType::Wholesale);
    EXPECT_EQ(doc.interestTotal, "1,180.00");
    EXPECT_EQ(doc.agreement.days, 15);
    EXPECT_EQ(doc.agreement.due, QDate(2026, 3, 1));
    EXPECT_EQ(doc.agreement.detail, "PAGO QUINCENAL");
    EXPECT_EQ(doc.agreement.amount, Money::fromWhole(500));
    EXPECT_EQ(doc.documentLocation, "01");

    const InvoiceTotals& t = out.invoice->totals;
    EXPECT_EQ(t.gross, Money::fromWhole(1100));
    EXPECT_EQ(t.discount, Money::fromWhole(100));
    EXPECT_EQ(t.subtotal, Money::fromWhole(1000));
    EXPECT_EQ(t.itbis, Money::fromWhole(180));
    EXPECT_EQ(t.net, Money::fromWhole(1180));
    EXPECT_EQ(t.cost, Money::parse("712.35"));

    // Item order, and one empty row after the last line.
    ASSERT_EQ(doc.lines.size(), 3);
    EXPECT_FALSE(doc.lines.at(2).hasArticle());
    const SaleLine& a = doc.lines.at(0);
    EXPECT_EQ(a.art_codigo, "0001");
    EXPECT_EQ(a.comment, "LINEA 1");
    EXPECT_EQ(a.alm_codigo, "01");
    EXPECT_EQ(a.art_descripcion, "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(a.art_referencia, "REF-0001");
    EXPECT_EQ(a.unm_codigo, "UND");
    EXPECT_EQ(a.quantity, 2);
    EXPECT_EQ(a.price, 295);
    EXPECT_EQ(a.discountPercent, 10);
    EXPECT_EQ(a.itbis, Money::parse("40.50"));
    EXPECT_EQ(a.total, Money::parse("265.50"));
    EXPECT_FALSE(a.deliveredLater);
    EXPECT_TRUE(a.stockControlled);
    EXPECT_EQ(a.stock, 0) << "the stock column stays empty";
    EXPECT_EQ(a.unitCost, 180.25);
    EXPECT_TRUE(a.taxable);
    EXPECT_EQ(a.commissionPercent, 2.5);
    EXPECT_DOUBLE_EQ(a.netPrice, 250.123456) << "a net price keeps its six decimals";
    EXPECT_EQ(a.lin_codigo, "L1");
    EXPECT_EQ(a.sbl_codigo, "S1");
    EXPECT_FALSE(a.outsideLimits);
    EXPECT_FALSE(a.soldWithoutStock);
    const SaleLine& b = doc.lines.at(1);
    EXPECT_EQ(b.art_codigo, "0002");
    EXPECT_EQ(b.quantity, 1.5);
    EXPECT_FALSE(b.stockControlled);
    EXPECT_DOUBLE_EQ(b.standardCostFraction, 0.125);
    EXPECT_TRUE(b.outsideLimits);

    // The re-issue screen shows the net price with two decimals.
    doc = fresh;
    doc.mode = InvoiceMode::Reissue;
    ASSERT_EQ(leave(7).result, InvoiceNumberResult::Loaded);
    EXPECT_DOUBLE_EQ(doc.lines.at(0).netPrice, 250.12);
}

TEST_P(InvoiceLoading, LinesAreMarkedAsBackOrdersOnlyWhereAllowedAndAboveTheStock)
{
    // The sample's warehouse holds 100 of every article.
    const struct {
        const char* name;
        bool allowed;
        double quantity;
        bool typeAffectsStock;
        bool backOrder;
        bool stockControlled;
    } cases[] = {
        {"allowed, above the stock", true, 150, true, true, true},
        {"allowed, the whole stock", true, 100, true, false, true},
        {"allowed, below the stock", true, 20, true, false, true},
        {"not allowed, above the stock", false, 150, true, false, true},
        {"type without stock, above the stock", true, 150, false, true, false},
    };
    qint64 number = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.BackorderAllowed = c.allowed;
        db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = ? WHERE tdo_codigo = ?",
                     {c.typeAffectsStock ? "S" : "N", "FC"});
        saveInvoice(++number, "P", {{"0003", c.quantity}});
        const auto saved = ReadSavedInvoice(dm, "FC", number);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->lines.size(), 1);
        EXPECT_EQ(saved->lines.at(0).soldWithoutStock, c.backOrder);
        EXPECT_EQ(saved->lines.at(0).stockControlled, c.stockControlled);
    }
}

TEST_P(InvoiceLoading, FinancingAndAdvancesReplaceTheScreensOnlyWhenTheInvoiceHasThem)
{
    doc.financing.instalments = 9;
    doc.financing.paymentMethod = "TC";
    doc.advances = {AppliedAdvance{"01", "RI", 3, Money::fromWhole(10), Money::fromWhole(10)}};
    saveInvoice(8, "P", {{"0001", 1}});
    leave(8);
    EXPECT_EQ(doc.financing.instalments, 9) << "no breakdown row: the screen's values stay";
    EXPECT_EQ(doc.advances.size(), 1) << "no advances: the screen's grid stays";

    saveInvoice(9, "P", {{"0001", 1}});
    db().insert(BaseTable("facturas_desglose"),
                Row{{"cia_codigo", "01"},
                    {"loc_codigo", "01"},
                    {"tdo_codigo", "FC"},
                    {"fac_codigo", 9},
                    {"fac_inicial", 300},
                    {"fac_dia_pago", QVariant()},
                    {"fac_inicial_no_pagado", 50},
                    {"fac_completivo_inicial", 25},
                    {"fac_restante", 880},
                    {"fac_cuotas", 4},
                    {"fac_monto_cuotas", 220},
                    {"fac_vence_completivo", "01/03/2026"},
                    {"fac_vence_inicial_npag", "15/03/2026"},
                    {"fac_vence_pcuota", "14/03/2026"},
                    {"fac_porciento_financiamiento", 3.5},
                    {"fpa_codigo", "EF"}});
    auto advance = [&](const QString& location, qint64 advanceNumber, qint64 invoice, double amount) {
        db().insert(BaseTable("anticipo_aplicado"), Row{{"cia_codigo", "01"},
                                                        {"loc_codigo", location},
                                                        {"tdo_codigo", "RI"},
                                                        {"cxc_codigo", advanceNumber},
                                                        {"tdo_codigo_referencia", "FC"},
                                                        {"cxc_codigo_referencia", invoice},
                                                        {"ana_estado", "P"},
                                                        {"ana_monto", amount},
                                                        {"cxc_pendiente", amount * 2}});
    };
    advance("01", 12, 9, 150);
    advance("01", 11, 9, 75.25);
    advance("01", 13, 8, 999);  // another invoice
    advance("02", 14, 9, 999);  // the same number at another location
    leave(0);
    leave(9);

    const FinancingBreakdown& f = doc.financing;
    EXPECT_EQ(f.initialPayment, Money::fromWhole(300));
    EXPECT_EQ(f.paymentDay, 0);
    EXPECT_EQ(f.unpaidInitial, Money::fromWhole(50));
    EXPECT_EQ(f.initialTopUp, Money::fromWhole(25));
    EXPECT_EQ(f.remainder, Money::fromWhole(880));
    EXPECT_EQ(f.instalments, 4);
    EXPECT_EQ(f.instalmentAmount, Money::fromWhole(220));
    EXPECT_EQ(f.topUpDue, QDate(2026, 3, 1));
    EXPECT_EQ(f.unpaidInitialDue, QDate(2026, 3, 15));
    EXPECT_EQ(f.firstInstalmentDue, QDate(2026, 3, 14));
    EXPECT_EQ(f.financingPercent, 3.5);
    EXPECT_EQ(f.paymentMethod, "EF");

    ASSERT_EQ(doc.advances.size(), 2);
    EXPECT_EQ(doc.advances.at(0).tdo_codigo, "RI");
    EXPECT_EQ(doc.advances.at(0).cxc_codigo, 11);
    EXPECT_EQ(doc.advances.at(0).amount, Money::parse("75.25"));
    EXPECT_EQ(doc.advances.at(0).maximum, Money::parse("150.50"));
    EXPECT_EQ(doc.advances.at(1).cxc_codigo, 12);
    EXPECT_EQ(doc.advances.at(1).amount, Money::fromWhole(150));
}

TEST_P(InvoiceLoading, PostedAndRejectedInvoicesAreAnnouncedAndLoadReadOnly)
{
    const struct {
        const char* state;
        QString message;
        bool readOnly;
    } cases[] = {
        {"P", "", false},
        {"A", "Esta factura está actualizada.!", true},
        {"R", "Esta factura está Rechazada.!", true},
    };
    qint64 number = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        prompt.clear();
        saveInvoice(++number, c.state, {{"0001", 1}});
        leave(0);
        const InvoiceNumberOutcome out = leave(number);
        ASSERT_EQ(out.result, InvoiceNumberResult::Loaded);
        EXPECT_EQ(prompt.shown, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(out.invoice->readOnly(), c.readOnly);
        EXPECT_EQ(doc.loadedState, c.state);
        EXPECT_EQ(doc.loadedKey.fac_codigo, number);
    }
}

TEST_P(InvoiceLoading, AMissingInvoiceIsToldThroughTheSystemMessageText)
{
    saveInvoice(7, "P", {{"0001", 1}});
    // The same number of another document type, and of another location, are other invoices.
    db().execute("UPDATE facturas SET loc_codigo = ? WHERE fac_codigo = ?", {"02", 7});
    s.PresetDocumentNumber = 5;
    const InvoiceNumberOutcome out = leave(7);
    EXPECT_EQ(out.result, InvoiceNumberResult::NotFound);
    EXPECT_EQ(s.SystemMessageText,
              "La factura 'FC-7' no se encuentra. Asegúrese de que ha digitado correctamente el tipo de documento y "
              "número e inténtelo nuevamente.");
    EXPECT_EQ(prompt.shown, QStringList()) << "no message box";
    EXPECT_EQ(s.PresetDocumentNumber, 5) << "another window's hand-over is left as it is";
    EXPECT_EQ(doc.fac_codigo, 7) << "the number stays for the user to correct";
    EXPECT_TRUE(doc.loadedKey.isEmpty());
}

TEST_P(InvoiceLoading, ANumberTypedOverATotalIsRefusedAndTakenOut)
{
    saveInvoice(7, "P", {{"0001", 1}});
    saveInvoice(8, "P", {{"0002", 1}});
    const Money shown = Money::fromWhole(1180);

    // Over a new invoice that has a total: the typed number goes, so that a save
    // cannot write this screen over invoice 7.
    doc.agreement.detail = "ACUERDO EN PANTALLA";
    try {
        leave(7, shown);
        ADD_FAILURE() << "refused";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "STOP!!! Antes de traer una factura, se debe limpiar la pantalla.");
        EXPECT_EQ(refusal.focus(), "editfac_codigo");
    }
    EXPECT_EQ(prompt.shown, QStringList()) << "the screen's action handler shows the refusal";
    EXPECT_EQ(doc.fac_codigo, 0);
    EXPECT_TRUE(doc.loadedKey.isEmpty());
    EXPECT_EQ(doc.lines.size(), 0) << "nothing was read";
    EXPECT_EQ(doc.agreement.detail, "ACUERDO EN PANTALLA") << "the screen's invoice stays whole";
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    // Over a loaded invoice: its own number comes back.
    leave(7);
    ASSERT_EQ(doc.loadedKey, (InvoiceKey{"FC", 7}));
    EXPECT_THROW(leave(8, shown), Refusal);
    EXPECT_EQ(doc.fac_codigo, 7);
    EXPECT_EQ(doc.loadedKey, (InvoiceKey{"FC", 7}));
    EXPECT_EQ(doc.lines.at(0).art_codigo, "0001");

    // Typed again, the number of the invoice shown is refused too; handed over again
    // (after its save) it is read as stored while the total shown is its own.
    EXPECT_THROW(leave(7, shown), Refusal);
    db().execute("UPDATE facturas SET fac_concepto = ? WHERE fac_codigo = ?", {"LEIDA DE NUEVO", 7});
    doc.fac_codigo = 7;
    InvoiceNumberExit(dm, doc, view, InvoiceNumberScreenState{shown, {}, true});
    EXPECT_EQ(doc.fac_concepto, "LEIDA DE NUEVO");
    doc.fac_codigo = 7;
    EXPECT_THROW(InvoiceNumberExit(dm, doc, view, InvoiceNumberScreenState{Money::fromWhole(5), {}, true}),
                 Refusal);
    EXPECT_EQ(doc.fac_codigo, 7);
}

TEST_P(InvoiceLoading, AnEmptyNumberPreparesANewInvoice)
{
    saveInvoice(7, "P", {{"0001", 1}});
    db().insert(BaseTable("facturas_desglose"), Row{{"cia_codigo", "01"},
                                                    {"loc_codigo", "01"},
                                                    {"tdo_codigo", "FC"},
                                                    {"fac_codigo", 7},
                                                    {"fac_inicial", 300},
                                                    {"fac_cuotas", 4},
                                                    {"fac_porciento_financiamiento", 3.5},
                                                    {"fac_vence_pcuota", "14/03/2026"}});
    leave(7);
    doc.tdo_codigo_referencia = "PF";
    doc.fac_codigo_referencia = 12;
    doc.advances = {AppliedAdvance{"01", "RI", 3, Money::fromWhole(10), Money::fromWhole(10)}};
    doc.financing.advance = Money::fromWhole(10);
    s.DownPaymentAmount = Money::fromWhole(40);
    s.PresetDocumentNumber = 7;

    const InvoiceNumberOutcome out = leave(0);
    EXPECT_EQ(out.result, InvoiceNumberResult::NewInvoice);
    EXPECT_EQ(doc.fac_fecha, db().serverDate());
    EXPECT_EQ(doc.ncf_secuencia, "");
    EXPECT_EQ(doc.tdo_codigo_referencia, "");
    EXPECT_EQ(doc.fac_codigo_referencia, 0);
    EXPECT_TRUE(doc.advances.isEmpty());
    EXPECT_TRUE(doc.financing.advance.isZero());
    EXPECT_TRUE(s.DownPaymentAmount.isZero());
    EXPECT_EQ(s.PresetDocumentNumber, 7) << "another window's hand-over is left as it is";
    EXPECT_TRUE(doc.financing.initialPayment.isZero());
    EXPECT_EQ(doc.financing.instalments, 0);
    EXPECT_FALSE(doc.financing.firstInstalmentDue.isValid());
    EXPECT_TRUE(doc.loadedKey.isEmpty());
    EXPECT_EQ(prompt.shown, QStringList());
}

TEST_P(InvoiceLoading, ARefusingHeaderExitStopsTheLoad)
{
    // A cash box that no longer exists refuses in its box; the lines are not read in
    // and the document holds no loaded invoice.
    saveInvoice(7, "P", {{"0001", 1}}, Row{{"caj_codigo", "99"}});
    try {
        leave(7);
        ADD_FAILURE() << "refused";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "Caja no encontrada.");
        EXPECT_EQ(refusal.focus(), "editcaj_codigo");
    }
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_TRUE(doc.lines.isEmpty());
    EXPECT_TRUE(doc.loadedKey.isEmpty());
}

// A call-up that a header exit refuses leaves the document on screen as it was: its
// own number (none for a new one, the loaded invoice's for a loaded one), its
// customer, lines, merged pre-invoices and sale agreement together; one taken
// replaces them all.
TEST_P(InvoiceLoading, ARefusedCallUpLeavesTheDocumentAsItWas)
{
    saveInvoice(5, "P", {{"0002", 3}});
    saveInvoice(7, "P", {{"0001", 1}}, Row{{"caj_codigo", "99"}});
    saveInvoice(8, "P", {{"0001", 1}}, Row{{"clt_codigo", "2"}});
    db().execute("UPDATE clientes SET clt_estado = ? WHERE cia_codigo = ? AND clt_codigo = ?", {"I", "01", "2"});
    const struct {
        const char* name;
        qint64 loaded;  // the invoice loaded before; 0: a new document with a merge
        qint64 calledUp;
        const char* refusal;
    } cases[] = {
        {"a merge, a cash box gone", 0, 7, "Caja no encontrada."},
        {"a merge, a customer no longer active", 0, 8, "STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: "},
        {"a loaded invoice, a cash box gone", 5, 7, "Caja no encontrada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loaded > 0) {
            ASSERT_EQ(leave(c.loaded).result, InvoiceNumberResult::Loaded);
        } else {
            doc.fac_codigo = 0;
            doc.loadedKey = InvoiceKey();
            doc.loadedState.clear();
            doc.clt_codigo = "3";
            doc.customerName = "CLIENTE 3";
            doc.lines = {SaleLine(), SaleLine()};
            doc.lines[0].art_codigo = "0001";
            doc.lines[0].quantity = 4;
            doc.preInvoicePick = {{{"PF", 1}, {"PF", 2}}, "01", "01"};
            doc.agreement.detail = "ACUERDO EN PANTALLA";
        }
        const SaleDocument before = doc;
        const InvoiceHeaderView viewBefore = view;
        try {
            leave(c.calledUp);
            ADD_FAILURE() << "taken";
        } catch (const Refusal& refusal) {
            EXPECT_TRUE(refusal.text().startsWith(c.refusal)) << refusal.text().toStdString();
        }
        EXPECT_EQ(doc.fac_codigo, c.loaded);
        EXPECT_EQ(doc.loadedKey, before.loadedKey);
        EXPECT_EQ(doc.clt_codigo, before.clt_codigo);
        EXPECT_EQ(doc.customerName, before.customerName);
        EXPECT_EQ(doc.caj_codigo, before.caj_codigo);
        EXPECT_EQ(doc.lines, before.lines);
        EXPECT_EQ(doc.preInvoicePick, before.preInvoicePick);
        EXPECT_EQ(doc.agreement.detail, before.agreement.detail);
        EXPECT_EQ(view.termDescription, viewBefore.termDescription);
    }

    // Taken, the saved invoice replaces the merge: its lines and its pick.
    PrepareNewInvoice(dm, doc);
    doc.preInvoicePick = {{{"PF", 1}, {"PF", 2}}, "01", "01"};
    ASSERT_EQ(leave(5).result, InvoiceNumberResult::Loaded);
    EXPECT_TRUE(doc.preInvoicePick.isEmpty());
    ASSERT_EQ(doc.lines.size(), 2);
    EXPECT_EQ(doc.lines[0].art_codigo, "0002");
}

TEST(InvoiceLoadingNcf, TheSequenceBoxTakesCharactersFourToThirteen)
{
    const struct {
        QString ncf;
        QString sequence;
    } cases[] = {
        {"E320000000012", "0000000012"},
        {"B0100000005", "00000005"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NcfSequenceOf(c.ncf), c.sequence) << c.ncf.toStdString();
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceLoading);
