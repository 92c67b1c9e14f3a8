/*
 * Gives the tests a filled session, a data module attached to the test database, and two helpers
 * that store a quotation or pre-invoice as one header row plus one row per line. A test passes the
 * lines and the columns that matter to it; the helpers supply the rest and work out tax and net
 * amounts. SetUp fills the session and attaches the database, so readers called through dm depend
 * on it having run. The prompt watches the same database until TearDown checks its record.
 */
#pragma once

#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QDate>

namespace quorbit::test {

// A stored line: article, warehouse, quantity, price with ITBIS, price without it.
struct StoredLine {
    const char* article;
    const char* warehouse;
    // Tax and net are derived from the quantity and the two prices: 2 units at 59 with ITBIS and
    // 50 without give a tax of (59 - 50) * 2 = 18 and a net of 59 * 2 = 118.
    double quantity;
    double priceWithItbis;
    double price;
};

// The sample database (company 01, location 01, warehouse 01, customers 2 and 3,
// seller 01, cash term 00, CT a quotation type, PF and PE pre-invoice types);
// quotations and pre-invoices are written row by row.
class ReferenceDocumentsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.DefaultWarehouse = "01";
        s.LocationIssuesNcf = true;
        s.CompanyTaxRate = 18;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void TearDown() override
    {
        // Applies to each test of the fixture: it fails if the prompt recorded a message shown
        // during a transaction.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // An empty list of lines stores the header alone, which is how a test gets an incomplete
    // quotation.
    void quotation(qint64 number, const QString& state, const QList<StoredLine>& lines, const Row& more = {})
    {
        Row h{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", number},
              {"clt_codigo", "3"}, {"clt_nombres", "CLIENTE COTIZADO"}, {"clt_direccion", "CALLE 1"},
              {"clt_telefono", "809-555-0001"}, {"ven_codigo", "01"}, {"cpa_codigo", "00"},
              {"cot_concepto", "COTIZACION DE PRUEBA"}, {"cot_estado", state}};
        // Runs after the defaults so that a column named in more replaces its default, as
        // {"ven_codigo", "99"} does for seller 01.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            h.insert(it.key(), it.value());
        db().insert(BaseTable("cotizaciones"), h);
        int item = 0;
        for (const StoredLine& l : lines)
            db().insert(BaseTable("cotizaciones_detalle"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", number},
                            {"dco_item", ++item}, {"alm_codigo", l.warehouse}, {"art_codigo", l.article},
                            {"art_descripcion", QString("ARTICULO ") + l.article}, {"unm_codigo", "UND"},
                            {"dco_cantidad", l.quantity}, {"dco_precio", l.price},
                            {"dco_precio_itbis", l.priceWithItbis},
                            {"dco_impuesto", (l.priceWithItbis - l.price) * l.quantity},
                            {"dco_neto", l.priceWithItbis * l.quantity}, {"tpi_codigo", "01"}});
    }

    void preInvoice(const QString& type, qint64 number, const QString& customer, const QList<StoredLine>& lines,
                    const Row& more = {})
    {
        Row h{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"prf_codigo", number},
              {"clt_codigo", customer}, {"nombre_cliente", "CLIENTE " + customer}, {"direccion_cliente", "CALLE 3"},
              {"telefono_cliente", "809-555-0003"}, {"rnc_cliente", "00000000002"}, {"ven_codigo", "01"},
              {"cpa_codigo", "00"}, {"prf_concepto", "PREFACTURA " + QString::number(number)}, {"prf_estado", "P"},
              {"prf_fecha", QDate(2026, 12, 10)}, {"prf_orden", "OC-" + QString::number(number)}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            h.insert(it.key(), it.value());
        db().insert(BaseTable("prefacturas"), h);
        // Braced lists are evaluated left to right, so the ++item of dpf_item has run before
        // dpf_comentario reads item: the first line is item 1 with "NOTA 1". Placing the comment
        // column first would make it "NOTA 0".
        int item = 0;
        for (const StoredLine& l : lines)
            db().insert(BaseTable("prefacturas_detalle"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"prf_codigo", number},
                            {"dpf_item", ++item}, {"alm_codigo", l.warehouse}, {"art_codigo", l.article},
                            {"unm_codigo", "UND"}, {"tpi_codigo", "01"}, {"dpf_cantidad", l.quantity},
                            {"dpf_precio", l.price}, {"dpf_precio_itbis", l.priceWithItbis},
                            {"dpf_precio_minimo", 100}, {"dpf_impuesto", (l.priceWithItbis - l.price) * l.quantity},
                            {"dpf_neto", l.priceWithItbis * l.quantity}, {"dpf_costo_unitario", 80},
                            {"ven_comision", 2}, {"dpf_comentario", "NOTA " + QString::number(item)},
                            {"art_despacho_conduce", "N"}, {"dpf_estado", "P"}});
    }

    // Must stay declared before dm, which is constructed from it: members are built in declaration
    // order.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

}  // namespace quorbit::test
