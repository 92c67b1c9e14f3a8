/*
 * Checks what the interest-showing invoice screen holds after a saved invoice, quotation,
 * pre-invoice, credit application, advance or hand-over is brought into it. The fixture stores one
 * financed invoice, and the tests add the other records they need before the window opens. A test
 * then opens the screen, fills the credit header, empties the prompt log and types a number or
 * calls the handler, so that the log holds just the messages of the step under test. Results are
 * read from the grid, the header boxes, the document behind the screen and the log. The boxes are
 * compared as text, so number formatting is part of what is checked.
 */
#include "variants/ui/InterestTransparentScreenFixture.h"

#include "schema/BaseSchema.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The grid's columns this file reads.
enum Column { Article = 1, Quantity = 5, PriceWithoutInterest = 6, Price = 7, Total = 10, Stock = 13,
              InitialShare = 23 };

// The sample with TRANSPARENTAR_INTERES_FACTURA 'S' (FC a cash invoice, the default
// type; FF a credit invoice of promissory notes; customer 2 buys on credit under term
// CF; articles 0001 and 0002), and the saved financed invoice FF 5 of customer 2:
// 2 x 0001 at 1,000.00 without interest (1,425.00 with it, 150 of the initial each)
// and 1 x 0002 at 500.00 (700.00, 100), its plan 300 down plus an advance of 100,
// 10 instalments of which 2 of grace, at 5 %.
class InterestTransparentLoad : public InterestTransparentScreenTest {
protected:
    // The base set-up runs first because the UPDATE changes a parameter row that must already
    // exist. The parameter and the invoice are both stored before a test opens its window.
    void SetUp() override
    {
        InterestTransparentScreenTest::SetUp();
        db().execute("UPDATE parametros_fac SET transparentar_interes_factura = ? WHERE cia_codigo = ?", {"S", "01"});
        savedInvoice();
    }

    void insert(const char* table, const Row& row) { db().insert(BaseTable(table), row); }

    // The amounts hang together, so change them as a set. Gross is 2 x 1,425 + 700 = 3,550, the
    // tax 18 % of it = 639, the net 4,189, which the load test expects on the screen. In the plan,
    // 4,189 less 300 down and 100 of advance leaves 3,789, or 378.90 for each of 10 instalments.
    void savedInvoice()
    {
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FF"}, {"fac_codigo", 5},
                            {"fac_fecha", QDate::currentDate()}, {"clt_codigo", "2"}, {"clt_nombres", "CLIENTE DOS"},
                            {"ven_codigo", "01"}, {"cpa_codigo", "CF"}, {"alm_codigo", "01"},
                            {"fac_concepto", "VENTA FINANCIADA"}, {"fac_bruto", 3550}, {"fac_descuento", 0},
                            {"fac_subtotal", 3550}, {"fac_impuesto", 639}, {"fac_neto", 4189}, {"fac_estado", "P"},
                            {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
        // Stores one line from its price with interest, which is taken here as including the 18 %
        // tax. For 1,425.00 the price before tax is 1,425 / 1.18 = 1,207.63, the tax 217.37 a
        // unit, so 434.75 for the two units, and the line's net is 2,850.
        const auto line = [&](int item, const char* article, double quantity, double without, double with,
                              double share) {
            const double net = with / 1.18;
            insert("facturas_detalle",
                   {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FF"}, {"fac_codigo", 5},
                    {"dfa_item", item}, {"alm_codigo", "01"}, {"art_codigo", article}, {"unm_codigo", "UND"},
                    {"tpi_codigo", "01"}, {"dfa_cantidad", quantity}, {"dfa_precio", net},
                    {"dfa_precio_itbis", with}, {"dfa_precio_sin_interes", without},
                    {"dfa_proporcion_inicial", share}, {"dfa_impuesto", (with - net) * quantity},
                    {"dfa_neto", with * quantity}, {"dfa_porciento_itbis", 18}, {"dfa_estado", "P"}});
        };
        // The shares of the initial add up to the plan's whole initial: 2 x 150 + 1 x 100 = 400,
        // that is 300 down plus the advance of 100.
        line(1, "0001", 2, 1000, 1425, 150);
        line(2, "0002", 1, 500, 700, 100);
        insert("facturas_desglose", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FF"},
                                     {"fac_codigo", 5}, {"fac_inicial", 300}, {"fac_anticipo", 100},
                                     {"fac_cuotas", 10}, {"fac_gracia", 2}, {"fac_monto_cuotas", 378.9},
                                     {"fac_restante", 3789}, {"fac_porciento_financiamiento", 5},
                                     {"fpa_codigo", "EF"}});
    }

