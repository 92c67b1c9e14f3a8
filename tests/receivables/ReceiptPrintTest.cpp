/*
 * Follows a receipt print from request to outcome: refusals, posting, choice of report and device,
 * printed mark, audit row and reprint rules. The tests set options or rows on the shared fixture,
 * call print() and compare its result with the captured documents and the database. Without
 * arguments print() works on receipt RI01-77, which pays 60.00 on instalment 01 of FC-100. Income
 * receipts give the detailed report and FT2 gives the summary. Order matters inside a test,
 * because a successful first print changes the receipt's state and turns the next print into a
 * reprint.
 */
#include "receivables/ReceiptPrintFixture.h"

#include "platform/Errors.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

using ReceiptPrint = ReceiptPrintTest;

// The first print of a pending income receipt posts it, prints the detailed report on
// the printer, marks it printed and logs "impresion"; then the window is emptied.
TEST_P(ReceiptPrint, TheFirstPrintPostsPrintsTheDetailedReportAndLogsIt)
{
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_FALSE(r.summary);
    EXPECT_TRUE(r.posted);
    EXPECT_TRUE(r.markedPrinted);
    EXPECT_EQ(r.logged, "impresion");
    EXPECT_EQ(prompt.shown, QStringList());
    // Counts how often the window was emptied; a completed print does it once.
    EXPECT_EQ(cleared, 1);

    const Row h = stored();
    EXPECT_EQ(h.text("cxc_estado"), "A");
    EXPECT_EQ(h.text("cxc_ind_impresa"), "S");
    // 100 owed less the 60 paid leaves 40.
    EXPECT_EQ(instalment("01"), M("40"));
    EXPECT_EQ(audit(), QStringList{"impresion RI01-77"});

    ASSERT_EQ(docs.size(), 1);
    // One entry per output, true when it was meant for the printer, so this checks both the device
    // and that there was a single output.
    EXPECT_EQ(printerAsked, QList<bool>{true});
    const ReportDocument& doc = docs.first();
    EXPECT_EQ(doc.name, "Recibo RI01-77");
    EXPECT_NEAR(doc.pageSizeMm.height(), 279.4, 0.01) << "print format 'C' on the printer: 11 in";
    const QStringList t = texts(doc);
    // Among these, 140.00 is the balance still pending after the posting: 40.00 left on the first
    // instalment plus 100.00 on the other. It would read 200.00 if the report were built from
    // figures taken before the posting.
    for (const char* expected : {"COMERCIAL DEMO SRL", "SUCURSAL CENTRO", "Recibo de Ingreso", "77", "JUAN COBRADOR",
                                 "(COB1)", "ANA PEREZ", "CALLE 5 NO. 3. ENSANCHE LUPERON", "DOP$60.00",
                                 "Total pagado a factura:", "Forma de Pago:", "EFECTIVO", "N/A", "MARIA CAJERA",
                                 "Balance Pendiente:", "140.00", "01/", "60.00", "10/01/2025"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << " in " << t.join(" | ").toStdString();
    EXPECT_FALSE(t.contains("***NULO***"));
    EXPECT_FALSE(t.contains("Balance Factura:")) << "\"Imprimir balance FT\" is not ticked";
    EXPECT_FALSE(t.contains("Mora pendiente:")) << "the late fee is not presented";
}

// The print options and the type decide the device and the page, and the bands shown.
TEST_P(ReceiptPrint, TheOptionsChooseDeviceHeightAndBands)
{
    // The two balance options are set the opposite way from what the first test's report shows, so
    // both bands are seen to follow their option.
    options.preview = true;
    options.printInvoiceBalance = true;
    options.printTotalBalance = false;
    // Stands for a user who closes the preview without printing from it.
    reachesPrinter = false;
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(printerAsked, QList<bool>{false});
    ASSERT_EQ(docs.size(), 1);
    // 139.7 mm is 5.5 in, half the 279.4 mm page used on the printer for the same receipt.
    EXPECT_NEAR(docs.first().pageSizeMm.height(), 139.7, 0.01);
    const QStringList t = texts(docs.first());
    EXPECT_TRUE(t.contains("Balance Factura:"));
    EXPECT_TRUE(t.contains("140.00")) << "FC-100 still owes 40.00 + 100.00";
    EXPECT_FALSE(t.contains("Balance Pendiente:"));
    // A preview that was not printed from marks nothing, but the print is logged.
    EXPECT_FALSE(r.markedPrinted);
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "N");
    EXPECT_EQ(audit(), QStringList{"impresion RI01-77"});
}

// Printing from the preview counts as printed.
TEST_P(ReceiptPrint, APreviewPrintedFromMarksTheReceipt)
{
    // The preview is asked for by the document type here, while options.preview is left alone;
    // either one is enough to send the report to the screen.
    db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ? WHERE tdo_codigo = ?", {"S", "RI01"});
    const ReceiptPrintResult r = print();
    EXPECT_EQ(printerAsked, QList<bool>{false}) << "the type previews";
    // The fixture's reachesPrinter is not switched off in this test, so the preview counts as
    // printed from, unlike in the test above.
    EXPECT_TRUE(r.markedPrinted);
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "S");
}

