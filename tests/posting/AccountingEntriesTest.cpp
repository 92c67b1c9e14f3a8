#include "posting/InvoiceAccountingEntries.h"
#include "posting/InvoicePostingSteps.h"

#include "session/SessionRoutinesFixture.h"

#include <QDate>
#include <vector>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// One line of an entry as the test reads it back: item, account, debit, credit.
struct EntryLine {
    int item;
    QString account;
    QString debit;
    QString credit;
    bool operator==(const EntryLine&) const = default;
};

void PrintTo(const EntryLine& l, std::ostream* os)
{
    *os << l.item << ' ' << l.account.toStdString() << " D" << l.debit.toStdString() << " C"
        << l.credit.toStdString();
}

// Company 01 at location 001 with its accounting parameters: invoice types FT
// (credit) and FC (cash) credit VENTAS; advances go to the account of the receipt
// type RC; customer 1 of type TC1 (no receivable account of its own, premium account
// PRIMA); payment methods EF (no account: cash) and TC (card, 5 % charge, 18 % tax).
class AccountingEntries : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("parametros_con",
               {"cia_codigo", "cat_cxc_clientes", "cat_efectivo", "cat_itbis_tarjeta", "cat_cargo_tarjeta",
                "cat_costo_ventas_contado", "cat_costo_ventas_credito", "cat_inventario", "cat_descto_ventas",
                "cat_descto_ventas_credito", "cat_itbis_retenido", "cat_cxp_compania_externa",
                "cat_intereses_nopercibidos"},
               {"01", "CXC", "CAJA", "ITBIS-TJ", "CARGO-TJ", "COSTO-CO", "COSTO-CR", "INVENT", "DESC-CO", "DESC-CR",
                "ITBIS-X", "CXP-EXT", "INT-NP"});
        insert("parametros_cxc", {"cia_codigo", "tdo_recibos_cr"}, {"01", "RC"});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "cat_codigo", "tdo_afecta_cxc"}, {"01", "RC", "ANTICIPOS", "N"});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "cat_codigo", "tdo_afecta_cxc"}, {"01", "FT", "VENTAS", "S"});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "cat_codigo", "tdo_afecta_cxc"}, {"01", "FC", "VENTAS", "N"});
        insert("tipos_clientes", {"cia_codigo", "tcl_codigo", "cat_codigo", "cat_codigo_prima"}, {"01", "TC1", "", "PRIMA"});
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "tcl_codigo"}, {"01", "1", "JUAN PEREZ", "TC1"});
        insert("formas_pago", {"cia_codigo", "fpa_codigo", "cat_codigo"}, {"01", "EF", ""});
        insert("formas_pago", {"cia_codigo", "fpa_codigo", "cat_codigo", "fpa_porciento_cargo", "fpa_porciento_itbis"},
               {"01", "TC", "BCO-TJ", 5, 18});
    }

    void invoice(const QString& type, int number, double subtotal, double tax, double cost, double discount = 0)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo", "fac_fecha", "fac_bruto",
                "fac_descuento", "fac_subtotal", "fac_impuesto", "fac_neto", "fac_costo", "fac_estado"},
               {"01", "001", type, number, "1", date, subtotal + discount, discount, subtotal, tax, subtotal + tax,
                cost, "P"});
    }

    void payment(int number, int item, const QString& method, double amount, double tax = 0, double charge = 0)
    {
        insert("facturas_formas_pago",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo", "fpa_monto",
                "fpa_monto_itbis", "fpa_monto_cargo"},
               {"01", "001", "FC", number, item, method, amount, tax, charge});
    }

    void advance(int invoiceNumber, int advanceNumber, double amount, const QString& state)
    {
        insert("anticipo_aplicado",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "tdo_codigo_referencia",
                "cxc_codigo_referencia", "ana_monto", "ana_estado"},
               {"01", "001", "RC", advanceNumber, "FC", invoiceNumber, amount, state});
    }

    // The credit invoice FT-1 of the worked example: net 11,800 (subtotal 10,000, tax
    // 1,800), cost 6,000, a down payment of 1,000 by card.
    void creditExample()
    {
        invoice("FT", 1, 10000, 1800, 6000);
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_anticipo", "fpa_codigo"},
               {"01", "001", "FT", 1, 1000, 0, "TC"});
    }

    std::vector<EntryLine> entry(const QString& type, int number)
    {
        std::vector<EntryLine> lines;
        for (const Row& r : db().rows("SELECT * FROM facturas_detalle_contable WHERE cia_codigo = '01' AND "
                                      "loc_codigo = '001' AND tdo_codigo = ? AND fac_codigo = ? ORDER BY tdc_item",
                                      {type, number})) {
            EXPECT_EQ(r.text("tdc_estado"), "P");
            EXPECT_EQ(r.date("tdc_fecha"), date);
            lines.push_back({int(r.integer("tdc_item")), r.text("cat_codigo"), r.money("tdc_debito").toPlainText(),
                             r.money("tdc_credito").toPlainText()});
        }
        return lines;
    }

    static void expectBalanced(const std::vector<EntryLine>& lines)
    {
        Money debits, credits;
        for (const EntryLine& l : lines) {
            debits += Money::parse(l.debit);
            credits += Money::parse(l.credit);
        }
        EXPECT_EQ(debits, credits);
    }

    void build(const QString& type, int number)
    {
        save([&](Notices&) {
            BuildInvoiceAccountingEntries(ctx(), "01", "001", type, number);
            return 0;
        });
    }

    int lineCount() { return value("SELECT COUNT(*) FROM facturas_detalle_contable").toInt(); }

    const QDate date{2026, 3, 10};
};

