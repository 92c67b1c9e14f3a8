/*
 * Checks that the balance stored on a customer's record stays equal to a sum worked out
 * independently from the open invoices in transacciones_cxc. The first test drives the posting
 * routines in sequence, since the receipt and the return both refer to an invoice that must
 * already be posted, and compares the two figures after every step. The second test forces the
 * stored balances to a wrong figure and expects the recomputation to bring them back to that sum.
 * Both work with differences from a starting balance, so what the customer already owed doesn't
 * matter.
 */
#include "posting/CustomerBalance.h"
#include "posting/ReceivablePosting.h"
#include "posting/SalesReturnPosting.h"

#include "posting/InvoicePostingFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A credit invoice of customer 2, a receipt that pays part of it and a return
// against it, each posted as its screen posts it; what the customer owes
// (clt_balance, in pesos) is checked after each step.
class CustomerBalance : public InvoicePostingTest {
protected:
    Money customerBalance()
    {
        return Money::fromVariant(
            db().scalar("SELECT clt_balance FROM clientes WHERE cia_codigo = '01' AND clt_codigo = '2'"));
    }

    // The customer's open invoice balances, each in pesos at its invoice's rate.
    Money openBalancesInPesos(const QString& customer = QStringLiteral("2"))
    {
        Money total;
        // The join keeps debit documents of kind FT, so receipts and returns don't enter as rows
        // of their own; they count through what they take off an invoice's cxc_balance. A customer
        // without such invoices gives zero.
        for (const Row& r : db().rows("SELECT cxc.cxc_balance, cxc.mon_codigo, cxc.mon_tasa FROM transacciones_cxc cxc "
                                      "JOIN tipos_documentos tdo ON tdo.cia_codigo = cxc.cia_codigo "
                                      "AND tdo.tdo_codigo = cxc.tdo_codigo WHERE cxc.cia_codigo = '01' "
                                      "AND cxc.clt_codigo = ? AND tdo.tdo_tipo = 'FT' AND tdo.tdo_debito_credito = 'D'",
                                      {customer})) {
            const Money balance = r.money("cxc_balance");
            // Only USD is converted; a balance in any other currency is added as it stands, so a
            // case in a third currency needs its own conversion here. Each invoice is rounded to
            // cents before it is added, not the total at the end.
            total += r.text("mon_codigo") == "USD" ? balance.times(r.number("mon_tasa"), Rounding::RoundTo2Decimals())
                                                   : balance;
        }
        return total;
    }

    template <typename Step>
    void run(Step step)
    {
        // The commit is reached only if the step returns; one that throws leaves the transaction
        // uncommitted.
        Transaction tx(db());
        step();
        tx.commit();
    }
};

