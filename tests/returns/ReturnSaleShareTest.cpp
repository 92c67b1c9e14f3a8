#include "posting/SalesReturnPosting.h"
#include "returns/ReturnInvoice.h"
#include "returns/ReturnSaveFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A line of invoice FT-100 as the invoice screen or the counter stored it.
struct SoldLine {
    const char* article;
    double quantity;
    double price;         // dfa_precio, without ITBIS
    double priceWithTax;  // dfa_precio_itbis
    double discountPercent;
    const char* discount;
    const char* tax;
    const char* net;
    int taxPercent;
};

class ReturnSaleShare : public ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "unm_codigo"},
               {"01", "01", "A2", "ARTICULO DOS", "UND"});
    }

    void sell(const QList<SoldLine>& sold, const char* net)
    {
        db().execute("DELETE FROM facturas_detalle");
        db().execute("DELETE FROM facturas_desglose");
        db().execute("UPDATE facturas SET fac_neto = ?", {Money::parse(net).toVariant()});
        int item = 0;
        for (const SoldLine& l : sold) {
            const Money lineNet = Money::parse(l.net);
            const Money tax = Money::parse(l.tax);
            const Money discount = Money::parse(l.discount);
            insert("facturas_detalle",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "alm_codigo", "tpi_codigo",
                    "art_codigo", "unm_codigo", "dfa_cantidad", "dfa_cantidad_devuelta", "dfa_precio",
                    "dfa_precio_itbis", "dfa_pdescuento", "dfa_porciento_itbis", "dfa_bruto", "dfa_descuento",
                    "dfa_impuesto", "dfa_neto"},
                   {"01", "001", "FT", 100, ++item, "01", "01", l.article, "UND", l.quantity, 0, l.price,
                    l.priceWithTax, l.discountPercent, l.taxPercent, (lineNet - tax + discount).toVariant(),
                    discount.toVariant(), tax.toVariant(), lineNet.toVariant()});
        }
        state.InvoiceBalance = Money::parse(net);
        state.InvoiceNetTotal = Money::parse(net);
    }

    // A new return of the invoice's lines at the quantities given (0 leaves a line out),
    // picked as the window picks them; saved pending. Its header and lines as
    // "subtotal / tax / net: line net, line net".
    QString giveBack(const QList<double>& quantities)
    {
        const std::optional<ReferenceInvoice> invoice = FindReferenceInvoice(ctx(), "FT", 100);
        EXPECT_TRUE(invoice);
        doc = returnOf("DV01", 1);
        doc.lines.clear();
        for (int i = 0; i < quantities.size(); ++i) {
            if (quantities.at(i) <= 0)
                continue;
            ReturnLine line = ReturnLineFromInvoiceLine(invoice->lines.at(i), {18});
            line.quantity = quantities.at(i);
            doc.lines << line;
        }
        recompute(doc);
        const ReturnSaveResult r = save();
        const Row h = *header("DV01", r.number);
        QStringList nets;
        Money subtotal, tax, net;
        for (const Row& l : lines("DV01", r.number)) {
            nets << l.money("dde_neto").toText(2);
            subtotal += l.money("dde_subtotal");
            tax += l.money("dde_impuesto");
            net += l.money("dde_neto");
            EXPECT_EQ(l.money("dde_bruto") - l.money("dde_descuento"), l.money("dde_subtotal"));
            EXPECT_EQ(l.money("dde_subtotal") + l.money("dde_impuesto"), l.money("dde_neto"));
        }
        // The header is the sum of its lines.
        EXPECT_EQ(h.money("dev_subtotal"), subtotal);
        EXPECT_EQ(h.money("dev_impuesto"), tax);
        EXPECT_EQ(h.money("dev_neto"), net);
        EXPECT_EQ(h.money("dev_bruto") - h.money("dev_descuento"), h.money("dev_subtotal"));
        return h.money("dev_subtotal").toText(2) + " / " + h.money("dev_impuesto").toText(2) + " / " +
               h.money("dev_neto").toText(2) + ": " + nets.join(", ");
    }
};

