#include "returns/ReturnInvoice.h"
#include "returns/ReturnSaveFixture.h"
#include "session/CurrencyConversion.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

Money debits(const QList<ReturnJournalLine>& lines)
{
    Money sum;
    for (const ReturnJournalLine& line : lines)
        sum += line.debit;
    return sum;
}

Money credits(const QList<ReturnJournalLine>& lines)
{
    Money sum;
    for (const ReturnJournalLine& line : lines)
        sum += line.credit;
    return sum;
}

// Invoice FT-200 of customer C1 in dollars at 60.50 pesos: three units of A1 at 10.00
// (unit cost 5.00), 18 % ITBIS, net 35.40 dollars (2,141.70 pesos). The company's
// currency is RD; the dollar's rate is stored against it.
class ReturnCurrency : public ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        insert("monedas_conversion", {"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"},
               {QDate(2026, 12, 1), "USD", "RD", 60.5});
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "fac_estado",
                "fac_ncf", "fac_bruto", "fac_subtotal", "fac_impuesto", "fac_neto", "fac_costo", "mon_codigo",
                "mon_tasa"},
               {"01", "001", "FT", 200, QDate(2026, 12, 1), "C1", "A", "E310000000002", 30, 30, 5.4, 35.4, 15, "USD",
                60.5});
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "alm_codigo", "art_codigo",
                "unm_codigo", "dfa_cantidad", "dfa_cantidad_devuelta", "dfa_precio", "dfa_costo_unitario",
                "dfa_porciento_itbis", "dfa_bruto", "dfa_impuesto", "dfa_neto"},
               {"01", "001", "FT", 200, 1, "01", "A1", "UND", 3, 0, 10, 5, 18, 30, 5.4, 35.4});
    }

    // One unit of A1 given back against FT-200, as the window holds it once the
    // invoice was read: in the invoice's currency and at its rate.
    ReturnDocument dollarReturn(const QString& type)
    {
        const ReferenceInvoice invoice = LoadReferenceInvoice(ctx(), "FT", 200);
        ReturnDocument d = returnOf(type, 1);
        d.fac_codigo_referencia = 200;
        d.fac_ncf = invoice.ncf;
        d.mon_codigo = invoice.currency;
        d.mon_tasa = invoice.rate;
        d.lines.first().price = invoice.lines.first().price;
        d.lines.first().unitCost = invoice.lines.first().unitCost;
        recompute(d);
        state.InvoiceBalance = invoice.totals.net;
        state.InvoiceNetTotal = invoice.totals.net;
        return d;
    }

    // The journal as written: account -> (debit, credit).
    QMap<QString, QPair<Money, Money>> journal(const QString& type, qint64 number)
    {
        QMap<QString, QPair<Money, Money>> lines;
        for (const Row& r : db().rows("SELECT * FROM facturas_detalle_contable WHERE tdo_codigo = ? AND fac_codigo = ?",
                                      {type, number}))
            lines.insert(r.text("cat_codigo").trimmed(), {r.money("tdc_debito"), r.money("tdc_credito")});
        return lines;
    }
};

// The invoice a return is made against carries its currency and rate.
TEST_P(ReturnCurrency, TheInvoiceReadForAReturnCarriesItsCurrency)
{
    const ReferenceInvoice invoice = LoadReferenceInvoice(ctx(), "FT", 200);
    EXPECT_EQ(invoice.currency, "USD");
    EXPECT_DOUBLE_EQ(invoice.rate, 60.5);
    EXPECT_EQ(invoice.totals.net, M("35.40"));
    EXPECT_DOUBLE_EQ(invoice.lines.first().price, 10);
    const ReferenceInvoice pesos = LoadReferenceInvoice(ctx(), "FT", 100);
    EXPECT_TRUE(pesos.currency.isEmpty());
    EXPECT_DOUBLE_EQ(pesos.rate, 1);
}

