#include "posting/CashSaleAccountingLines.h"

#include "posting/InvoicePostingFixture.h"

#include <optional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample's accounts: cash 1101, the payment methods' bank 1102, receivables 1201,
// the customer type's premium 1202, inventory 1301, cash-sale cost 5101, credit-sale
// cost 5102, ITBIS 2101, the FC type's revenue 4101. Method VA has no account.
//
// Sale FC 1 of customer 3: one line of 1,000.00 with 180.00 ITBIS (net 1,180.00) and
// a cost of 600.00, paid 500.00 in cash (EF) and the rest by another method.
class CashSaleAccountingLines : public InvoicePostingTest {
protected:
    void SetUp() override
    {
        InvoicePostingTest::SetUp();
        insert("formas_pago", Row{{"cia_codigo", "01"}, {"fpa_codigo", "VA"}, {"fpa_descripcion", "VALE"},
                                  {"fpa_estado", "A"}});
    }

    void sale(const QString& currency, double rate, const QList<std::pair<QString, QString>>& payments)
    {
        invoice("FC", 1, "3", "00", "1180.00", QDate(2024, 1, 15), Row{{"mon_codigo", currency}, {"mon_tasa", rate}});
        insert("facturas_detalle",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 1},
                   {"dfa_item", 1}, {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"},
                   {"dfa_cantidad", 1}, {"dfa_bruto", "1000.00"}, {"dfa_descuento", "0.00"}, {"dfa_subtotal", "1000.00"},
                   {"dfa_porciento_itbis", 18},
                   {"dfa_impuesto", "180.00"}, {"dfa_neto", "1180.00"}, {"dfa_costo_total", "600.00"},
                   {"dfa_estado", "P"}});
        int item = 0;
        for (const auto& [method, amount] : payments)
            insert("facturas_formas_pago", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                               {"fac_codigo", 1}, {"fpa_item", ++item}, {"fpa_codigo", method},
                                               {"fpa_monto", amount}});
    }

    // The entry as "account debit credit" lines.
    QStringList entry(const CashSaleAccountingTerms& terms)
    {
        QStringList lines;
        for (const CashSaleAccountingLine& l :
             BuildCashSaleAccountingLines(ctx(), {"01", "01", "FC", 1, QDate(2024, 1, 15)}, terms))
            lines << l.account + " " + l.debit.toText(2) + " " + l.credit.toText(2);
        return lines;
    }
};

