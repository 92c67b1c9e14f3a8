#pragma once

#include "returns/CreditNote.h"
#include "returns/ReturnSaveFixture.h"

namespace quorbit::test {

// Credit notes on the save's fixture: invoice FT-200 of customer C1 (e-NCF
// E310000000002, subtotal 500.00, ITBIS 90.00, net 590.00, no warehouse on its
// header), the credit-note article NC of the billing parameters (taxed, unit UND),
// the credit-note types NC01 (affects receivables, outside the drawer), NC02 (does
// not affect receivables) and NC03 (affects receivables, counted in the drawer),
// and the payment methods CR ('s'), CRM ('S'), EFE ('N') and SIN (no flag).
class CreditNoteTest : public ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        session.CompanyTaxRate = 18;
        session.DefaultWarehouse = "09";
        const QStringList td{"cia_codigo",        "tdo_codigo",  "tdo_tipo",          "tdo_ind_ncf",
                             "ncf_codigo",        "tdo_estado",  "tdo_ediario_banco", "cat_codigo",
                             "tdo_ind_cuadre_caja", "tdo_afecta_cxc"};
        insert("tipos_documentos", td, {"01", "NC01", "NC", "S", "E34", "A", "E", "4101-DEV", "N", "S"});
        insert("tipos_documentos", td, {"01", "NC02", "NC", "S", "E34", "A", "E", "4101-DEV", "N", "N"});
        insert("tipos_documentos", td, {"01", "NC03", "NC", "S", "E34", "A", "E", "4101-DEV", "S", "S"});
        const QStringList counter{"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"};
        for (const char* type : {"NC01", "NC02", "NC03"})
            insert("secuencia_documentos_loc", counter, {"01", "001", type, 0});
        db().execute("UPDATE parametros_fac SET art_codigo_nc = ?", {"NC"});
        insert("articulos",
               {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "unm_codigo", "art_ind_impuesto"},
               {"01", "01", "NC", "NOTA DE CREDITO", "UND", "S"});
        const QStringList fp{"cia_codigo", "fpa_codigo", "fpa_descripcion", "fpa_afecta_cxc"};
        insert("comprobantes_fiscales",
               {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"},
               {"01", "E44", "REGIMENES ESPECIALES", "S", "A"});
        insert("formas_pago", fp, {"01", "CR", "CREDITO", "s"});
        insert("formas_pago", fp, {"01", "CRM", "CREDITO MAYOR", "S"});
        insert("formas_pago", fp, {"01", "EFE", "EFECTIVO", "N"});
        insert("formas_pago", fp, {"01", "SIN", "SIN INDICAR", QVariant()});
        invoice(200, "E310000000002", "0", "500", "90", "590");

        doc = creditNoteOf("NC01", 200, "E310000000002", 500);
        state.bAfectaCXC = true;
        state.TypeCountsInDrawer = "N";
        state.InvoiceBalance = Money::parse("590");
        state.InvoiceNetTotal = Money::parse("590");
    }

    void invoice(int number, const QString& ncf, const char* discount, const char* subtotal, const char* tax,
                 const char* net, const QString& warehouse = QString())
    {
        const Money gross = Money::parse(subtotal) + Money::parse(discount);
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "fac_estado",
                "fac_ncf", "alm_codigo", "fac_bruto", "fac_descuento", "fac_subtotal", "fac_impuesto", "fac_neto"},
               {"01", "001", "FT", number, QDate(2026, 12, 1), "C1", "A", ncf, warehouse, gross.toVariant(),
                Money::parse(discount).toVariant(), Money::parse(subtotal).toVariant(),
                Money::parse(tax).toVariant(), Money::parse(net).toVariant()});
    }

    // A new credit note as the window holds it: the article's single line at `price`,
    // taxed at the company's rate, shown with the invoice's amounts (the save
    // recomputes them).
    ReturnDocument creditNoteOf(const QString& type, int invoiceNumber, const QString& invoiceNcf, double price) const
    {
        ReturnDocument d = returnOf(type, 1);
        d.fac_codigo_referencia = invoiceNumber;
        d.fac_ncf = invoiceNcf;
        d.fpa_codigo = "CR";
        d.caj_codigo = "01";
        d.dev_concepto = "DESCUENTO POR PRONTO PAGO";
        ReturnLine& l = d.lines.first();
        l.article = "NC";
        l.price = price;
        l.unitCost = 0;
        l.taxPercent = 18;
        recompute(d);
        return d;
    }

    ReturnSaveResult saveCredit()
    {
        if (state.bAfectaCXC)
            storeInvoiceBalance();
        Notices notices;
        return SaveReturn(ctx(), CreditNoteKind(), doc, state, QTime(9, 5), notices);
    }

    QString creditRefusal()
    {
        try {
            saveCredit();
        } catch (const UserError& e) {
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        return {};
    }
};

}  // namespace quorbit::test
