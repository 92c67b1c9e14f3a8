/*
 * Checks the roll receipt in its point-of-sale style: customer line, financing lines, their
 * position and the printed mark. load() reads the fixture's sale from the database; some tests
 * then overwrite fields of the loaded invoice in memory, so their cases need no rows of their own,
 * while another writes rows to cover the loader itself. render() returns the document to inspect,
 * and the layout object afterwards tells whether the sale should be marked as printed.
 */
#include "output/RollReceipt.h"

#include "output/RollReceiptFixture.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The point of sale's receipt on the invoice FC 7 of the roll receipt's fixture.
class PosRollReceiptTest : public RollReceiptFixture {
protected:
    // Stands beside the fixture's own receipt object, which has the invoice screen's style, so a
    // test can run both on the same sale.
    RollReceipt pos{RollReceiptStyle::PointOfSale};
};

TEST_P(PosRollReceiptTest, CustomerLineShowsTheScreenNameAndTheTaxIdOfTheSaleKind)
{
    struct Case {
        const char* name;
        bool credit;
        QString walkInCedula;
        QString cedula;
        QString rnc;
        QString expected;
    };
    // A cash sale looks only at the walk-in cédula and prints nothing without it, even when the
    // customer has both numbers. A credit sale takes the RNC, or the cédula when the RNC is blank;
    // the two spaces in the fourth case count as blank.
    const Case cases[] = {
        {"cash sale: the walk-in cédula", false, "40200000001", "00100000001", "101000001", "40200000001"},
        {"cash sale without a walk-in cédula", false, "", "00100000001", "101000001", ""},
        {"credit sale with both: the RNC wins", true, "40200000001", "00100000001", "101000001", "101000001"},
        {"credit sale with a cédula only", true, "40200000001", "00100000001", "  ", "00100000001"},
        {"credit sale with an RNC only", true, "", "", "101000001", "101000001"},
    };
    for (const Case& c : cases) {
        RollReceiptInvoice inv = load();
        inv.creditType = c.credit;
        inv.walkIn.taxId = c.walkInCedula;
        inv.customer.taxId = c.cedula;
        inv.customer.rnc = c.rnc;
        inv.screenCustomerName = "NOMBRE EN PANTALLA";
        const ReportDocument doc = pos.render(ctx(), inv);
        EXPECT_EQ(textOf(doc, "lblrncpv"), c.expected) << c.name;
        EXPECT_EQ(textOf(doc, "lblclt_nombre_cliente"), "NOMBRE EN PANTALLA") << c.name;
        EXPECT_EQ(doc.find("lblDireccionPV"), nullptr) << c.name;
        EXPECT_EQ(textOf(doc, "lblcajeroPvta"), "MARIA CAJERA") << c.name;
    }
}

TEST_P(PosRollReceiptTest, LoadsTheCreditKindTheRncAndTheBreakdown)
{
    // With the flag at S the loader sets creditType, and the printed tax id becomes the customer's
    // RNC.
    db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    db().execute("UPDATE clientes SET clt_rnc = ? WHERE cia_codigo = ? AND clt_codigo = ?", {"101000001", "01", "2"});
    insert("facturas_desglose", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                                 {"fac_inicial", "180.00"}, {"fac_restante", "1000.00"}});
    const RollReceiptInvoice inv = load();
    EXPECT_TRUE(inv.creditType);
    EXPECT_EQ(inv.customer.rnc, "101000001");
    EXPECT_EQ(inv.screenCustomerName, "CLIENTE DE EJEMPLO");
    ASSERT_TRUE(inv.breakdown.has_value());
    const ReportDocument doc = pos.render(ctx(), inv);
    EXPECT_EQ(textOf(doc, "lblrncpv"), "101000001");
    EXPECT_EQ(textOf(doc, "lblfac_inicialpvta"), "180.00");
}

