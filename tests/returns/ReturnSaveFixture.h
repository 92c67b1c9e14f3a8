#pragma once

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "returns/ReturnInvoice.h"
#include "returns/ReturnLines.h"
#include "returns/ReturnSave.h"
#include "session/SessionRoutinesFixture.h"

namespace quorbit::test {

// A company that takes sales returns against its posted invoice FT-100 (customer C1,
// e-NCF E310000000001): three units of article A1 at 500.00 each, taxed at 18 %, unit
// cost 291.00, net 1,770.00; the invoice had an advance of 300.00 (facturas_desglose).
// Return types, all of class DV, issuing e-NCF of type E34 (class NC, next number 10)
// and carrying their own accounting lines:
//   DV01  a cash return counted in the drawer (last number 14)
//   DV02  a credit return (tdo_afecta_cxc 'S') counted in the drawer (last number 4)
//   DV03  a cash return not counted in the drawer (last number 0)
// The refund receipt type is RD (last number 7). Drawer 01, whose shift is "3";
// the drawer's payment method EFE. User ANA, currency RD, inventory type 01.
class ReturnSaveTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentUser = "ANA";
        session.CompanyCurrency = "RD";
        session.CurrentInventoryType = "01";

        const QStringList cf{"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"};
        insert("comprobantes_fiscales", cf, {"01", "E31", "CREDITO FISCAL", "S", "A"});
        insert("comprobantes_fiscales", cf, {"01", "E34", "NOTA DE CREDITO", "N", "A"});
        insert("clases_documentos",
               {"cia_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final", "cld_estado"},
               {"01", "NC", "E34", "0000000009", "9999999", "A"});
        const QStringList td{"cia_codigo",        "tdo_codigo",     "tdo_tipo",          "tdo_ind_ncf",
                             "ncf_codigo",        "tdo_estado",     "tdo_ediario_banco", "cat_codigo",
                             "tdo_ind_cuadre_caja", "tdo_afecta_cxc"};
        insert("tipos_documentos", td, {"01", "DV01", "DV", "S", "E34", "A", "E", "4101-DEV", "S", "N"});
        insert("tipos_documentos", td, {"01", "DV02", "DV", "S", "E34", "A", "E", "4101-DEV", "S", "S"});
        insert("tipos_documentos", td, {"01", "DV03", "DV", "S", "E34", "A", "E", "4101-DEV", "N", "N"});
        insert("tipos_documentos", td, {"01", "FT", "FT", "S", "E31", "A", "N", "", "S", "S"});
        insert("tipos_documentos", td, {"01", "RD", "RD", "N", "", "A", "N", "", "N", "S"});
        const QStringList counter{"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"};
        insert("secuencia_documentos_loc", counter, {"01", "001", "DV01", 14});
        insert("secuencia_documentos_loc", counter, {"01", "001", "DV02", 4});
        insert("secuencia_documentos_loc", counter, {"01", "001", "DV03", 0});
        insert("secuencia_documentos_loc", counter, {"01", "001", "RD", 7});

