/*
 * Exercises pre-invoices whose prices already carry interest: saving them, loading them back and
 * filling one from a quotation. The fixture sets up the session and attaches the test database to
 * the data module, and its helpers build the lines and the document that the tests pass on through
 * ctx(). After a save the tests read the stored columns with plain SQL, so what was written is
 * checked apart from the code that loads it. The number returned by the save ties these steps
 * together, as it is the key of the queries and of the load.
 */
#include "preinvoices/InterestTransparentPreInvoiceStore.h"
#include "preinvoices/PreInvoiceSave.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample (company 01, location 01, warehouse 01, seller 01, customer 2, term 30,
// pre-invoice type PF, quotation type CT) and a pre-invoice whose prices carry the
// interest: 2 % over 12 instalments after an initial of 100.
class InterestTransparentPreInvoiceStore : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentDivision = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "OPERADOR";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        s.DefaultWarehouse = "01";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    // The base teardown runs last because the check and the unwatch still use the prompt and the
    // database. The check applies to each test of the fixture: a message shown while a transaction
    // was open fails it, even if its own expectations held.
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SessionContext ctx() { return dm.context(); }

    // The price with interest is given by the caller, not worked out here, so each test states the
    // figure it expects. For article 0001 it follows from 2 % over 12 instalments on the part not
    // covered by the initial: (1000 - 60) * 1.24 + 60 = 1225.60.
    static SaleLine line(const QString& article, double quantity, double withoutInterest, double share,
                         double withInterest)
    {
        SaleLine l;
        l.alm_codigo = "01";
        l.art_codigo = article;
        l.art_descripcion = "ARTICULO " + article;
        l.unm_codigo = "UND";
        l.quantity = quantity;
        l.priceWithoutInterest = withoutInterest;
        l.initialShare = share;
        l.price = withInterest;
        l.netPrice = withInterest;
        // The total is built on the price with interest: 3 at 611.20 give 1,833.60, not the
        // 1,500.00 of the price without interest.
        l.total = Money::fromProduct(quantity, withInterest, Rounding::TiesToEven()).roundTo2Decimals();
        l.unitCost = 60;
        return l;
    }

    PreInvoice preInvoice(const QList<SaleLine>& lines)
    {
        PreInvoice pi;
        SaleDocument& d = pi.sale;
        d.tdo_codigo = "PF";
        d.fac_fecha = QDate(2026, 12, 16);
        d.clt_codigo = "2";
        d.customerName = "CLIENTE DOS";
        d.ven_codigo = "01";
        d.cpa_codigo = "30";
        d.paymentTermDays = 30;
        d.mon_codigo = "DOP";
        d.exchangeRate = 1;
        // A receipt type is filled in on purpose: the save test expects the stored column blank,
        // which would prove nothing if the document had none to begin with.
        d.ncf_codigo = "02";
        d.financing.initialPayment = Money::fromWhole(100);
        d.financing.instalments = 12;
        d.lines = lines;
        pi.header.alm_codigo = "01";
        pi.header.stateWord = "P";
        pi.header.interestInPrices = true;
        pi.header.interestPercent = 2;
        // Gross and net are both the plain sum of the line totals, as these lines have no
        // discount. An empty list adds nothing to them, which is how the quotation test starts.
        for (const SaleLine& l : lines) {
            pi.totals.gross += l.total;
            pi.totals.net += l.total;
        }
        pi.totals.subtotal = pi.totals.gross;
        return pi;
    }

    Session s;
    // Must stay declared after the session: members are built in declaration order, and this one
    // is constructed from it.
    Tfdatamodulo dm{s, prompt};
};

// The line keeps its price without interest, its share of the initial to six decimals
// and its price with interest; the header its interest percent and no fiscal receipt
// type. The load gives them back, the price typed also as the base of a change of
// currency, and the terms the lines were priced with.
TEST_P(InterestTransparentPreInvoiceStore, SavesAndLoadsTheInterestsValues)
{
    const PreInvoice pi =
        preInvoice({line("0001", 1, 1000, 60, 1225.6), line("0002", 3, 500, 33.333333, 611.2)});
    const PreInvoiceSaveResult saved = SavePreInvoice(ctx(), pi, AcceptingInterest());
    // Stops the test here if the save was refused, since the queries and the load below depend on
    // the number it returned.
    ASSERT_TRUE(saved.saved);

    const auto header = db().row("SELECT prf_interes, ncf_codigo FROM prefacturas WHERE tdo_codigo = 'PF' AND "
                                 "prf_codigo = ?",
                                 {saved.number});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->number("prf_interes"), 2);
    // Trimmed so that a column padded with spaces counts as blank too.
    EXPECT_TRUE(header->text("ncf_codigo").trimmed().isEmpty());
    // Ordered by item so that the first row is article 0001 and the second 0002, whichever order
    // the engine would return them in.
    const QList<Row> stored = db().rows("SELECT dpf_precio_sin_interes, dpf_proporcion_inicial, dpf_precio_itbis, "
                                        "dpf_precio, dpf_precio_minimo FROM prefacturas_detalle WHERE tdo_codigo = "
                                        "'PF' AND prf_codigo = ? ORDER BY dpf_item",
                                        {saved.number});
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].number("dpf_precio_sin_interes"), 1000);
    EXPECT_EQ(stored[0].number("dpf_proporcion_inicial"), 60);
    // Both price columns hold the price with interest; the price without it survives only in its
    // own column, which the load needs to give it back.
    EXPECT_EQ(stored[0].number("dpf_precio_itbis"), 1225.6);
    EXPECT_EQ(stored[0].number("dpf_precio"), 1225.6);
    EXPECT_TRUE(stored[0].value("dpf_precio_minimo").isNull());
    EXPECT_DOUBLE_EQ(stored[1].number("dpf_proporcion_inicial"), 33.333333);

    const InterestTransparentPreInvoiceLoad load = LoadInterestTransparentPreInvoice(ctx(), "PF", saved.number);
    const PreInvoice& back = load.result.preInvoice;
    EXPECT_TRUE(back.header.interestInPrices);
    EXPECT_EQ(back.header.interestPercent, 2);
    // The initial of 100, the 2 % and the 12 instalments come back as the terms behind the stored
    // prices, apart from the document's own header fields.
    EXPECT_EQ(load.storedTerms, (InterestTerms{100, 2, 12, false}));
    ASSERT_EQ(back.sale.lines.size(), 2);
    EXPECT_EQ(back.sale.lines[0].priceWithoutInterest, 1000);
    EXPECT_EQ(back.sale.lines[0].enteredPrice, 1000);
    EXPECT_EQ(back.sale.lines[0].initialShare, 60);
    EXPECT_EQ(back.sale.lines[0].price, 1225.6);
    EXPECT_DOUBLE_EQ(back.sale.lines[1].initialShare, 33.333333);
}