    // A cell without an item reads as an empty string, so a comparison with "" passes both for a
    // row never filled and for one that was blanked.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    // The net total is not in an edit box: it is the caption of section 5 of a header control, so
    // it is read through that header's model.
    static QString netShown(QWidget* w)
    {
        return w->findChild<QHeaderView*>("HeaderControl3")->model()->headerData(5, Qt::Horizontal).toString();
    }
    // Interest, initial and instalments, in that order, exactly as displayed. The format tells
    // where a value came from: interest typed as 5 stays "5", while a loaded invoice shows "5.00".
    static QStringList boxes(QWidget* w)
    {
        return {edit(w, "editInteres")->text(), edit(w, "editMontoInicial")->text(), edit(w, "editcuotas")->text()};
    }
    // The header's financing: 5 %, 400 down, 10 instalments.
    void financing(TFProFacturas* w)
    {
        // These values differ from the ones the pre-invoices and the credit application carry, so
        // a box that was overwritten can be told from one that was kept.
        typeAndLeave(w, "editInteres", "5");
        typeAndLeave(w, "editMontoInicial", "400");
        typeAndLeave(w, "editcuotas", "10");
        // Messages raised while the boxes were filled are dropped, so callers can compare the log
        // with the exact list their own step should give.
        prompt.clear();
    }
    // The number typed under a credit header of that type and left.
    void loadInvoice(TFProFacturas* w, const char* type, const char* number)
    {
        creditHeader(w);
        edit(w, "editTdo_codigo")->setText(type);
        // A failed ASSERT leaves just this helper, not the test that called it, so the checks
        // after the call still run and may fail as a consequence. The first failure reported is
        // the one to look at.
        ASSERT_TRUE(w->editTdo_codigoExit()) << shown();
        prompt.clear();
        // Leaving the number box is what starts the load. The type has to be accepted before that,
        // because the invoice is looked up by type and number together.
        typeAndLeave(w, "editfac_codigo", number);
    }
};

