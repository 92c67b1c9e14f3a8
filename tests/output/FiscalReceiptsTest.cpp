#include "output/FiscalPrinterNumbers.h"
#include "output/FiscalReceipts.h"
#include "output/PrintFixture.h"
#include "output/RecordingFiscalPrinter.h"

#include <QRegularExpression>

namespace quorbit::test {
namespace {

// The invoice FT 1001 and a ready printer "IMP-1" of each kind.
class FiscalReceiptsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        prompt.watch(db());
        insert("equivalencia_impresion_fiscal", {"cia_codigo", "ncf_codigo", "cantidad_copia", "chr1", "chr2"},
               {"01", "E32", 0, 65, 66});
        printer.FiscalPrinterReady = true;
        printer.FiscalPrinterId = "IMP-1";
        printer.epson = maker.epson;
        printer.vmax = maker.vmax;
        printer.dascom = maker.dascom;
    }

    FiscalReceiptRequest request()
    {
        FiscalReceiptRequest r;
        r.invoice = invoice();
        r.customerName = "Peña Núñez";
        r.documentTypeText = "FT";
        r.numberText = "1001";
        r.drawerCode = "CJ1";
        r.copies = "0";
        r.dateText = "15/03/2026";
        r.sellerName = "Juan Pérez";
        return r;
    }

    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }

    RecordingPrinterMaker maker;
    FiscalPrinterSetup printer;
};

TEST_P(FiscalReceiptsTest, EpsonReceiptIsRecordedWhenThePrinterNumberMovesOn)
{
    maker.epson->lastNifAnswers.push_back("00000123");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::Recorded);

    const RecordingEpson& e = *maker.epson;
    const QStringList open = e.commandsOf(0x0A, 0x01).value(0);
    ASSERT_EQ(open.size(), 10);
    EXPECT_EQ(open.at(1), QString("AB"));  // the fiscal copy characters 65, 66
    EXPECT_EQ(open.mid(2), QStringList({"", "", "001", "CJ1", "E320000000010", "Peña Núñez", "101000001", ""}));
    const auto items = e.commandsOf(0x0A, 0x02);
    ASSERT_EQ(items.size(), 2);
    // 9 text fields, description, quantity with 3 decimals, unit price, rate: no points.
    EXPECT_EQ(items.at(0).mid(11), QStringList({"Café molido 1 lb", "2000", "11800", "1800"}));
    EXPECT_EQ(e.commandsOf(0x0A, 0x05).value(0).mid(2), QStringList({"1", "35400", "", "", ""}));
    const auto texts = e.commandsOf(0x0A, 0x12);
    EXPECT_EQ(texts.last().last(), "Caja: CJ1  Cajero: ANA");
    EXPECT_EQ(e.commandsOf(0x0A, 0x06).size(), 1);

    EXPECT_EQ(printedFlag(), "S");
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
    EXPECT_EQ(first.at(6), "Descto.  10.00");
    EXPECT_EQ(first.at(7), "nota 8");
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
    EXPECT_EQ(payments.at(0).at(3), "6001");
    EXPECT_EQ(payments.at(1).at(3), "4001");
    EXPECT_EQ(maker.epson->commandsOf(0x0A, 0x02).at(0).at(13), "3334");
}

