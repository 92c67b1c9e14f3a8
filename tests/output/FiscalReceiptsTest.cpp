/*
 * Checks the whole course of a fiscal receipt on the three printers, and above all on the Epson:
 * what is verified beforehand, what is sent, and what is written to the database afterwards. An
 * Epson receipt is bracketed by two readings of the printer's last number, and it is recorded only
 * if that number moved on; recording sets the invoice's mark and stores the number for both
 * invoice and printer. An invoice that already has a stored number gets a non-fiscal copy instead.
 * Many tests run in a transaction that is rolled back, so that the next case finds the invoice
 * unprinted.
 */
#include "output/AnsiText.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/FiscalReceipts.h"
#include "output/FiscalReceiptsFixture.h"
#include "output/RecordingFiscalPrinter.h"
#include "session/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quorbit::test {
namespace {

TEST_P(FiscalReceiptsTest, EpsonReceiptIsRecordedWhenThePrinterNumberMovesOn)
{
    printerNumbers("00000122", "00000123");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::Recorded);

    const RecordingEpson& e = *maker.epson;
    // A recorded command is a list: the command word, its extension, then the data fields.
    // value(0) gives an empty list if the command was never sent, and the size check stops the
    // test before at() would go out of range.
    const QStringList open = e.commandsOf(0x0A, 0x01).value(0);
    ASSERT_EQ(open.size(), 10);
    EXPECT_EQ(open.at(1), QString("AB"));  // the fiscal copy characters 65, 66
    EXPECT_EQ(open.mid(2), QStringList({"", "", "001", "CJ1", "E320000000010", "Peña Núñez", "101000001", ""}));
    const auto items = e.commandsOf(0x0A, 0x02);
    ASSERT_EQ(items.size(), 2);
    // 9 text fields, description, quantity with 3 decimals, unit price, rate: no points.
    EXPECT_EQ(items.at(0).mid(11), QStringList({"Café molido 1 lb", "2000", "11800", "1800"}));
    // The payment is fiscal type 1 for 354.00, that is 2 × 118.00 for the first line and 118.00
    // for the second.
    EXPECT_EQ(e.commandsOf(0x0A, 0x05).value(0).mid(2), QStringList({"1", "35400", "", "", ""}));
    const auto texts = e.commandsOf(0x0A, 0x12);
    EXPECT_EQ(texts.last().last(), "Caja: CJ1  Cajero: ANA");
    // 0A 06 closes the receipt, and it must be sent exactly once.
    EXPECT_EQ(e.commandsOf(0x0A, 0x06).size(), 1);

    EXPECT_EQ(printedFlag(), "S");
    // Trimmed because the stored number may carry trailing blanks.
    EXPECT_EQ(value("SELECT nif FROM ultimo_nif WHERE id_impresora = ?", {"IMP-1"}).toString().trimmed(), "00000123");
    EXPECT_EQ(value("SELECT ncf FROM nif_factura WHERE fac_codigo = ? AND nif = ?", {1001, "00000123"}).toString(),
              "E320000000010");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(FiscalReceiptsTest, EpsonItemFieldsFollowTheLineRules)
{
    db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?",
                 {"Cafe molido premium de altura", "A1"});  // 29 characters
    QStringList comment;
    for (int i = 1; i <= 12; ++i)
        comment << QString("nota %1").arg(i);
    db().execute("UPDATE facturas_detalle SET dfa_comentario = ?, dfa_descuento = ? WHERE dfa_item = ?",
                 {comment.join("\n"), "10.00", 1});
    // Only the rate is set to 0; the tax amount of the line stays, and this is what calls for the
    // company's rate.
    db().execute("UPDATE facturas_detalle SET dfa_porciento_itbis = ? WHERE dfa_item = ?", {0, 2});
    db().execute("DELETE FROM facturas_formas_pago");
    maker.epson->lastNifAnswers.push_back("1");
    PuntoVenta_if(*dm, printer, request());

    const auto items = maker.epson->commandsOf(0x0A, 0x02);
    ASSERT_EQ(items.size(), 2);
    const QStringList first = items.at(0).mid(2);
    // Comment lines 1-9 fill the text fields; the discount replaces field 7 and the
    // long description field 9, its rest going to field 10.
    EXPECT_EQ(first.mid(0, 6), QStringList({"nota 1", "nota 2", "nota 3", "nota 4", "nota 5", "nota 6"}));
    // The discount takes the place of "nota 7", which is lost.
    EXPECT_EQ(first.at(6), "Descto.  10.00");
    EXPECT_EQ(first.at(7), "nota 8");
    // The 29 characters are split as 21 and 8, and the first part replaces "nota 9".
    EXPECT_EQ(first.at(8), "Cafe molido premium d");
    EXPECT_EQ(first.at(9), "e altura");
    // No rate on the line but tax charged: the company's rate.
    EXPECT_EQ(items.at(1).last(), "1800");
    // Without payment rows the receipt is paid with fiscal type 7 for the net amount.
    EXPECT_EQ(maker.epson->commandsOf(0x0A, 0x05), QList<QStringList>({{QString(QChar(0x0A)) + QChar(0x05),
                                                                         QString(2, QChar(0)), "7", "35400", "", "",
                                                                         ""}}));
}