// The saved invoice comes back with this screen's columns, its plan's grace and the
// header's financing (the initial with the advance taken into it); its lines count as
// priced with those terms, so the initial is locked and a save keeps their prices.
TEST_P(InterestTransparentLoad, ASavedInvoiceComesBackWithItsInterestColumnsAndPlan)
{
    auto w = open();
    loadInvoice(w.get(), "FF", "5");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(w->document().loadedKey, (InvoiceKey{"FF", 5}));
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "2");
    // Two stored lines plus the entry row make three. This is an ASSERT because the checks below
    // read rows and document lines by index.
    ASSERT_EQ(grid->rowCount(), 3) << "an empty row after the lines";
    EXPECT_EQ(cell(0, Article), "0001");
    EXPECT_EQ(cell(0, PriceWithoutInterest), "1,000.00");
    EXPECT_EQ(cell(0, Price), "1,425.00");
    EXPECT_EQ(cell(1, PriceWithoutInterest), "500.00");
    EXPECT_DOUBLE_EQ(w->document().lines.at(0).initialShare, 150);
    EXPECT_DOUBLE_EQ(w->document().lines.at(1).initialShare, 100);
    EXPECT_DOUBLE_EQ(w->document().lines.at(0).itbisPercent, 18);
    EXPECT_EQ(netShown(w.get()), "4,189.00");
    // The initial box shows 400.00 although the plan stores 300 as initial and 100 as advance: the
    // load adds the two.
    EXPECT_EQ(boxes(w.get()), (QStringList{"5.00", "400.00", "10"}));
    EXPECT_EQ(w->document().financing.graceInstalments, 2);
    EXPECT_EQ(w->document().financing.instalments, 10);

    // The policy works on a copy, so whatever it changes cannot reach the screen's own document,
    // which the locked initial is tested against next. If the loaded lines counted as not yet
    // priced, this step would recompute them and 1,425 and 700 would not survive.
    SaleDocument doc = w->document();
    w->policy().preparesSave(doc);
    EXPECT_DOUBLE_EQ(doc.lines.at(0).price, 1425) << "the stored prices stay";
    EXPECT_DOUBLE_EQ(doc.lines.at(1).price, 700);

    // The refusal must also put the old text back: the box returns to 400.00 and does not keep the
    // 500 that was typed.
    typeAndLeave(w.get(), "editMontoInicial", "500");
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! No puede cambiar el inicial si hay productos digitados para esta factura."});
    EXPECT_EQ(edit(w.get(), "editMontoInicial")->text(), "400.00");
}

// An invoice that is not there is named in the system message; the number stays for
// correction and nothing is loaded.
TEST_P(InterestTransparentLoad, AMissingInvoiceIsNamedInTheSystemMessage)
{
    auto w = open();
    loadInvoice(w.get(), "FT", "12");
    // The message joins type and number as 'FT-12', so both the type accepted in the header and
    // the number typed must reach it.
    EXPECT_EQ(s.SystemMessageText, "La factura 'FT-12' no se encuentra. Asegúrese de que ha digitado correctamente el "
                                   "tipo de documento y número e inténtelo nuevamente.");
    EXPECT_TRUE(w->document().loadedKey.isEmpty());
    EXPECT_EQ(cell(0, Article), "");
}

// A number typed while a total shows is refused and leaves the box: the invoice loaded
// before keeps its number and key, a new invoice has none, so a save cannot rewrite
// the typed invoice.
TEST_P(InterestTransparentLoad, LoadingWhileATotalShowsIsRefusedAndTheTypedNumberGoes)
{
    // The two cases differ in what must remain after the refusal: number 5 with its key when an
    // invoice was loaded, an empty box and an empty key when none was.
    struct Case {
        const char* name;
        bool loadedBefore;
        const char* boxAfter;
        InvoiceKey keyAfter;
    };
    for (const Case& c : {Case{"over a loaded invoice", true, "5", {"FF", 5}},
                          Case{"over a new invoice", false, "", {}}}) {
        SCOPED_TRACE(c.name);
        auto w = open();
        if (c.loadedBefore) {
            loadInvoice(w.get(), "FF", "5");
        } else {
            // No invoice is loaded here; a net of 100 is put on display directly. The refusal
            // therefore has to depend on the total shown and not on a loaded key. In the other
            // case the load itself shows the total.
            creditHeader(w.get());
            InvoiceTotals totals;
            totals.net = Money::fromWhole(100);
            w->showTotals(totals);
        }
        prompt.clear();
        typeAndLeave(w.get(), "editfac_codigo", "1");
        EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de traer una factura, se debe limpiar la pantalla."});
        EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), c.boxAfter);
        EXPECT_EQ(w->document().loadedKey, c.keyAfter);
    }
}

