#pragma once

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "posting/InvoicePosting.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <ostream>

namespace quorbit::test {

// The sample database (company 01, location 01, warehouse 01, inventory type 01,
// FC cash and FT credit invoices, customers 1 to 4, articles 0001-0012 with 100 on
// hand, terms 00 and 30, default collector 01), and saved pending invoices
// written row by row as the save leaves them.
class InvoicePostingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentDivision = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }

    // A pending invoice dated `date`; its lines are added with line().
    void invoice(const QString& type, qint64 number, const QString& customer, const QString& term, const QString& net,
                 const QDate& date = QDate(2024, 1, 15), Row extra = {})
    {
        Row r{{"cia_codigo", "01"}, {"loc_codigo", "01"},     {"tdo_codigo", type},     {"fac_codigo", number},
              {"clt_codigo", customer}, {"cpa_codigo", term}, {"fac_fecha", QDateTime(date, QTime(0, 0))},
              {"fac_neto", net}, {"fac_costo", "100.00"}, {"fac_estado", "P"}, {"mon_codigo", "DOP"},
              {"mon_tasa", 1}, {"ncf_codigo", "E32"}, {"alm_codigo", "01"}, {"caj_codigo", "01"},
              {"ven_codigo", "01"}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            r.insert(it.key(), it.value());
        insert("facturas", r);
    }

    void line(const QString& type, qint64 number, int item, const QString& article, double quantity,
              const QString& unit = "UND", const QString& viaDeliveryNote = "N")
    {
        insert("facturas_detalle", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                       {"fac_codigo", number}, {"dfa_item", item}, {"art_codigo", article},
                                       {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"dfa_cantidad", quantity},
                                       {"unm_codigo", unit}, {"dfa_fecha", QDate(2024, 1, 15)},
                                       {"dfa_costo_unitario", "10.00"}, {"dfa_costo_total", "30.00"},
                                       {"art_despacho_conduce", viaDeliveryNote}, {"dfa_estado", "P"}});
    }

    // Posts as the print flow does: in a transaction of its own, committed here.
    void post(const QString& type, qint64 number)
    {
        Transaction tx(db());
        PostInvoice(ctx(), type, number);
        tx.commit();
    }

    // The refusal's text; the transaction is rolled back first.
    QString refusal(const QString& type, qint64 number)
    {
        try {
            post(type, number);
        } catch (const UserError& e) {
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "posted";
        return {};
    }

    double onHand(const QString& article)
    {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' AND alm_codigo = '01' "
                           "AND tpi_codigo = '01' AND art_codigo = ?",
                           {article})
            .toDouble();
    }

    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toLongLong(); }

    QString invoiceState(const QString& type, qint64 number)
    {
        return db().scalar("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {type, number})
            .toString()
            .trimmed();
    }

    SessionContext ctx() { return dm.context(); }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

}  // namespace quorbit::test