TEST_P(FiscalReceiptsTest, APaymentShortfallFromRoundedUnitPricesIsMadeUpOnTheFirstPaymentOnly)
{
    // 100.01 for 3 units prints 33.34 each: 100.02 against payments of 100.01.
    db().execute("DELETE FROM facturas_detalle WHERE dfa_item = ?", {2});
    db().execute("UPDATE facturas_detalle SET dfa_cantidad = ?, dfa_neto = ? WHERE dfa_item = ?", {3, "100.01", 1});
    db().execute("UPDATE facturas_formas_pago SET fpa_monto = ? WHERE fac_codigo = ?", {"60.00", 1001});
    insert("facturas_formas_pago",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo", "fpa_monto", "fpa_estado"},
           {"01", "001", "FT", 1001, 2, "EF", "40.01", "A"});
    maker.epson->lastNifAnswers.push_back("1");
    PuntoVenta_if(*dm, printer, request());
    const auto payments = maker.epson->commandsOf(0x0A, 0x05);
    ASSERT_EQ(payments.size(), 2);
    // The missing cent goes to the first payment, 60.00 becoming 60.01, while the second stays at
    // 40.01. Together they make the 100.02 that the printer adds up from 3 × 33.34.
    EXPECT_EQ(payments.at(0).at(3), "6001");
    EXPECT_EQ(payments.at(1).at(3), "4001");
    EXPECT_EQ(maker.epson->commandsOf(0x0A, 0x02).at(0).at(13), "3334");
}

