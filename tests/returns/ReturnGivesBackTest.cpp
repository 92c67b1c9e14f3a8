#include "posting/SalesReturnPosting.h"
#include "returns/ReturnJournal.h"
#include "returns/ReturnSaveFixture.h"
#include "sales/InstalmentOwed.h"

#include <functional>

using namespace quorbit;

namespace {

Money M(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}

// Returns of invoice FT-100 (three units of A1, 590.00 each, 1,770.00) saved and
// posted one after the other: cash returns DV01 counted in the drawer, credit returns
// DV02. The invoice is paid with a down payment and an advance (or not), the rest in
// instalments 01, 02 and 03; a receipt RI-1 may be pending on the whole of 03.
class ReturnGivesBack : public test::ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        state.InvoiceBalance = Money();
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo"}, {"01", "CO"});
        insert("parametros_cxc", {"cia_codigo", "par_cob_codigo"}, {"01", "01"});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_debito_credito", "tdo_estado"},
               {"01", "RI", "RI", "C", "A"});
    }

public:
    // The invoice's down payment and advance (a breakdown row when `breakdown`) and
    // its instalments (INI at nothing when there is a down payment).
    void owes(bool breakdown, const char* downPayment, const char* advance, const QList<const char*>& instalments)
    {
        for (const char* table : {"devoluciones_ventas", "devoluciones_ventas_detalle", "cuadre_caja_detalle",
                                  "transacciones_cxc", "transacciones_cxc_detalle", "facturas_desglose",
                                  "facturas_detalle_contable", "anticipo_aplicado"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db().execute("UPDATE facturas_detalle SET dfa_cantidad_devuelta = 0");
        db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = 7 WHERE tdo_codigo = 'RD'");
        if (breakdown)
            insert("facturas_desglose",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_anticipo"},
                   {"01", "001", "FT", 100, M(downPayment).toVariant(), M(advance).toVariant()});
        int item = 0;
        const auto row = [&](const QString& code, const Money& amount) {
            insert("transacciones_cxc",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
                    "cxc_fecha", "cxc_monto_original", "cxc_balance", "cxc_estado", "mon_codigo", "mon_tasa"},
                   {"01", "001", "FT", 100, ++item, code, "C1", QDate(2026, 12, 1), amount.toVariant(),
                    amount.toVariant(), "A", "RD", 1});
        };
        if (M(downPayment) > Money())
            row("INI", Money());
        int code = 0;
        for (const char* amount : instalments)
            row(QStringLiteral("%1").arg(++code, 2, 10, QLatin1Char('0')), M(amount));
    }

    // A receipt RI-1 of the whole of the last instalment, saved and not printed.
    void pendingReceiptOnLast()
    {
        const std::optional<Row> last = db().row(
            "SELECT pag_codigo, cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FT' ORDER BY cxc_item DESC");
        ASSERT_TRUE(last);
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_balance",
                "cxc_estado"},
               {"01", "001", "RI", 1, 1, "C1", 0, "P"});
        insert("transacciones_cxc_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "dcc_item", "tdo_codigo_referencia",
                "cxc_codigo_referencia", "pag_codigo_referencia", "dcc_monto", "dcc_descuento", "dcc_estado"},
               {"01", "001", "RI", 1, 1, "FT", 100, last->text("pag_codigo"), last->money("cxc_balance").toVariant(),
                0, "P"});
    }

    // A new return of `quantity` units of type DV01 (cash) or DV02 (credit), saved;
    // its number, or 0 with the refusal's text.
    qint64 saveReturn(bool credit, double quantity, QString* refused)
    {
        doc = returnOf(credit ? "DV02" : "DV01", quantity);
        state.bAfectaCXC = credit;
        try {
            return save().number;
        } catch (const UserError& e) {
            *refused = e.text();
            return 0;
        }
    }

    // The return posted at its print: each instalment credited no more than it holds
    // with the other pending documents.
    void post(const QString& type, qint64 number)
    {
        Transaction tx(db());
        PostSalesReturn(ctx(), type, number, [this, type, number](const QString& invoiceType, qint64 invoice) {
            return UnpostedByInstalment(ctx(), invoiceType, invoice, std::nullopt, type, number);
        });
        tx.commit();
    }

    Money sum(const QString& sql, const QVariantList& params = {})
    {
        return Money::fromVariant(db().scalar("SELECT COALESCE(SUM(" + sql, params));
    }

    // What the return moved: its refund receipt, its credits to the instalments and
    // the cash out of the drawer.
    struct Moved {
        Money refund, credited, cash;
    };
    Moved moved(const QString& type, qint64 number)
    {
        Moved m;
        m.refund = sum("t.cxc_monto_original), 0) FROM devoluciones_ventas d JOIN transacciones_cxc t ON "
                       "t.tdo_codigo = d.tdo_codigo_recibo AND t.cxc_codigo = d.cxc_codigo "
                       "WHERE d.tdo_codigo = ? AND d.dev_codigo = ?",
                       {type, number});
        m.credited = sum("dcc_monto), 0) FROM transacciones_cxc_detalle WHERE tdo_codigo = ? AND cxc_codigo = ?",
                         {type, number});
        m.cash = sum("trs_monto), 0) FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?",
                     {type, number});
        return m;
    }

    Money journal(const QString& type, qint64 number, const QString& account, const char* side)
    {
        return sum(QStringLiteral("%1), 0) FROM facturas_detalle_contable WHERE tdo_codigo = ? AND fac_codigo = ? "
                                  "AND cat_codigo = ?")
                       .arg(QLatin1String(side)),
                   {type, number, account});
    }
};