// A quotation brings prices without interest and leaves the header's interest,
// initial and instalments; a pre-invoice brings its own with its lines' prices without
// interest and shares. Both end recalculated with the prices they brought, the cursor
// on the grid's empty row.
TEST_P(InterestTransparentLoad, AQuotationKeepsTheInterestBoxesAPreInvoiceCopiesThem)
{
    // The quotation and the pre-invoice share the number 4, the article and the net of 2 x 1,000 +
    // 360 = 2,360. What differs after the import thus comes from the reference type alone.
    insert("cotizaciones", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", 4},
                            {"clt_codigo", "2"}, {"clt_nombres", "CLIENTE DOS"}, {"ven_codigo", "01"},
                            {"cpa_codigo", "CF"}, {"cot_estado", "P"}, {"cot_neto", 2360}});
    insert("cotizaciones_detalle",
           {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", 4}, {"dco_item", 1},
            {"alm_codigo", "01"}, {"art_codigo", "0001"}, {"art_descripcion", "ARTICULO"}, {"unm_codigo", "UND"},
            {"tpi_codigo", "01"}, {"dco_cantidad", 2}, {"dco_precio", 1000}, {"dco_precio_itbis", 1000},
            {"dco_impuesto", 360}, {"dco_neto", 2360}});
    // Interest 3, initial 200 and 6 instalments all differ from the 5, 400 and 10 typed in the
    // header, so each copied box is visible.
    insert("prefacturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", 4},
                           {"clt_codigo", "2"}, {"nombre_cliente", "CLIENTE DOS"}, {"ven_codigo", "01"},
                           {"cpa_codigo", "CF"}, {"prf_estado", "P"}, {"prf_interes", 3}, {"prf_inicial", 200},
                           {"prf_cantidad_cuotas", 6}, {"prf_fecha", QDate::currentDate()}});
    insert("prefacturas_detalle",
           {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", 4}, {"dpf_item", 1},
            {"alm_codigo", "01"}, {"art_codigo", "0001"}, {"unm_codigo", "UND"}, {"tpi_codigo", "01"},
            {"dpf_cantidad", 2}, {"dpf_precio", 1000}, {"dpf_precio_itbis", 1000}, {"dpf_precio_sin_interes", 800},
            {"dpf_proporcion_inicial", 100}, {"dpf_impuesto", 360}, {"dpf_neto", 2360}, {"dpf_estado", "P"}});
    struct Case {
        const char* type;
        const char* priceWithoutInterest;
        double initialShare;
        QStringList boxesAfter;
    };
    // The quotation has no separate price without interest, so its 1,000 appears in both price
    // columns and its share of the initial is 0. The pre-invoice shows its stored 800 next to the
    // price of 1,000, and its share of 100.
    for (const Case& c : {Case{"CT", "1,000.00", 0, {"5", "400.00", "10"}},
                          Case{"PF", "800.00", 100, {"3.00", "200.00", "6"}}}) {
        SCOPED_TRACE(c.type);
        auto w = open();
        creditHeader(w.get());
        financing(w.get());
        typeAndLeave(w.get(), "edittdo_codigo_referencia", c.type);
        typeAndLeave(w.get(), "editfac_codigo_referencia", "4");
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(cell(0, Article), "0001");
        EXPECT_EQ(cell(0, PriceWithoutInterest), c.priceWithoutInterest);
        EXPECT_EQ(cell(0, Price), "1,000.00");
        EXPECT_DOUBLE_EQ(w->document().lines.at(0).initialShare, c.initialShare);
        EXPECT_EQ(boxes(w.get()), c.boxesAfter);
        // The net equals the stored 2,360 for both types. Repricing with the header's interest
        // during the import would give another figure.
        EXPECT_EQ(netShown(w.get()), "2,360.00");
        EXPECT_EQ(cell(1, Article), "") << "the entry row follows";
        EXPECT_EQ(focused(), "sgDetalle");
        EXPECT_EQ(grid->currentRow(), 1);
    }
}