TEST_P(FiscalReceiptsTest, EpsonReceiptWritesNothingWhenThePrinterNumberDidNotMove)
{
    // The stored number ends in a blank, which must not make it differ from the printer's
    // 00000122.
    insert("ultimo_nif", {"id_impresora", "nif"}, {"IMP-1", "00000122 "});
    printerNumbers("00000122", "00000122");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::NotRecorded);
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_EQ(count("nif_factura"), 0);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(FiscalReceiptsTest, MissingPrinterIdRefusesEveryKindBeforeAnythingIsSentOrRead)
{
    // An id made up of blanks counts as missing. The id is the key under which the printer's last
    // number is kept, so nothing may start without it.
    printer.FiscalPrinterId = "  ";
    EXPECT_THROW(PuntoVenta_if(*dm, printer, request()), SilentAbort);
    EXPECT_THROW(puntoVenta_ifStar(*dm, printer, request()), SilentAbort);
    EXPECT_THROW(PuntoVenta_ifdascom(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList(3, MissingPrinterIdMessage()));
    EXPECT_TRUE(maker.epson->commands.isEmpty());
    EXPECT_TRUE(maker.vmax->calls.isEmpty());
    EXPECT_TRUE(maker.dascom->sent.isEmpty());
    EXPECT_EQ(count("ultimo_nif"), 0);
}

TEST_P(FiscalReceiptsTest, AnInvoiceWithItsNifPrintsTheNonFiscalCopyInstead)
{
    // A row in nif_factura is what marks the receipt as already issued; the printed flag of the
    // invoice is still N here.
    insert("nif_factura", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "ncf", "nif", "id_impresora"},
           {"01", "001", "FT", 1001, "E320000000010", "00000100", "IMP-1"});
    EXPECT_THROW(PuntoVenta_if(*dm, printer, request()), SilentAbort);
    const RecordingEpson& e = *maker.epson;
    EXPECT_TRUE(e.commandsOf(0x0A, 0x01).isEmpty());
    // The copy uses commands of its own: 0E 01 opens the document, 0E 02 prints a line and 0E 06
    // closes it. No 0A 01 may appear, as that would open a second fiscal receipt.
    EXPECT_EQ(e.commandsOf(0x0E, 0x01).size(), 1);
    const auto close = e.commandsOf(0x0E, 0x06);
    ASSERT_EQ(close.size(), 1);
    EXPECT_EQ(close.first().at(1), QString(QChar(0)) + QChar(1));
    const auto lines = e.commandsOf(0x0E, 0x02);
    QStringList printed;
    for (const QStringList& l : lines)
        printed << l.value(2);
    // The Epson's lines begin with a margin of 13 blanks; the Vmax below gets the same text
    // without it.
    EXPECT_TRUE(printed.contains("             NCF...: E320000000010")) << printed.join("\n").toStdString();
    EXPECT_TRUE(printed.contains("             RNC...: 101-00000-1"));
    EXPECT_TRUE(printed.contains("             Vendedor: Juan Pérez"));

    EXPECT_THROW(puntoVenta_ifStar(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(maker.vmax->calls.first(), "AbrirPuerto(1)");
    EXPECT_EQ(maker.vmax->calls.at(1), "AbrirDNF()");
    EXPECT_TRUE(maker.vmax->calls.contains("LineaDNF(NCF...: E320000000010)"));
    EXPECT_TRUE(maker.vmax->calls.filter(QRegularExpression("^AbrirCFC")).isEmpty());
    // The document has to be closed before the port is.
    EXPECT_EQ(maker.vmax->calls.mid(maker.vmax->calls.size() - 2), QStringList({"CerrarDNF()", "CerrarPuerto()"}));
    EXPECT_EQ(printedFlag(), "N");
}

// The non-fiscal copy of the re-issue screen looks a missing seller up without a
// message; the standard screen's shows it. Both print the line without a name.
TEST_P(FiscalReceiptsTest, TheReissueCopyLooksTheSellerUpSilently)
{
    // V9 is a code without a seller row.
    db().execute("UPDATE facturas SET ven_codigo = ? WHERE fac_codigo = ?", {"V9", 1001});
    for (bool reissue : {false, true}) {
        SCOPED_TRACE(reissue ? "re-issue" : "standard");
        prompt.clear();
        FiscalReceiptRequest r = request();
        r.sellerLookupMessage = !reissue;
        // Builds the lines only; no printer takes part, so the message can be checked by itself.
        const QStringList lines = NonFiscalCopyLines(*dm, r, NonFiscalCopyStyle::Epson);
        EXPECT_TRUE(lines.contains("             Vendedor: ")) << lines.join("\n").toStdString();
        EXPECT_EQ(prompt.contains("Vendedor no encontrado. Por favor verifique."), !reissue);
    }
}

// What can fail is found before the receipt is opened: nothing reaches the printer.
TEST_P(FiscalReceiptsTest, WhatCanFailIsCheckedBeforeTheReceiptOpens)
{
    struct Case {
        const char* name;
        const char* statement;
        QVariantList values;
        QString error;
    };
    // The unit price comes from dividing the net amount by the quantity, so a quantity of zero has
    // no price to print.
    const Case cases[] = {
        {"payment method not there", "UPDATE facturas_formas_pago SET fpa_codigo = ? WHERE fac_codigo = ?", {"XX", 1001},
         "Forma de Pago no encontrada. Por favor verifique."},
        {"line without quantity", "UPDATE facturas_detalle SET dfa_cantidad = ? WHERE dfa_item = ?", {0, 2},
         "La cantidad del artículo A2 es cero. Por favor verifique."},
    };
    for (const Case& c : cases) {
        for (EpsonReceiptForm form : {EpsonReceiptForm::Invoice, EpsonReceiptForm::PointOfSale}) {
            SCOPED_TRACE(c.name);
            db().begin();
            db().execute(c.statement, c.values);
            maker.epson->commands.clear();
            try {
                PuntoVenta_if(*dm, printer, request(), form);
                ADD_FAILURE() << "the receipt is refused";
            } catch (const UserError& e) {
                EXPECT_EQ(e.text(), c.error);
            }
            // Neither an opening nor a cancellation may have gone out. Other commands are left
            // unchecked, since reading the printer's number does not begin a receipt.
            EXPECT_TRUE(maker.epson->commandsOf(0x0A, 0x01).isEmpty());
            EXPECT_TRUE(maker.epson->commandsOf(0x0A, 0x07).isEmpty());
            db().rollback();
        }
    }
    EXPECT_EQ(printedFlag(), "N");
}

// Comments and footers are split into lines as wide as the form's box: 40 characters
// on the invoice screen, 29 in the point of sale's narrower box.
TEST_P(FiscalReceiptsTest, CommentsAndFootersWrapAtTheWidthOfTheForm)
{
    struct Case {
        const char* name;
        EpsonReceiptForm form;
        QStringList comment;
        QStringList footer;
    };
    // Lines break at a blank: "Entregar por la puerta trasera del" has 34 characters and "almacen"
    // would take it to 42, past 40. In the narrower box "Entregar por la puerta" has 22 and
    // "trasera" would make it 30, just past 29.
    const Case cases[] = {
        {"invoice screen", EpsonReceiptForm::Invoice,
         {"Entregar por la puerta trasera del", "almacen principal antes de las tres"},
         {"Gracias por su compra. Vuelva pronto.", "Cambios en 30 dias con su factura. Lunes", "a sabado."}},
        {"point of sale", EpsonReceiptForm::PointOfSale,
         {"Entregar por la puerta", "trasera del almacen principal", "antes de las tres"},
         {"Gracias por su compra. Vuelva", "pronto. Cambios en 30 dias", "con su factura. Lunes a", "sabado."}},
    };
    db().execute("UPDATE facturas_detalle SET dfa_comentario = ? WHERE dfa_item = ?",
                 {"Entregar por la puerta trasera del almacen principal antes de las tres", 1});
    db().execute("UPDATE tipos_documentos SET tdo_msg_pie_pagina = ? WHERE tdo_codigo = ?",
                 {"Gracias por su compra. Vuelva pronto. Cambios en 30 dias con su factura. Lunes a sabado.", "FT"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().begin();
        maker.epson->commands.clear();
        printerNumbers("00000122", "00000123");
        PuntoVenta_if(*dm, printer, request(), c.form);
        // Rolled back before the checks, because a failing ASSERT leaves the test at once and
        // would leave the transaction open.
        db().rollback();
        maker.epson->lastNifAnswers.clear();
        const QStringList first = maker.epson->commandsOf(0x0A, 0x02).value(0);
        ASSERT_EQ(first.size(), 15);
        // The added empty text shows that the field after the last comment line stays blank.
        EXPECT_EQ(first.mid(2, c.comment.size() + 1), c.comment + QStringList{QString()});
        QStringList texts;
        for (const QStringList& command : maker.epson->commandsOf(0x0A, 0x12))
            texts << command.value(2);
        // After "Valor Pagado" and "Valor Devuelto".
        EXPECT_EQ(texts.mid(2, c.footer.size()), c.footer);
    }
}

// A printer that stops answering once the receipt is open: the receipt is cancelled
// (0A 07), the failure shown, and the outcome says it was not printed.
TEST_P(FiscalReceiptsTest, AReceiptStoppedPartWayIsCancelledOnThePrinter)
{
    for (EpsonReceiptForm form : {EpsonReceiptForm::Invoice, EpsonReceiptForm::PointOfSale}) {
        prompt.clear();
        maker.epson->commands.clear();
        // The printer goes silent after three commands, so the wait before the second item fails
        // while the receipt is open.
        maker.epson->readyForCommands = 3;  // 0A 30, 0A 01, the first item
        printerNumbers("00000122", "00000123");
        EXPECT_EQ(PuntoVenta_if(*dm, printer, request(), form), FiscalReceiptOutcome::Cancelled);
        maker.epson->readyForCommands = -1;
        maker.epson->lastNifAnswers.clear();
        const QList<QStringList>& sent = maker.epson->commands;
        // The fourth command is the cancellation. It is sent although the printer no longer
        // reports ready, for waiting on it again would fail and leave the receipt open.
        ASSERT_EQ(sent.size(), 4);
        EXPECT_EQ(sent.last().first(), QString(QChar(0x0A)) + QChar(0x07));
        EXPECT_EQ(prompt.shown, QStringList{"El comprobante fiscal fue cancelado en la impresora. Revise el siguiente "
                                            "msg: La impresora fiscal no responde."});
    }
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_EQ(count("nif_factura"), 0);
}

TEST_P(FiscalReceiptsTest, APrinterNeverReadySendsNothing)
{
    // Far more "not ready" answers than the wait will ask for, so it has to end by its own limit.
    // Not even the reading of the last number is sent.
    maker.epson->notReadyReads = 1000000;
    try {
        PuntoVenta_if(*dm, printer, request(), EpsonReceiptForm::PointOfSale);
        ADD_FAILURE() << "the wait for ready gives up";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "La impresora fiscal no responde.");
    }
    EXPECT_TRUE(maker.epson->commands.isEmpty());
    EXPECT_EQ(printedFlag(), "N");
}

// The receipt counts as printed only by the printer's own number: a stored number
// that lags behind, or a blank answer, never makes a failed receipt count.
TEST_P(FiscalReceiptsTest, OnlyThePrintersOwnNumberMovingOnRecordsTheReceipt)
{
    struct Case {
        const char* name;
        const char* stored;  // ultimo_nif of the printer
        const char* before;
        const char* after;
        FiscalReceiptOutcome outcome;
    };
    // In the first case the stored 00000100 differs from the 00000122 read afterwards, so
    // comparing those two would wrongly count the receipt as printed. The two readings, 122 and
    // 122, tell that it was not. A blank reading also differs from 00000122, but it proves
    // nothing.
    const Case cases[] = {
        {"unchanged, stored number lagging", "00000100", "00000122", "00000122", FiscalReceiptOutcome::NotRecorded},
        {"blank after a stored number", "00000100", "00000122", "", FiscalReceiptOutcome::NotRecorded},
        {"blank from a new printer", "", "", "", FiscalReceiptOutcome::NotRecorded},
        {"moved on, stored number lagging", "00000100", "00000122", "00000123", FiscalReceiptOutcome::Recorded},
    };
    for (const Case& c : cases) {
        for (EpsonReceiptForm form : {EpsonReceiptForm::Invoice, EpsonReceiptForm::PointOfSale}) {
            SCOPED_TRACE(std::string(c.name) + (form == EpsonReceiptForm::Invoice ? " (invoice)" : " (point of sale)"));
            db().begin();
            // Inserted inside the transaction, so that each round starts without a stored number
            // for this printer.
            insert("ultimo_nif", {"id_impresora", "nif"}, {"IMP-1", c.stored});
            maker.epson->lastNifAnswers.clear();
            printerNumbers(c.before, c.after);
            EXPECT_EQ(PuntoVenta_if(*dm, printer, request(), form), c.outcome);
            const bool recorded = c.outcome == FiscalReceiptOutcome::Recorded;
            EXPECT_EQ(printedFlag(), recorded ? "S" : "N");
            EXPECT_EQ(count("nif_factura"), recorded ? 1 : 0);
            // A recorded receipt brings the lagging number up to the printer's, here 00000123;
            // otherwise the stored one stays as it was.
            EXPECT_EQ(value("SELECT nif FROM ultimo_nif WHERE id_impresora = ?", {"IMP-1"}).toString().trimmed(),
                      recorded ? QString(c.after) : QString(c.stored));
            db().rollback();
        }
    }
}

TEST_P(FiscalReceiptsTest, ANonFiscalCopyThatFailsIsClosedBeforeItsMessage)
{
    insert("nif_factura", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "ncf", "nif", "id_impresora"},
           {"01", "001", "FT", 1001, "E320000000010", "00000100", "IMP-1"});
    // The unknown payment method lets the copy start and fail on the way.
    db().execute("UPDATE facturas_formas_pago SET fpa_codigo = ? WHERE fac_codigo = ?", {"XX", 1001});
    EXPECT_THROW(PuntoVenta_if(*dm, printer, request()), SilentAbort);
    // The close command must be the last one sent. Otherwise the document would stay open on the
    // printer while the user reads the message.
    EXPECT_EQ(maker.epson->commands.last().first(), QString(QChar(0x0E)) + QChar(0x06));
    EXPECT_EQ(prompt.shown, QStringList{"Por favor, revise el siguiente mensaje: Forma de Pago no encontrada. Por "
                                        "favor verifique."});
}

TEST_P(FiscalReceiptsTest, NoFiscalCopyEquivalenceForTheCopiesRefusesTheReceipt)
{
    FiscalReceiptRequest r = request();
    // The fixture maps only 0 copies to fiscal copy characters, so 2 finds none and the receipt is
    // refused before a command is sent.
    r.copies = "2";
    EXPECT_EQ(PuntoVenta_if(*dm, printer, r), FiscalReceiptOutcome::Refused);
    EXPECT_EQ(prompt.shown, QStringList{"El NCF no es valido en relacion a la cantidad de copias!!!"});
    EXPECT_TRUE(maker.epson->commands.isEmpty());
    EXPECT_EQ(printedFlag(), "N");
}

TEST_P(FiscalReceiptsTest, RecordingJoinsTheCallersTransactionAndLeavesItOpen)
{
    printerNumbers("00000199", "00000200");
    db().begin();
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::Recorded);
    // Committing here would take away the caller's chance to undo its own work together with the
    // receipt's rows, which the rollback below relies on.
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is the caller's to end";
    db().rollback();
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_EQ(count("nif_factura"), 0);
}