TEST_P(CustomerBalance, FollowsTheInvoiceTheReceiptAndTheReturnInPesos)
{
    struct Case {
        const char* currency;
        double rate;
        int afterInvoice;  // what the steps add to the customer's balance, in pesos
        int afterReceipt;
        int afterReturn;
    };
    // Invoice 1,000, receipt 300, return 200, all in the invoice's currency. At 58.50 that is
    // 58,500, then 17,550 less (40,950), then 11,700 less (29,250).
    const Case cases[] = {
        {"DOP", 1, 1000, 700, 500},
        {"USD", 58.5, 58500, 40950, 29250},
    };
    // One number serves the invoice, the receipt and the return of a case, told apart by document
    // type; it goes up per case so that the second doesn't collide with the first.
    qint64 number = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        ++number;
        // Read again for each case, because the previous one leaves its unpaid remainder on the
        // same customer.
        const Money before = customerBalance();
        ASSERT_EQ(before, openBalancesInPesos());

        invoice("FT", number, "2", "30", "1000.00", QDate(2024, 1, 15), Row{{"mon_codigo", c.currency}, {"mon_tasa", c.rate}});
        line("FT", number, 1, "0001", 3);
        post("FT", number);
        EXPECT_EQ(customerBalance() - before, Money::fromWhole(c.afterInvoice));
        EXPECT_EQ(customerBalance(), openBalancesInPesos());

        insert("transacciones_cxc", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"},
                                        {"cxc_codigo", number}, {"cxc_item", 1}, {"clt_codigo", "2"},
                                        {"cxc_fecha", QDate(2024, 2, 1)}, {"cxc_estado", "P"}});
        // The reference columns tie the 300.00 to the invoice and its installment 01. The row
        // names no currency, yet the dollar case expects the amount to count as dollars.
        insert("transacciones_cxc_detalle",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", number},
                   {"dcc_item", 1}, {"tdo_codigo_referencia", "FT"}, {"cxc_codigo_referencia", number},
                   {"pag_codigo_referencia", "01"}, {"dcc_monto", "300.00"}, {"dcc_estado", "P"}});
        run([&] { PostReceivableTransaction(ctx(), "RI", number); });
        EXPECT_EQ(customerBalance() - before, Money::fromWhole(c.afterReceipt));
        EXPECT_EQ(customerBalance(), openBalancesInPesos());

        insert("devoluciones_ventas",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", number},
                   {"dev_fecha", QDate(2024, 2, 10)}, {"dev_neto", "200.00"}, {"dev_costo", "10.00"},
                   {"alm_codigo", "01"}, {"clt_codigo", "2"}, {"cpa_codigo", "30"}, {"tdo_codigo_referencia", "FT"},
                   {"fac_codigo_referencia", number}, {"dev_estado", "P"}});
        insert("devoluciones_ventas_detalle",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", number},
                   {"dde_item", 1}, {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"},
                   {"unm_codigo", "UND"}, {"dde_cantidad", 1}, {"dde_fecha", QDate(2024, 2, 10)},
                   {"dde_costo_unitario", "10.00"}, {"dde_costo_total", "10.00"}, {"dde_estado", "P"}});
        run([&] { PostSalesReturn(ctx(), "DV", number); });
        EXPECT_EQ(customerBalance() - before, Money::fromWhole(c.afterReturn));
        EXPECT_EQ(customerBalance(), openBalancesInPesos());
    }
}

// The correction the schema upgrade makes once: a balance that earlier versions only
// raised is set back to what each customer's open invoices say, in pesos.
TEST_P(CustomerBalance, RecomputedFromTheOpenReceivablesInPesos)
{
    const Money before = openBalancesInPesos();
    invoice("FT", 950, "2", "30", "1000.00", QDate(2024, 1, 15), Row{{"mon_codigo", "USD"}, {"mon_tasa", 58.5}});
    line("FT", 950, 1, "0001", 3);
    post("FT", 950);
    invoice("FT", 951, "2", "30", "250.00", QDate(2024, 1, 16));
    line("FT", 951, 1, "0001", 1);
    post("FT", 951);
    // Lowers the invoice's open balance directly, without touching clt_balance, so the expected
    // sum can come only from the receivables.
    db().execute("UPDATE transacciones_cxc SET cxc_balance = cxc_balance - 400 WHERE cia_codigo = '01' "
                 "AND tdo_codigo = 'FT' AND cxc_codigo = 950");
    const Money expected = openBalancesInPesos();
    // 600 dollars at 58.50 and 250 pesos.
    ASSERT_EQ(expected - before, Money::fromWhole(35100 + 250));
    // Every customer of the company gets the wrong figure, not just customer 2, so the loop below
    // also proves that the others are recomputed, including down to zero where nothing is open.
    db().execute("UPDATE clientes SET clt_balance = 3000 WHERE cia_codigo = '01'");

    run([&] { RecomputeCustomerBalances(db()); });
    EXPECT_EQ(customerBalance(), expected);
    for (const Row& other : db().rows("SELECT clt_codigo, clt_balance FROM clientes WHERE cia_codigo = '01' "
                                      "AND clt_codigo <> '2'")) {
        SCOPED_TRACE(other.text("clt_codigo").toStdString());
        EXPECT_EQ(other.money("clt_balance"), openBalancesInPesos(other.text("clt_codigo")));
    }
}

QUORBIT_ON_ALL_ENGINES(CustomerBalance);

}  // namespace