// A quotation's lines come in at their price as the price without interest, with their
// cost, priced with the header's terms: 118.00 with no initial and 2 % over 12
// instalments is 146.32, and the save stores that, not 0.
TEST_P(InterestTransparentPreInvoiceStore, ATakenOverQuotationIsPricedWithInterest)
{
    db().insert(BaseTable("cotizaciones"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", 1},
                    {"clt_codigo", "2"}, {"clt_nombres", "CLIENTE COTIZADO"}, {"ven_codigo", "01"},
                    {"cpa_codigo", "30"}, {"alm_codigo", "01"}, {"cot_estado", "P"}, {"mon_codigo", "DOP"},
                    {"mon_tasa", 1}, {"cot_neto", "354.00"}, {"cot_porciento_descuento", 0}});
    // The amounts agree with each other at 18 %: 100.00 plus 18.00 of tax is 118.00, and three
    // units give 54.00 of tax and 354.00 net. The taxed 118.00 is the figure the interest is
    // applied to, not the 100.00.
    db().insert(BaseTable("cotizaciones_detalle"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", 1},
                    {"dco_item", 1}, {"alm_codigo", "01"}, {"art_codigo", "0003"},
                    {"art_descripcion", "ARTICULO COTIZADO"}, {"tpi_codigo", "01"}, {"dco_cantidad", 3},
                    {"dco_precio", "100.00"}, {"dco_precio_itbis", "118.00"}, {"dco_impuesto", "54.00"},
                    {"dco_neto", "354.00"}, {"dco_costo_unitario", "45.50"}});
    // The percent and instalments for the takeover come from this state, which is given no
    // initial. The document passed along does carry an initial of 100, and the expected price
    // shows that it does not enter the calculation.
    InterestTransparentPreInvoiceGridState state;
    state.interestPercent = 2;
    state.instalments = 12;
    // Starts without lines, so the single line found afterwards can only come from the quotation.
    PreInvoice current = preInvoice({});
    current.sale.customerPaysItbis = true;
    current.sale.settings.locationIssuesNcf = true;
    const PreInvoice pi = TakeOverQuotationWithInterest(ctx(), current, "CT", 1, state);
    ASSERT_EQ(pi.sale.lines.size(), 1);
    const SaleLine& l = pi.sale.lines.first();
    EXPECT_EQ(l.priceWithoutInterest, 118);
    EXPECT_EQ(l.enteredPrice, 118);
    // 118.00 * (1 + 0.02 * 12) = 118.00 * 1.24 = 146.32.
    EXPECT_DOUBLE_EQ(l.price, 146.32);
    EXPECT_EQ(l.unitCost, 45.5);
    // The totals must follow the new prices: 3 * 146.32 = 438.96 replaces the quotation's net of
    // 354.00.
    EXPECT_EQ(pi.totals.net, l.total);
    EXPECT_EQ(l.total, Money::parse("438.96"));

    const qint64 number = SavePreInvoice(ctx(), pi, AcceptingInterest()).number;
    const auto stored = db().row("SELECT dpf_precio_itbis, dpf_costo_unitario, dpf_neto FROM prefacturas_detalle "
                                 "WHERE tdo_codigo = 'PF' AND prf_codigo = ?",
                                 {number});
    // Also guards the save above, whose result is not checked on its own: without a stored row the
    // reads below would have nothing to dereference.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->number("dpf_precio_itbis"), 146.32);
    EXPECT_EQ(stored->number("dpf_costo_unitario"), 45.5);
    EXPECT_EQ(stored->money("dpf_neto"), Money::parse("438.96"));
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentPreInvoiceStore);

}  // namespace