// Makes every insert into nif_factura fail, as a database error while recording.
void refuseNifRows(Database& db)
{
    if (db.engine() == Engine::PostgreSQL) {
        db.execute("CREATE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'sin espacio'; END; "
                   "$$ LANGUAGE plpgsql");
        db.execute("CREATE TRIGGER refuse_nif BEFORE INSERT ON nif_factura FOR EACH ROW EXECUTE FUNCTION refuse_row()");
    } else {
        db.execute("CREATE TRIGGER refuse_nif BEFORE INSERT ON nif_factura BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
    }
}

TEST_P(FiscalReceiptsTest, ARecordingFailureUndoesTheMarkAndIsShownOnlyOutsideATransaction)
{
    refuseNifRows(db());
    printerNumbers("00000299", "00000300");
    // With no transaction open, the recording runs in one of its own, rolls it back and reports
    // the failure through the outcome and the prompt.
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::RecordFailed);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith("Revise el siguiente msg: ")) << prompt.shown.first().toStdString();
    EXPECT_EQ(printedFlag(), "N") << "the mark goes with the failed NIF row";

    // Inside the caller's transaction nothing is shown: the caller rolls back and shows.
    prompt.clear();
    printerNumbers("00000300", "00000301");
    db().begin();
    try {
        PuntoVenta_if(*dm, printer, request());
        ADD_FAILURE() << "a refusal was expected";
    } catch (const Refusal& refusal) {
        // Here the failure travels as an exception carrying the same text, and the transaction is
        // left open for the caller to end.
        EXPECT_TRUE(refusal.text().startsWith("Revise el siguiente msg: "));
    }
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(FiscalReceiptsTest, VmaxReceiptSendsHundredthsAndRecordsItsNumber)
{
    maker.vmax->nif = "N-77";
    FiscalReceiptRequest r = request();
    // The fixture has no copy characters for 1 copy; the Vmax receipt goes through all the same,
    // unlike the Epson's.
    r.copies = "1";
    EXPECT_TRUE(puntoVenta_ifStar(*dm, printer, r));
    const QStringList& calls = maker.vmax->calls;
    EXPECT_TRUE(calls.contains("AbrirCFC(1|0|0|001|CJ1|E320000000010|Peña Núñez|101000001|)"))
        << calls.join("\n").toStdString();
    // All numbers are hundredths here, the quantity too: 2 is sent as 200, where the Epson gets
    // 2000 in thousandths.
    EXPECT_TRUE(calls.contains("ItemCF(0" + QString(10, '|') + "Café molido 1 lb|200|11800|1800)"));
    EXPECT_TRUE(calls.contains("PagoCF(0|1|35400|||)"));
    EXPECT_TRUE(calls.contains("LineaComentario(ITEM(S) 2)"));
    EXPECT_EQ(printedFlag(), "S");
    EXPECT_EQ(value("SELECT nif FROM nif_factura WHERE fac_codigo = ?", {1001}).toString().trimmed(), "N-77");
}