// Pre-invoices merged by the picker keep the price without interest they were stored
// with (a pre-invoice without interest: its price) and leave the header's financing,
// with which the save prices them.
TEST_P(InterestTransparentLoad, MergedPreInvoicesKeepTheirPricesWithoutInterest)
{
    // Stores a pre-invoice of one unit with no interest, initial or instalments of its own, so the
    // header's financing has nothing to be replaced by.
    const auto preInvoice = [&](qint64 number, const char* article, double price, double withoutInterest) {
        insert("prefacturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"},
                               {"prf_codigo", number}, {"clt_codigo", "2"}, {"nombre_cliente", "CLIENTE DOS"},
                               {"ven_codigo", "01"}, {"cpa_codigo", "CF"}, {"prf_estado", "P"},
                               {"prf_fecha", QDate::currentDate()}});
        insert("prefacturas_detalle",
               {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
                {"dpf_item", 1}, {"alm_codigo", "01"}, {"art_codigo", article}, {"unm_codigo", "UND"},
                {"tpi_codigo", "01"}, {"dpf_cantidad", 1}, {"dpf_precio", price}, {"dpf_precio_itbis", price},
                {"dpf_precio_sin_interes", withoutInterest}, {"dpf_estado", "P"}});
    };
    preInvoice(6, "0001", 1000, 800);
    // Zero stands for no stored price without interest. The merge must then fall back to the
    // line's price, so 500.00 is expected below and not 0.00. The other article keeps this line
    // from being summed with the one before.
    preInvoice(7, "0002", 500, 0);
    auto w = open();
    creditHeader(w.get());
    financing(w.get());
    ASSERT_TRUE(w->getPrefacturas(QString(), QString(), QString(), QString(), QString(), {{"PF", 6}, {"PF", 7}}))
        << shown();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(cell(0, Article), "0001");
    EXPECT_EQ(cell(0, PriceWithoutInterest), "800.00");
    EXPECT_EQ(cell(1, Article), "0002");
    EXPECT_EQ(cell(1, PriceWithoutInterest), "500.00");
    EXPECT_EQ(boxes(w.get()), (QStringList{"5", "400.00", "10"}));
    // The detail rows inserted above name no tax percentage, so the merge has to supply the 18
    // itself.
    EXPECT_DOUBLE_EQ(w->document().lines.at(0).itbisPercent, 18);
}