TEST_P(FiscalReceiptsTest, EpsonReceiptWritesNothingWhenThePrinterNumberDidNotMove)
{
    insert("ultimo_nif", {"id_impresora", "nif"}, {"IMP-1", "00000122 "});
    maker.epson->lastNifAnswers.push_back("00000122");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::NotRecorded);
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_EQ(count("nif_factura"), 0);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(FiscalReceiptsTest, MissingPrinterIdRefusesEveryKindBeforeAnythingIsSentOrRead)
{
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
    insert("nif_factura", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "ncf", "nif", "id_impresora"},
           {"01", "001", "FT", 1001, "E320000000010", "00000100", "IMP-1"});
    EXPECT_THROW(PuntoVenta_if(*dm, printer, request()), SilentAbort);
    const RecordingEpson& e = *maker.epson;
    EXPECT_TRUE(e.commandsOf(0x0A, 0x01).isEmpty());
    EXPECT_EQ(e.commandsOf(0x0E, 0x01).size(), 1);
    const auto close = e.commandsOf(0x0E, 0x06);
    ASSERT_EQ(close.size(), 1);
    EXPECT_EQ(close.first().at(1), QString(QChar(0)) + QChar(1));
    const auto lines = e.commandsOf(0x0E, 0x02);
    QStringList printed;
    for (const QStringList& l : lines)
        printed << l.value(2);
    EXPECT_TRUE(printed.contains("             NCF...: E320000000010")) << printed.join("\n").toStdString();
    EXPECT_TRUE(printed.contains("             RNC...: 101-00000-1"));
    EXPECT_TRUE(printed.contains("             Vendedor: Juan Pérez"));

    EXPECT_THROW(puntoVenta_ifStar(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(maker.vmax->calls.first(), "AbrirPuerto(1)");
    EXPECT_EQ(maker.vmax->calls.at(1), "AbrirDNF()");
    EXPECT_TRUE(maker.vmax->calls.contains("LineaDNF(NCF...: E320000000010)"));
    EXPECT_TRUE(maker.vmax->calls.filter(QRegularExpression("^AbrirCFC")).isEmpty());
    EXPECT_EQ(maker.vmax->calls.mid(maker.vmax->calls.size() - 2), QStringList({"CerrarDNF()", "CerrarPuerto()"}));
    EXPECT_EQ(printedFlag(), "N");
}

// The non-fiscal copy of the re-issue screen looks a missing seller up without a
// message; the standard screen's shows it. Both print the line without a name.
TEST_P(FiscalReceiptsTest, TheReissueCopyLooksTheSellerUpSilently)
{
    db().execute("UPDATE facturas SET ven_codigo = ? WHERE fac_codigo = ?", {"V9", 1001});
    for (bool reissue : {false, true}) {
        SCOPED_TRACE(reissue ? "re-issue" : "standard");
        prompt.clear();
        FiscalReceiptRequest r = request();
        r.sellerLookupMessage = !reissue;
        const QStringList lines = NonFiscalCopyLines(*dm, r, NonFiscalCopyStyle::Epson);
        EXPECT_TRUE(lines.contains("             Vendedor: ")) << lines.join("\n").toStdString();
        EXPECT_EQ(prompt.contains("Vendedor no encontrado. Por favor verifique."), !reissue);
    }
}

TEST_P(FiscalReceiptsTest, AReceiptStoppedPartWayIsCancelledOnThePrinter)
{
    db().execute("UPDATE facturas_formas_pago SET fpa_codigo = ? WHERE fac_codigo = ?", {"XX", 1001});
    try {
        PuntoVenta_if(*dm, printer, request());
        ADD_FAILURE() << "a missing payment method ends the receipt";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Forma de Pago no encontrada. Por favor verifique.");
    }
    const QList<QStringList>& sent = maker.epson->commands;
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().first(), QString(QChar(0x0A)) + QChar(0x07));
    EXPECT_TRUE(maker.epson->commandsOf(0x0A, 0x06).isEmpty());
    EXPECT_EQ(printedFlag(), "N");
}

