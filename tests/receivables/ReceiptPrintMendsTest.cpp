/*
 * Exercises the edge cases of posting and printing a receipt: double posting, failed posting,
 * over-application, a caller's open transaction and a printer that fails on a reprint. The tests
 * change rows in the fixture's database, run the print or the posting, then check both the
 * reported result and the stored state. That state covers the receipt's status and printed mark,
 * the instalment balance, the audit rows and the captured documents. Printing posts a pending
 * receipt first, so a posting that fails must leave these untouched.
 */
#include "receivables/ReceiptPrintFixture.h"

#include "platform/Errors.h"
#include "posting/ReceivablePosting.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

using ReceiptPrintMends = ReceiptPrintTest;

const QString kAlreadyPosted =
    QStringLiteral("STOP!!! Esta transacción ya fue aplicada. No se puede aplicar otra vez. Por favor verifique.");

// A receipt is posted once: a second posting (a second window printing the receipt it
// still shows pending) is refused and writes no second bank deposit.
TEST_P(ReceiptPrintMends, AReceiptIsPostedOnlyOnce)
{
    // Bank set-up for the deposit: the transfer payment below names bank B1 and account 100, and
    // posting it is expected to write one row in bancos_transacciones.
    db().insert(BaseTable("bancos"), Row{{"cia_codigo", "01"}, {"ban_codigo", "B1"}, {"ban_descripcion", "BANCO UNO"}});
    db().insert(BaseTable("bancos_cuentas"), Row{{"cia_codigo", "01"}, {"ban_codigo", "B1"}, {"cta_numero", 100},
                                                 {"cat_codigo", "BCO-B1"}, {"cta_descripcion", "CUENTA CORRIENTE"},
                                                 {"cta_dpt_numero", 0}});
    db().insert(BaseTable("conceptos_debitos_creditos"), Row{{"cia_codigo", "01"}, {"cdc_codigo", "DC"}, {"cat_codigo", "DEP-CLI"}});
    db().insert(BaseTable("parametros_bco"), Row{{"cia_codigo", "01"}, {"cdc_codigo", "DC"}});
    db().insert(BaseTable("formas_pago"), Row{{"cia_codigo", "01"}, {"fpa_codigo", "TR"}, {"fpa_descripcion", "TRANSFERENCIA"},
                                              {"fpa_deposito_transferencia", "T"}});
    receipt({.tdo = "FT2", .number = 5, .amount = "500"});
    db().insert(BaseTable("transacciones_cxc_formas_pago"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                                {"tdo_codigo", "FT2"}, {"cxc_codigo", 5},
                                                                {"fpa_item", 1}, {"fpa_codigo", "TR"},
                                                                {"fpa_monto", M("500").toVariant()}, {"ban_codigo", "B1"},
                                                                {"cta_numero", "100"}, {"cxc_fecha", QDate(2025, 3, 1)}});
    // Counts the whole table afresh at each call, so a deposit written under any key would show.
    const auto deposits = [&] { return db().scalar("SELECT COUNT(*) FROM bancos_transacciones").toInt(); };

    // An empty string means the posting succeeded.
    EXPECT_EQ(PostReceiptForPrint(ctx(), "FT2", 5), "");
    EXPECT_EQ(deposits(), 1);
    // Caught by hand rather than with EXPECT_THROW because the refusal's text is compared too;
    // ADD_FAILURE reports the case where nothing is thrown.
    try {
        PostReceiptForPrint(ctx(), "FT2", 5);
        ADD_FAILURE() << "posted twice";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), kAlreadyPosted);
    }
    // The refusal must not leave its own transaction open, or later work on this connection would
    // run inside it.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(deposits(), 1);

    // The same for an income receipt: its instalment is lowered once.
    EXPECT_EQ(PostReceiptForPrint(ctx(), "RI01", 77), "");
    EXPECT_THROW(PostReceiptForPrint(ctx(), "RI01", 77), Refusal);
    // The instalment starts at 100 and the receipt pays 60, which leaves 40; a second application
    // would give -20.
    EXPECT_EQ(instalment("01"), M("40"));
}

// A posting that fails prints, mails and marks nothing: the receipt stays pending.
TEST_P(ReceiptPrintMends, APostingFailurePrintsMailsAndMarksNothing)
{
    // A notification address is set so that the empty mailbox below proves the mail was held back,
    // not that there was nobody to write to.
    notifies("ana@cliente.example");
    // Points the receipt's line at FC-999, which does not exist, so the posting cannot find the
    // instalment to lower.
    db().execute("UPDATE transacciones_cxc_detalle SET cxc_codigo_referencia = ? WHERE tdo_codigo = ?", {999, "RI01"});
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::NotPosted);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(prompt.shown, QStringList{"Nose puede imprimir debido al siguiente mensaje: No se encontró el documento "
                                        "FC-999, cuota 01 al que se aplica la transacción RI01-77. Por favor verifique."});
    EXPECT_TRUE(docs.isEmpty());
    EXPECT_TRUE(pdfs.isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(stored().text("cxc_estado"), "P");
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "N");
    EXPECT_EQ(audit(), QStringList());
    // The window keeps the receipt, so the user can correct the cause and print again.
    EXPECT_EQ(cleared, 0);
}