// The credit application's refusals each leave the box empty and the grid as it was;
// a pending one is refused only where approval is required. An accepted one fills the
// lines at its own prices (one line however many inventory types the warehouse keeps
// the article in) and the initial and instalments, without recomputing the lines.
TEST_P(InterestTransparentLoad, TheCreditApplicationIsRefusedOrFillsTheLinesAndTheHeader)
{
    // In both tables clt_codigo is the application's own number, written as text in the head and
    // as an integer in the article row; the customer is in codigo_cliente. The article row is 3 x
    // 200 = 600.
    const auto application = [&](const char* number, const char* customer, const char* state,
                                 const char* invoiced) {
        insert("solicitud_credito", {{"cia_codigo", "01"}, {"clt_codigo", number}, {"codigo_cliente", customer},
                                     {"clt_estado", state}, {"clt_ind_facturada", invoiced},
                                     {"monto_inicial", 1500}, {"cuotas", 12}});
        insert("solicitud_credito_articulo",
               {{"cia_codigo", "01"}, {"clt_codigo", QString(number).toInt()}, {"alm_codigo", "01"},
                {"tpi_codigo", "01"}, {"art_codigo", "0001"}, {"art_cantidad", 3}, {"art_precio", 200},
                {"art_total", 600}});
    };
    // Number 70 is the acceptable one, and each of the others departs from it in one respect:
    // customer, annulled state, pending state or invoiced mark. A refusal can thus have one cause.
    // Number 78 is left out on purpose for the missing case.
    application("70", "2", "A", "N");
    application("71", "3", "A", "N");
    application("72", "2", "N", "N");
    application("73", "2", "P", "N");
    application("74", "2", "A", "S");
    // A second inventory type of the same article and warehouse, with a stock of 99. A lookup that
    // ignored the type could bring the line in twice or show the wrong stock.
    insert("articulos_almacen", {{"cia_codigo", "01"}, {"tpi_codigo", "02"}, {"alm_codigo", "01"},
                                 {"art_codigo", "0001"}, {"ara_existencia", 99}});
    // The expected stock is read from the database for type 01, the type the application names, so
    // the check does not depend on the sample's figure.
    const QString stock = db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = ? AND "
                                      "tpi_codigo = ? AND alm_codigo = ? AND art_codigo = ?",
                                      {"01", "01", "01", "0001"})
                              .toString();

    struct Case {
        const char* name;
        const char* approval;  // REQUIERE_APROBAR_SCR
        bool customer;
        const char* number;
        const char* refusal;   // none: imported
    };
    for (const Case& c : {
             Case{"no customer", "N", false, "70", "Debe especificar un cliente."},
             Case{"missing", "N", true, "78", "Esta solicitud de credito no existe!!!"},
             Case{"another customer's", "N", true, "71",
                  "Esta solicitud de credito no corresponde al cliente seleccionado!!!"},
             Case{"annulled", "N", true, "72", "Esta solicitud de credito fue ANULADA!!!"},
             Case{"pending, approval required", "S", true, "73",
                  "Esta solicitud de crédito esta PENDIENTE DE APROBACION!!!"},
             Case{"invoiced", "N", true, "74", "Esta solicitud de credito ya fue FACTURADA!!!"},
             Case{"pending, no approval required", "N", true, "73", nullptr},
             Case{"approved", "N", true, "70", nullptr},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the approval setting is written anew for each, before
        // its window opens. Application 73 appears twice and is refused or accepted by this
        // setting alone.
        db().execute("UPDATE parametros_cxc SET requiere_aprobar_scr = ? WHERE cia_codigo = ?", {c.approval, "01"});
        auto w = open();
        creditHeader(w.get());
        if (!c.customer)
            edit(w.get(), "editclt_codigo")->clear();
        prompt.clear();
        typeAndLeave(w.get(), "editnumero_solicitud_credito", c.number);
        if (c.refusal) {
            EXPECT_EQ(prompt.shown, QStringList{c.refusal});
            EXPECT_EQ(edit(w.get(), "editnumero_solicitud_credito")->text(), "");
            EXPECT_EQ(cell(0, Article), "");
            continue;
        }
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(edit(w.get(), "editnumero_solicitud_credito")->text(), c.number);
        // One line and the entry row. A third row would mean that the article's second inventory
        // type had produced a line of its own.
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(cell(0, Article), "0001");
        EXPECT_EQ(cell(0, Quantity), "3");
        EXPECT_EQ(cell(0, PriceWithoutInterest), "200.00");
        EXPECT_EQ(cell(0, Price), "200.00");
        EXPECT_EQ(cell(0, Total), "600.00");
        EXPECT_EQ(cell(0, Stock).toDouble(), stock.toDouble());
        // The interest box is skipped because the application stores no interest; just the initial
        // and the instalments are taken from it.
        EXPECT_EQ(boxes(w.get()).mid(1), (QStringList{"1,500.00", "12"}));
    }
}