// A return gives back what its sale line took: the price without ITBIS as stored, the
// discount and the ITBIS in proportion to the quantity, to the cent, whatever the
// customer's settings are today; the return that completes a line gives back what is
// left of it; the header is the sum of the lines.
TEST_P(ReturnSaleShare, AReturnGivesBackWhatTheSaleTook)
{
    const SoldLine counterSale{"A1", 1, 211.864407, 250, 0, "0", "38.14", "250.00", 18};
    const SoldLine exemptLessTenPercent{"A1", 13, 2.15, 2.15, 10, "2.86", "0", "25.09", 0};
    const SoldLine thousandThirds{"A2", 1000, 0.282486, 0.333333, 0, "0", "50.84", "333.33", 18};
    const SoldLine taxedThird{"A1", 1, 0.333333, 0.393333, 0, "0", "0.06", "0.39", 18};
    const SoldLine exemptThird{"A2", 1, 0.333333, 0.333333, 0, "0", "0", "0.33", 0};
    struct Case {
        const char* name;
        QList<SoldLine> sold;
        const char* invoiceNet;
        const char* customerPaysTax;
        QList<QList<double>> returns;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"a counter sale of 250.00 with its ITBIS inside, returned whole",
         {counterSale},
         "250.00",
         "S",
         {{1}},
         {"211.86 / 38.14 / 250.00: 250.00"}},
        {"the same, its customer paying no ITBIS today",
         {counterSale},
         "250.00",
         "N",
         {{1}},
         {"211.86 / 38.14 / 250.00: 250.00"}},
        {"a discounted exempt line and 1,000 at 0.333333 with ITBIS, returned whole",
         {exemptLessTenPercent, thousandThirds},
         "358.42",
         "S",
         {{13, 1000}},
         {"307.58 / 50.84 / 358.42: 25.09, 333.33"}},
        {"the same returned in part, then the rest",
         {exemptLessTenPercent, thousandThirds},
         "358.42",
         "S",
         {{6, 333}, {7, 667}},
         {"105.65 / 16.93 / 122.58: 11.58, 111.00", "201.93 / 33.91 / 235.84: 13.51, 222.33"}},
        {"two lines of a third of a peso, returned whole",
         {taxedThird, exemptThird},
         "0.72",
         "S",
         {{1, 1}},
         {"0.66 / 0.06 / 0.72: 0.39, 0.33"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM devoluciones_ventas_detalle");
        db().execute("DELETE FROM devoluciones_ventas");
        sell(c.sold, c.invoiceNet);
        state.CustomerPaysTax = c.customerPaysTax;
        QStringList given;
        for (const QList<double>& quantities : c.returns)
            given << giveBack(quantities);
        EXPECT_EQ(given, c.expected);
    }
}

// Still refused above the invoice's open balance.
TEST_P(ReturnSaleShare, AReturnAboveTheBalanceIsStillRefused)
{
    sell({{"A1", 1, 211.864407, 250, 0, "0", "38.14", "250.00", 18}}, "250.00");
    makeCredit();
    db().execute("DELETE FROM facturas_desglose");
    db().execute("UPDATE transacciones_cxc SET cxc_balance = ? WHERE tdo_codigo = 'FT'", {200});
    const std::optional<ReferenceInvoice> invoice = FindReferenceInvoice(ctx(), "FT", 100);
    ASSERT_TRUE(invoice);
    doc.lines = {ReturnLineFromInvoiceLine(invoice->lines.first(), {18})};
    recompute(doc);
    EXPECT_EQ(refusal(), "STOP!!! Monto es mayor que el balance de la factura: 200.00");
}

// Lines of one article at one price and different discounts are given back each of
// its own: a return of one line, saved and posted, is counted on that line whatever
// its cents make of its percent, and the other line can still be given back, once.
TEST_P(ReturnSaleShare, EachReturnedLineIsCountedOnTheLineItWasPricedFrom)
{
    // What the posting reads beside the return.
    insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "CO", "CONTADO"});
    insert("parametros_cxc", {"cia_codigo"}, {"01"});
    const SoldLine hundred{"A2", 1, 100, 100, 0, "0", "0", "100.00", 0};
    const QString noneLeft = "STOP!!! La cantidad a devolver del artículo A1 (1.00) es mayor que la cantidad "
                             "disponible para devolver de la factura: 0.00";
    const struct {
        const char* name;
        QList<SoldLine> sold;
        const char* invoiceNet;
    } cases[] = {
        {"0.30, and 0.30 less 1 % (a discount of 0.00)",
         {{"A1", 1, 0.30, 0.30, 0, "0", "0", "0.30", 0}, {"A1", 1, 0.30, 0.30, 1, "0", "0", "0.30", 0}, hundred},
         "100.60"},
        {"0.25 less 10 % and 0.25 less 12 % (a discount of 0.03 each)",
         {{"A1", 1, 0.25, 0.25, 10, "0.03", "0", "0.22", 0}, {"A1", 1, 0.25, 0.25, 12, "0.03", "0", "0.22", 0},
          hundred},
         "100.44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM devoluciones_ventas_detalle");
        db().execute("DELETE FROM devoluciones_ventas");
        sell(c.sold, c.invoiceNet);
        const std::optional<ReferenceInvoice> invoice = FindReferenceInvoice(ctx(), "FT", 100);
        ASSERT_TRUE(invoice);
        // Each of the two A1 lines in turn, then each again; what each save answers.
        QStringList answers;
        for (const int item : {0, 1, 0, 1}) {
            doc = returnOf("DV01", 1);
            doc.lines = {ReturnLineFromInvoiceLine(invoice->lines.at(item), {18})};
            recompute(doc);
            try {
                const ReturnSaveResult r = save();
                Transaction tx(db());
                PostSalesReturn(ctx(), "DV01", r.number);
                tx.commit();
                answers << "saved";
            } catch (const UserError& e) {
                answers << e.text();
            }
        }
        EXPECT_EQ(answers, QStringList({"saved", "saved", noneLeft, noneLeft}));
        QStringList returned;
        for (const Row& r : db().rows("SELECT dfa_cantidad_devuelta FROM facturas_detalle ORDER BY dfa_item"))
            returned << QString::number(r.number("dfa_cantidad_devuelta"));
        EXPECT_EQ(returned.join('/'), "1/1/0");
    }
}