// An instalment driven below -0.5 by the posting rolls it back, is named, and
// nothing prints.
TEST_P(ReceiptPrintMends, OverApplicationRollsThePostingBackAndPrintsNothing)
{
    // 100 - 100.6 = -0.6, which is past the -0.5 limit.
    db().execute("UPDATE transacciones_cxc_detalle SET dcc_monto = ? WHERE tdo_codigo = ?", {M("100.6").toVariant(), "RI01"});
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::NotPosted);
    EXPECT_EQ(prompt.shown,
              QStringList{"El monto aplicado es mayor que el balance pendiente para las siguientes facturas: 100"});
    EXPECT_TRUE(docs.isEmpty());
    // The balance is back at 100, so the lowering was undone together with the status change.
    EXPECT_EQ(instalment("01"), M("100"));
    EXPECT_EQ(stored().text("cxc_estado"), "P");
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "N");

    // Half a unit over is rounding: it posts and prints.
    db().execute("UPDATE transacciones_cxc_detalle SET dcc_monto = ? WHERE tdo_codigo = ?", {M("100.5").toVariant(), "RI01"});
    // The receipt is still pending after the rollback, so the same one can be printed again; now
    // 100 - 100.5 = -0.5, exactly on the limit, which is accepted.
    prompt.clear();
    EXPECT_EQ(print().end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(instalment("01"), M("-0.5"));
}

// The print commits no transaction it finds open: it refuses, and the caller's work
// stays the caller's.
TEST_P(ReceiptPrintMends, APrintRefusesWhileATransactionIsOpen)
{
    receipt({.tdo = "FT2", .number = 5, .amount = "500"});
    // RI01 takes the detailed report and FT2 the summary, so both print paths are held to the same
    // rule.
    for (const QString type : {"RI01", "FT2"}) {
        SCOPED_TRACE(type.toStdString());
        db().begin();
        // This uncommitted change is the probe: had the print committed, the rollback below could
        // not bring the old telephone number back.
        db().execute("UPDATE clientes SET clt_telefono = ? WHERE clt_codigo = ?", {"809-000-0000", "C1"});
        try {
            print(type, type == "FT2" ? "5" : "77");
            ADD_FAILURE() << "printed inside the caller's transaction";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), "STOP!!! No se puede imprimir el recibo mientras hay una transacción abierta. Termine "
                                "o cancele primero la operación en curso.");
        }
        // The refusal neither commits nor rolls back; ending the transaction is left to the
        // caller, here the test.
        EXPECT_TRUE(db().inTransaction());
        db().rollback();
        EXPECT_EQ(db().scalar("SELECT clt_telefono FROM clientes WHERE clt_codigo = 'C1'").toString(), "809-555-0200");
        EXPECT_EQ(stored(type, type == "FT2" ? 5 : 77).text("cxc_estado"), "P");
        EXPECT_TRUE(docs.isEmpty());
    }
}

// An authorised request is used up with the printed mark, after the output: a
// printer that fails leaves it for the next try.
TEST_P(ReceiptPrintMends, AnAuthorisedRequestIsUsedOnlyByAnOutput)
{
    // The first print marks the receipt as printed, which makes the next one a reprint that needs
    // the request inserted below.
    ASSERT_EQ(print().end, ReceiptPrintEnd::Printed);
    db().insert(BaseTable("autorizacion_reimpresion"), Row{{"cia_codigo", "01"},
                                                           {"loc_codigo", "01"},
                                                           {"tdo_codigo", "RI01"},
                                                           {"numero_transaccion", 77},
                                                           {"solicitado_por", "CAJERO"},
                                                           {"indicador_autorizada", "S"},
                                                           {"indicador_impresa", "N"}});
    hooks.outputReport = [](const ReportDocument&, bool) -> bool { throw UserError("La impresora no responde."); };
    EXPECT_EQ(print().end, ReceiptPrintEnd::OutputFailed);
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion").toString(), "N");
    // Only the first print is logged; the failed reprint adds no "reimpresion" row.
    EXPECT_EQ(audit(), QStringList{"impresion RI01-77"});
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so the name here must match the
// alias used in the tests above.
QUORBIT_ON_ALL_ENGINES(ReceiptPrintMends);

}  // namespace
