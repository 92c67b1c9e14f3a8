#include "returns/ReturnFiscalDascom.h"

#include "output/DascomCommands.h"

#include "output/FiscalPrinterNumbers.h"
#include "output/RecordingFiscalPrinter.h"
#include "platform/Errors.h"
#include "returns/ReturnsFixture.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QFile>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample company with its invoice FT 120 (NCF B0100000001), and saved against it
// the return DV 15 of two lines with its e-NCF E340000000015, already posted (the
// fiscal output runs after the print has posted and issued). The DASCOM printer the
// window opened is a recording one.
class ReturnFiscalDascom : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        CreateSampleInvoiceToReturn(db());
        db().execute("UPDATE facturas SET fac_codigo = ?, fac_ncf = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {120, "B0100000001", "FT", 1});
        db().execute("UPDATE facturas_detalle SET fac_codigo = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {120, "FT", 1});
        saveDocument("DV", 15, "E340000000015", "B0100000001");
        addLine("DV", 15, 2, 1250.50, 2);
        printer.FiscalPrinterReady = true;
        printer.FiscalPrinterId = "DAS01";
        printer.kind = FiscalPrinterKind::Dascom;
        printer.dascom = dascom;
        output = MakeReturnDascomOutput(printer, [this] { return rnc; });
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void saveDocument(const QString& type, qint64 number, const QString& ncf, const QString& invoiceNcf)
    {
        const QDate today = db().serverDate();
        {
            Row header = SampleReturnRow(type, number, today, ncf);
            header.insert("fac_codigo_referencia", 120);
            header.insert("dev_concepto", "DEVUELVE");
            header.insert("dev_estado", "A");
            header.insert("fac_ncf", invoiceNcf);
            db().insert(BaseTable("devoluciones_ventas"), header);
        }
        if (type == "DV")
            addLine(type, number, 1, 395, 1);
    }

    void addLine(const QString& type, qint64 number, int item, double price, double quantity,
                 const QString& article = "0004")
    {
        db().insert(BaseTable("devoluciones_ventas_detalle"),
                    Row{{"cia_codigo", "01"},         {"loc_codigo", "01"},          {"tdo_codigo", type},
                        {"dev_codigo", number},       {"dde_item", item},            {"dde_fecha", db().serverDate()},
                        {"alm_codigo", "01"},         {"tpi_codigo", "01"},          {"art_codigo", article},
                        {"unm_codigo", "UND"},        {"dde_cantidad", quantity},    {"dde_precio", price},
                        {"dde_bruto", price},         {"dde_descuento", 0},          {"dde_subtotal", price},
                        {"dde_impuesto", 0},          {"dde_neto", price},           {"dde_costo_unitario", 290},
                        {"dde_costo_total", 290},     {"dde_porciento_itbis", 18},   {"dde_estado", "A"}});
    }

    ReturnPrintData data(const QString& type = "DV", qint64 number = 15)
    {
        const std::optional<ReturnPrintData> d = qryDatos(dm, type, number);
        EXPECT_TRUE(d.has_value());
        return d.value_or(ReturnPrintData{});
    }

    ReturnPrintRequest request() const
    {
        ReturnPrintRequest r;
        r.documentType = "DV";
        r.numberText = "15";
        r.customerName = "  EMPRESA CLIENTE DE EJEMPLO, S.R.L.  ";
        r.fiscalPrinterReady = true;
        r.printType = "FISCAL";
        r.fiscalPrinterModel = "DASCOM";
        return r;
    }

    QStringList sent() const
    {
        QStringList texts;
        for (const QByteArray& command : dascom->sent)
            texts << QString::fromLatin1(command);
        return texts;
    }

    QString printed(const QString& type = "DV", qint64 number = 15)
    {
        return db().scalar("SELECT dev_impresa FROM devoluciones_ventas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                           "tdo_codigo = ? AND dev_codigo = ?",
                           {"01", "01", type, number})
            .toString();
    }

    QString refusal(const ReturnPrintData& d)
    {
        try {
            output->print(dm, d, request());
        } catch (const UserError& e) {
            return e.text();
        }
        return {};
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QString rnc;
    std::shared_ptr<RecordingDascom> dascom = std::make_shared<RecordingDascom>();
    FiscalPrinterSetup printer;
    std::unique_ptr<ReturnFiscalOutput> output;
};

QByteArray fixtureBytes(const char* name)
{
    QFile fixture(QStringLiteral(QUORBIT_TESTS_DIR "/returns/fixtures/") + name);
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly)) << name;
    return fixture.readAll();
}