// Refusals before anything is posted or output.
TEST_P(ReceiptPrint, RefusalsComeBeforeAnyPostingOrOutput)
{
    // The blank cases hold a space, not an empty string, so blanks must be trimmed before the
    // check. The quoted type must be treated as plain data: spliced into the SQL, its OR would
    // match rows instead of finding no document.
    struct Case {
        const char* name;
        QString type;
        QString number;
        QString autorizada;
        QString autorizarImprimir;
        QString text;
    } cases[] = {
        {"blank type", " ", "77", "S", "N", "Debe especificar un tipo de documento."},
        {"blank number", "RI01", " ", "S", "N", "Debe especificar un número de documento."},
        {"missing", "RI01", "78", "S", "N", "Documento no encontrado. Por favor verifique."},
        {"quoted type", "RI01' OR '1'='1", "77", "S", "N", "Documento no encontrado. Por favor verifique."},
        {"detailed, awaiting authorisation", "RI01", "77", "N", "N",
         "STOP!!! Esta transacción debe ser autorizada para poder ser impresa."},
        {"summary, the type authorises before printing", "FT2", "5", "S", "S",
         "STOP!!! Este documento debe ser autorizado antes de poder imprimirlo!!!"},
    };
    // The summary case needs an existing FT2-5, otherwise it would stop at "Documento no
    // encontrado".
    receipt({.tdo = "FT2", .number = 5, .amount = "500"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        docs.clear();
        // Both flags are rewritten on each pass, so a case does not inherit the settings of the
        // one before it.
        db().execute("UPDATE transacciones_cxc SET cxc_autorizada = ? WHERE tdo_codigo IN ('RI01', 'FT2')", {c.autorizada});
        db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE tdo_codigo = 'FT2'", {c.autorizarImprimir});
        const ReceiptPrintResult r = print(c.type, c.number);
        EXPECT_EQ(r.end, ReceiptPrintEnd::Refused);
        EXPECT_EQ(prompt.shown, QStringList{c.text});
        EXPECT_TRUE(docs.isEmpty());
        // Both receipts are checked in each case, whichever one was asked for, so posting the
        // wrong one would show too.
        EXPECT_EQ(stored().text("cxc_estado"), "P");
        EXPECT_EQ(stored("FT2", 5).text("cxc_estado"), "P");
        EXPECT_EQ(cleared, 0);
    }
    // No case applied the payment: the instalment still owes its full 100.
    EXPECT_EQ(instalment("01"), M("100"));
}

// A rejected receipt waiting for authorisation still prints, marked void.
TEST_P(ReceiptPrint, ARejectedReceiptPrintsAsVoid)
{
    // The same missing authorisation refuses a pending receipt, as the refusals test shows; the
    // "R" status is what lets this one through.
    db().execute("UPDATE transacciones_cxc SET cxc_estado = ?, cxc_autorizada = ? WHERE tdo_codigo = ?", {"R", "N", "RI01"});
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    // Printing a rejected receipt must not post it, so the instalment stays at 100 and the status
    // stays "R".
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(instalment("01"), M("100"));
    ASSERT_EQ(docs.size(), 1);
    const QStringList t = texts(docs.first());
    EXPECT_TRUE(t.contains("***NULO***"));
    EXPECT_TRUE(t.contains("<<<NULO>>>"));
    EXPECT_EQ(stored().text("cxc_estado"), "R");
}

// A printed receipt prints again for an administrator ("reimpresion"), with an
// authorised request of the user (used up), and otherwise only shows the request frame.
TEST_P(ReceiptPrint, AReprintNeedsAnAdministratorOrAnAuthorisedRequest)
{
    ASSERT_EQ(print().end, ReceiptPrintEnd::Printed);
    // Drops the first print's document, so the counts below cover reprints only.
    docs.clear();
    // Set after the first print, so any mail or PDF found below comes from a reprint.
    notifies("ana@cliente.example");

    // CAJERO is not an administrator and has no request yet, so the print ends by filling the
    // request frame with the receipt's details.
    const ReceiptPrintResult refused = print();
    EXPECT_EQ(refused.end, ReceiptPrintEnd::ReprintRequested);
    EXPECT_TRUE(docs.isEmpty());
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first().documentType, "RI01");
    EXPECT_EQ(frames.first().documentDescription, "Recibo de Ingreso");
    EXPECT_EQ(frames.first().number, 77);
    EXPECT_EQ(frames.first().dateText, "01/03/2025");
    EXPECT_EQ(frames.first().customer, "(C1) ANA PEREZ");
    EXPECT_EQ(frames.first().amount, M("60"));
    EXPECT_EQ(frames.first().cause, "");
    EXPECT_EQ(cleared, 1) << "the frame stays on the window";
    EXPECT_TRUE(pdfs.isEmpty()) << "nothing output, nothing mailed";
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(audit(), QStringList{"impresion RI01-77"});

    // An authorised ("S") and still unused ("N") request by the current user for this very
    // receipt; the reprint turns the second flag to "S".
    db().insert(BaseTable("autorizacion_reimpresion"), Row{{"cia_codigo", "01"},
                                                           {"loc_codigo", "01"},
                                                           {"tdo_codigo", "RI01"},
                                                           {"numero_transaccion", 77},
                                                           {"solicitado_por", "CAJERO"},
                                                           {"indicador_autorizada", "S"},
                                                           {"indicador_impresa", "N"}});
    const ReceiptPrintResult authorised = print();
    EXPECT_EQ(authorised.end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(authorised.logged, "reimpresion");
    EXPECT_EQ(docs.size(), 1);
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion").toString(), "S");
    EXPECT_EQ(pdfs.size(), 1) << "an authorised reprint is mailed";

    // The request now reads "S" in indicador_impresa and no longer counts, so the user is back at
    // the request frame.
    EXPECT_EQ(print().end, ReceiptPrintEnd::ReprintRequested) << "one request serves one reprint";

    s.UserIsAdministrator = true;
    const ReceiptPrintResult admin = print();
    EXPECT_EQ(admin.end, ReceiptPrintEnd::Printed);
    EXPECT_FALSE(admin.posted);
    // Five prints leave three rows: the first print, the authorised reprint and the
    // administrator's. The two that ended at the request frame log nothing.
    EXPECT_EQ(audit(), (QStringList{"impresion RI01-77", "reimpresion RI01-77", "reimpresion RI01-77"}));
    EXPECT_EQ(instalment("01"), M("40")) << "posted once";
}

// Classes FT, RE and OI print the summary receipt on screen; a credit-side FT is posted
// first. Its first print writes no audit row.
TEST_P(ReceiptPrint, AnInvoiceClassReceiptPrintsTheSummary)
{
    // The amount has one decimal and passes a thousand, so the report must add both the separator
    // and the second decimal: DOP$1,234.50.
    receipt({.tdo = "FT2", .number = 5, .amount = "1234.5"});
    db().execute("UPDATE transacciones_cxc SET ven_codigo = ? WHERE tdo_codigo = ?", {"V1", "FT2"});
    db().insert(BaseTable("vendedores"), Row{{"cia_codigo", "01"}, {"ven_codigo", "V1"}, {"ven_nombre", "PEDRO VENTAS"}});
    const ReceiptPrintResult r = print("FT2", "5");
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_TRUE(r.summary);
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(stored("FT2", 5).text("cxc_estado"), "A");
    EXPECT_EQ(stored("FT2", 5).text("cxc_ind_impresa"), "S");
    // The summary goes to the screen although options.preview was not set.
    EXPECT_EQ(printerAsked, QList<bool>{false}) << "shown on screen";
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs.first().name, "Recibo FT2-5");
    EXPECT_NEAR(docs.first().pageSizeMm.height(), 139.7, 0.01);
    const QStringList t = texts(docs.first());
    for (const char* expected : {"Pago a Factura", "La suma de:", "DOP$1,234.50", "Vendedor: PEDRO VENTAS",
                                 "ANA PEREZ", "Cajero(a)", "MARIA CAJERA", "01/03/2025", "14:05:09"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << " in " << t.join(" | ").toStdString();
    // filter() matches part of a text, so the words may sit inside a longer line; exactly one text
    // may carry them.
    EXPECT_TRUE(t.filter("MIL DOSCIENTOS TREINTA Y CUATRO").size() == 1) << t.join(" | ").toStdString();
    EXPECT_EQ(audit(), QStringList());
    // This receipt was given no line against FC-100, so posting it leaves that invoice's
    // instalment alone.
    EXPECT_EQ(instalment("01"), M("100"));
}

// The payment sub-report shows a cheque or lot number above 0 and an approval that is
// not blank, else "N/A"; the pending late fee shows only where the parameters present it.
TEST_P(ReceiptPrint, ThePaymentsAndThePendingLateFeeShowAsTheParametersSay)
{
    // Fills both the number and the approval of the payment, the two places where "N/A" could
    // appear, so the text must be gone from the report altogether.
    db().execute("UPDATE transacciones_cxc_formas_pago SET chk_numero = ?, fpa_numero_aprobacion = ? WHERE tdo_codigo = ?",
                 {12345, "AP-778", "RI01"});
    // The first test leaves this option alone and expects no "Mora pendiente:" caption; here the
    // caption must appear beside the pending balance.
    options.presentLateFee = true;
    ASSERT_EQ(print().end, ReceiptPrintEnd::Printed);
    ASSERT_EQ(docs.size(), 1);
    const QStringList t = texts(docs.first());
    EXPECT_TRUE(t.contains("12345"));
    EXPECT_TRUE(t.contains("AP-778"));
    EXPECT_FALSE(t.contains("N/A"));
    EXPECT_TRUE(t.contains("Mora pendiente:"));
    EXPECT_TRUE(t.contains("Balance Pendiente:"));
}

// Instantiates the suite under the alias name; without it GoogleTest would have no parameters to
// run these TEST_P bodies with.
QUORBIT_ON_ALL_ENGINES(ReceiptPrint);

}  // namespace