TEST_P(FiscalReceiptsTest, VmaxControlErrorWritesTheAuditRowAndEndsThePrint)
{
    // Makes ItemCF answer 7, a failure after the receipt has been opened.
    maker.vmax->failures.insert("ItemCF", 7);
    EXPECT_THROW(puntoVenta_ifStar(*dm, printer, request()), SilentAbort);
    // Nothing is shown on screen, so the audit row is the trace that tells which step failed and
    // with which code.
    EXPECT_EQ(value("SELECT comentario FROM proceso_ejecutado WHERE proceso = ?", {"errorimpresionfiscal"}).toString(),
              "Enviando el item (Error:7)");
    EXPECT_FALSE(maker.vmax->calls.contains("CerrarCF()"));
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(FiscalReceiptsTest, DascomReceiptSendsItsCommandTextsAndMarksTheInvoice)
{
    EXPECT_EQ(PuntoVenta_ifdascom(*dm, printer, request()), FiscalReceiptOutcome::Recorded);
    // The literals are split after some escapes because a hex escape takes in all the hex digits
    // that follow: "\xf1a" would be read as one escape, not as F1 and the letter a. Each item
    // begins with ten digits of price and eight of quantity, 118.00 and 2.00 giving 0000011800 and
    // 00000200.
    const QList<QByteArray> expected{
        "iS0Pe\xf1" "a N\xfa\xf1" "ez", "iR0101000001", "FE320000000010", "iF0", "i01Telefono: 809-555-0101",
        "i02Direccion: Calle \xd1 5", "/0", "\"000001180000000200|A1|UND|Caf\xe9 molido 1 lb",
        "\"000001180000000100|A2||Az\xfa" "car crema", "101", "@No. Factura: FT-1001", "199"};
    EXPECT_EQ(maker.dascom->sent, expected);
    EXPECT_EQ(printedFlag(), "S");
    // The DASCOM path sets the invoice's mark but stores no receipt number.
    EXPECT_EQ(count("nif_factura"), 0);
}

// Names, addresses, phones, descriptions and seller names holding printer commands
// (ESC @ resets the printer, ESC p opens the drawer), line ends or tabs reach none of
// the three printers, on the fiscal receipt or the non-fiscal copy: only their
// printable text goes, and a '|' in a DASCOM field becomes a space, so that the item
// command keeps its four fields.
TEST_P(FiscalReceiptsTest, TextsTypedByUsersReachEveryPrinterAsPrintableText)
{
    const QChar esc(0x1B);
    db().execute("UPDATE clientes SET clt_direccion = ?, clt_telefono = ? WHERE clt_codigo = ?",
                 {QString::fromUtf8("Calle Ñ\r\n5"), "809\t555-0101", "C1"});
    db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?",
                 {"CLA|VO" + QString(esc) + "p0", "A1"});
    db().execute("UPDATE vendedores SET ven_nombre = ? WHERE ven_codigo = ?", {QString(esc) + "@Juan\tPerez", "V1"});
    // Built after the updates so that it carries the altered customer and article texts. The two
    // names set below come from the request itself.
    FiscalReceiptRequest r = request();
    r.customerName = QString::fromUtf8("Peña") + esc + QString::fromUtf8("@ Núñez");
    r.sellerName = "Juan\r\nPerez" + QString(esc) + "p";
    // Lists, in visible form, each text that still holds a control character, once per text. An
    // empty list is the pass, and a failure shows the text at fault.
    const auto controls = [](const QStringList& texts) {
        QStringList found;
        for (const QString& text : texts)
            for (const QChar c : text)
                if (c.category() == QChar::Other_Control) {
                    found << Visible(text);
                    break;
                }
        return found;
    };
    // Every data field of the Epson's commands (the first two are its command word and
    // extension, control characters by design).
    const auto epsonFields = [this] {
        QStringList fields;
        for (const QStringList& command : maker.epson->commands)
            fields << command.mid(2);
        return fields;
    };

    printerNumbers("00000122", "00000123");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, r), FiscalReceiptOutcome::Recorded);
    EXPECT_EQ(controls(epsonFields()), QStringList());
    // Removing ESC leaves the @ behind as an ordinary character. It was a printer command only
    // together with the ESC.
    EXPECT_EQ(maker.epson->commandsOf(0x0A, 0x01).value(0).value(7), QString::fromUtf8("Peña@ Núñez"));
    EXPECT_EQ(maker.epson->commandsOf(0x0A, 0x02).value(0).value(11), "CLA|VOp0");

    // Each printer prints the invoice as if it were the first.
    const auto unprinted = [this] {
        db().execute("DELETE FROM nif_factura");
        db().execute("UPDATE facturas SET fac_ind_impresa = 'N' WHERE fac_codigo = ?", {1001});
    };
    unprinted();
    EXPECT_FALSE(puntoVenta_ifStar(*dm, printer, r));
    EXPECT_EQ(controls(maker.vmax->calls), QStringList());
    // Line ends are dropped and not replaced by a blank, so the two names run together.
    EXPECT_TRUE(maker.vmax->calls.contains("LineaComentario(VENDEDOR: JuanPerezp)"));
    // The bar typed in the description is kept for this printer and for the Epson; the DASCOM text
    // below has a blank in its place, because there the bar separates fields.
    EXPECT_TRUE(maker.vmax->calls.contains("ItemCF(0||||||||||CLA|VOp0|200|11800|1800)"))
        << maker.vmax->calls.join("\n").toStdString();

    unprinted();
    EXPECT_EQ(PuntoVenta_ifdascom(*dm, printer, r), FiscalReceiptOutcome::Recorded);
    QStringList dascom;
    for (const QByteArray& command : maker.dascom->sent)
        dascom << FromWindows1252(command);
    EXPECT_EQ(controls(dascom), QStringList());
    EXPECT_EQ(dascom.mid(0, 8),
              QStringList({QString::fromUtf8("iS0Peña@ Núñez"), "iR0101000001", "FE320000000010", "iF0",
                           "i01Telefono: 809555-0101", QString::fromUtf8("i02Direccion: Calle Ñ5"), "/0",
                           "\"000001180000000200|A1|UND|CLA VOp0"}));

    // The non-fiscal copies of an invoice whose receipt was printed.
    insert("nif_factura", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "ncf", "nif", "id_impresora"},
           {"01", "001", "FT", 1001, "E320000000010", "00000100", "IMP-1"});
    // Emptied so that the checks below look at the copies alone.
    maker.epson->commands.clear();
    maker.vmax->calls.clear();
    EXPECT_THROW(PuntoVenta_if(*dm, printer, r), SilentAbort);
    EXPECT_THROW(puntoVenta_ifStar(*dm, printer, r), SilentAbort);
    EXPECT_EQ(controls(epsonFields()), QStringList());
    EXPECT_EQ(controls(maker.vmax->calls), QStringList());
    // The copy takes the seller's name from the vendedores row, "@JuanPerez", whereas the receipt
    // above used the name in the request.
    EXPECT_TRUE(maker.vmax->calls.contains("LineaDNF(Vendedor: @JuanPerez)")) << maker.vmax->calls.join("\n").toStdString();
    EXPECT_TRUE(maker.vmax->calls.contains(QString::fromUtf8("LineaDNF(Calle Ñ5)")));
}

