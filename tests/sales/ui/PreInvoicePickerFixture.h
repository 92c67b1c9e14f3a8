#pragma once

#include "sales/ui/Tfframeprefacturas.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

namespace quorbit::test {

// The sample database (customers 2 and 3, PF pre-invoices) with pre-invoices dated
// 10/12/2026 written row by row, and the picker's search driven through its boxes.
class PreInvoicePickerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        s.CompanyTaxRate = 18;
        dm.AttachMainDatabase(db());
    }

    // A pre-invoice of `customer` with one line of `article`: quantity 2 at 100 plus
    // 18 % ITBIS (the sample shows prices without ITBIS).
    void preInvoice(qint64 number, const QString& customer, const QString& article, const Row& more = {})
    {
        Row h{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
              {"clt_codigo", customer}, {"nombre_cliente", "CLIENTE " + customer}, {"ven_codigo", "01"},
              {"cpa_codigo", "00"}, {"prf_estado", "P"}, {"prf_fecha", QDate(2026, 12, 10)},
              {"prf_orden", "OC-" + QString::number(number)}, {"prf_neto", 236}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            h.insert(it.key(), it.value());
        db().insert(BaseTable("prefacturas"), h);
        db().insert(BaseTable("prefacturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
                        {"dpf_item", 1}, {"alm_codigo", "01"}, {"art_codigo", article}, {"unm_codigo", "UND"},
                        {"tpi_codigo", "01"}, {"dpf_cantidad", 2}, {"dpf_precio", 100}, {"dpf_precio_itbis", 100},
                        {"dpf_impuesto", 36}, {"dpf_neto", 236}, {"dpf_costo_unitario", 80}});
    }

    // The picker's search with the state choice and both dates on 10/12/2026.
    void search(Tfframeprefacturas* frame, const QString& state)
    {
        for (const char* name : {"edtfechaInicio", "edtfechafin"})
            frame->findChild<QDateEdit*>(name)->setDate(QDate(2026, 12, 10));
        auto* states = frame->findChild<QComboBox*>("cbbestado");
        states->setCurrentIndex(states->findText(state));
        frame->btnaceptarClick();
    }
    QList<qint64> numbers(const Tfframeprefacturas* frame)
    {
        QList<qint64> list;
        for (const PreInvoiceListRow& row : frame->result())
            list << row.key.prf_codigo;
        return list;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

}  // namespace quorbit::test