struct InvoiceCase {
    const char* name;
    bool breakdown;
    const char* downPayment;
    const char* advance;
    QList<const char*> instalments;
};

const QList<InvoiceCase> kInvoices{
    {"no breakdown", false, "0", "0", {"590", "590", "590"}},
    {"a down payment only", true, "300", "0", {"490", "490", "490"}},
    {"an advance only", true, "0", "300", {"490", "490", "490"}},
    {"a down payment and an advance", true, "280", "200", {"430", "430", "430"}},
};

// One step of a scenario: save the return of `quantity` units, or post the n-th
// return saved (quantity 0, `post` its index).
struct Step {
    double quantity;
    int post = -1;
};

struct ScenarioCase {
    const char* name;
    QList<Step> steps;
    bool whole;  // gives back the whole invoice
};

const QList<ScenarioCase> kScenarios{
    {"one partial return", {{1}, {0, 0}}, false},
    {"two partial returns, each posted before the next", {{1}, {0, 0}, {1}, {0, 1}}, false},
    {"two partial returns saved, posted in their order", {{1}, {1}, {0, 0}, {0, 1}}, false},
    {"two partial returns saved, posted the other way", {{1}, {1}, {0, 1}, {0, 0}}, false},
    {"a whole return", {{3}, {0, 0}}, true},
};

// Whatever the invoice, the returns, the receipt pending beside them and the order
// they are saved and posted in, the customer is relieved of exactly the returns' nets,
// once: the refund receipts give back no more than the down payment and advance, the
// instalments never go below nothing, the pending receipt still fits its instalment,
// and each return's entry credits cash by what its drawer paid and the customer's
// account by what its refund and its credits moved. Only a credit return that the
// refund and the instalments cannot hold is refused.
TEST_P(ReturnGivesBack, EachReturnGivesItsNetBackOnce)
{
    for (const InvoiceCase& invoice : kInvoices)
        for (const ScenarioCase& scenario : kScenarios)
            for (const bool receipt : {false, true})
                for (const bool credit : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("%1; %2; %3; %4")
                                     .arg(QLatin1String(invoice.name), QLatin1String(scenario.name),
                                          receipt ? QStringLiteral("a receipt pending on 03")
                                                  : QStringLiteral("no receipt"),
                                          credit ? QStringLiteral("credit") : QStringLiteral("cash"))
                                     .toStdString());
                    owes(invoice.breakdown, invoice.downPayment, invoice.advance, invoice.instalments);
                    if (receipt)
                        pendingReceiptOnLast();
                    const Money paidBefore = M(invoice.downPayment) + M(invoice.advance);
                    const QString type = credit ? "DV02" : "DV01";
                    QList<qint64> saved;
                    Money nets;
                    for (const Step& step : scenario.steps) {
                        if (step.quantity > 0) {
                            QString refused;
                            const qint64 number = saveReturn(credit, step.quantity, &refused);
                            // A credit return of the whole invoice cannot be held by the
                            // instalment the receipt takes.
                            if (credit && scenario.whole && receipt) {
                                EXPECT_EQ(refused, "STOP!!! Monto es mayor que el balance de la factura: "
                                                       + (paidBefore + M(invoice.instalments[0])
                                                          + M(invoice.instalments[1]))
                                                             .toText(2));
                                break;
                            }
                            ASSERT_GT(number, 0) << refused.toStdString();
                            saved << number;
                            nets += doc.totals.net;
                        } else {
                            ASSERT_NO_THROW(post(type, saved.at(step.post)));
                        }
                    }
                    Money relieved, refunds;
                    for (const qint64 number : saved) {
                        SCOPED_TRACE(number);
                        const Moved m = moved(type, number);
                        relieved += m.refund + m.credited + m.cash;
                        refunds += m.refund;
                        EXPECT_EQ(journal(type, number, "1101-CAJA", "tdc_credito"), m.cash);
                        EXPECT_EQ(journal(type, number, "1102-C1", "tdc_credito"), m.refund + m.credited);
                        EXPECT_EQ(sum("tdc_debito), 0) FROM facturas_detalle_contable WHERE tdo_codigo = ? AND "
                                      "fac_codigo = ?",
                                      {type, number}),
                                  sum("tdc_credito), 0) FROM facturas_detalle_contable WHERE tdo_codigo = ? AND "
                                      "fac_codigo = ?",
                                      {type, number}));
                    }
                    EXPECT_EQ(relieved, nets);
                    EXPECT_EQ(refunds, std::min(nets, paidBefore));
                    for (const Row& row : db().rows("SELECT pag_codigo, cxc_balance, cxc_monto_original FROM "
                                                    "transacciones_cxc WHERE tdo_codigo = 'FT'")) {
                        EXPECT_GE(row.money("cxc_balance"), Money()) << row.text("pag_codigo").toStdString();
                        EXPECT_LE(row.money("cxc_balance"), row.money("cxc_monto_original"));
                    }
                    if (receipt) {
                        EXPECT_GE(sum("cxc_balance), 0) FROM transacciones_cxc WHERE tdo_codigo = 'FT' AND "
                                      "pag_codigo = '03'"),
                                  sum("dcc_monto), 0) FROM transacciones_cxc_detalle WHERE tdo_codigo = 'RI'"))
                            << "the pending receipt posts as saved";
                    }
                    EXPECT_LE(value("SELECT dfa_cantidad_devuelta FROM facturas_detalle").toDouble(), 3.0);
                }
}