// The credit note of the two-line return goes out command for command as the
// fixture file holds it, byte for byte, and marks the return printed.
TEST_P(ReturnFiscalDascom, TheCreditNoteSendsTheFixturesCommandsAndMarksTheReturnPrinted)
{
    rnc = "101-01010-1";
    EXPECT_EQ(output->print(dm, data(), request()), ReturnFiscalEnd::Printed);
    QByteArray bytes;
    for (const QByteArray& command : dascom->sent)
        bytes += command + '\n';
    EXPECT_EQ(bytes, fixtureBytes("dascom-return-DV-15.txt"));
    EXPECT_EQ(printed(), "S");
    EXPECT_FALSE(db().inTransaction());
}

// A name or description holding printer commands (ESC @ resets the printer, ESC p
// opens the drawer), a line end or a '|' goes out as its printable text, the '|' as a
// space: the item command keeps its four fields.
TEST_P(ReturnFiscalDascom, TextsGoOutAsPrintableTextWithoutFieldSeparators)
{
    const QChar esc(0x1B);
    db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?",
                 {"CAFE|1 LB" + QString(esc) + "p0\r\n", "0004"});
    ReturnPrintRequest r = request();
    r.customerName = "EMPRESA" + QString(esc) + "@\tCLIENTE";
    EXPECT_EQ(output->print(dm, data(), r), ReturnFiscalEnd::Printed);
    const QStringList commands = sent();
    ASSERT_EQ(commands.size(), 12);
    for (const QString& command : commands)
        for (const QChar c : command)
            EXPECT_NE(c.category(), QChar::Other_Control) << Visible(command).toStdString();
    EXPECT_EQ(commands.at(0), "iS0EMPRESA@CLIENTE");
    EXPECT_EQ(commands.at(7), "\"000003950000000100|0004|UND|CAFE 1 LBp0");
}

// A credit note (its single line of the credit-note article) against the invoice's
// e-NCF goes out as its fixture file holds it.
TEST_P(ReturnFiscalDascom, ACreditNoteSendsItsFixturesCommands)
{
    saveDocument("NC", 7, "E340000000007", "E310000000001");
    addLine("NC", 7, 1, 466.10, 1, "NC");
    EXPECT_EQ(output->print(dm, data("NC", 7), request()), ReturnFiscalEnd::Printed);
    QByteArray bytes;
    for (const QByteArray& command : dascom->sent)
        bytes += command + '\n';
    EXPECT_EQ(bytes, fixtureBytes("dascom-credit-note-NC-7.txt"));
    EXPECT_EQ(printed("NC", 7), "S");
    EXPECT_EQ(printed(), "N");
}

// Through the print of the returns window: the first "Imprimir" sends the note and
// no report; the second prints the report and sends nothing.
TEST_P(ReturnFiscalDascom, PrintingTwiceSendsOneNoteThenTheReport)
{
    ReturnPrintRequest r = request();
    r.issueEcf = false;
    r.invoiceNcf = "B0100000001";
    QList<ReportDocument> reports;
    ReturnPrintHooks hooks;
    hooks.fiscalOutput = [this](FiscalPrinterKind kind) -> ReturnFiscalOutput* {
        return kind == FiscalPrinterKind::Dascom ? output.get() : nullptr;
    };
    hooks.outputReport = [&reports](const ReportDocument& doc) { reports << doc; };

    ReturnPrintResult first = PrintReturn(dm, SalesReturnKind(), r, hooks);
    EXPECT_EQ(first.end, ReturnPrintEnd::Fiscal);
    EXPECT_EQ(dascom->sent.size(), 12);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(printed(), "S");

    ReturnPrintResult second = PrintReturn(dm, SalesReturnKind(), r, hooks);
    EXPECT_EQ(second.end, ReturnPrintEnd::Printed);
    EXPECT_EQ(dascom->sent.size(), 12);
    EXPECT_EQ(reports.size(), 1);
}