// A return of one unit of the dollar invoice, on credit and in cash: stored in
// dollars at the invoice's rate, its journal in pesos (605.00 + 108.90 = 713.90, the
// cost 5.00 dollars = 302.50 pesos), the cash return's drawer movement in pesos.
TEST_P(ReturnCurrency, AReturnOfADollarInvoiceKeepsDollarsAndBooksPesos)
{
    struct Case {
        const char* name;
        const char* type;
        bool credit;
        const char* counterAccount;
        const char* costAccount;
    };
    const Case cases[] = {
        {"credit", "DV02", true, "1102-C1", "5102-COSTO-CRED"},
        {"cash", "DV01", false, "1101-CAJA", "5101-COSTO-CONT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.bAfectaCXC = c.credit;
        doc = dollarReturn(c.type);
        // The cash return's invoice owes nothing: what it gives back leaves the drawer.
        if (!c.credit)
            db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'FT'");
        const ReturnSaveResult r = save();

        const std::optional<Row> h = header(c.type, r.number);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->text("mon_codigo").trimmed(), "USD");
        EXPECT_DOUBLE_EQ(h->number("mon_tasa"), 60.5);
        EXPECT_EQ(h->money("dev_bruto"), M("10.00"));
        EXPECT_EQ(h->money("dev_impuesto"), M("1.80"));
        EXPECT_EQ(h->money("dev_neto"), M("11.80"));
        EXPECT_EQ(h->money("dev_costo"), M("5.00"));
        const QList<Row> stored = lines(c.type, r.number);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_DOUBLE_EQ(stored.first().number("dde_precio"), 10);

        const QMap<QString, QPair<Money, Money>> expected{
            {c.counterAccount, {Money(), M("713.90")}}, {c.costAccount, {Money(), M("302.50")}},
            {"2101-ITBIS", {M("108.90"), Money()}},     {"4101-DEV", {M("605.00"), Money()}},
            {"1103-INV", {M("302.50"), Money()}}};
        EXPECT_EQ(journal(c.type, r.number), expected);
        EXPECT_EQ(debits(r.journal), credits(r.journal));

        const std::optional<Row> drawer = db().row(
            "SELECT * FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?", {c.type, r.number});
        EXPECT_EQ(drawer.has_value(), !c.credit);
        if (drawer) {
            EXPECT_EQ(drawer->money("trs_monto"), M("713.90"));
            EXPECT_EQ(drawer->text("mon_codigo").trimmed(), "RD");
            EXPECT_DOUBLE_EQ(drawer->number("mon_tasa"), 1);
        }
    }
}

// The customer's line is the net at the return's rate; the goods and their tax are
// the line's in pesos, and what the rounding leaves between them goes on a line of its
// own to the rounding-difference account: at 60.5028 the net 11.80 is 713.93 but the
// goods 605.03 and their tax (18 % of that) 108.91 make 713.94, so 0.01 is credited
// apart. Without that account such an entry is refused, naming it.
TEST_P(ReturnCurrency, TheCustomersLineIsTheNetAtTheRateAndTheRoundingGoesApart)
{
    db().execute("UPDATE parametros_con SET cat_diferencia_redondeo = ?", {"6201-RED"});
    for (const double rate : {60.5, 60.5028}) {
        SCOPED_TRACE(rate);
        state.bAfectaCXC = true;
        doc = dollarReturn("DV02");
        doc.mon_tasa = rate;
        doc.dev_codigo = 0;
        const ReturnSaveResult r = save();
        EXPECT_EQ(debits(r.journal), credits(r.journal));
        const DocumentRate documentRate{rate, false};
        EXPECT_EQ(r.journal.at(1).credit, InCompanyCurrency(M("5.00"), documentRate));
        EXPECT_EQ(r.journal.first().credit, InCompanyCurrency(M("11.80"), documentRate));
        const QMap<QString, QPair<Money, Money>> written = journal("DV02", r.number);
        if (rate == 60.5028) {
            EXPECT_EQ(written.value("2101-ITBIS"), qMakePair(M("108.91"), Money()));
            EXPECT_EQ(written.value("4101-DEV"), qMakePair(M("605.03"), Money()));
            EXPECT_EQ(written.value("6201-RED"), qMakePair(Money(), M("0.01")));
        } else {
            EXPECT_FALSE(written.contains("6201-RED"));
        }
    }

    db().execute("UPDATE parametros_con SET cat_diferencia_redondeo = NULL");
    state.bAfectaCXC = true;
    doc = dollarReturn("DV02");
    doc.mon_tasa = 60.5028;
    doc.dev_codigo = 0;
    const QString refused = refusal();
    EXPECT_TRUE(refused.contains("cat_diferencia_redondeo")) << refused.toStdString();
}

// A return of a peso invoice stays in the company's currency at rate 1.
TEST_P(ReturnCurrency, AReturnOfAPesoInvoiceIsInTheCompanysCurrency)
{
    const ReturnSaveResult r = save();
    const std::optional<Row> h = header("DV01", r.number);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("mon_codigo").trimmed(), "RD");
    EXPECT_DOUBLE_EQ(h->number("mon_tasa"), 1);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnCurrency);