// "Anticipo" on this screen: a credit invoice needs its initial first; an advance
// whose customer differs from the invoice's only in letter case or blanks applies,
// another customer's or an ordinary invoice does not; an amount above the document's
// balance is refused, and two advances together never pay more than the invoice.
TEST_P(InterestTransparentLoad, AdvancesFollowThisScreensRules)
{
    insert("tipos_documentos", {{"cia_codigo", "01"}, {"tdo_codigo", "AX"}, {"tdo_descripcion", "ANTICIPO"},
                                {"tdo_tipo", "FT"}, {"tdo_debito_credito", "C"}});
    std::optional<Row> customer = db().row("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?",
                                           {"01", "2"});
    ASSERT_TRUE(customer);
    // The row of customer 2 is copied under a code with letters, since a code of digits has no
    // upper or lower case to differ in. The copy keeps that customer's other settings, among them
    // the right to buy on credit.
    customer->insert("clt_codigo", "CLT");
    insert("clientes", *customer);
    const auto advance = [&](const char* type, qint64 number, const char* owner, double balance) {
        insert("transacciones_cxc", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                     {"cxc_codigo", number}, {"cxc_item", 1}, {"clt_codigo", owner},
                                     {"cxc_estado", "A"}, {"cxc_balance", balance}});
    };
    advance("AN", 21, " clt ", 700);
    advance("AN", 22, "Clt", 600);
    advance("AN", 23, "CLX", 600);
    advance("FT", 24, "CLT", 600);

    auto w = open();
    // Customer, term and type are entered in this order through their exit handlers, and each must
    // be accepted before the next is typed.
    edit(w.get(), "editclt_codigo")->setText("CLT");
    ASSERT_TRUE(w->editclt_codigoExit()) << shown();
    edit(w.get(), "editcpa_codigo")->setText("CF");
    ASSERT_TRUE(w->editcpa_codigoExit()) << shown();
    edit(w.get(), "editTdo_codigo")->setText("FF");
    ASSERT_TRUE(w->editTdo_codigoExit()) << shown();
    InvoiceTotals totals;
    totals.net = Money::fromWhole(1000);
    w->showTotals(totals);
    auto* advances = w->findChild<QTableWidget*>("sgAnticipo");
    ASSERT_NE(advances, nullptr);

    prompt.clear();
    // The initial is still empty here, so the grid of advances must stay hidden and the cursor go
    // to the box that is missing.
    w->btnAnticipoClick();
    EXPECT_EQ(prompt.shown, QStringList{"Antes debe digiar el monto del inicial."});
    EXPECT_FALSE(advances->isVisible());
    EXPECT_TRUE(edit(w.get(), "editMontoInicial")->hasFocus());

    typeAndLeave(w.get(), "editMontoInicial", "400");
    prompt.clear();
    w->btnAnticipoClick();
    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_TRUE(advances->isVisible());

    // An untouched cell has no item, so one is created and handed to the table, which then owns
    // it. The text is set without an editor; the Return key or a move of the cursor afterwards is
    // what makes the screen check it.
    const auto type = [&](const QString& text) {
        QTableWidgetItem* item = advances->currentItem();
        if (!item)
            advances->setItem(advances->currentRow(), advances->currentColumn(), item = new QTableWidgetItem);
        item->setText(text);
    };
    const auto applyNumber = [&](int row, const QString& number) {
        advances->setCurrentCell(row, 2);
        type(number);
        QTest::keyClick(advances, Qt::Key_Return);
    };
    const auto text = [&](int row, int column) {
        const QTableWidgetItem* item = advances->item(row, column);
        return item ? item->text() : QString();
    };

    applyNumber(0, "23");
    EXPECT_EQ(prompt.shown, QStringList{"Este documento no pertenece al cliente seleccionado en la factura."});
    // The refused number is removed so that row 0 can be used again, and the type is put back to
    // AN below for the same reason.
    type("");
    prompt.clear();
    advances->setCurrentCell(0, 1);
    type("FT");
    QTest::keyClick(advances, Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList{"Este tipo de documento no es de tipo anticipo."}) << "an ordinary invoice";
    type("AN");

    prompt.clear();
    applyNumber(0, "21");
    EXPECT_EQ(prompt.shown, QStringList()) << "lower case and blanks around the code";
    // The whole balance of 700 is proposed, as it is below the invoice's net of 1,000.
    EXPECT_EQ(text(0, 3), "700.00");
    advances->setCurrentCell(0, 3);
    // 800 lies above the document's balance of 700 but below the net of 1,000, so only the balance
    // rule can refuse it. The check runs as the cursor tries to leave the amount.
    type("800");
    advances->setCurrentCell(0, 2);
    EXPECT_EQ(prompt.shown, QStringList{"Este monto no puede ser mayor que el balance pendiente del documento."});

    prompt.clear();
    // This goes into the current cell, so it relies on the refusal having kept the cursor in the
    // amount column.
    type("700");
    QTest::keyClick(advances, Qt::Key_Return);
    applyNumber(1, "22");
    EXPECT_EQ(prompt.shown, QStringList());
    // The second advance has a balance of 600, but 1,000 - 700 leaves just 300 to pay.
    EXPECT_EQ(text(1, 3), "300.00") << "capped at what the first leaves of the net";
}

