/*
 * Seeds the payment methods, currencies, exchange rate, bank and default method that a payment
 * breakdown needs, on top of the base fixture's data. SetUp also puts the company currency and tax
 * settings into the inherited `s`. Derived fixtures run this SetUp before adding their own rows,
 * then build lines in memory with Pay(), which does not consult the seeded methods.
 */
#pragma once

#include "receivables/ReceivablesFixture.h"

namespace quorbit::test {

// The receivables company with what a payment breakdown reads: the methods "EF" (cash,
// the billing parameters' default), "TC" (card: charge 5 %, its ITBIS 18 %), "CK"
// (cheque) and "DP" (deposit), the currencies DOP (the company's, ITBIS 18 %) and USD
// (58.50 since 01/01/2025), bank "B1" with account 123.
class ReceiptPaymentsTest : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        // With this base the receipt tests expect the card's ITBIS on the amount, 18 % of 60.00 =
        // 10.80, and not on the 3.00 charge.
        s.CardTaxBase = "neto";
        method("EF", "EFECTIVO", 0, 0, "");
        method("TC", "TARJETA", 5, 18, "");
        method("CK", "CHEQUE", 0, 0, "");
        method("DP", "DEPOSITO", 0, 0, "D");
        for (const char* code : {"DOP", "USD"})
            db().insert(BaseTable("monedas"), Row{{"mon_codigo", code}, {"mon_descripcion", code}});
        // Only USD gets a rate row, 1 USD = 58.50 DOP; DOP lines use the rate of 1 that Pay()
        // defaults to.
        db().insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2025, 1, 1)},
                                                         {"mon_codigo", "USD"},
                                                         {"mon_codigo_base", "DOP"},
                                                         {"mon_tasa", 58.5}});
        db().insert(BaseTable("bancos"), Row{{"cia_codigo", "01"}, {"ban_codigo", "B1"}, {"ban_descripcion", "BANCO UNO"}});
        db().insert(BaseTable("bancos_cuentas"), Row{{"cia_codigo", "01"},
                                                     {"ban_codigo", "B1"},
                                                     {"cta_numero", 123},
                                                     {"cta_descripcion", "CUENTA CORRIENTE"}});
        // Stored in lower case while the method's code is "EF", so an exact comparison in C++
        // would not match them.
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"par_fpa_codigo", "ef"}});
    }

    // The account is derived from the code, "EF" giving "1101EF". The charge and ITBIS are
    // percentages, and only the deposit passes a non-empty kind.
    void method(const QString& code, const QString& name, double charge, double itbis, const QString& kind)
    {
        db().insert(BaseTable("formas_pago"), Row{{"cia_codigo", "01"},
                                                  {"fpa_codigo", code},
                                                  {"fpa_descripcion", name},
                                                  {"fpa_porciento_cargo", charge},
                                                  {"fpa_porciento_itbis", itbis},
                                                  {"cat_codigo", "1101" + code},
                                                  {"cat_codigo_prima", "7001"},
                                                  {"fpa_deposito_transferencia", kind}});
    }

    // Percentages, account and card or cheque number keep their defaults, even for "TC", so a test
    // that needs them must set them itself.
    static ReceiptPaymentLine Pay(const QString& method, const char* amount, const QString& currency = "DOP",
                                  double rate = 1)
    {
        ReceiptPaymentLine l;
        l.fpa_codigo = method;
        l.amount = M(amount);
        l.mon_codigo = currency;
        l.mon_tasa = rate;
        return l;
    }
};

}  // namespace quorbit::test
