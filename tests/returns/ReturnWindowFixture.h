#pragma once

#include "platform/Money.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>

namespace quorbit::test {

// What the returns window works on, at company 01, location 001 (FISCAL, issues
// NCF): the return types DV (class DV, credit: affects receivables, counts in the
// drawer, NCF type E34, journal "E" with its account) and DVC (a cash return: does not
// affect receivables), the refused types DVX (no NCF), DVB (journal "E" without an
// account) and NC1 (class NC); the invoice types FT (affects receivables) and FTC
// (cash); customer C1 "CLIENTE UNO" (pays ITBIS, RNC 131000001) with seller V1,
// payment term 30 and warehouse 01; articles A1 and A2; drawers 01 (open, shift T3),
// 02 (closed) and 03 (petty cash); and invoice FT-100 of C1, posted on 01/03/2025, NCF
// E310000000001, three units of A1 at 100.00 + 18 % and one of A2 (line warehouse 02).
class ReturnWindowTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "01";
        session.CompanyTaxRate = 18;
        session.LocationIssuesNcf = true;
        session.LocationPrintType = "FISCAL";
        session.CurrentUser = "ADMIN";
        session.CompanyCurrency = "DOP";
        const QStringList typeColumns{"cia_codigo",     "tdo_codigo",          "tdo_descripcion",   "tdo_tipo",
                                      "tdo_ind_ncf",    "tdo_afecta_cxc",      "tdo_ind_cuadre_caja", "ncf_codigo",
                                      "tdo_ediario_banco", "cat_codigo",       "tdo_modificar_fecha"};
        insert("tipos_documentos", typeColumns, {"01", "DV", "DEVOLUCION CREDITO", "DV", "S", "S", "S", "E34", "E", "4101", "N"});
        insert("tipos_documentos", typeColumns, {"01", "DVC", "DEVOLUCION CONTADO", "DV", "S", "N", "S", "E34", "E", "4101", "S"});
        insert("tipos_documentos", typeColumns, {"01", "DVX", "DEVOLUCION SIN NCF", "DV", "N", "S", "S", "", "", "", "N"});
        insert("tipos_documentos", typeColumns, {"01", "DVB", "DEVOLUCION SIN CUENTA", "DV", "S", "S", "S", "E34", "e", "", "N"});
        insert("tipos_documentos", typeColumns, {"01", "NC1", "NOTA DE CREDITO", "NC", "S", "S", "N", "E34", "", "", "N"});
        insert("tipos_documentos", typeColumns, {"01", "FT", "FACTURA CREDITO", "FT", "S", "S", "N", "E31", "", "", "N"});
        insert("tipos_documentos", typeColumns, {"01", "FTC", "FACTURA CONTADO", "FT", "S", "N", "N", "E32", "", "", "N"});
        insert("clientes",
               {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_direccion", "clt_telefono", "clt_rnc",
                "clt_paga_itbis", "clt_estado"},
               {"01", "C1", "CLIENTE", "UNO", "CALLE 1", "809-555-0101", "131000001", "S", "A"});
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "VENDEDOR UNO"});
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "30", "CREDITO 30 DIAS"});
        for (const char* article : {"A1", "A2"})
            insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_ind_impuesto"},
                   {"01", "01", article, QString("ARTICULO ") + article, "S"});
        drawer("01", "A", "N");
        drawer("02", "C", "N");
        drawer("03", "A", "S");
        invoice("FT", 100, "A", QDate(2025, 3, 1));
    }

    void drawer(const QString& code, const QString& state, const QString& pettyCash)
    {
        insert("caja", {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion", "caj_estado", "caj_ind_cajachica",
                        "caj_turno"},
               {"01", "001", code, "CAJA " + code, state, pettyCash, "T3"});
    }

    // A posted invoice of customer C1 with two lines: three units of A1 and one of A2.
    void invoice(const QString& type, int number, const QString& state, const QDate& date)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_estado", "fac_fecha", "fac_ncf",
                "clt_codigo", "ven_codigo", "cpa_codigo", "fac_concepto", "fac_bruto", "fac_descuento", "fac_subtotal",
                "fac_impuesto", "fac_neto", "fac_costo"},
               {"01", "001", type, number, state, date, "E310000000001", "C1", "V1", "30", "VENTA A CREDITO",
                M("400").toVariant(), Money().toVariant(), M("400").toVariant(), M("72").toVariant(),
                M("472").toVariant(), M("240").toVariant()});
        const QStringList line{"cia_codigo",   "loc_codigo",       "tdo_codigo",          "fac_codigo",  "dfa_item",
                               "alm_codigo",   "tpi_codigo",       "art_codigo",          "unm_codigo",  "dfa_cantidad",
                               "dfa_cantidad_devuelta", "dfa_precio", "dfa_precio_itbis", "dfa_pdescuento",
                               "dfa_impuesto", "dfa_neto",         "dfa_costo_unitario",  "dfa_porciento_itbis"};
        insert("facturas_detalle", line,
               {"01", "001", type, number, 1, "01", "01", "A1", "UND", 3.0, 0.0, 100.0, 118.0, 0.0,
                M("54").toVariant(), M("354").toVariant(), 60.0, 18.0});
        insert("facturas_detalle", line,
               {"01", "001", type, number, 2, "02", "01", "A2", "UND", 1.0, 1.0, 100.0, 118.0, 0.0,
                M("18").toVariant(), M("118").toVariant(), 60.0, 18.0});
    }

    // A receivable row of an invoice.
    void receivable(const QString& type, int number, int item, const QString& instalment, const QString& customer,
                    const char* balance)
    {
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
                "cxc_balance", "cxc_estado"},
               {"01", "001", type, number, item, instalment, customer, M(balance).toVariant(), "A"});
    }

    void breakdown(const QString& type, int number, const char* advance, const char* initial)
    {
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_anticipo", "fac_inicial"},
               {"01", "001", type, number, M(advance).toVariant(), M(initial).toVariant()});
    }

    // A saved return of invoice FT-100: one line of two units of A1, in state `state`,
    // with its drawer movement made in shift `shift` (none when empty).
    void savedReturn(const QString& type, int number, const QString& state, const QString& ncf,
                     const QString& shift = QString())
    {
        insert("devoluciones_ventas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "tdo_codigo_referencia",
                "fac_codigo_referencia", "dev_fecha", "clt_codigo", "ven_codigo", "cpa_codigo", "alm_codigo",
                "dev_concepto", "dev_bruto", "dev_descuento", "dev_subtotal", "dev_impuesto", "dev_neto", "dev_costo",
                "dev_estado", "dev_impresa", "fpa_codigo", "caj_codigo", "ncf_codigo", "dev_ncf", "fac_ncf"},
               {"01", "001", type, number, "FT", 100, QDate(2025, 3, 10), "C1", "V1", "30", "01", "DEVUELVE DOS",
                M("200").toVariant(), M("20").toVariant(), M("180").toVariant(), M("32.40").toVariant(),
                M("212.40").toVariant(), 120.0, state, "N", "EF", "01", "E34", ncf, "E310000000001"});
        insert("devoluciones_ventas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dde_item", "alm_codigo", "tpi_codigo",
                "art_codigo", "unm_codigo", "dde_cantidad", "dde_precio", "dde_descuento", "dde_impuesto", "dde_neto",
                "dde_costo_unitario", "dde_porciento_itbis", "dde_estado"},
               {"01", "001", type, number, 1, "01", "01", "A1", "UND", 2.0, 100.0, M("20").toVariant(),
                M("32.40").toVariant(), M("212.40").toVariant(), 60.0, 18.0, state});
        if (!shift.isEmpty())
            insert("cuadre_caja_detalle",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "trs_numero", "ccd_item", "caj_codigo", "trs_monto",
                    "ccd_estado", "ccd_turno"},
                   {"01", "001", type, number, 1, "01", M("212.40").toVariant(), "A", shift});
    }

    static Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

    // The text of the refusal the routine throws, or empty when it throws none.
    template <typename Routine>
    static QString refusalOf(Routine routine)
    {
        try {
            routine();
        } catch (const Refusal& r) {
            return r.text();
        }
        return {};
    }
};

}  // namespace quorbit::test