// Price and quantity go as their hundredths padded with zeros to 10 and 8 digits;
// one that does not fit is refused before the first command.
TEST_P(ReturnFiscalDascom, PriceAndQuantityArePaddedOrRefusedBeforeAnythingGoesOut)
{
    const QStringList commands = ReturnDascomCommands(dm, data(), "X", QString());
    ASSERT_EQ(commands.size(), 12);
    EXPECT_TRUE(commands[8].startsWith("\"000012505000000200|0004|UND|")) << commands[8].toStdString();
    EXPECT_TRUE(commands[7].startsWith("\"000003950000000100|")) << commands[7].toStdString();

    struct Case {
        const char* column;
        double value;
        const char* begins;
    };
    for (const Case& c : {Case{"dde_precio", 100000000.00, "El precio 100,000,000.00"},
                          Case{"dde_cantidad", 1000000, "La cantidad 1000000.00"}}) {
        SCOPED_TRACE(c.column);
        db().execute(QStringLiteral("UPDATE devoluciones_ventas_detalle SET %1 = ? WHERE dde_item = ?").arg(c.column),
                     {c.value, 2});
        dascom->sent.clear();
        EXPECT_TRUE(refusal(data()).startsWith(c.begins)) << refusal(data()).toStdString();
        EXPECT_TRUE(dascom->sent.isEmpty());
        EXPECT_EQ(printed(), "N");
        db().execute("UPDATE devoluciones_ventas_detalle SET dde_precio = ?, dde_cantidad = ? WHERE dde_item = ?",
                     {1250.50, 2, 2});
    }
}

// "/2" for an invoice NCF of the B01 series, "/3" for anything else, an e-NCF E31
// included: the kind of the invoice's own receipt ("/1" against "/0"), so an invoice
// and its credit note go out as the same kind.
TEST(ReturnDascomReceiptKind, OnlyB01IsTheInvoiceKind)
{
    const std::pair<const char*, const char*> cases[] = {
        {"B0100000001", "/2"},   {"E310000000001", "/3"},        {"", "/3"},
        {"A010010010100000001", "/3"}, {"B0200000101", "/3"}, {"E320000000001", "/3"},
        {"E340000000001", "/3"}, {"A010010010B0100000001", "/2"},
    };
    for (const auto& [ncf, kind] : cases) {
        EXPECT_EQ(ReturnDascomReceiptKind(ncf), kind) << ncf;
        EXPECT_EQ(DascomTaxCreditSeries(ncf), QString(kind) == "/2") << ncf;
    }
}

// A command the printer does not take ends the list there, names it and marks nothing;
// the next print sends the whole note.
TEST_P(ReturnFiscalDascom, ACommandNotTakenStopsTheNoteAndMarksNothing)
{
    dascom->answers.insert(7, {0, 12});
    const QString text = refusal(data());
    EXPECT_TRUE(text.contains("\"000003950000000100|0004|UND|")) << text.toStdString();
    EXPECT_TRUE(text.contains("error 12")) << text.toStdString();
    EXPECT_EQ(dascom->sent.size(), 8);
    EXPECT_EQ(printed(), "N");
    EXPECT_FALSE(db().inTransaction());

    dascom->answers.clear();
    dascom->sent.clear();
    EXPECT_EQ(output->print(dm, data(), request()), ReturnFiscalEnd::Printed);
    EXPECT_EQ(dascom->sent.size(), 12);
}

// A return printed once, or holding its printer number, gets no second note: the
// report prints instead.
TEST_P(ReturnFiscalDascom, ASecondPrintSendsNoSecondNote)
{
    EXPECT_EQ(output->print(dm, data(), request()), ReturnFiscalEnd::Printed);
    EXPECT_EQ(dascom->sent.size(), 12);
    EXPECT_EQ(output->print(dm, data(), request()), ReturnFiscalEnd::ReportInstead);
    EXPECT_EQ(dascom->sent.size(), 12);

    db().execute("UPDATE devoluciones_ventas SET dev_impresa = ? WHERE dev_codigo = ?", {"N", 15});
    InsNIF(db(), "01", "01", "DV", "E340000000015", "00000042", "DAS01", 15);
    dascom->sent.clear();
    EXPECT_EQ(output->print(dm, data(), request()), ReturnFiscalEnd::ReportInstead);
    EXPECT_TRUE(dascom->sent.isEmpty());
    EXPECT_EQ(printed(), "N");
}