TEST_P(FiscalReceiptsTest, DascomWithoutItsLibraryRefuses)
{
    // The printer object is still there and marked ready, so the missing library has to be noticed
    // when the receipt is asked for.
    maker.dascom->present = false;
    EXPECT_THROW(PuntoVenta_ifdascom(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Libreria tfhkaif.dll para DASCOM NO CARGADA."});
}

// The point of sale's sale: an NCF expiry date, a charge on the first line, a comment
// and a footer of more than 66 characters.
class PointOfSaleEpsonTest : public FiscalReceiptsTest {
protected:
    void SetUp() override
    {
        FiscalReceiptsTest::SetUp();
        // The expiry date of the division is what gives the line "VENCE NCF: 31/12/2027" on the
        // receipt.
        insert("divisiones", {"cia_codigo", "div_codigo", "div_vence_ncf"}, {"01", "D1", QDate(2027, 12, 31)});
        db().execute("UPDATE articulos SET art_referencia = ? WHERE art_codigo = ?", {"REF-9", "A1"});
        db().execute("UPDATE facturas_detalle SET dfa_monto_cargo = ?, dfa_comentario = ? WHERE dfa_item = ?",
                     {"5.00", "Molido fino", 1});
        db().execute("UPDATE tipos_documentos SET tdo_msg_pie_pagina = ? WHERE tdo_codigo = ?",
                     {"Gracias por su compra. Vuelva pronto. Cambios en 30 dias con su factura. Lunes a sabado.",
                      "FT"});
        // Taken last, since the request holds the invoice as loaded at this point. A test that
        // changes rows later has to load r.invoice again.
        r = request();
        // A fixed time keeps the printed text equal to the fixture on each run.
        r.printTime = QTime(14, 5, 9);
    }

    QStringList dnvLines() const
    {
        // Joins each command's word, extension and fields with bars and makes the control
        // characters readable, so that a fixture line stands for one command.
        QStringList lines;
        for (const QStringList& c : maker.epson->commands)
            lines << Visible(c.join(QLatin1Char('|')));
        return lines;
    }

    FiscalReceiptRequest r;
};

TEST_P(PointOfSaleEpsonTest, TheCommandsOfASampleSaleMatchTheFixture)
{
    printerNumbers("00000122", "00000123");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, r, EpsonReceiptForm::PointOfSale), FiscalReceiptOutcome::Recorded);
    EXPECT_EQ(dnvLines(), readFixture("pos-epson-receipt.txt")) << dnvLines().join("\n").toStdString();
    EXPECT_EQ(printedFlag(), "S");
}

