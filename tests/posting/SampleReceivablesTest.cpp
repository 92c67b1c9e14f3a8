#include "posting/InvoicePostingFixture.h"
#include "session/DocumentNumbering.h"

#include <QSet>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample's credit invoice FF 1 of customer 5 is written as rows, not posted:
// posting the same invoice (as FF 2) must write the same rows, number aside.
class SampleReceivables : public InvoicePostingTest {
protected:
    QList<Row> receivables(qint64 number)
    {
        return db().rows("SELECT * FROM transacciones_cxc WHERE cia_codigo = '01' AND tdo_codigo = 'FF' AND "
                         "cxc_codigo = ? ORDER BY cxc_item",
                         {number});
    }

    Money balance()
    {
        return db().row("SELECT clt_balance FROM clientes WHERE cia_codigo = '01' AND clt_codigo = '5'")
            ->money("clt_balance");
    }
};

TEST_P(SampleReceivables, AreTheRowsThatPostingTheInvoiceWrites)
{
    const QList<Row> sample = receivables(1);
    ASSERT_EQ(sample.size(), 3);
    const Money before = balance();
    EXPECT_EQ(before, Money::fromWhole(3000));

    const QDate date = sample[0].date("cxc_fecha");
    invoice("FF", 2, "5", "CF", "3000.00", date);
    line("FF", 2, 1, "0001", 1);
    insert("facturas_desglose",
           Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FF"}, {"fac_codigo", 2},
               {"fac_restante", "3000.00"}, {"fac_cuotas", 3}, {"fac_gracia", 0}, {"fac_monto_cuotas", "1000.00"},
               {"fac_vence_pcuota", sample[0].date("cxc_fecha_vence").toString("dd/MM/yyyy")},
               {"fac_dia_pago", sample[0].date("cxc_fecha_vence").day()}, {"fac_monto_capital", "1000.00"},
               {"fac_monto_interes", "0.00"}});
    post("FF", 2);

    EXPECT_EQ(balance() - before, before);
    const QList<Row> posted = receivables(2);
    ASSERT_EQ(posted.size(), sample.size());
    for (int i = 0; i < sample.size(); ++i) {
        SCOPED_TRACE(i + 1);
        QSet<QString> columns;
        for (const Row* r : {&sample[i], &posted[i]})
            for (auto it = r->cbegin(); it != r->cend(); ++it)
                columns.insert(it.key());
        columns.remove("cxc_codigo");
        for (const QString& column : columns) {
            if (column == "mon_tasa" || column.startsWith("cxc_dia"))
                EXPECT_EQ(sample[i].number(column), posted[i].number(column)) << column.toStdString();
            else
                EXPECT_EQ(sample[i].text(column), posted[i].text(column)) << column.toStdString();
        }
    }
}

// A new FF invoice posted with the sample's number would clash with its receivable rows.
TEST_P(SampleReceivables, NextFfInvoiceDoesNotTakeTheSampleNumber)
{
    Transaction tx(db());
    EXPECT_EQ(TakeNextFreeInvoiceNumber(ctx(), "FF"), 2);
}

// The sample's customer type books its premium and exchange differences on a detail
// account of the chart of its own, not on the customers' receivable account.
TEST_P(SampleReceivables, TheCustomerTypeHasAnExchangeAccountOfItsOwn)
{
    const std::optional<Row> type = db().row(
        "SELECT t.cat_codigo, t.cat_codigo_prima, c.cat_tipo FROM tipos_clientes t LEFT JOIN catalogo_cuentas c "
        "ON c.cia_codigo = t.cia_codigo AND c.cat_codigo = t.cat_codigo_prima WHERE t.cia_codigo = '01' "
        "AND t.tcl_codigo = '01'");
    ASSERT_TRUE(type);
    EXPECT_NE(type->text("cat_codigo_prima").trimmed(), type->text("cat_codigo").trimmed());
    EXPECT_EQ(type->text("cat_tipo").trimmed(), "D");
}

QUORBIT_ON_ALL_ENGINES(SampleReceivables);

}  // namespace