// A return carries a 13-character e-NCF: its class is its stored ncf_codigo, so it
// prints. An unknown or blank stored type is refused with nothing sent.
TEST_P(ReturnFiscalDascom, TheClassIsTheStoredReceiptType)
{
    EXPECT_EQ(output->print(dm, data(), request()), ReturnFiscalEnd::Printed);

    db().execute("UPDATE devoluciones_ventas SET dev_impresa = ?, ncf_codigo = ? WHERE dev_codigo = ?",
                 {"N", "Z99", 15});
    dascom->sent.clear();
    EXPECT_THROW(output->print(dm, data(), request()), SilentAbort);
    EXPECT_TRUE(prompt.shown.contains("Comprobante Fiscal no encontrado."));
    EXPECT_TRUE(dascom->sent.isEmpty());
    EXPECT_EQ(printed(), "N");

    db().execute("UPDATE devoluciones_ventas SET ncf_codigo = ? WHERE dev_codigo = ?", {"", 15});
    EXPECT_EQ(refusal(data()), "Comprobante Fiscal no encontrado.");
    EXPECT_TRUE(dascom->sent.isEmpty());
}

// Nothing goes out inside an open transaction or without the library's SendCmd.
TEST_P(ReturnFiscalDascom, AnOpenTransactionOrAMissingLibrarySendsNothing)
{
    const ReturnPrintData d = data();
    {
        Transaction tx(db());
        EXPECT_TRUE(refusal(d).startsWith("STOP!!! No se puede imprimir mientras hay una transacción abierta."));
    }
    dascom->entryPoints.removeAll("SendCmd");
    EXPECT_EQ(refusal(d), "STOP!!! Libreria tfhkaif.dll para DASCOM NO CARGADA.");
    EXPECT_TRUE(dascom->sent.isEmpty());
    EXPECT_EQ(printed(), "N");
}

// The buyer: the shown name trimmed and cut to 34, the shown RNC; the invoice's
// walk-in data give name, address and phone, and their cédula when no RNC is shown.
// Without them the phone and address commands carry only their labels.
TEST_P(ReturnFiscalDascom, TheBuyerComesFromTheWindowAndTheWalkInData)
{
    QStringList c = ReturnDascomCommands(dm, data(), QString(40, QLatin1Char('N')) + "  ", "131-00000-1");
    EXPECT_EQ(c.mid(0, 7), QStringList({"iS0" + QString(34, QLatin1Char('N')), "iR0131-00000-1", "FE340000000015",
                                        "iF0B0100000001", "i01Telefono: ", "i02Direccion: ", "/2"}));
    EXPECT_EQ(c.mid(9), QStringList({"101", "@No. NC: DV-15   Aplicado a: FT-120", "199"}));

    db().insert(BaseTable("facturas_clientes_contado"),
                Row{{"cia_codigo", "01"},         {"loc_codigo", "01"},         {"tdo_codigo", "FT"},
                    {"fac_codigo", 120},          {"clt_nombres", " JUAN PEREZ "}, {"clt_cedula", "001-0000001-1"},
                    {"clt_direccion", "C/ DUARTE 1"}, {"clt_telefono", "809-555-0101"}});
    c = ReturnDascomCommands(dm, data(), "EMPRESA", QString());
    EXPECT_EQ(c.mid(0, 6), QStringList({"iS0JUAN PEREZ", "iR0001-0000001-1", "FE340000000015", "iF0B0100000001",
                                        "i01Telefono: 809-555-0101", "i02Direccion: C/ DUARTE 1"}));
    c = ReturnDascomCommands(dm, data(), "EMPRESA", "131-00000-1");
    EXPECT_EQ(c[1], "iR0131-00000-1");
}

QUORBIT_ON_ALL_ENGINES(ReturnFiscalDascom);

}  // namespace