// What other windows hand over when the screen is activated reaches its load and
// imports: an invoice to show, a pre-invoice to invoice, a credit application.
TEST_P(InterestTransparentLoad, HandOversReachTheLoadAndTheImports)
{
    insert("prefacturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", 8},
                           {"clt_codigo", "2"}, {"nombre_cliente", "CLIENTE DOS"}, {"ven_codigo", "01"},
                           {"cpa_codigo", "CF"}, {"prf_estado", "P"}, {"prf_interes", 3}, {"prf_inicial", 200},
                           {"prf_cantidad_cuotas", 6}, {"prf_fecha", QDate::currentDate()}});
    insert("prefacturas_detalle",
           {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", 8}, {"dpf_item", 1},
            {"alm_codigo", "01"}, {"art_codigo", "0002"}, {"unm_codigo", "UND"}, {"tpi_codigo", "01"},
            {"dpf_cantidad", 1}, {"dpf_precio", 500}, {"dpf_precio_itbis", 500}, {"dpf_precio_sin_interes", 400},
            {"dpf_impuesto", 90}, {"dpf_neto", 590}, {"dpf_estado", "P"}});
    // The number 75 is what the third case hands over in SelectedCustomerCode: it names the
    // application, while the customer is 2.
    insert("solicitud_credito", {{"cia_codigo", "01"}, {"clt_codigo", "75"}, {"codigo_cliente", "2"},
                                 {"clt_estado", "A"}, {"clt_ind_facturada", "N"}, {"monto_inicial", 100},
                                 {"cuotas", 4}});
    insert("solicitud_credito_articulo",
           {{"cia_codigo", "01"}, {"clt_codigo", 75}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
            {"art_codigo", "0002"}, {"art_cantidad", 1}, {"art_precio", 300}, {"art_total", 300}});
    struct Case {
        const char* name;
        std::function<void()> handOver;
        const char* article;
        const char* price;
    };
    for (const Case& c : {
             // Each case sets different session fields and expects its own article and price, so a
             // hand-over that took the wrong path shows. The price checked is the one with
             // interest: 500.00 for the pre-invoice, not its 400 without.
             Case{"an invoice", [&] { s.PresetDocumentType = "FF"; s.PresetDocumentNumber = 5; }, "0001",
                  "1,425.00"},
             Case{"a pre-invoice", [&] { s.PresetReferenceType = "PF"; s.PresetReferenceNumber = 8; }, "0002",
                  "500.00"},
             Case{"a credit application", [&] { s.SelectedCustomerCode = "75"; }, "0002", "300.00"},
         }) {
        SCOPED_TRACE(c.name);
        // The invoice shown last stays named in the session.
        s.PresetDocumentType.clear();
        s.PresetDocumentNumber = 0;
        auto w = open();
        creditHeader(w.get());
        // The session fields are set after the window is open and its header filled, and
        // FormActivate is then called directly, so it is this activation that has to pick them up.
        c.handOver();
        prompt.clear();
        w->FormActivate();
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(cell(0, Article), c.article);
        EXPECT_EQ(cell(0, Price), c.price);
    }
}

// GoogleTest runs a TEST_P only for the parameters its suite is instantiated with, so the tests
// above need this line in order to run.
QUORBIT_ON_ALL_ENGINES(InterestTransparentLoad);

}  // namespace
