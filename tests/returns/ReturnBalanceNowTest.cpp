#include "returns/ReturnSaveFixture.h"
#include "schema/BaseSchema.h"

#include <functional>

using namespace quorbit;

namespace {

// A credit return (DV02) of two units (1,180.00) on FT-100, whose window read the
// invoice's balance (1,770.00: instalment 01 owing 1,470.00 and the advance of
// 300.00) when the invoice was picked; meanwhile the other station saves, on its own
// connection, a receipt or another return on the same invoice.
class ReturnBalanceNow : public test::ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        makeCredit();
        doc = returnOf("DV02", 2);
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_debito_credito", "tdo_estado"},
               {"01", "RI", "RI", "C", "A"});
        other = testDatabase().connect();
    }

public:
    // What the cases of a table arrange.

    // A receipt of `amount` on instalment 01, saved and not printed yet.
    void pendingReceipt(const char* amount)
    {
        other->insert(BaseTable("transacciones_cxc"),
                      Row{{"cia_codigo", "01"}, {"loc_codigo", "001"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 1},
                          {"cxc_item", 1}, {"clt_codigo", "C1"}, {"cxc_balance", 0}, {"cxc_estado", "P"}});
        other->insert(BaseTable("transacciones_cxc_detalle"),
                      Row{{"cia_codigo", "01"}, {"loc_codigo", "001"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 1},
                          {"dcc_item", 1}, {"tdo_codigo_referencia", "FT"}, {"cxc_codigo_referencia", 100},
                          {"pag_codigo_referencia", "01"}, {"dcc_monto", Money::parse(amount).toVariant()},
                          {"dcc_descuento", 0}, {"dcc_estado", "P"}});
    }

    // Another credit return DV02-`number` of `net` on FT-100, saved and not posted.
    void otherReturn(qint64 number, const char* net)
    {
        other->insert(BaseTable("devoluciones_ventas"),
                      Row{{"cia_codigo", "01"}, {"loc_codigo", "001"}, {"tdo_codigo", "DV02"}, {"dev_codigo", number},
                          {"dev_fecha", QDate(2026, 12, 10)}, {"clt_codigo", "C1"}, {"tdo_codigo_referencia", "FT"},
                          {"fac_codigo_referencia", 100}, {"dev_estado", "P"},
                          {"dev_neto", Money::parse(net).toVariant()}});
    }

protected:
    std::unique_ptr<Database> other;
};

// The save reads the invoice's balance again inside its transaction, under the
// customer's lock, net of the pending receipts and of the other pending returns, and
// refuses with the balance now, nothing written; what the others leave is saved.
TEST_P(ReturnBalanceNow, TheSaveReadsTheInvoiceBalanceAsItStandsNow)
{
    const struct {
        const char* name;
        std::function<void(ReturnBalanceNow&)> arrange;
        QString refusal;
    } cases[] = {
        {"nothing pending", [](ReturnBalanceNow&) {}, ""},
        {"a pending receipt of the whole instalment", [](ReturnBalanceNow& t) { t.pendingReceipt("1470"); },
         "STOP!!! Monto es mayor que el balance de la factura: 300.00"},
        {"a pending receipt of 580.00", [](ReturnBalanceNow& t) { t.pendingReceipt("580"); }, ""},
        {"another pending return of 1,180.00", [](ReturnBalanceNow& t) { t.otherReturn(3, "1180"); },
         "STOP!!! Monto es mayor que el balance de la factura: 590.00"},
        {"another pending return of 590.00", [](ReturnBalanceNow& t) { t.otherReturn(3, "590"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"devoluciones_ventas", "devoluciones_ventas_detalle", "cuadre_caja_detalle",
                                  "transacciones_cxc_detalle"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo <> 'FT'");
        doc.dev_codigo = 0;
        c.arrange(*this);
        const int returns = count("devoluciones_ventas");
        const int number = counter("DV02");
        if (c.refusal.isEmpty()) {
            const ReturnSaveResult saved = save();
            EXPECT_GT(saved.number, 0);
            // Saved again, the return leaves its own net out of the balance.
            doc.dev_codigo = saved.number;
            EXPECT_NO_THROW(save());
            continue;
        }
        EXPECT_EQ(refusal(), c.refusal);
        EXPECT_EQ(count("devoluciones_ventas"), returns) << "nothing written";
        EXPECT_EQ(count("devoluciones_ventas_detalle"), 0);
        EXPECT_EQ(counter("DV02"), number) << "no number taken";
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnBalanceNow);
