#include "returns/ReturnFiscalEpson.h"

#include "../output/RecordingFiscalPrinter.h"
#include "output/FiscalPrinterNumbers.h"
#include "platform/Errors.h"
#include "returns/ReturnsFixture.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample invoice FT 1 and, saved against it, the return DV 1 of one unit (e-NCF
// E340000000007, receipt type E34) on a ready Epson printer "IMP-1". The copy
// equivalence is kept under the NCF types the e-NCF types count as (B04 for B01).
class ReturnFiscalEpson : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        CreateSampleInvoiceToReturn(db());
        const QDate today = db().serverDate();
        {
            Row header = SampleReturnRow("DV", 1, today, "E340000000007");
            header.insert("dev_estado", "A");
            header.insert("usr_codigo", "ANA");
            header.insert("usr_codigo_add", "ANA");
            header.remove("dev_concepto");
            header.remove("dev_entrada_generada");
            db().insert(BaseTable("devoluciones_ventas"), header);
        }
        db().insert(BaseTable("devoluciones_ventas_detalle"),
                    Row{{"cia_codigo", "01"},     {"loc_codigo", "01"},       {"tdo_codigo", "DV"},
                        {"dev_codigo", 1},        {"dde_item", 1},            {"dde_fecha", today},
                        {"alm_codigo", "01"},     {"tpi_codigo", "01"},       {"art_codigo", "0004"},
                        {"unm_codigo", "UND"},    {"dde_cantidad", 1.5},      {"dde_precio", 100},
                        {"dde_bruto", 150},       {"dde_descuento", 0},       {"dde_subtotal", 150},
                        {"dde_impuesto", 27},     {"dde_neto", 177},          {"dde_costo_unitario", 290},
                        {"dde_costo_total", 290}, {"dde_porciento_itbis", 18}, {"dde_estado", "A"}});
        db().insert(BaseTable("equivalencia_impresion_fiscal"),
                    Row{{"cia_codigo", "01"}, {"ncf_codigo", "B04"}, {"cantidad_copia", 0},
                        {"ncf_codigo_referencia", "B01"}, {"chr1", 65}, {"chr2", 66}});
        printer.FiscalPrinterReady = true;
        printer.FiscalPrinterId = "IMP-1";
        printer.epson = epson;
        epson->lastNifAnswers = {"100", "101"};
    }

    ReturnPrintRequest request() const
    {
        ReturnPrintRequest r;
        r.documentType = "DV";
        r.numberText = "1";
        r.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L. CON NOMBRE LARGO";
        r.invoiceNcf = "E310000000001";
        return r;
    }

    ReturnFiscalEnd print(int copies = 9)
    {
        auto output = MakeReturnEpsonOutput(printer, {{}, [copies] { return copies; }}, 50);
        ReturnPrintRequest r = request();
        r.drawer = drawer;
        return output->print(dm, *qryDatos(dm, "DV", 1), r);
    }

    QString stored(const QString& sql) { return db().scalar(sql, {"DV", 1}).toString().trimmed(); }
    QString printedMark()
    {
        return stored("SELECT dev_impresa FROM devoluciones_ventas WHERE tdo_codigo = ? AND dev_codigo = ?");
    }
    int audits()
    {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ?",
                           {"errorimpresionfiscal", "DV"})
            .toInt();
    }

    QString drawer;  // the window's drawer field
    Session s;
    Tfdatamodulo dm{s, prompt};
    std::shared_ptr<RecordingEpson> epson = std::make_shared<RecordingEpson>();
    FiscalPrinterSetup printer;
};

// The credit note goes out field for field (copies "9" read as 0, the E34 return
// finding the B04 equivalence of B01, the name cut to 34, 1.5 units at 118.00 with
// 18 %); the printer's new number marks the return printed and is stored; a second
// print sends nothing and leaves the report to print.
TEST_P(ReturnFiscalEpson, TheNoteGoesOutOnceAndIsRecorded)
{
    ASSERT_EQ(print(), ReturnFiscalEnd::Printed);
    
    QStringList sent;
    for (const QStringList& c : epson->commands)
        sent << Visible(c.join(QLatin1Char('|')));
    EXPECT_EQ(sent, QStringList({
                        "<0A>0|<00><00>",
                        "<0A><01>|AB|||01|01|E340000000007|EMPRESA CLIENTE DE EJEMPLO, S.R.L.||E310000000001",
                        "<0A><02>|<00><00>||||||||||" + epson->commandsOf(0x0A, 0x02).value(0).value(11) +
                            "|1500|11800|1800",
                        "<0A><03>|<00><00>",
                        "<0A><04>|<00>||0",
                        "<0A><05>|<00><00>|1|46610|" + epson->commandsOf(0x0A, 0x05).value(0).value(4) + "||",
                        "<0A><12>|<00><00>|No. NC: DV-1",
                        "<0A><06>|<00><01>||||||",
                        "<0A>0|<00><00>",
                    }));
    EXPECT_EQ(printedMark(), "S");
    EXPECT_EQ(stored("SELECT nif FROM nif_factura WHERE tdo_codigo = ? AND fac_codigo = ?"), "101");

    epson->commands.clear();
    EXPECT_EQ(print(), ReturnFiscalEnd::ReportInstead);
    EXPECT_TRUE(epson->commands.isEmpty());
}