TEST_P(AccountingEntries, CreditInvoiceWithACardDownPayment)
{
    creditExample();
    build("FT", 1);
    const std::vector<EntryLine> expected{
        {1, "CXC", "10800.00", "0.00"},     {2, "BCO-TJ", "770.00", "0.00"},   {3, "ITBIS-TJ", "180.00", "0.00"},
        {4, "CARGO-TJ", "50.00", "0.00"},   {5, "COSTO-CR", "6000.00", "0.00"}, {6, "VENTAS", "0.00", "10000.00"},
        {7, "ITBIS-X", "0.00", "1800.00"},  {8, "INVENT", "0.00", "6000.00"}};
    const auto lines = entry("FT", 1);
    EXPECT_EQ(lines, expected);
    expectBalanced(lines);
}

TEST_P(AccountingEntries, CashInvoiceWithAdvancesAndACardPayment)
{
    // Paid 680 by card with 20 of tax and 30 of charge, then 500 in cash (a method
    // without account: the cash account); 100 of advances applied, taken off the rows
    // in item order (off the card, as the drawer takes them), and a voided advance of
    // 40 that counts for nothing.
    invoice("FC", 2, 1000, 180, 0);
    payment(2, 1, "TC", 680, 20, 30);
    payment(2, 2, "EF", 500);
    advance(2, 7, 100, "P");
    advance(2, 8, 40, "R");
    build("FC", 2);
    const std::vector<EntryLine> expected{
        {1, "ANTICIPOS", "100.00", "0.00"}, {2, "CAJA", "500.00", "0.00"},     {3, "BCO-TJ", "530.00", "0.00"},
        {4, "ITBIS-TJ", "20.00", "0.00"},   {5, "CARGO-TJ", "30.00", "0.00"}, {6, "VENTAS", "0.00", "1000.00"},
        {7, "ITBIS-X", "0.00", "180.00"}};
    const auto lines = entry("FC", 2);
    EXPECT_EQ(lines, expected);
    expectBalanced(lines);
}