// The return's net is not below the down payment and advance its refund would give
// back: a first return of one unit (590.00) of an invoice paid 700.00 before its
// instalments is refused; once a return of two units gave them back, a return of one
// unit gives back no refund and is saved.
TEST_P(ReturnGivesBack, TheDownPaymentCheckReadsWhatIsLeftToGiveBack)
{
    for (const bool credit : {false, true}) {
        SCOPED_TRACE(credit ? "credit" : "cash");
        owes(true, "500", "200", {"535", "535"});
        const struct {
            double quantity;
            const char* refused;
            const char* refund;
        } steps[] = {
            {1, "STOP. El monto del inicial es mayor que el total de la devolución!!!", ""},
            {2, "", "700.00"},
            {1, "", "0.00"},
        };
        for (const auto& step : steps) {
            QString refused;
            const qint64 number = saveReturn(credit, step.quantity, &refused);
            EXPECT_EQ(refused, QString::fromUtf8(step.refused));
            if (number > 0) {
                EXPECT_EQ(moved(credit ? "DV02" : "DV01", number).refund.toText(2), step.refund);
            }
        }
    }
}

// A credit return goes no more than a cent beyond what its invoice's instalments
// hold now, with a receipt pending on them.
TEST_P(ReturnGivesBack, ACreditReturnGoesNoMoreThanACentBeyond)
{
    const struct {
        const char* pending;
        const char* refused;
    } cases[] = {
        {"0.01", ""},
        {"0.02", "STOP!!! Monto es mayor que el balance de la factura: 589.98"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pending);
        owes(false, "0", "0", {"1000"});
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_balance",
                "cxc_estado"},
               {"01", "001", "RI", 1, 1, "C1", 0, "P"});
        insert("transacciones_cxc_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "dcc_item", "tdo_codigo_referencia",
                "cxc_codigo_referencia", "pag_codigo_referencia", "dcc_monto", "dcc_descuento", "dcc_estado"},
               {"01", "001", "RI", 1, 1, "FT", 100, "01", (M("410") + M(c.pending)).toVariant(), 0, "P"});
        QString refused;
        saveReturn(true, 1, &refused);
        EXPECT_EQ(refused, QString::fromUtf8(c.refused));
    }
}

// A cash return of a counter sale that took an advance it applied (no breakdown, no
// instalments) gives the advance back on refund receipts and the rest in cash, one unit
// at a time: its entry credits cash by what left the drawer and the customer's account
// by the refund.
TEST_P(ReturnGivesBack, ACashReturnBooksTheCashThatLeftTheDrawer)
{
    owes(false, "0", "0", {});
    db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'N' WHERE tdo_codigo = 'FT'");
    insert("anticipo_aplicado",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "tdo_codigo_referencia", "cxc_codigo_referencia",
            "clt_codigo", "ana_monto", "ana_estado"},
           {"01", "001", "AN", 1, "FT", 100, "C1", 1000, "A"});
    const struct {
        const char* refund;
        const char* cash;
    } steps[] = {{"590.00", "0.00"}, {"410.00", "180.00"}, {"0.00", "590.00"}};
    for (const auto& step : steps) {
        QString refused;
        const qint64 number = saveReturn(false, 1, &refused);
        ASSERT_GT(number, 0) << refused.toStdString();
        post("DV01", number);
        const Moved m = moved("DV01", number);
        EXPECT_EQ(m.refund.toText(2), step.refund);
        EXPECT_EQ(m.cash.toText(2), step.cash);
        EXPECT_EQ(m.credited, Money());
        EXPECT_EQ(journal("DV01", number, "1101-CAJA", "tdc_credito").toText(2), step.cash);
        EXPECT_EQ(journal("DV01", number, "1102-C1", "tdc_credito").toText(2), step.refund);
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnGivesBack);