// A credit note of a type outside the drawer stores no drawer, though the window asked
// for one: the note's drawer field is the window's.
TEST_P(ReturnFiscalEpson, TheNoteCarriesTheWindowsDrawer)
{
    db().execute("UPDATE devoluciones_ventas SET caj_codigo = ? WHERE tdo_codigo = ? AND dev_codigo = ?",
                 {QString(), "DV", 1});
    drawer = "05";
    ASSERT_EQ(print(), ReturnFiscalEnd::Printed);
    const QStringList header = epson->commandsOf(0x0A, 0x01).value(0);
    EXPECT_EQ(header.value(5), "05") << header.join('|').toStdString();
}

// A printer whose number does not move records nothing.
TEST_P(ReturnFiscalEpson, AnUnchangedNumberMarksNothing)
{
    epson->lastNifAnswers = {"100", "100"};
    EXPECT_EQ(print(), ReturnFiscalEnd::Printed);
    EXPECT_EQ(printedMark(), "N");
}

// A printer that stops answering after the note opened: the note is cancelled, the
// message shown with its audit row, nothing marked; one that never answers gets nothing.
TEST_P(ReturnFiscalEpson, APrinterThatStopsAnsweringIsCancelledAndWrittenDown)
{
    for (const int ready : {3, 0}) {
        SCOPED_TRACE(ready);
        epson->commands.clear();
        epson->readyForCommands = ready;
        const int before = audits();
        EXPECT_THROW(print(), SilentAbort);
        EXPECT_EQ(audits(), before + 1);
        EXPECT_EQ(printedMark(), "N");
        const bool opened = !epson->commandsOf(0x0A, 0x01).isEmpty();
        EXPECT_EQ(opened, ready > 0);
        EXPECT_EQ(!epson->commandsOf(0x0A, 0x07).isEmpty(), opened);
        EXPECT_FALSE(epson->calls.contains("closePort"));
    }
}

// No equivalence for the receipt type and copies: the copies' message and nothing sent.
TEST_P(ReturnFiscalEpson, NoEquivalenceSendsNothing)
{
    db().execute("DELETE FROM equivalencia_impresion_fiscal WHERE cia_codigo = ?", {"01"});
    EXPECT_THROW(print(0), SilentAbort);
    EXPECT_TRUE(epson->commands.isEmpty());
    EXPECT_TRUE(prompt.shown.contains("El NCF no es valido en relacion a la cantidad de copias!!!"));
}

// Nothing goes to the printer while a transaction is open: the refusal travels to
// the caller, who rolls back before it is shown.
TEST_P(ReturnFiscalEpson, NothingIsSentInsideAnOpenTransaction)
{
    Transaction tx(db());
    try {
        print();
        ADD_FAILURE() << "refused";
    } catch (const Refusal& e) {
        EXPECT_TRUE(e.text().startsWith("STOP!!! No se puede imprimir mientras hay una transacción abierta."));
    }
    EXPECT_TRUE(epson->commands.isEmpty());
    EXPECT_TRUE(epson->calls.isEmpty());
}

// A return with the printer's number stored gets no second note; a receipt type the
// company does not have is refused with nothing sent.
TEST_P(ReturnFiscalEpson, ANumberedReturnOrAnUnknownTypeSendsNothing)
{
    InsNIF(db(), "01", "01", "DV", "E340000000007", "77", "IMP-1", 1);
    EXPECT_EQ(print(), ReturnFiscalEnd::ReportInstead);
    db().execute("DELETE FROM nif_factura WHERE tdo_codigo = ?", {"DV"});
    db().execute("UPDATE devoluciones_ventas SET ncf_codigo = ? WHERE tdo_codigo = ?", {"E99", "DV"});
    EXPECT_THROW(print(), SilentAbort);
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Comprobante Fiscal no encontrado.");
    EXPECT_TRUE(epson->commands.isEmpty());
}

// The copies and the invoice's NCF choose the row; a row under the stored types comes
// before the one of the NCF types they count as; copies above 7 read as 0.
TEST_P(ReturnFiscalEpson, TheCopyEquivalenceFollowsTheCopiesAndTheInvoicesType)
{
    db().insert(BaseTable("equivalencia_impresion_fiscal"),
                Row{{"cia_codigo", "01"}, {"ncf_codigo", "E34"}, {"cantidad_copia", 2},
                    {"ncf_codigo_referencia", "E31"}, {"chr1", 67}, {"chr2", 68}});
    const struct Case {
        int copies;
        const char* invoiceNcf;
        int chr1;  // -1: no row
    } cases[] = {{0, "E310000000001", 65}, {9, "B0100000001", 65}, {2, "E310000000001", 67},
                 {0, "E320000000001", -1}, {2, "B0100000001", -1}};
    for (const Case& c : cases) {
        const auto chars = ReturnCopyChars(dm, "E34", c.copies, c.invoiceNcf);
        EXPECT_EQ(chars ? chars->chr1 : -1, c.chr1) << c.copies << " " << c.invoiceNcf;
    }
}

TEST(ReturnFiscalEpsonTypes, AnENcfTypeCountsAsTheNcfTypeItReplaces)
{
    for (const auto& [in, out] : {std::pair{"E31", "B01"}, {"E32", "B02"}, {"E34", "B04"}, {"B04", "B04"}, {"", ""}})
        EXPECT_EQ(CountsAsNcfType(in), out) << in;
}

QUORBIT_ON_ALL_ENGINES(ReturnFiscalEpson);

}  // namespace