TEST_P(AccountingEntries, ReceivableAndDiscountAccountsFollowTheCustomerTypeAndTheSale)
{
    // Invoices of 1,000 after a discount of 200, no tax or cost: FT-3 on credit, FC-4
    // paid in cash.
    invoice("FT", 3, 1000, 0, 0, 200);
    invoice("FC", 4, 1000, 0, 0, 200);
    payment(4, 1, "EF", 1000);
    struct Case {
        const char* name;
        QString customerTypeAccount;
        bool premium;
        QString type;
        int number;
        std::vector<EntryLine> expected;
    } cases[] = {
        {"credit, receivable of the parameters", "", false, "FT", 3,
         {{1, "CXC", "1000.00", "0.00"}, {2, "DESC-CR", "200.00", "0.00"}, {3, "VENTAS", "0.00", "1200.00"}}},
        {"credit, receivable of the customer type", "CXC-TC", false, "FT", 3,
         {{1, "CXC-TC", "1000.00", "0.00"}, {2, "DESC-CR", "200.00", "0.00"}, {3, "VENTAS", "0.00", "1200.00"}}},
        {"credit, premium account", "CXC-TC", true, "FT", 3,
         {{1, "PRIMA", "1000.00", "0.00"}, {2, "DESC-CR", "200.00", "0.00"}, {3, "VENTAS", "0.00", "1200.00"}}},
        {"cash", "", false, "FC", 4,
         {{1, "CAJA", "1000.00", "0.00"}, {2, "DESC-CO", "200.00", "0.00"}, {3, "VENTAS", "0.00", "1200.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE tipos_clientes SET cat_codigo = ?", {c.customerTypeAccount});
        session.ExternalCodesFlag = c.premium;
        session.InterestTransparentInvoicing = c.premium;
        build(c.type, c.number);
        const auto lines = entry(c.type, c.number);
        EXPECT_EQ(lines, c.expected);
        expectBalanced(lines);
    }
}

TEST_P(AccountingEntries, RebuildingAShorterEntryDropsTheLinesBeyondIt)
{
    creditExample();
    build("FT", 1);
    ASSERT_EQ(entry("FT", 1).size(), 8u);
    db().execute("UPDATE facturas SET fac_costo = 0");
    build("FT", 1);
    const auto lines = entry("FT", 1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.back(), (EntryLine{6, "ITBIS-X", "0.00", "1800.00"}));
    expectBalanced(lines);
}

TEST_P(AccountingEntries, MissingInvoiceOrAccountRefusesAndWritesNothing)
{
    creditExample();
    struct Case {
        const char* name;
        QString sql;
        QString type;
        int number;
        QString shown;
    } cases[] = {
        {"unknown invoice", "", "FT", 99, "No se encontró la factura FT-99: no se generó su asiento contable."},
        {"no tax account", "UPDATE parametros_con SET cat_itbis_retenido = ''", "FT", 1,
         "No se ha definido la cuenta contable 'cat_itbis_retenido': no se generó el asiento de la factura FT-1."},
        {"no accounting parameters", "DELETE FROM parametros_con", "FT", 1,
         "No se ha definido la cuenta contable 'cat_cxc_clientes': no se generó el asiento de la factura FT-1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        if (!c.sql.isEmpty())
            db().execute(c.sql);
        EXPECT_THROW(build(c.type, c.number), SilentAbort);
        EXPECT_EQ(prompt.shown, QStringList{c.shown});
        EXPECT_EQ(lineCount(), 0);
    }
}

// An entry whose debits and credits differ is refused with both sums and none of its
// lines is written; an earlier entry of the invoice stays as it was.
TEST_P(AccountingEntries, AnEntryThatDoesNotBalanceIsRefusedAndNotWritten)
{
    struct Case {
        const char* name;
        int number;
        double advance;   // applied to the cash invoice
        double paid;      // in cash
        QString shown;
    } cases[] = {
        // 590.00 of advances applied while the total was 590.00, then a line removed:
        // a total of 295.00 (250 + 45 of tax) with a cost of 180.00.
        {"an advance above a lowered total", 11, 590, 295,
         "El asiento contable de la factura FC-11 no cuadra: débitos 770.00, créditos 475.00. No se generó el "
         "asiento."},
        {"payments short of the total", 12, 0, 200,
         "El asiento contable de la factura FC-12 no cuadra: débitos 380.00, créditos 475.00. No se generó el "
         "asiento."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        invoice("FC", c.number, 250, 45, 180);
        payment(c.number, 1, "EF", 295);
        build("FC", c.number);
        const auto before = entry("FC", c.number);
        expectBalanced(before);

        db().execute("UPDATE facturas_formas_pago SET fpa_monto = ? WHERE fac_codigo = ?", {c.paid, c.number});
        if (c.advance > 0)
            advance(c.number, 20 + c.number, c.advance, "P");
        EXPECT_THROW(build("FC", c.number), SilentAbort);
        EXPECT_EQ(prompt.shown, QStringList{c.shown});
        EXPECT_EQ(entry("FC", c.number), before);
    }
}

// The invoice keeps its cost in its own currency (3.00 a unit at 60 pesos the dollar
// for stock that cost 180.00 pesos); the books take it back in pesos, and the
// invoice's other amounts (a payment row without a currency is in the invoice's) with
// it.
TEST_P(AccountingEntries, CostLinesAreInTheCompanysCurrency)
{
    session.CompanyCurrency = "DOP";
    insert("monedas_conversion", {"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"},
           {"USD", "DOP", QDate(2026, 3, 1), 60.0});
    insert("monedas_conversion", {"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"},
           {"DOP", "EUR", QDate(2026, 3, 1), 65.0});
    struct Case {
        const char* currency;
        double rate;
        double cost;  // fac_costo, in the invoice's currency
        const char* booked;
        // 11.80 paid, 10.00 sold and 1.80 of tax, in pesos
        const char* paid;
        const char* sold;
        const char* tax;
    } cases[] = {
        {"USD", 60, 3, "180.00", "708.00", "600.00", "108.00"},  // the stored pair multiplies
        {"EUR", 65, 11700, "180.00", "0.18", "0.15", "0.03"},    // only the inverse pair: it divides
        {"DOP", 1, 180, "180.00", "11.80", "10.00", "1.80"},
        {"", 0, 180, "180.00", "11.80", "10.00", "1.80"},        // no currency: the company's
    };
    int number = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        ++number;
        invoice("FC", number, 10, 1.8, c.cost);
        // A sale in another currency books its revenue and ITBIS from its lines.
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "dfa_descuento", "dfa_subtotal",
                "dfa_impuesto", "dfa_porciento_itbis", "dfa_neto"},
               {"01", "001", "FC", number, 1, 0, 10, 1.8, 18, 11.8});
        db().execute("UPDATE facturas SET mon_codigo = ?, mon_tasa = ? WHERE fac_codigo = ?",
                     {c.currency, c.rate, number});
        payment(number, 1, "EF", 11.8);
        build("FC", number);
        const std::vector<EntryLine> expected{{1, "CAJA", c.paid, "0.00"},
                                              {2, "COSTO-CO", c.booked, "0.00"},
                                              {3, "VENTAS", "0.00", c.sold},
                                              {4, "ITBIS-X", "0.00", c.tax},
                                              {5, "INVENT", "0.00", c.booked}};
        const auto lines = entry("FC", number);
        EXPECT_EQ(lines, expected);
        expectBalanced(lines);
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(AccountingEntries, AdvancesAppliedLeaveVoidedOnesOut)
{
    EXPECT_EQ(AdvancesAppliedToDocument(ctx(), "01", "001", "FC", 2), Money());
    advance(2, 7, 100, "P");
    advance(2, 8, 40, "R");
    advance(2, 9, 25.5, "A");
    advance(3, 10, 1000, "P");  // another invoice
    EXPECT_EQ(AdvancesAppliedToDocument(ctx(), "01", "001", "FC", 2), Money::parse("125.50"));
}

// A financed invoice FT-5 booked elsewhere: net 11,800, down payment 1,000; what is
// still owed with interest is 1,500 + 500 + 12,000.
class FinancingEntries : public AccountingEntries {
protected:
    void SetUp() override
    {
        AccountingEntries::SetUp();
        insert("catalogo_cuentas", {"cia_codigo", "cat_codigo", "cat_tipo"}, {"01", "PRIMA", "D"});
        insert("catalogo_cuentas", {"cia_codigo", "cat_codigo", "cat_tipo"}, {"01", "CXP-EXT", "D"});
        db().execute("UPDATE tipos_clientes SET cat_codigo = 'CXC-TC'");
        invoice("FT", 5, 10000, 1800, 0);
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_anticipo",
                "fac_inicial_no_pagado", "fac_completivo_inicial", "fac_restante"},
               {"01", "001", "FT", 5, 1000, 0, 1500, 500, 12000});
    }

    std::vector<EntryLine> entry()
    {
        std::vector<EntryLine> lines;
        for (const Row& r : db().rows("SELECT * FROM transacciones_cxc_contable WHERE cia_codigo = 'EX' AND "
                                      "loc_codigo = 'E1' AND tdo_codigo = 'FT' AND cxc_codigo = 5 ORDER BY tdc_item"))
            lines.push_back({int(r.integer("tdc_item")), r.text("cat_codigo"), r.money("tdc_debito").toPlainText(),
                             r.money("tdc_credito").toPlainText()});
        return lines;
    }

    bool buildFinancing()
    {
        return save([&](Notices&) { return BuildFinancingAccountingEntries(ctx(), "EX", "E1", "FT", 5); });
    }
};

TEST_P(FinancingEntries, ThreeBalancedLinesUnderTheExternalCompany)
{
    EXPECT_TRUE(buildFinancing());
    // Financed 10,800 of a total owed of 14,000: 3,200 of interest not yet earned.
    const std::vector<EntryLine> expected{{1, "CXC-TC", "14000.00", "0.00"},
                                          {2, "INT-NP", "0.00", "3200.00"},
                                          {3, "CXP-EXT", "0.00", "10800.00"}};
    const auto lines = entry();
    EXPECT_EQ(lines, expected);
    expectBalanced(lines);
}

// The same invoice in dollars at 58.50 is booked in pesos: 14,000 owed are 819,000.00,
// the 10,800 financed 631,800.00 and the interest what is left.
TEST_P(FinancingEntries, ADollarInvoiceIsBookedInPesos)
{
    db().execute("UPDATE facturas SET mon_codigo = 'USD', mon_tasa = 58.5 WHERE tdo_codigo = 'FT' AND fac_codigo = 5");
    session.CompanyCurrency = "DOP";
    EXPECT_TRUE(buildFinancing());
    const std::vector<EntryLine> expected{{1, "CXC-TC", "819000.00", "0.00"},
                                          {2, "INT-NP", "0.00", "187200.00"},
                                          {3, "CXP-EXT", "0.00", "631800.00"}};
    const auto lines = entry();
    EXPECT_EQ(lines, expected);
    expectBalanced(lines);
}

TEST_P(FinancingEntries, PremiumAccountThatIsNoPostingAccountRefuses)
{
    db().execute("UPDATE catalogo_cuentas SET cat_tipo = 'G' WHERE cat_codigo = 'PRIMA'");
    EXPECT_THROW(buildFinancing(), SilentAbort);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith("No se pudo generar el asiento del financiamiento de la factura FT-5"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM transacciones_cxc_contable").toInt(), 0);
}

QUORBIT_ON_ALL_ENGINES(AccountingEntries);
QUORBIT_ON_ALL_ENGINES(FinancingEntries);

}  // namespace