// One layout runs every case in turn: what one sale showed never stays for the next.
TEST_P(PosRollReceiptTest, FinancingLinesFollowTheSalesBreakdown)
{
    struct Case {
        const char* name;
        std::optional<QString> initial;  // none: no breakdown row
        QString remainder;
        QString initialShown;  // "<absent>": hidden
        QString remainderShown;
    };
    // The two amounts follow different rules: a down payment of zero removes its caption and
    // figure, while a remainder of zero still prints as 0.00. Without a breakdown row both pairs
    // are gone.
    const Case cases[] = {
        {"down payment and remainder", QString("12345.5"), "98765.25", "12,345.50", "98,765.25"},
        {"no breakdown row", std::nullopt, "", "<absent>", "<absent>"},
        {"no down payment", QString("0"), "1180.00", "<absent>", "1,180.00"},
        {"no remainder", QString("1180.00"), "0", "1,180.00", "0.00"},
    };
    for (const Case& c : cases) {
        // The fixture's sale has no breakdown row, so skipping the assignment below leaves the
        // optional empty, as the second case needs.
        RollReceiptInvoice inv = load();
        if (c.initial)
            inv.breakdown = Row{{"fac_inicial", *c.initial}, {"fac_restante", c.remainder}};
        const ReportDocument doc = pos.render(ctx(), inv);
        EXPECT_EQ(textOf(doc, "lblfac_inicialpvta"), c.initialShown) << c.name;
        EXPECT_EQ(textOf(doc, "lblInicialPvta"), c.initialShown == "<absent>" ? "<absent>" : "Inicial: ") << c.name;
        EXPECT_EQ(textOf(doc, "lblfac_restantepvta"), c.remainderShown) << c.name;
        EXPECT_EQ(textOf(doc, "lblRestantePvta"), c.remainderShown == "<absent>" ? "<absent>" : "Restante: ")
            << c.name;
        EXPECT_EQ(textOf(doc, "lblFAC_MONTO_RECIBIDO"), "Valor Pagado:") << c.name;
        EXPECT_EQ(textOf(doc, "lblFAC_MONTO_DEVUELTO"), "Valor Devuelto:") << c.name;
    }
}

// The financing lines stand between the totals and the QR code.
TEST_P(PosRollReceiptTest, FinancingLinesDoNotOverlapTheTotalsOrTheStamp)
{
    RollReceiptInvoice inv = load();
    inv.breakdown = Row{{"fac_inicial", "100.00"}, {"fac_restante", "1080.00"}};
    const ReportDocument doc = pos.render(ctx(), inv);
    const ReportItem* returned = doc.find("FAC_MONTO_DEVUELTO");
    const ReportItem* initial = doc.find("lblfac_inicialpvta");
    const ReportItem* remainder = doc.find("lblfac_restantepvta");
    const ReportItem* qr = doc.find("pp2DBarCode2");
    // find() gives null for an absent item, so the test has to stop here before any rectMm is
    // read.
    ASSERT_TRUE(returned && initial && remainder && qr);
    // From top to bottom the order is amount returned, down payment, remainder, QR code. The 0.01
    // mm leaves room for rounding where one item ends just where the next begins.
    EXPECT_LE(returned->rectMm.bottom(), initial->rectMm.top() + 0.01);
    EXPECT_LE(initial->rectMm.bottom(), remainder->rectMm.top() + 0.01);
    EXPECT_LE(remainder->rectMm.bottom(), qr->rectMm.top() + 0.01);
}

// The layout writes nothing: it reports that its summary printed, and the print flow
// marks the sale when that document went to a printer.
TEST_P(PosRollReceiptTest, SaleToMarkPrintedIsAResultNotAWrite)
{
    EXPECT_FALSE(pos.saleToMarkPrinted()) << "before any run";
    pos.render(ctx(), load());
    EXPECT_TRUE(pos.saleToMarkPrinted());
    // A write by the layout would show in this flag, and a transaction it left open would show in
    // the next check.
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_FALSE(db().inTransaction());

    receipt.render(ctx(), load());
    EXPECT_FALSE(receipt.saleToMarkPrinted()) << "the invoice screen's receipt leaves it to its flow";
}

QUORBIT_ON_ALL_ENGINES(PosRollReceiptTest);

}  // namespace
}  // namespace quorbit::test
