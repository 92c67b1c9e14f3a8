/*
 * Gives print tests a database holding what a printed invoice draws on, and two short ways to look
 * at the result. SetUp fills the tables before each test, on top of the rows and session that the
 * base fixture provides, and the amounts of header, lines and payment agree with each other. A
 * test then loads the stored invoice through invoice() and can check its printed mark with
 * printedFlag().
 */
#pragma once

#include "output/PrintedInvoice.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>

namespace quorbit::test {

// Company "01", location "001" (issues NCF) and one stored cash invoice FT 1001 with
// two lines, one cash payment and a registered customer whose RNC has dashes.
class PrintTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first: the company and its location are changed below with
        // UPDATE, which needs their rows to be there already and would otherwise change nothing,
        // without an error.
        SessionRoutinesTest::SetUp();
        session.LocationIssuesNcf = true;
        session.CurrentUser = "ANA";
        session.CompanyTaxRate = 18;
        db().execute("UPDATE companias SET cia_slogan = ?, cia_rnc = ? WHERE cia_codigo = ?",
                     {"Lo mejor del barrio", "130000001", "01"});
        db().execute("UPDATE localidades SET loc_direccion = ?, loc_telefono = ? WHERE cia_codigo = ?",
                     {"Av. Duarte 12, Santiago", "809-555-0100", "01"});
        insert("tipos_documentos",
               {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_ind_encabezados", "tdo_ind_ncf",
                "tdo_msg_pie_pagina"},
               {"01", "FT", "FACTURA DE CONTADO", "S", "S", "Gracias por su compra. Vuelva pronto."});
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion"},
               {"01", "E32", "Factura de Consumo Electrónica"});
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "Juan Pérez"});
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "CO", "Contado"});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "Unidad"});
        insert("formas_pago", {"cia_codigo", "fpa_codigo", "fpa_descripcion", "fpa_tipo_impresion_fiscal"},
               {"01", "EF", "Efectivo", "1"});
        insert("clientes",
               {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_rnc", "clt_direccion", "clt_telefono"},
               {"01", "C1", "Peña", "Núñez", "101-00000-1", "Calle Ñ 5", "809-555-0101"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_itbis"},
               {"01", "01", "A1", "Café molido 1 lb", 18});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_itbis"},
               {"01", "01", "A2", "Azúcar crema", 18});
        // The header is the sum of the two lines: gross 200.00 + 100.00 = 300.00, tax 36.00 +
        // 18.00 = 54.00, net 354.00. The customer hands over 400.00 and gets 46.00 back. A change
        // to a line has to be carried into these totals and into the payment row.
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "fac_ncf", "ncf_codigo",
                "ven_codigo", "cpa_codigo", "clt_codigo", "fac_bruto", "fac_descuento", "fac_impuesto", "fac_neto",
                "fac_monto_recibido", "fac_monto_devuelto", "mon_codigo", "fac_ind_impresa", "fac_estado"},
               {"01", "001", "FT", 1001, QDate(2026, 3, 15), "E320000000010", "E32", "V1", "CO", "C1", "300.00",
                "0.00", "54.00", "354.00", "400.00", "46.00", "RD", "N", "A"});
        addLine(1, "A1", "UND", 2, "100.00", "118.00", "200.00", "236.00", "36.00");
        addLine(2, "A2", "", 1, "100.00", "118.00", "100.00", "118.00", "18.00");
        insert("facturas_formas_pago",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo", "fpa_monto",
                "fpa_estado"},
               {"01", "001", "FT", 1001, 1, "EF", "354.00", "A"});
    }

    // Nothing is computed here, so the caller must pass figures that agree: two units at 100.00
    // give 200.00 gross, 36.00 tax at 18 per cent and 236.00 net.
    void addLine(int item, const QString& article, const QString& unit, double quantity, const QString& price,
                 const QString& priceWithTax, const QString& gross, const QString& net, const QString& tax)
    {
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "tpi_codigo", "art_codigo",
                "unm_codigo", "dfa_cantidad", "dfa_precio", "dfa_precio_itbis", "dfa_bruto", "dfa_neto",
                "dfa_impuesto", "dfa_porciento_itbis", "dfa_descuento", "dfa_monto_cargo"},
               {"01", "001", "FT", 1001, item, "01", article, unit, quantity, price, priceWithTax, gross, net, tax,
                18, "0.00", "0.00"});
    }

    PrintedInvoice invoice()
    {
        // A failed load is recorded as a test failure, and the test goes on with an empty invoice
        // instead of throwing on the empty result.
        auto loaded = LoadPrintedInvoice(db(), "01", "001", "FT", 1001);
        EXPECT_TRUE(loaded.has_value());
        return loaded.value_or(PrintedInvoice{});
    }

    QString printedFlag()
    {
        // The number alone picks the row, which holds while the table has a single invoice 1001.
        // The mark starts as "N"; trimming drops blanks around it.
        return value("SELECT fac_ind_impresa FROM facturas WHERE fac_codigo = ?", {1001}).toString().trimmed();
    }
};

}  // namespace quorbit::test