TEST_P(FiscalReceiptsTest, ANonFiscalCopyThatFailsIsClosedBeforeItsMessage)
{
    insert("nif_factura", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "ncf", "nif", "id_impresora"},
           {"01", "001", "FT", 1001, "E320000000010", "00000100", "IMP-1"});
    db().execute("UPDATE facturas_formas_pago SET fpa_codigo = ? WHERE fac_codigo = ?", {"XX", 1001});
    EXPECT_THROW(PuntoVenta_if(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(maker.epson->commands.last().first(), QString(QChar(0x0E)) + QChar(0x06));
    EXPECT_EQ(prompt.shown, QStringList{"Por favor, revise el siguiente mensaje: Forma de Pago no encontrada. Por "
                                        "favor verifique."});
}

TEST_P(FiscalReceiptsTest, NoFiscalCopyEquivalenceForTheCopiesRefusesTheReceipt)
{
    FiscalReceiptRequest r = request();
    r.copies = "2";
    EXPECT_EQ(PuntoVenta_if(*dm, printer, r), FiscalReceiptOutcome::Refused);
    EXPECT_EQ(prompt.shown, QStringList{"El NCF no es valido en relacion a la cantidad de copias!!!"});
    EXPECT_TRUE(maker.epson->commands.isEmpty());
    EXPECT_EQ(printedFlag(), "N");
}

TEST_P(FiscalReceiptsTest, RecordingJoinsTheCallersTransactionAndLeavesItOpen)
{
    maker.epson->lastNifAnswers.push_back("00000200");
    db().begin();
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::Recorded);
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
    maker.epson->lastNifAnswers.push_back("00000300");
    EXPECT_EQ(PuntoVenta_if(*dm, printer, request()), FiscalReceiptOutcome::RecordFailed);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith("Revise el siguiente msg: ")) << prompt.shown.first().toStdString();
    EXPECT_EQ(printedFlag(), "N") << "the mark goes with the failed NIF row";

    // Inside the caller's transaction nothing is shown: the caller rolls back and shows.
    prompt.clear();
    maker.epson->lastNifAnswers.push_back("00000301");
    db().begin();
    try {
        PuntoVenta_if(*dm, printer, request());
        ADD_FAILURE() << "a refusal was expected";
    } catch (const Refusal& refusal) {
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
    r.copies = "1";
    EXPECT_TRUE(puntoVenta_ifStar(*dm, printer, r));
    const QStringList& calls = maker.vmax->calls;
    EXPECT_TRUE(calls.contains("AbrirCFC(1|0|0|001|CJ1|E320000000010|Peña Núñez|101000001|)"))
        << calls.join("\n").toStdString();
    EXPECT_TRUE(calls.contains("ItemCF(0" + QString(10, '|') + "Café molido 1 lb|200|11800|1800)"));
    EXPECT_TRUE(calls.contains("PagoCF(0|1|35400|||)"));
    EXPECT_TRUE(calls.contains("LineaComentario(ITEM(S) 2)"));
    EXPECT_EQ(printedFlag(), "S");
    EXPECT_EQ(value("SELECT nif FROM nif_factura WHERE fac_codigo = ?", {1001}).toString().trimmed(), "N-77");
}

TEST_P(FiscalReceiptsTest, VmaxControlErrorWritesTheAuditRowAndEndsThePrint)
{
    maker.vmax->failures.insert("ItemCF", 7);
    EXPECT_THROW(puntoVenta_ifStar(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(value("SELECT comentario FROM proceso_ejecutado WHERE proceso = ?", {"errorimpresionfiscal"}).toString(),
              "Enviando el item (Error:7)");
    EXPECT_FALSE(maker.vmax->calls.contains("CerrarCF()"));
    EXPECT_EQ(printedFlag(), "N");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(FiscalReceiptsTest, DascomReceiptSendsItsCommandTextsAndMarksTheInvoice)
{
    EXPECT_EQ(PuntoVenta_ifdascom(*dm, printer, request()), FiscalReceiptOutcome::Recorded);
    const QList<QByteArray> expected{
        "iS0Pe\xf1" "a N\xfa\xf1" "ez", "iR0101000001", "FE320000000010", "iF0", "i01Telefono: 809-555-0101",
        "i02Direccion: Calle \xd1 5", "/0", "\"000001180000000200|A1|UND|Caf\xe9 molido 1 lb",
        "\"000001180000000100|A2||Az\xfa" "car crema", "101", "@No. Factura: FT-1001", "199"};
    EXPECT_EQ(maker.dascom->sent, expected);
    EXPECT_EQ(printedFlag(), "S");
    EXPECT_EQ(count("nif_factura"), 0);
}

TEST_P(FiscalReceiptsTest, DascomWithoutItsLibraryRefuses)
{
    maker.dascom->present = false;
    EXPECT_THROW(PuntoVenta_ifdascom(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Libreria tfhkaif.dll para DASCOM NO CARGADA."});
}

QUORBIT_ON_ALL_ENGINES(FiscalReceiptsTest);

}  // namespace
}  // namespace quorbit::test