TEST_P(CashSaleAccountingLines, TheOptionsChangeTheMainAndPremiumLinesOnly)
{
    const QStringList revenue{"5101 600.00 0.00", "2101 0.00 180.00", "4101 0.00 1,000.00", "1301 0.00 600.00"};
    const struct {
        const char* name;
        bool credit;
        bool eachPayment;
        bool premiumOnlyInOtherCurrency;
        QString currency;
        QList<std::pair<QString, QString>> payments;
        QStringList head;  // the lines before the revenue account's
        QStringList tail;  // the revenue account's lines
    } cases[] = {
        {"the counter sale's entry", false, false, false, "DOP", {{"EF", "500.00"}, {"TC", "680.00"}},
         {"1101 1,180.00 0.00", "1202 0.00 0.00"}, revenue},
        {"each payment debited to its method's account", false, true, false, "DOP",
         {{"EF", "500.00"}, {"TC", "680.00"}}, {"1101 500.00 0.00", "1102 680.00 0.00", "1202 0.00 0.00"}, revenue},
        {"a method without an account is not booked apart in one cash line", false, false, false, "DOP",
         {{"VA", "500.00"}, {"TC", "680.00"}}, {"1101 1,180.00 0.00", "1202 0.00 0.00"}, revenue},
        {"a credit document keeps one receivable line", true, true, false, "DOP",
         {{"EF", "500.00"}, {"TC", "680.00"}}, {"1201 1,180.00 0.00", "1202 0.00 0.00"},
         {"5102 600.00 0.00", "2101 0.00 180.00", "4101 0.00 1,000.00", "1301 0.00 600.00"}},
        {"no premium line in the company's currency", false, false, true, "DOP", {}, {"1101 1,180.00 0.00"},
         revenue},
        {"both options together", false, true, true, "DOP", {{"EF", "1180.00"}}, {"1101 1,180.00 0.00"}, revenue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM facturas_formas_pago");
        db().execute("DELETE FROM facturas_detalle");
        db().execute("DELETE FROM facturas");
        sale(c.currency, 1, c.payments);
        CashSaleAccountingTerms terms;
        terms.credit = c.credit;
        terms.options.debitEachPayment = c.eachPayment;
        terms.options.premiumOnlyInOtherCurrency = c.premiumOnlyInOtherCurrency;
        EXPECT_EQ(entry(terms), c.head + c.tail);
    }
}

// In another currency every line is in pesos, the main line too: the premium line has
// no difference left to carry, 0 where the entry writes it always and left out with
// the option.
TEST_P(CashSaleAccountingLines, AForeignSaleIsBookedInTheCompanysCurrency)
{
    sale("USD", 60, {});
    CashSaleAccountingTerms terms;
    terms.rate = 60;
    const QStringList revenue{"5101 36,000.00 0.00", "2101 0.00 10,800.00", "4101 0.00 60,000.00",
                              "1301 0.00 36,000.00"};
    EXPECT_EQ(entry(terms), QStringList({"1101 70,800.00 0.00", "1202 0.00 0.00"}) + revenue);
    terms.options.premiumOnlyInOtherCurrency = true;
    EXPECT_EQ(entry(terms), QStringList({"1101 70,800.00 0.00"}) + revenue);
}

// A sale of 1,180.00 USD at 60.50 (71,390.00 pesos) paid 10,000.00 pesos in cash and
// 1,014.71 USD by card at the card's own 60.50: 61,389.955, 61,389.96 pesos. The 0.04
// the payments fall short by rounding is debited on a line of its own to the
// rounding-difference account (6201): the payment lines stay what was paid.
TEST_P(CashSaleAccountingLines, EachPaymentOfAForeignSaleAtItsOwnRateWithTheResidueApart)
{
    sale("USD", 60.5, {{"EF", "10000.00"}, {"TC", "1014.71"}});
    db().execute("UPDATE facturas_formas_pago SET mon_codigo = ?, mon_tasa = ? WHERE fpa_item = ?", {"DOP", 1, 1});
    db().execute("UPDATE facturas_formas_pago SET mon_codigo = ?, mon_tasa = ? WHERE fpa_item = ?", {"USD", 60.5, 2});
    CashSaleAccountingTerms terms;
    terms.rate = 60.5;
    terms.options.debitEachPayment = true;
    terms.options.premiumOnlyInOtherCurrency = true;
    EXPECT_EQ(entry(terms), (QStringList{"1101 10,000.00 0.00", "1102 61,389.96 0.00", "5101 36,300.00 0.00",
                                         "2101 0.00 10,890.00", "4101 0.00 60,500.00", "1301 0.00 36,300.00",
                                         "6201 0.04 0.00"}));
}

// A sale of 12.34 dollars at 58.75 books its revenue and ITBIS as its line gives them
// in pesos, as its e-CF and its 607 row declare them: 10.46 is 614.53 and its ITBIS 18 %
// of that, 110.62 (not 1.88 dollars converted, 110.45). The cash line stays the net at
// the rate, 724.98, and the 0.17 left between them is debited on a line of its own to
// the rounding-difference account. Without that account the entry is refused, naming it.
TEST_P(CashSaleAccountingLines, AForeignSaleBooksItsLinesInPesosAndTheRoundingApart)
{
    invoice("FC", 1, "3", "00", "12.34", QDate(2024, 1, 15), Row{{"mon_codigo", "USD"}, {"mon_tasa", 58.75}});
    insert("facturas_detalle",
           Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 1}, {"dfa_item", 1},
               {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"dfa_cantidad", 1},
               {"dfa_bruto", "10.46"}, {"dfa_descuento", "0.00"}, {"dfa_subtotal", "10.46"},
               {"dfa_porciento_itbis", 18}, {"dfa_impuesto", "1.88"}, {"dfa_neto", "12.34"},
               {"dfa_costo_total", "5.00"}, {"dfa_estado", "P"}});
    CashSaleAccountingTerms terms;
    terms.rate = 58.75;
    EXPECT_EQ(entry(terms), (QStringList{"1101 724.98 0.00", "1202 0.00 0.00", "5101 293.75 0.00",
                                         "2101 0.00 110.62", "4101 0.00 614.53", "1301 0.00 293.75",
                                         "6201 0.17 0.00"}));

    db().execute("UPDATE parametros_con SET cat_diferencia_redondeo = NULL");
    try {
        entry(terms);
        ADD_FAILURE() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_TRUE(r.text().contains("cat_diferencia_redondeo")) << r.text().toStdString();
    }
}

TEST_P(CashSaleAccountingLines, Refusals)
{
    const auto refusalOf = [&](const CashSaleAccountingTerms& terms) -> std::optional<QString> {
        try {
            entry(terms);
        } catch (const Refusal& r) {
            return r.text();
        }
        return std::nullopt;
    };
    CashSaleAccountingTerms terms;
    EXPECT_EQ(refusalOf(terms), "No se puede generar el desglose contable.") << "no sale";

    // Payments that do not cover the sale leave the entry unbalanced.
    sale("DOP", 1, {{"EF", "500.00"}});
    terms.options.debitEachPayment = true;
    EXPECT_EQ(refusalOf(terms), "El asiento contable de la factura FC-1 no cuadra: débitos 1,100.00, créditos "
                                "1,780.00. No se generó el asiento.");

    // A payment whose method has no account, or whose method is not there, is not
    // booked to cash: the entry is refused, with or without a cash account.
    const QString noMethodAccount = "STOP!!! Cuenta contable de Forma de pago no válida !!!";
    db().execute("UPDATE facturas_formas_pago SET fpa_codigo = ?, fpa_monto = ?", {"VA", "1180.00"});
    EXPECT_EQ(refusalOf(terms), noMethodAccount);
    db().execute("UPDATE facturas_formas_pago SET fpa_codigo = ?", {"ZZ"});
    EXPECT_EQ(refusalOf(terms), noMethodAccount);
    db().execute("UPDATE parametros_con SET cat_efectivo = ?", {""});
    EXPECT_EQ(refusalOf(terms), noMethodAccount);
}

QUORBIT_ON_ALL_ENGINES(CashSaleAccountingLines);

}  // namespace