        insert("parametros_con",
               {"cia_codigo", "cat_efectivo", "cat_cxc_clientes", "cat_inventario", "cat_costo_ventas_contado",
                "cat_costo_ventas_credito", "cat_descto_ventas", "cat_itbis_retenido"},
               {"01", "1101-CAJA", "1102-CXC", "1103-INV", "5101-COSTO-CONT", "5102-COSTO-CRED", "4102-DESC",
                "2101-ITBIS"});
        insert("parametros_fac", {"cia_codigo", "par_fpa_codigo", "tdo_recibo_devolucion"}, {"01", "EFE", "RD"});
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "cat_codigo"},
               {"01", "C1", "CLIENTE UNO", "1102-C1"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "unm_codigo"},
               {"01", "01", "A1", "ARTICULO UNO", "UND"});
        insert("unidades_medidas_conversion", {"unm_codigo", "unm_codigo_base", "unm_cantidad"}, {"CJ", "UND", 2});
        insert("caja", {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion", "caj_estado", "caj_turno"},
               {"01", "001", "01", "CAJA UNO", "A", "3"});

        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "fac_estado",
                "fac_ncf", "fac_neto"},
               {"01", "001", "FT", 100, QDate(2026, 12, 1), "C1", "A", "E310000000001", 1770});
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "alm_codigo", "art_codigo",
                "unm_codigo", "dfa_cantidad", "dfa_cantidad_devuelta", "dfa_precio", "dfa_porciento_itbis",
                "dfa_bruto", "dfa_impuesto", "dfa_neto"},
               {"01", "001", "FT", 100, 1, "01", "A1", "UND", 3, 0, 500, 18, 1500, 270, 1770});
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_anticipo"},
               {"01", "001", "FT", 100, 0, 300});

        doc = returnOf("DV01", 2);
        state.lbTdoNcf = true;
        state.InvoiceBalance = Money::parse("1770");
        state.InvoiceNetTotal = Money::parse("1770");
        state.DrawerShift = "3";
        state.TypeCountsInDrawer = "S";
        state.CustomerPaysTax = "S";
        state.LocationIssuesEcf = "S";
        state.DrawerPaymentMethod = "EFE";
        state.UsesDeliveryNotes = "N";
    }

    // A new return of `quantity` units of A1 as the window holds it after the
    // picker, its amounts recomputed as the window does.
    ReturnDocument returnOf(const QString& type, double quantity) const
    {
        ReturnDocument d;
        d.tdo_codigo = type;
        d.dev_fecha = QDate(2026, 12, 10);
        d.tdo_codigo_referencia = "FT";
        d.fac_codigo_referencia = 100;
        d.fac_ncf = "E310000000001";
        d.ncf_codigo = "E34";
        d.clt_codigo = "C1";
        d.ven_codigo = "V1";
        d.cpa_codigo = "CO";
        d.alm_codigo = "01";
        d.dev_concepto = "MERCANCIA DEFECTUOSA";
        d.fpa_codigo = "EFE";
        d.caj_codigo = "01";
        d.lines = {line("A1", quantity)};
        recompute(d);
        return d;
    }

    static ReturnLine line(const QString& article, double quantity, const QString& unit = "UND")
    {
        ReturnLine l;
        l.warehouse = "01";
        l.article = article;
        l.description = "ARTICULO";
        l.unit = unit;
        l.quantity = quantity;
        l.price = 500;
        l.unitCost = 291;
        l.taxed = true;
        l.taxPercent = 18;
        return l;
    }

    static void recompute(ReturnDocument& d) { RecomputeReturn(d.lines, ReturnTaxSettings{}, d.totals); }

    // The invoice's receivable stands as the window first read it: a row of instalment
    // 01 adds what state.InvoiceBalance holds beyond what the stored rows give (the save
    // reads the balance again from them), once: a return saved again finds the rows it
    // found before.
    void storeInvoiceBalance()
    {
        if (value("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?",
                  {doc.tdo_codigo_referencia, doc.fac_codigo_referencia})
                .toLongLong()
            > 0)
            return;
        const Money stored =
            ReadInvoiceBalance(ctx(), doc.tdo_codigo_referencia, doc.fac_codigo_referencia, doc.clt_codigo);
        if (state.InvoiceBalance <= stored)
            return;
        const qint64 item = value("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?",
                                  {doc.tdo_codigo_referencia, doc.fac_codigo_referencia})
                                .toLongLong()
                            + 1;
        const Money missing = state.InvoiceBalance - stored;
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
                "cxc_monto_original", "cxc_balance", "cxc_estado"},
               {session.CurrentCompany, session.CurrentLocation, doc.tdo_codigo_referencia, doc.fac_codigo_referencia,
                item, "01", doc.clt_codigo, missing.toVariant(), missing.toVariant(), "A"});
    }

    // A credit return (type DV02) against the invoice's open balance: the invoice owes
    // its net less the advance in one instalment (01).
    void makeCredit()
    {
        doc.tdo_codigo = "DV02";
        state.bAfectaCXC = true;
        if (!value("SELECT 1 FROM transacciones_cxc WHERE tdo_codigo = 'FT' AND cxc_codigo = 100").isValid())
            insert("transacciones_cxc",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
                    "cxc_monto_original", "cxc_balance", "cxc_estado"},
                   {"01", "001", "FT", 100, 1, "01", "C1", 1470, 1470, "A"});
    }

    ReturnSaveResult save(const ReturnSaveHook& hook = {})
    {
        if (state.bAfectaCXC)
            storeInvoiceBalance();
        Notices notices;
        ReturnSaveResult result = SaveReturn(ctx(), SalesReturnKind(), doc, state, QTime(9, 5), notices, hook);
        lastNotices = notices;
        return result;
    }

    // The text of the refusal that stopped the save (or the checks); one that went
    // through fails the test.
    QString refusal(const ReturnSaveHook& hook = {})
    {
        try {
            save(hook);
        } catch (const UserError& e) {
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "the save went through";
        return {};
    }

    QString checkRefusal()
    {
        try {
            CheckReturnForSave(ctx(), SalesReturnKind(), doc, state);
        } catch (const Refusal& r) {
            lastFocus = r.focus();
            return r.text();
        }
        return {};
    }

    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM " + sql, params).toInt();
    }

    int counter(const QString& type)
    {
        return value("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {type}).toInt();
    }

    QString ncfSequence() { return value("SELECT ncf_secuencia FROM clases_documentos").toString().trimmed(); }

    std::optional<Row> header(const QString& type, qint64 number)
    {
        return db().row("SELECT * FROM devoluciones_ventas WHERE tdo_codigo = ? AND dev_codigo = ?", {type, number});
    }

    QList<Row> lines(const QString& type, qint64 number)
    {
        return db().rows("SELECT * FROM devoluciones_ventas_detalle WHERE tdo_codigo = ? AND dev_codigo = ? "
                         "ORDER BY dde_item",
                         {type, number});
    }

    ReturnDocument doc;
    ReturnState state;
    Notices lastNotices;
    QString lastFocus;
};

}  // namespace quorbit::test