// A return of the discounted line of two at 0.30 (the discount 0.00), read back and
// saved again as the window does, still gives back of that line: the other line can
// be given back beside it.
TEST_P(ReturnSaleShare, AReturnSavedAgainStaysOnTheLineItWasPricedFrom)
{
    sell({{"A1", 1, 0.30, 0.30, 0, "0", "0", "0.30", 0},
          {"A1", 1, 0.30, 0.30, 1, "0", "0", "0.30", 0},
          {"A2", 1, 100, 100, 0, "0", "0", "100.00", 0}},
         "100.60");
    const std::optional<ReferenceInvoice> invoice = FindReferenceInvoice(ctx(), "FT", 100);
    ASSERT_TRUE(invoice);
    doc = returnOf("DV01", 1);
    doc.lines = {ReturnLineFromInvoiceLine(invoice->lines.at(1), {18})};
    recompute(doc);
    const qint64 number = save().number;

    const SavedReturn saved = ReadSavedReturn(ctx(), SalesReturnKind(), "DV01", number);
    doc = saved.document;
    doc.lines.clear();
    for (const StoredReturnLine& stored : saved.storedLines)
        doc.lines << ReturnLineFromStored(stored);
    MarkTypedReturnLines(doc.lines, ReadSoldArticles(db(), {"01", "001", "FT", 100, "DV01", number}));
    save();
    EXPECT_EQ(lines("DV01", number).first().number("dde_pdescuento"), 1.0);

    doc = returnOf("DV01", 1);
    doc.lines = {ReturnLineFromInvoiceLine(invoice->lines.at(0), {18})};
    recompute(doc);
    EXPECT_NO_THROW(save());
}

QUORBIT_ON_ALL_ENGINES(ReturnSaleShare);

}  // namespace