TEST_P(PointOfSaleEpsonTest, ItemFieldsTakeNumbersWithoutPointAndCutTexts)
{
    struct Case {
        const char* name;
        double quantity;
        const char* net;
        QString description;
        QStringList fields;  // text field 9, description, quantity, unit price
    };
    const QString thirty = "Cafe molido premium de altura!";  // 30 characters
    // The unit price is net divided by quantity, in hundredths: 15.00 / 2 gives 750 and 2.00 /
    // 0.25 gives 800. The quantity is in thousandths, so 0.25 is sent as 250. The long description
    // is split as 21 and 9 characters, the first part going to text field 9.
    const Case cases[] = {
        {"unit price 7.5", 2, "15.00", "Azucar", {"", "Azucar", "2000", "750"}},
        {"quantity 0.25", 0.25, "2.00", "Azucar", {"", "Azucar", "250", "800"}},
        {"30-character description", 1, "1.00", thirty, {thirty.left(21), thirty.mid(21), "1000", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maker.epson->commands.clear();
        db().begin();
        db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?", {c.description, "A1"});
        // Clears the charge and the comment from SetUp, so that quantity and net amount alone
        // decide the price and text field 9 is free.
        db().execute("UPDATE facturas_detalle SET dfa_cantidad = ?, dfa_neto = ?, dfa_monto_cargo = ?, "
                     "dfa_comentario = ? WHERE dfa_item = ?",
                     {c.quantity, c.net, "0.00", "", 1});
        FiscalReceiptRequest req = r;
        req.invoice = invoice();
        PuntoVenta_if(*dm, printer, req, EpsonReceiptForm::PointOfSale);
        db().rollback();
        const QStringList first = maker.epson->commandsOf(0x0A, 0x02).value(0);
        ASSERT_EQ(first.size(), 15);
        EXPECT_EQ(QStringList({first.at(10), first.at(11), first.at(12), first.at(13)}), c.fields);
    }
}

TEST_P(PointOfSaleEpsonTest, TheCustomerNameIsCutTo34)
{
    const struct {
        // One name longer than the limit and one below it: 40 characters lose the last 6, while 30
        // go out unchanged and without padding.
        QString name;
        QString sent;
    } cases[] = {{QString(40, 'N'), QString(34, 'N')}, {QString(30, 'N'), QString(30, 'N')}};
    for (const auto& c : cases) {
        maker.epson->commands.clear();
        FiscalReceiptRequest req = r;
        req.customerName = c.name;
        PuntoVenta_if(*dm, printer, req, EpsonReceiptForm::PointOfSale);
        EXPECT_EQ(maker.epson->commandsOf(0x0A, 0x01).value(0).value(7), c.sent);
    }
}

TEST_P(PointOfSaleEpsonTest, ACommentOf12LinesWithADiscountFillsTheTextFields)
{
    QStringList comment;
    for (int i = 1; i <= 12; ++i)
        comment << QString("nota %1").arg(i);
    db().execute("UPDATE facturas_detalle SET dfa_comentario = ?, dfa_descuento = ? WHERE dfa_item = ?",
                 {comment.join("\n"), "10.00", 1});
    r.invoice = invoice();
    PuntoVenta_if(*dm, printer, r, EpsonReceiptForm::PointOfSale);
    const QStringList first = maker.epson->commandsOf(0x0A, 0x02).value(0);
    ASSERT_EQ(first.size(), 15);
    // As on the invoice screen, the discount replaces the seventh line. The ninth survives here
    // because the description is short enough to need no part of field 9.
    EXPECT_EQ(first.mid(2, 9), QStringList({"nota 1", "nota 2", "nota 3", "nota 4", "nota 5", "nota 6",
                                            "Descto.  10.00", "nota 8", "nota 9"}));
    // The point of sale describes the item without its reference.
    EXPECT_EQ(first.at(11), "Café molido 1 lb");
}

TEST_P(PointOfSaleEpsonTest, AFooterPrintsItsFirst37LinesBeforeTheNcfExpiry)
{
    // 40 one-character lines fit the 100 characters of the footer column.
    QStringList footer;
    for (const QChar c : QString("abcdefghijklmnopqrstuvwxyz0123456789ABCD"))
        footer << QString(c);
    db().execute("UPDATE tipos_documentos SET tdo_msg_pie_pagina = ? WHERE tdo_codigo = ?", {footer.join("\n"), "FT"});
    r.invoice = invoice();
    PuntoVenta_if(*dm, printer, r, EpsonReceiptForm::PointOfSale);
    QStringList texts;
    for (const QStringList& c : maker.epson->commandsOf(0x0A, 0x12))
        texts << c.value(2);
    // Two payment texts come first, then 37 footer lines, then four closing texts, so the expiry
    // stands at index 39. The last three of the 40 footer lines are left out.
    ASSERT_EQ(texts.size(), 2 + 37 + 4);
    EXPECT_EQ(texts.mid(2, 37), footer.mid(0, 37));
    EXPECT_EQ(texts.at(39), "VENCE NCF: 31/12/2027");
    EXPECT_EQ(texts.at(40), "No. Factura: FT-1001");
}

TEST_P(PointOfSaleEpsonTest, TheNonFiscalCopyMatchesTheFixture)
{
    // The second line gets no tax and a discount, so that the copy shows both special cases; the
    // 10.00 over 4 units appears as 2.50 each.
    db().execute("UPDATE facturas_detalle SET dfa_impuesto = ?, dfa_cantidad = ?, dfa_descuento = ? WHERE dfa_item = ?",
                 {"0.00", 4, "10.00", 2});
    r.invoice = invoice();
    const QStringList lines = NonFiscalCopyLines(*dm, r, NonFiscalCopyStyle::PointOfSale);
    EXPECT_EQ(lines, readFixture("pos-non-fiscal-copy.txt")) << lines.join("\n").toStdString();
    // The item without tax, and 10.00 of discount on 4 units.
    EXPECT_TRUE(lines.contains("             Azúcar crema (ITBIS=Excento)"));
    EXPECT_TRUE(lines.contains("             Descuento       -2.50      -10.00"));
}

// Every style prints the footer message in pieces of 33 characters, none left out.
TEST_P(PointOfSaleEpsonTest, TheFooterPrintsIn33CharacterPiecesOnEveryStyle)
{
    const QString footer = r.invoice.header.text("tdo_msg_pie_pagina");
    const struct {
        NonFiscalCopyStyle style;
        QString margin;
    } cases[] = {{NonFiscalCopyStyle::Epson, QString(13, ' ')},
                 {NonFiscalCopyStyle::Vmax, QString()},
                 {NonFiscalCopyStyle::PointOfSale, QString(13, ' ')}};
    for (const auto& c : cases) {
        const QStringList lines = NonFiscalCopyLines(*dm, r, c.style);
        // Looks for the first piece instead of counting lines, as the styles differ in what comes
        // before the footer. The message has 88 characters, giving pieces of 33, 33 and 22 that
        // may cut through a word.
        const qsizetype at = lines.indexOf(c.margin + footer.left(33));
        ASSERT_GE(at, 0) << lines.join("\n").toStdString();
        EXPECT_EQ(lines.mid(at + 1, 2), QStringList({c.margin + footer.mid(33, 33), c.margin + footer.mid(66, 33)}));
    }
}

TEST_P(PointOfSaleEpsonTest, TheLocationAddressTakesOneLinePer33Characters)
{
    const struct {
        int length;
        int lines;
    } cases[] = {{33, 1}, {34, 2}, {66, 2}, {67, 3}, {99, 3}};
    // Lengths on both sides of each step, the number of lines being the length divided by 33 and
    // rounded up: 66 gives 2 and 67 gives 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QString address;
        for (int i = 0; address.size() < c.length; ++i)
            address += QChar('a' + i % 26);
        db().execute("UPDATE localidades SET loc_direccion = ? WHERE cia_codigo = ?", {address, "01"});
        r.invoice = invoice();
        const QStringList header = NonFiscalCopyPages(*dm, r, NonFiscalCopyStyle::PointOfSale).value(0);
        // The address lines follow the slogan, before the phone.
        EXPECT_EQ(header.indexOf("             " + PadText(' ', "809-555-0100", 0, 33)) - 2, c.lines);
    }
}

TEST_P(PointOfSaleEpsonTest, AnAmountWiderThanItsColumnIsPrintedWhole)
{
    // The amount takes 12 characters with its separators. Cutting it to the column would drop
    // digits and print another amount, so the line may grow instead.
    db().execute("UPDATE facturas_detalle SET dfa_neto = ? WHERE dfa_item = ?", {"1234567.89", 1});
    r.invoice = invoice();
    const QStringList lines = NonFiscalCopyLines(*dm, r, NonFiscalCopyStyle::PointOfSale);
    EXPECT_TRUE(lines.contains("              2.00       118.00 1,234,567.89")) << lines.join("\n").toStdString();
}

TEST_P(PointOfSaleEpsonTest, ASaleOf30LinesBreaksThePageAtItsLastItem)
{
    db().execute("UPDATE facturas_detalle SET dfa_monto_cargo = ?", {"0.00"});
    // Adds 28 lines to the two of the sample sale. With the charges set to zero, each of the 30
    // items takes two printed lines.
    for (int item = 3; item <= 30; ++item)
        addLine(item, "A2", "", 1, "100.00", "118.00", "100.00", "118.00", "18.00");
    r.invoice = invoice();
    const QList<QStringList> pages = NonFiscalCopyPages(*dm, r, NonFiscalCopyStyle::PointOfSale);
    ASSERT_EQ(pages.size(), 2);
    // The header reaches to the column titles and one line beyond them, hence the 2 added to the
    // index.
    const QStringList header = pages.at(1).mid(0, pages.at(1).indexOf("             Cantidad       Precio     Importe") + 2);
    EXPECT_EQ(pages.at(0).mid(0, header.size()), header) << "each page begins with the whole header";
    // Header, 60 lines for the 30 items, and the note that the copy continues. The second page
    // repeats the header and goes straight on to the rule above the totals.
    EXPECT_EQ(pages.at(0).size(), header.size() + 60 + 1);
    EXPECT_EQ(pages.at(0).last(), "             ***CONTINUA EN LA STE PAGINA*** ");
    EXPECT_EQ(pages.at(1).value(header.size()), "             ---------------------------------");

    // Sent through the receipt of an invoice that holds its NIF: one document per page.
    insert("nif_factura", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "ncf", "nif", "id_impresora"},
           {"01", "001", "FT", 1001, "E320000000010", "00000100", "IMP-1"});
    // The point of sale form returns an outcome for the copy, whereas the calls above that name no
    // form end in SilentAbort.
    EXPECT_EQ(PuntoVenta_if(*dm, printer, r, EpsonReceiptForm::PointOfSale), FiscalReceiptOutcome::NonFiscalCopy);
    EXPECT_EQ(maker.epson->commandsOf(0x0E, 0x01).size(), 2);
    EXPECT_EQ(maker.epson->commandsOf(0x0E, 0x06).size(), 2);
    EXPECT_EQ(maker.epson->commandsOf(0x0E, 0x02).size(), pages.at(0).size() + pages.at(1).size());
    EXPECT_TRUE(maker.epson->commandsOf(0x0A, 0x01).isEmpty());
}


QUORBIT_ON_ALL_ENGINES(FiscalReceiptsTest);
// Parameterized tests belong to the fixture they name, so this runs the point of sale tests
// without repeating those of the base class.
QUORBIT_ON_ALL_ENGINES(PointOfSaleEpsonTest);

}  // namespace
}  // namespace quorbit::test
