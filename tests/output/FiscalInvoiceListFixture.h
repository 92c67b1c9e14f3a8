#pragma once

#include "platform/Money.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace quorbit::test {

// Company 01 (RNC 131234567, pesos "DOP") with locations 001, 002 and "O'1" (a code
// holding a quote); the company 02 of another owner; document types FT (carries a
// fiscal number) and FTX (does not); receipt classes B01, B02, E31; customers C1 "JUAN"
// "PEREZ" and C2 "MARIA" "LOPEZ"; dollars stored only by the inverse pair (DOP in USD,
// 0.02) and euros by the direct one (EUR in DOP, 65). invoicesOfMay() adds the month's
// invoices the tests read.
class FiscalInvoiceListTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        db().execute("UPDATE companias SET cia_rnc = ?, mon_codigo = ? WHERE cia_codigo = ?",
                     {"131234567", "DOP", "01"});
        insert("companias", {"cia_codigo", "cia_descripcion", "cia_rnc", "mon_codigo"},
               {"02", "OTRA EMPRESA", "101010101", "DOP"});
        session.CompanyCurrency = "DOP";
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL NORTE"});
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "O'1", "SUCURSAL O"});
        const QStringList typeColumns{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_afecta_cxc",
                                      "tdo_ind_ncf"};
        insert("tipos_documentos", typeColumns, {"01", "FT", "FACTURA", "FT", "S", "S"});
        insert("tipos_documentos", typeColumns, {"01", "FTX", "FACTURA SIN NCF", "FT", "S", "N"});
        const QStringList classColumns{"cia_codigo", "ncf_codigo", "ncf_descripcion"};
        insert("comprobantes_fiscales", classColumns, {"01", "B01", "CREDITO FISCAL"});
        insert("comprobantes_fiscales", classColumns, {"01", "B02", "CONSUMIDOR FINAL"});
        insert("comprobantes_fiscales", classColumns, {"01", "E31", "CREDITO FISCAL ELECTRONICO"});
        const QStringList customerColumns{"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"};
        insert("clientes", customerColumns, {"01", "C1", "JUAN", "PEREZ"});
        insert("clientes", customerColumns, {"01", "C2", "MARIA", "LOPEZ"});
        const QStringList rateColumns{"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"};
        insert("monedas_conversion", rateColumns, {QDate(2024, 1, 1), "DOP", "USD", 0.02});
        insert("monedas_conversion", rateColumns, {QDate(2024, 1, 1), "EUR", "DOP", 65.0});
    }

    struct Invoice {
        const char* location;
        const char* type;
        int number;
        QDateTime date;
        const char* receiptClass;
        const char* ncf;
        const char* customer;
        const char* gross;  // fac_bruto = fac_subtotal (no discount unless given)
        const char* tax;
        const char* state = "A";
        const char* currency = "DOP";
        double rate = 1;
        const char* discount = "0";
        const char* company = "01";
    };

    void invoice(const Invoice& i)
    {
        const Money gross = Money::parse(QString::fromLatin1(i.gross));
        const Money discount = Money::parse(QString::fromLatin1(i.discount));
        const Money tax = Money::parse(QString::fromLatin1(i.tax));
        const Money subtotal = gross - discount;
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "ncf_codigo", "fac_ncf",
                "clt_codigo", "fac_bruto", "fac_descuento", "fac_subtotal", "fac_impuesto", "fac_neto", "fac_estado",
                "mon_codigo", "mon_tasa"},
               {i.company, i.location, i.type, i.number, i.date, i.receiptClass, i.ncf, i.customer, gross.toVariant(),
                discount.toVariant(), subtotal.toVariant(), tax.toVariant(), (subtotal + tax).toVariant(), i.state,
                i.currency, i.rate});
    }

    static QDateTime day(int d, int hour = 0) { return QDateTime(QDate(2024, 5, d), QTime(hour, 0)); }

    // May 2024 at company 01: FT 1 (B01, 10,000.00 + 1,800.00), FT 2 (E31, 5,000.00 +
    // 900.00, a discount of 100.00 in the gross), FT 3 (B01, US$ 100.00 + 18.00), FT 4
    // (B02, voided), FT 5 (B01 at 002), FT 6 (B01 at O'1), FT 7 (B02, the last day at
    // 18:00), FT 8 (E31, € 10.00 + 1.80); outside: FTX 1 (no fiscal number), FT 9 of
    // June, the voided FT 10 of 002, and FT 1 of company 02.
    void invoicesOfMay()
    {
        invoice({"001", "FT", 1, day(3), "B01", "B0100000123", "C1", "10000.00", "1800.00"});
        invoice({"001", "FT", 2, day(10, 14), "E31", "E310000000045", "C2", "5100.00", "900.00", "A", "DOP", 1,
                 "100.00"});
        invoice({"001", "FT", 3, day(15), "B01", "B0100000100", "C2", "100.00", "18.00", "A", "USD", 0.02});
        invoice({"001", "FT", 4, day(20), "B02", "B0200000001", "C2", "1000.00", "180.00", "R"});
        invoice({"002", "FT", 5, day(21), "B01", "B0100000050", "C1", "200.00", "36.00"});
        invoice({"O'1", "FT", 6, day(22), "B01", "B0100000060", "C1", "300.00", "54.00"});
        invoice({"001", "FT", 7, day(31, 18), "B02", "B0200000002", "C1", "50.00", "9.00", "P"});
        invoice({"001", "FT", 8, day(25), "E31", "E310000000001", "C1", "10.00", "1.80", "A", "EUR", 65});
        invoice({"001", "FTX", 1, day(5), "B02", "B0200000099", "C1", "70.00", "0"});
        invoice({"001", "FT", 9, QDateTime(QDate(2024, 6, 1), QTime(0, 0)), "B01", "B0100000200", "C1", "80.00",
                 "0"});
        invoice({"002", "FT", 10, day(11), "B01", "B0100000070", "C1", "90.00", "0", "R"});
        invoice({"001", "FT", 1, day(3), "B01", "B0100000999", "C1", "60.00", "0", "A", "DOP", 1, "0", "02"});
    }
};

}  // namespace quorbit::test
