#include "cash/CashCount.h"
#include "cash/DisbursementEntry.h"
#include "cash/DisbursementSave.h"
#include "cash/DrawerMovements.h"
#include "cash/PartialClose.h"
#include "cash/ShiftBalancingLayouts.h"
#include "cash/ShiftBalancingReport.h"
#include "cash/ShiftOpening.h"
#include "invoicing/InvoiceSave.h"
#include "posting/InvoicePosting.h"
#include "pos/PosSave.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/DrawerShiftRows.h"
#include "support/TestDatabase.h"

#include <QThread>

#include <functional>
#include <thread>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

const QDate kDay(2026, 12, 14);

// A day of the sample's point-of-sale drawer 02: CAJERO opens shift 3 with 1,000.00,
// sells at the counter and with an invoice, takes in other income and pays out cash,
// closes the drawer partially, counts the cash, and the supervisor closes the shift.
// The drawer's account is 1101; concept 1 (6101) serves both cash documents; "SC" is a
// cash payout (class DV) without NCF type, so it writes its drawer movement.
class DrawerShiftLife : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SignInAsSampleCashier(s);
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE tipos_clientes SET cat_codigo_prima = ? WHERE cia_codigo = ? AND tcl_codigo = ?",
                     {"2301", "01", "01"});
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO DE EJEMPLO"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"},
                                               {"usr_cerrar_caja", "S"}});
        db().insert(BaseTable("usuarios_localidades"),
                    Row{{"usr_codigo", "CAJERO"}, {"cia_codigo", "01"}, {"loc_codigo", "01"}});
        db().execute("UPDATE caja SET cat_codigo = ? WHERE cia_codigo = ? AND caj_codigo = ?", {"1101", "01", "02"});
        db().insert(BaseTable("desembolsos_conceptos"), Row{{"cia_codigo", "01"},
                                                            {"cdc_codigo", "1"},
                                                            {"cdc_descripcion", "GASTOS VARIOS"},
                                                            {"cat_codigo", "6101"}});
        db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"},
                                                       {"tdo_codigo", "SC"},
                                                       {"tdo_descripcion", "SALIDA DE CAJA"},
                                                       {"tdo_tipo", "DV"},
                                                       {"tdo_estado", "A"},
                                                       {"tdo_ind_cuadre_caja", "S"},
                                                       {"tdo_ind_ncf", "N"}});
        db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"},
                                                               {"loc_codigo", "01"},
                                                               {"tdo_codigo", "SC"},
                                                               {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void yes(int times)
    {
        for (int i = 0; i < times; ++i)
            prompt.queueAnswer(true);
    }

    void openShift(const QString& digit = "3")
    {
        ShiftOpening o;
        o.caj_codigo = "02";
        o.usr_codigo = "CAJERO";
        o.shiftDigit = digit;
        o.div_codigo = "01";
        o.openingDate = kDay;
        o.floats = {ShiftFloat{"DOP", M("1000")}};
        yes(2);
        ASSERT_TRUE(OpenShift(ctx(), o, PrepareShiftOpening(ctx()), QTime(8, 0)));
    }

    // 2 x 0001 at 250 with ITBIS: 590.00.
    void sellAtTheCounter(const std::function<void(PosSaveStage)>& hook = {})
    {
        sale.header.documentType = "FC";
        sale.header.customerCode = "3";
        sale.header.customerName = "CLIENTE DE EJEMPLO DOS";
        sale.header.sellerCode = "01";
        sale.header.drawerCode = "02";
        sale.header.receiptType = "E32";
        sale.header.saleDate = kDay;
        PosLine l;
        l.articleCode = "0001";
        l.quantity = 2;
        l.priceWithoutItbis = 250;
        l.price = 295;
        l.unit = "UND";
        l.taxed = true;
        l.itbisPercent = 18;
        l.itbis = M("90");
        l.net = M("590");
        l.unitCost = 180;
        sale.lines = {l};
        sale.totals.gross = M("500");
        sale.totals.grossLessDiscount = M("500");
        sale.totals.itbis = M("90");
        sale.totals.total = M("590");
        sale.totals.cost = M("360");
        form.warehouse = "01";
        form.drawerShift = "3";
        form.saleLocation = "01";
        form.defaultPaymentTerm = "00";
        form.docTypeAuthorize = true;
        form.ncfSequencesByCompany = true;
        form.paymentPanelPending = false;
        ASSERT_TRUE(SavePosSale(ctx(), sale, form, hook).saved);
    }

    // 2 x 0001 at 250 and 1 x 0002 at 320 with ITBIS: 967.60.
    void sellWithAnInvoice()
    {
        invoice = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        invoice.caj_codigo = "02";
        invoice.drawerShift = "3";
        invoice.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
        saveInvoiceAgain();
    }

    // Saves the invoice as it stands: its first save, or, once numbered, a re-save.
    void saveInvoiceAgain()
    {
        const InvoiceTotals totals{M("820"), M("0"), M("820"), M("147.60"), M("967.60"), M("420")};
        Notices notices;
        SaveInvoice(dm, invoice, totals, std::nullopt, notices);
    }

    // The invoice saved again with one unit of 0001 fewer: 672.60.
    void saveInvoiceWithAUnitFewer()
    {
        SaleDocument fewer = invoice;
        fewer.lines = {SampleLine("0001", 1, 250), SampleLine("0002", 1, 320)};
        const InvoiceTotals totals{M("570"), M("0"), M("570"), M("102.60"), M("672.60"), M("240")};
        Notices notices;
        SaveInvoice(dm, fewer, totals, std::nullopt, notices);
    }

    // The counter sale saved again with one unit fewer: 295.00.
    void saveCounterSaleWithAUnitFewer()
    {
        PosSale fewer = sale;
        fewer.lines[0].quantity = 1;
        fewer.lines[0].itbis = M("45");
        fewer.lines[0].net = M("295");
        fewer.totals.gross = M("250");
        fewer.totals.grossLessDiscount = M("250");
        fewer.totals.itbis = M("45");
        fewer.totals.total = M("295");
        fewer.totals.cost = M("180");
        form.paymentPanelPending = false;
        SavePosSale(ctx(), fewer, form);
    }

    // The last cash document saved again for another amount.
    void saveCashDocumentForAnotherAmount()
    {
        DisbursementDocument changed = cashDocument;
        changed.subtotal = "100.00";
        const Money total = DisbursementTotal(changed.subtotal, changed.itbis, changed.otherTaxes);
        changed.amount = DisbursementAmountText(total);
        changed.lines = ProposedDisbursementLines(changed.tipo, changed.catcaja, changed.catdebito, total);
        Notices notices;
        SaveDisbursement(ctx(), changed, notices, kDay, QTime(11, 45));
    }

    // Saves the counter sale again: its number names the sale to rewrite.
    void saveCounterSaleAgain()
    {
        form.paymentPanelPending = false;
        SavePosSale(ctx(), sale, form);
    }

    // Saves the last cash document again under its number.
    void saveCashDocumentAgain()
    {
        Notices notices;
        SaveDisbursement(ctx(), cashDocument, notices, kDay, QTime(11, 45));
    }

    // The count's criteria for shift 3 of drawer 02 on the day.
    static CashCountCriteria shiftCriteria()
    {
        CashCountCriteria c;
        c.caj_codigo = "02";
        c.turno = "3";
        c.currentShift = "3";
        c.usr_codigo = "CAJERO";
        c.mon_codigo = "DOP";
        c.fechaDesde = "14/12/2026";
        c.fechaHasta = "14/12/2026";
        c.div_codigo = "01";
        c.locationText = "01";
        return c;
    }

    // A cash document entered as the window does it: the type, drawer and concept read,
    // the total of the amount typed and the two accounting lines proposed; then saved.
    DisbursementSaveResult enterCashDocument(const QString& type, const QString& beneficiary, const char* amount)
    {
        DisbursementDocument d;
        d.tdo_codigo = type;
        const DisbursementType t = ReadDisbursementType(ctx(), type);
        CheckDisbursementType(type, t);
        d.tipo = t.tipo;
        d.ncfType = t.ncfType;
        d.dec_fecha = kDay;
        d.caj_codigo = "02";
        const DisbursementDrawer drawer = ReadDisbursementDrawer(ctx(), "02");
        d.ls_turno = drawer.turno;
        d.catcaja = drawer.account;
        d.beneficiary = beneficiary;
        d.cdc_codigo = "1";
        const DisbursementConcept cause = ReadDisbursementConcept(ctx(), "1");
        d.conceptText = cause.description;
        d.catdebito = cause.account;
        d.fpa_codigo = "EF";
        d.subtotal = amount;
        const Money total = DisbursementTotal(d.subtotal, d.itbis, d.otherTaxes);
        d.amount = DisbursementAmountText(total);
        d.lines = ProposedDisbursementLines(d.tipo, d.catcaja, d.catdebito, total);
        Notices notices;
        const DisbursementSaveResult result = SaveDisbursement(ctx(), d, notices, kDay, QTime(11, 30));
        EXPECT_EQ(notices.texts(), QStringList());
        cashDocument = d;
        cashDocument.number = QString::number(result.number);
        return result;
    }

    // The balancing report by shift of drawer 02, shift 3, on the day; "C" lists only
    // closed movements, as "Imprimir Detalle" of the cash count asks.
    ShiftBalancingReport balancing(const QString& stateFilter = {})
    {
        ShiftBalancingCriteria c;
        c.from = kDay;
        c.to = kDay;
        c.drawer = "02";
        c.shift = "3";
        c.division = "01";
        c.stateFilter = stateFilter;
        return LoadShiftBalancing(ctx(), c, false);
    }

    // Each listed movement: document type, class and amount, in the listing's order.
    static QStringList listed(const ShiftBalancingReport& r)
    {
        QStringList out;
        for (const QVariantMap& m : r.rows) {
            const Row row(m);
            out << row.text("tdo_codigo") + " " + row.text("tdo_tipo") + " " + row.money("trs_monto").toText(2);
        }
        return out;
    }

    static QStringList textsOf(const ReportDocument& doc, const QString& name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }

    SessionContext ctx() { return dm.context(); }

    QStringList movementStates()
    {
        QStringList states;
        for (const Row& r : db().rows("SELECT trs_monto, ccd_estado, ccd_turno FROM cuadre_caja_detalle WHERE "
                                      "caj_codigo = ? ORDER BY trs_monto",
                                      {"02"}))
            states << r.money("trs_monto").toText(2) + " " + r.text("ccd_estado") + " " + r.text("ccd_turno");
        return states;
    }

    // Every row of the drawer's shift and of the documents saved in it.
    QStringList shiftAndDocuments()
    {
        return EveryRow(db(), {"cuadre_caja_moneda", "cuadre_caja_detalle", "facturas", "facturas_detalle",
                               "facturas_formas_pago", "desembolsos_caja", "desembolsos_caja_dcontable"});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    PosSale sale;
    PosFormState form;
    SaleDocument invoice;
    DisbursementDocument cashDocument;
};

TEST_P(DrawerShiftLife, OpenSellCloseCountAndCloseTheShift)
{
    openShift();
    sellAtTheCounter();
    sellWithAnInvoice();
    // Other income of 300.00 and a cash payout of 125.00, both into the open shift.
    const DisbursementSaveResult income = enterCashDocument("OI", "JUAN PEREZ", "300.00");
    const DisbursementSaveResult payout = enterCashDocument("SC", "PEDRO GOMEZ", "125.00");
    EXPECT_EQ(income.number, 1);
    EXPECT_EQ(income.turno, "3");
    EXPECT_EQ(payout.number, 1);
    EXPECT_EQ(payout.turno, "3");
    // A voided movement of the shift, which no close touches.
    DrawerMovement voided;
    voided.cia_codigo = "01";
    voided.loc_codigo = "01";
    voided.tdo_codigo = "FC";
    voided.trs_numero = 99;
    voided.usr_codigo = "CAJERO";
    voided.caj_codigo = "02";
    voided.trs_fecha = kDay;
    voided.trs_monto = M("5");
    voided.mon_codigo = "DOP";
    voided.ccd_estado = "R";
    voided.ccd_turno = "3";
    WriteDrawerMovement(db(), voided);
    EXPECT_EQ(movementStates(),
              (QStringList{"5.00 R 3", "125.00 A 3", "300.00 A 3", "590.00 A 3", "967.60 A 3"}));

    // The partial close shows the shift and closes the cashier's movements. Its summary
    // signs them as the report by shift does: the payout (DV) leaves the drawer, and
    // the total is the report's 2,732.60 below.
    const PartialCloseShift shift = ShowLatestShift(ctx(), "02", "01");
    EXPECT_EQ(shift.usr_codigo, "CAJERO");
    EXPECT_EQ(shift.summary.balanceInicial.toText(2), "1,000.00");
    EXPECT_EQ(shift.summary.ingresos.toText(2), "1,857.60");
    EXPECT_EQ(shift.summary.egresos.toText(2), "125.00");
    ASSERT_TRUE(shift.summary.total);
    EXPECT_EQ(shift.summary.total->toText(2), "2,732.60");
    PartialCloseRequest partial{"02", "CAJERO", "01", "", kDay, {}};
    yes(2);
    ASSERT_TRUE(ClosePartially(ctx(), partial, QDateTime(kDay, QTime(18, 0))));
    EXPECT_EQ(movementStates(),
              (QStringList{"5.00 R 3", "125.00 C 3", "300.00 C 3", "590.00 C 3", "967.60 C 3"}));
    auto drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE cia_codigo = '01' AND caj_codigo = ?", {"02"});
    EXPECT_EQ(drawer->text("caj_estado"), "C");
    EXPECT_EQ(drawer->text("caj_turno"), "3");

    // The report by shift lists every movement but the voided one, each signed by its
    // class: 1,000.00 + 590.00 + 967.60 + 300.00 - 125.00 = 2,732.60 in the drawer.
    ShiftBalancingReport report = balancing();
    EXPECT_EQ(listed(report), (QStringList{"FC FT 590.00", "FC FT 967.60", "OI OI 300.00", "SC DV 125.00"}));
    ASSERT_EQ(report.drawers.size(), 1);
    EXPECT_EQ(report.drawers[0].net.toText(2), "1,732.60");
    EXPECT_EQ(report.drawers[0].openingFloat.toText(2), "1,000.00");
    EXPECT_EQ(report.drawers[0].finalBalance.toText(2), "2,732.60");

    // The count: 2,732 in cash and 0.60 in other forms.
    const CashCountSetup setup = PrepareCashCount(ctx());
    EXPECT_TRUE(setup.mayClose);
    CashCountCriteria c = shiftCriteria();
    CashCount count;
    count.quantities = {"1", "", "1", "", "1", "", "5", "", "", "", "7"};
    count.otros = "0.60";
    ShiftBalancingLayouts layouts;
    // Counted one coin short first: the report shows the shortage; the count saved
    // again replaces it.
    CashCount shortCount = count;
    shortCount.quantities[10] = "6";
    ASSERT_TRUE(SaveCashCount(ctx(), c, shortCount, setup));
    report = balancing();
    ASSERT_EQ(report.drawers.size(), 1);
    EXPECT_EQ(report.drawers[0].counted.toText(2), "2,731.60");
    const ReportDocument shortPage = layouts.render(report, BalancingFormat::Large, BalancingDetail::Summary, false);
    EXPECT_EQ(textsOf(shortPage, "lblSobranteFaltante"), QStringList{"FALTANTE: "});
    EXPECT_EQ(textsOf(shortPage, "lblDiferencia"), QStringList{"1.00"});
    ASSERT_TRUE(SaveCashCount(ctx(), c, count, setup));
    auto row = db().row("SELECT efectivo, otros, total, cca_estado FROM cuadre_caja_moneda WHERE caj_codigo = ?", {"02"});
    EXPECT_EQ(row->money("efectivo").toText(2), "2,732.00");
    EXPECT_EQ(row->money("total").toText(2), "2,732.60");
    EXPECT_EQ(row->text("cca_estado"), "A");

    // The drawer balances against its count, in the model and on the printed page.
    report = balancing();
    ASSERT_EQ(report.drawers.size(), 1);
    EXPECT_EQ(report.drawers[0].counted.toText(2), "2,732.60");
    EXPECT_EQ(report.drawers[0].count.verdict, OverShortVerdict::Even);
    const ReportDocument page = layouts.render(report, BalancingFormat::Large, BalancingDetail::Detail, false);
    EXPECT_EQ(textsOf(page, "lblBalanceFinal"), QStringList{"2,732.60"});
    EXPECT_EQ(textsOf(page, "lblSobranteFaltante"), QStringList{"CAJA CUADRADA"});
    EXPECT_EQ(textsOf(page, "lblDiferencia"), QStringList{"0.00"});

    // "Cerrar".
    yes(2);
    ASSERT_TRUE(CloseCashShift(ctx(), c, setup));
    drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE cia_codigo = '01' AND caj_codigo = ?", {"02"});
    EXPECT_EQ(drawer->text("caj_estado"), "C");
    EXPECT_EQ(drawer->text("caj_turno"), "");
    EXPECT_EQ(movementStates(),
              (QStringList{"5.00 R 3", "125.00 C 3", "300.00 C 3", "590.00 C 3", "967.60 C 3"}));
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda WHERE caj_codigo = ?", {"02"}).toString(), "C");
    // The closed shift's detail still lists all four and balances.
    report = balancing("C");
    EXPECT_EQ(listed(report), (QStringList{"FC FT 590.00", "FC FT 967.60", "OI OI 300.00", "SC DV 125.00"}));
    ASSERT_EQ(report.drawers.size(), 1);
    EXPECT_EQ(report.drawers[0].finalBalance.toText(2), "2,732.60");
    EXPECT_EQ(report.drawers[0].count.verdict, OverShortVerdict::Even);
    QStringList audit;
    for (const Row& r : db().rows("SELECT proceso FROM proceso_ejecutado WHERE tdo_codigo = ? ORDER BY id", {"02"}))
        audit << r.text("proceso");
    EXPECT_EQ(audit, (QStringList{"intentoabrircaja", "cajaabierta", "intentocerrrarcaja", "cajacerrada",
                                  "intentocerrrarcaja", "cajacerrada"}));
}

// The documents of a shift, each saved again unchanged and with its cash changed.
struct Resave {
    const char* document;
    std::function<void()> unchanged;
    std::function<void()> changed;
};

// A document saved in a shift is saved again while the shift is open; once the shift
// is counted and closed, and the drawer opened in the next shift, saving it again
// unchanged leaves its movements as they are (closed, in the counted shift) and
// saving it with other cash is refused inside the save's transaction, naming the
// drawer and the shift: neither the closed shift nor the document changes, and nothing
// moves into the new shift.
TEST_P(DrawerShiftLife, ADocumentOfAClosedShiftIsNotSavedAgain)
{
    openShift();
    sellAtTheCounter();
    sellWithAnInvoice();
    enterCashDocument("OI", "JUAN PEREZ", "300.00");
    const Resave cases[] = {
        {"invoice", [this] { saveInvoiceAgain(); }, [this] { saveInvoiceWithAUnitFewer(); }},
        {"counter sale", [this] { saveCounterSaleAgain(); }, [this] { saveCounterSaleWithAUnitFewer(); }},
        {"cash document", [this] { saveCashDocumentAgain(); }, [this] { saveCashDocumentForAnotherAmount(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_NO_THROW(c.unchanged());
    }

    yes(2);
    ASSERT_TRUE(CloseCashShift(ctx(), shiftCriteria(), PrepareCashCount(ctx())));
    openShift("4");
    const QStringList closed = shiftAndDocuments();
    ASSERT_EQ(movementStates(), (QStringList{"300.00 C 3", "590.00 C 3", "967.60 C 3"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const QStringList shift = EveryRow(db(), {"cuadre_caja_moneda", "cuadre_caja_detalle"});
        EXPECT_NO_THROW(c.unchanged());
        EXPECT_EQ(EveryRow(db(), {"cuadre_caja_moneda", "cuadre_caja_detalle"}), shift);
        try {
            c.changed();
            ADD_FAILURE() << "saved again into a closed shift";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), "El turno 3 de la caja 02 de este documento ya fue cerrado: no puede modificarse.");
        }
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(shiftAndDocuments(), closed);
}

// After a partial close the drawer's pending documents are printed (saved again as
// they are) and posted with the drawer closed; once it opens in the next shift, a
// document saved again unchanged keeps its closed movement in its shift, so the next
// partial close shows nothing of it, and one saved with other cash is refused naming
// the drawer and the shift.
TEST_P(DrawerShiftLife, APartialCloseKeepsTheShiftOfADocumentSavedAgain)
{
    openShift();
    sellAtTheCounter();
    sellWithAnInvoice();
    enterCashDocument("SC", "PEDRO GOMEZ", "125.00");
    PartialCloseRequest partial{"02", "CAJERO", "01", "", kDay, {}};
    yes(2);
    ASSERT_TRUE(ClosePartially(ctx(), partial, QDateTime(kDay, QTime(18, 0))));
    const QStringList closed{"125.00 C 3", "590.00 C 3", "967.60 C 3"};
    ASSERT_EQ(movementStates(), closed);

    // Printed with the drawer closed: saved again as they are, then posted.
    EXPECT_NO_THROW(saveCounterSaleAgain());
    EXPECT_NO_THROW(saveInvoiceAgain());
    EXPECT_EQ(movementStates(), closed);
    for (const qint64 number : {sale.header.saleNumber.toLongLong(), invoice.fac_codigo}) {
        SCOPED_TRACE(number);
        EXPECT_NO_THROW({
            Transaction t(db());
            PostInvoice(ctx(), "FC", number);
            t.commit();
        });
        EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE tdo_codigo = 'FC' AND fac_codigo = ?", {number})
                      .toString(),
                  "A");
    }
    EXPECT_EQ(movementStates(), closed);

    openShift("4");
    const Resave cases[] = {
        {"cash document", [this] { saveCashDocumentAgain(); }, [this] { saveCashDocumentForAnotherAmount(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_NO_THROW(c.unchanged());
        EXPECT_EQ(movementStates(), closed);
        const QStringList before = shiftAndDocuments();
        try {
            c.changed();
            ADD_FAILURE() << "saved again over a partial close";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), "El turno 3 de la caja 02 de este documento ya fue cerrado: no puede modificarse.");
        }
        EXPECT_EQ(shiftAndDocuments(), before);
    }
    const PartialCloseShift next = ShowLatestShift(ctx(), "02", "01");
    EXPECT_EQ(next.summary.ingresos.toText(2), "0.00");
    EXPECT_EQ(next.summary.egresos.toText(2), "0.00");
}

// The count's close closes every open movement of the shift it counts, whatever its
// date: an invoice dated the day before its shift opened, and a shift whose opening
// date was typed a day ahead of its sales. Saved again with a unit fewer, the invoice
// is refused and the counted 967.60 stays.
TEST_P(DrawerShiftLife, TheCountClosesTheShiftsMovementsWhateverTheirDate)
{
    const struct {
        const char* name;
        const char* shift;
        QDate opened;
        QDate invoiceDate;
    } cases[] = {
        {"an invoice dated before the opening", "3", kDay, kDay.addDays(-1)},
        {"an opening typed a day ahead", "5", kDay.addDays(1), kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShiftOpening o;
        o.caj_codigo = "02";
        o.usr_codigo = "CAJERO";
        o.shiftDigit = c.shift;
        o.div_codigo = "01";
        o.openingDate = c.opened;
        o.floats = {ShiftFloat{"DOP", M("1000")}};
        yes(2);
        ASSERT_TRUE(OpenShift(ctx(), o, PrepareShiftOpening(ctx()), QTime(8, 0)));
        invoice = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        invoice.caj_codigo = "02";
        invoice.fac_fecha = c.invoiceDate;
        invoice.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
        saveInvoiceAgain();

        CashCountCriteria criteria = shiftCriteria();
        criteria.turno = criteria.currentShift = c.shift;
        criteria.fechaDesde = c.opened.toString("dd/MM/yyyy");
        criteria.fechaHasta = criteria.fechaDesde;
        yes(2);
        ASSERT_TRUE(CloseCashShift(ctx(), criteria, PrepareCashCount(ctx())));
        const auto movement = db().row("SELECT trs_monto, ccd_estado FROM cuadre_caja_detalle WHERE tdo_codigo = 'FC' "
                                       "AND trs_numero = ?",
                                       {invoice.fac_codigo});
        ASSERT_TRUE(movement);
        EXPECT_EQ(movement->text("ccd_estado"), "C");
        try {
            saveInvoiceWithAUnitFewer();
            ADD_FAILURE() << "saved again into a counted shift";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), QString("El turno %1 de la caja 02 de este documento ya fue cerrado: no puede "
                                        "modificarse.")
                                    .arg(c.shift));
        }
        EXPECT_EQ(Money::fromVariant(db().scalar("SELECT trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = 'FC' "
                                                 "AND trs_numero = ?",
                                                 {invoice.fac_codigo}))
                      .toText(2),
                  "967.60");
    }
}

// Two workstations: the counter sale of the first has read drawer 02 (open) and written
// its movement, not yet committed, when the second closes the drawer, partially or by
// the count's "Cerrar". The close waits for the sale (the sale holds the drawer's row),
// then closes its movement too: nothing stays open in a closed drawer or shift. On
// SQLite one writer goes at a time, and the close comes after the sale.
TEST_P(DrawerShiftLife, ACloseWaitsForASaveInFlightAndClosesItsCash)
{
    const struct {
        const char* name;
        std::function<bool(SessionContext)> close;
    } cases[] = {
        {"partial close",
         [](SessionContext other) {
             PartialCloseRequest partial{"02", "CAJERO", "01", "", kDay, {}};
             return ClosePartially(other, partial, QDateTime(kDay, QTime(18, 0)));
         }},
        {"count's close",
         [](SessionContext other) { return CloseCashShift(other, shiftCriteria(), PrepareCashCount(other)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM cuadre_caja_detalle");
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().execute("UPDATE caja SET caj_estado = 'C', caj_turno = '' WHERE caj_codigo = '02'");
        db().execute("UPDATE usuarios SET caj_codigo = '' WHERE usr_codigo = 'CAJERO'");
        openShift();
        sale = PosSale();
        form = PosFormState();

        const std::unique_ptr<Database> watcher = testDatabase().connect();
        std::thread secondStation;
        bool closed = false;
        QString failure;
        const auto hook = [&](PosSaveStage stage) {
            if (stage != PosSaveStage::Payments)
                return;
            // The sale has read the drawer and written its movement: the second
            // station closes now, and this one commits once the close waits.
            secondStation = std::thread([&] {
                const std::unique_ptr<Database> connection = testDatabase().connect();
                Session otherSession = s;
                ScriptedPrompt otherPrompt;
                for (int i = 0; i < 4; ++i)
                    otherPrompt.queueAnswer(true);
                try {
                    closed = c.close({*connection, otherSession, otherPrompt});
                } catch (const UserError& e) {
                    failure = e.text();
                } catch (const std::exception& e) {
                    failure = QString::fromUtf8(e.what());
                }
            });
            if (GetParam() != Engine::PostgreSQL)
                return;
            for (int polls = 0; polls < 20000; ++polls) {
                if (watcher->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND wait_event_type = 'Lock'")
                        .toInt() > 0)
                    return;
                QThread::msleep(1);
            }
            ADD_FAILURE() << "the close never waited for the sale";
        };
        try {
            sellAtTheCounter(hook);
        } catch (const UserError& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        if (secondStation.joinable())
            secondStation.join();
        EXPECT_EQ(failure, QString());
        EXPECT_TRUE(closed);
        EXPECT_EQ(movementStates(), QStringList{"590.00 C 3"});
        EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE cia_codigo = '01' AND caj_codigo = '02'").toString(),
                  "C");
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(DrawerShiftLife);
