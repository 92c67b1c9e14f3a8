/*
 * Checks how the VMAX output turns one saved return into calls on the fiscal control, and what it
 * leaves in the database. A test arranges the rows, copies, drawer and printer answers, calls
 * print(), then reads vmax->calls and the tables. The first successful print sends the fiscal note
 * and marks the return, and the next one sends the non-fiscal copy; a control error or a refusal
 * leaves the return unmarked, so it is still at its first print. The text of the copy is also read
 * directly from ReturnVmaxCopyLines, without a printer.
 */
#include "returns/ReturnFiscalVmax.h"

#include "../output/RecordingFiscalPrinter.h"
#include "platform/Errors.h"
#include "returns/ReturnsFixture.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

TEST(ReturnVmaxReceiptType, ReadsTheTypeWhereEachFormOfNcfKeepsIt)
{
    // The 19-character form has its type in characters 10-11, 01 in the first case, and the short
    // forms have it in characters 2-3. B0200000101 tells the two apart: characters 2-3 are 02,
    // which gives 3, while characters 10-11 are 01 and would wrongly give 2.
    const std::vector<std::pair<QString, int>> cases{
        {"A010010010100000001", 2}, {"B0100000123", 2}, {"E310000000001", 2}, {"B0200000101", 3},
        {"E320000000001", 3},       {"", 3},            {"B0400000001", 3},
        // characters 10-11 of a short NCF are sequence digits, not its type
        {"B0200000011", 3},         {"E320000000101", 3},
    };
    for (const auto& [ncf, type] : cases)
        EXPECT_EQ(ReturnVmaxReceiptType(ncf), type) << ncf.toStdString();
}

// The sample's invoice FT 1 (NCF B0100000001 here) returned as DV 15 of two lines:
// 1.5 units of article 0004 for 177.00 with 18 % tax, and one unit of article 0001 at
// 0 % with a tax amount, whose article is at 16 %. The printer id is IMP1.
class ReturnFiscalVmax : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationDescription = "PRINCIPAL";
        dm.AttachMainDatabase(db());
        CreateSampleInvoiceToReturn(db());
        // The FECHA line of the note is expected to show this date, 01/12/2026, not the return's
        // own 15/12/2026; the two must differ for the test to tell them apart.
        db().execute("UPDATE facturas SET fac_ncf = ?, fac_fecha = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {"B0100000001", QDate(2026, 12, 1), "FT", 1});
        db().execute("UPDATE articulos SET art_porciento_itbis = ? WHERE art_codigo = ?", {16, "0001"});
        const QDate day(2026, 12, 15);
        // The subtotal of 842.50 is not the 400.00 that the two lines add up to, so a copy showing
        // 842.50 took it from this row and not from a sum. The net does agree with the lines:
        // 177.00 + 260.00 = 437.00.
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"},           {"loc_codigo", "01"},
                        {"tdo_codigo", "DV"},           {"dev_codigo", 15},
                        {"tdo_codigo_referencia", "FT"}, {"fac_codigo_referencia", 1},
                        {"dev_fecha", day},             {"clt_codigo", "4"},
                        {"ven_codigo", "01"},           {"cpa_codigo", "30"},
                        {"alm_codigo", "01"},           {"dev_concepto", "DEVOLUCION"},
                        {"dev_bruto", 842.50},          {"dev_descuento", 0},
                        {"dev_subtotal", 842.50},       {"dev_impuesto", 37.00},
                        {"dev_neto", 437.00},           {"dev_costo", 0},
                        {"dev_estado", "A"},            {"dev_impresa", "N"},
                        {"dev_entrada_generada", "N"},  {"fpa_codigo", "EF"},
                        {"caj_codigo", "01"},           {"usr_codigo", "ADMIN"},
                        {"usr_codigo_add", "ADMIN"},    {"ncf_codigo", "E34"},
                        {"dev_ncf", "E340000000015"},   {"fac_ncf", "B0100000001"},
                        {"mon_codigo", "DOP"}});
        line(1, "0004", 1.5, 100.0, 150.0, 27.0, 177.0, 18);
        line(2, "0001", 1, 250.0, 250.0, 10.0, 260.0, 0);
        printer.FiscalPrinterId = "IMP1";
        printer.vmax = vmax;
    }

    void line(int item, const char* article, double quantity, double price, double gross, double tax, double net,
              double rate)
    {
        db().insert(BaseTable("devoluciones_ventas_detalle"),
                    Row{{"cia_codigo", "01"},         {"loc_codigo", "01"},      {"tdo_codigo", "DV"},
                        {"dev_codigo", 15},           {"dde_item", item},        {"dde_fecha", QDate(2026, 12, 15)},
                        {"alm_codigo", "01"},         {"tpi_codigo", "01"},      {"art_codigo", article},
                        {"unm_codigo", "UND"},        {"dde_cantidad", quantity}, {"dde_precio", price},
                        {"dde_bruto", gross},         {"dde_descuento", 0},      {"dde_subtotal", gross},
                        {"dde_impuesto", tax},        {"dde_neto", net},         {"dde_costo_unitario", 0},
                        {"dde_costo_total", 0},       {"dde_porciento_itbis", rate}, {"dde_estado", "A"}});
    }

    ReturnPrintData data()
    {
        std::optional<ReturnPrintData> d = qryDatos(dm, "DV", 15);
        EXPECT_TRUE(d.has_value());
        return d ? *d : ReturnPrintData{};
    }

    ReturnPrintRequest request() const
    {
        ReturnPrintRequest r;
        r.documentType = "DV";
        r.numberText = "15";
        r.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
        r.invoiceNcf = "B0100000001";
        r.fiscalPrinterReady = true;
        r.printType = "FISCAL";
        r.fiscalPrinterModel = "STAR";
        return r;
    }

    // Makes a new output and reloads the data at each call, so a second print() sees the
    // dev_impresa left by the first. The copies are read through the callback when the output asks
    // for them, while the drawer travels in the request.
    ReturnFiscalEnd print()
    {
        auto output = MakeReturnVmaxOutput(printer, ReturnVmaxWindowValues{[this] { return copies; }, {}});
        ReturnPrintRequest r = request();
        r.drawer = drawer;
        return output->print(dm, data(), r);
    }

    QString printedMark()
    {
        return db().scalar("SELECT dev_impresa FROM devoluciones_ventas WHERE tdo_codigo = ? AND dev_codigo = ?",
                           {"DV", 15})
            .toString();
    }
    // The table holds the return's number in fac_codigo under the return's own type, so a row of
    // invoice FT 1 would not be counted.
    int nifRows()
    {
        return db().scalar("SELECT COUNT(*) FROM nif_factura WHERE tdo_codigo = ? AND fac_codigo = ?", {"DV", 15}).toInt();
    }
    QStringList auditComments()
    {
        QStringList out;
        for (const Row& r : db().rows("SELECT comentario FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND "
                                      "numero = ?",
                                      {"errorimpresionfiscal", "DV", 15}))
            out << r.text("comentario");
        return out;
    }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : vmax->calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The full call sequence of a successful first print. taxId and seller must be set before the
    // call, since they are built into the text. The fiscal number is read after the last comment
    // line and before CerrarCF, while the note is still open, and the port is closed last.
    QStringList fiscalNote() const
    {
        // Nine empty strings joined with a bar give eight bars: the nine empty fields between the
        // first field of ItemCF and the description.
        QStringList none(9, QString());
        const QString blanks = none.join('|');
        // Quantity, price and rate go out in hundredths, and the price includes tax: 1.5 units for
        // 177.00 are 118.00 each, so 150, 11800 and 1800 for 18 %. ITEM(S) 2 counts the lines, not
        // the 2.5 units.
        return {
            "AbrirPuerto(1)",
            "AbrirCFC(2|2|0|PRINCIPAL|01|E340000000015|EMPRESA CLIENTE DE EJEMPLO, S.R.L.|" + taxId + "|B0100000001)",
            "ItemCF(0|" + blanks + "|CAFE 1 LB (EJEMPLO)|150|11800|1800)",
            "ItemCF(0|" + blanks + "|ARROZ 5 LB (EJEMPLO)|100|26000|1600)",
            "SubtotalCF()",
            "InformacionPago()",
            "InformacionComprobanteFiscal()",
            "InformacionComprobanteFiscal()",
            "LineaComentario(DEVOLUCION No.: DV-15)",
            "LineaComentario(FECHA: 01/12/2026)",
            "LineaComentario(FACTURA AFECTADA: FT-1)",
            "LineaComentario(VENDEDOR: " + seller + ")",
            "LineaComentario(CAJA: 01)",
            "LineaComentario(ITEM(S) 2)",
            "AbrirGaveta(0)",
            "infComprobante_nif",
            "CerrarCF()",
            "CerrarPuerto()",
        };
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    FiscalPrinterSetup printer;
    std::shared_ptr<RecordingVmax> vmax = std::make_shared<RecordingVmax>();
    // Kept as text, like a window field, so that a test can leave it blank or put in a word that
    // is no number.
    QString copies = "2";
    QString drawer;  // the window's drawer field
    QString taxId;
    QString seller;
};

TEST_P(ReturnFiscalVmax, TheFirstPrintSendsTheFiscalNoteAndRecordsItsNumberTheSecondTheCopy)
{
    const Row customer = *db().row("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?", {"01", "4"});
    // The RNC is expected first and the cédula only when the RNC is blank, in both cases without
    // dashes.
    taxId = StripDashes(customer.text("clt_rnc").trimmed().isEmpty() ? customer.text("clt_cedula").trimmed()
                                                                      : customer.text("clt_rnc").trimmed());
    seller = data().header().text("ven_nombre");
    vmax->nif = "00000042";
    EXPECT_EQ(print(), ReturnFiscalEnd::Printed);
    EXPECT_EQ(vmax->calls, fiscalNote());
    EXPECT_EQ(printedMark(), "S");
    EXPECT_EQ(nifRows(), 1);
    EXPECT_EQ(db().scalar("SELECT nif FROM ultimo_nif WHERE id_impresora = ?", {"IMP1"}).toString(), "00000042");
    EXPECT_EQ(db().scalar("SELECT ncf FROM nif_factura WHERE tdo_codigo = ? AND fac_codigo = ?", {"DV", 15}).toString(),
              "E340000000015");
    EXPECT_FALSE(db().inTransaction());

    // With the calls cleared, what follows belongs to the second print alone. The row count stays
    // at 1 because the copy records no fiscal number.
    vmax->calls.clear();
    EXPECT_EQ(print(), ReturnFiscalEnd::Printed);
    EXPECT_EQ(count("AbrirCFC"), 0);
    ASSERT_GE(vmax->calls.size(), 4);
    EXPECT_EQ(vmax->calls.mid(0, 2), QStringList({"AbrirPuerto(1)", "AbrirDNF()"}));
    EXPECT_EQ(vmax->calls.mid(vmax->calls.size() - 2), QStringList({"CerrarDNF()", "CerrarPuerto()"}));
    EXPECT_EQ(nifRows(), 1);
}

// A credit note of a type outside the drawer stores no drawer, though the window asked
// for one: the note and its copy print the drawer the window holds.
TEST_P(ReturnFiscalVmax, TheNotePrintsTheWindowsDrawer)
{
    // The stored drawer is blanked, so the 07 in the output can only have come from the request.
    db().execute("UPDATE devoluciones_ventas SET caj_codigo = ? WHERE tdo_codigo = ? AND dev_codigo = ?",
                 {QString(), "DV", 15});
    drawer = "07";
    print();
    ASSERT_GE(vmax->calls.size(), 2);
    EXPECT_TRUE(vmax->calls[1].startsWith("AbrirCFC(2|2|0|PRINCIPAL|07|")) << vmax->calls[1].toStdString();
    EXPECT_TRUE(vmax->calls.contains("LineaComentario(CAJA: 07)"));
    ReturnPrintRequest r = request();
    r.drawer = drawer;
    EXPECT_TRUE(ReturnVmaxCopyLines(dm, data(), r).contains("Caja: 07"));
}

// A number that came back blank is not recorded, but the note went out: the return
// is marked printed and its next print is the copy, not a second fiscal note.
TEST_P(ReturnFiscalVmax, ABlankNumberIsNeverRecordedAndTheNextPrintIsTheCopy)
{
    vmax->nif = "  ";
    print();
    EXPECT_EQ(count("AbrirCFC"), 1);
    EXPECT_EQ(printedMark(), "S");
    EXPECT_EQ(nifRows(), 0);
    // The trim accepts a stored blank as well; what must not be there is a number.
    EXPECT_EQ(db().scalar("SELECT nif FROM ultimo_nif WHERE id_impresora = ?", {"IMP1"}).toString().trimmed(), "");
    print();
    EXPECT_EQ(count("AbrirCFC"), 1);
    EXPECT_EQ(count("AbrirDNF"), 1);
}

// A control error stops the note: a document already open is cancelled, the port is
// closed, then the audit row names the step; nothing is marked or recorded.
TEST_P(ReturnFiscalVmax, AControlErrorCancelsClosesAndWritesTheAuditRow)
{
    struct Case {
        const char* method;
        int code;
        QString comment;
        bool cancelled;
        bool closed;
    };
    // What has to be undone depends on how far the note got. A failed AbrirPuerto leaves nothing
    // to close, a failed AbrirCFC leaves an open port but no document, and a failed ItemCF or
    // CerrarCF leaves both, so the document is cancelled before the port is closed.
    const std::vector<Case> cases{
        {"AbrirPuerto", 5, "Abriendo puerto (Error:5)", false, false},
        {"AbrirCFC", 2, "Enviando encabezado (Error:2)", false, true},
        {"ItemCF", 3, "Enviando item (Error:3)", true, true},
        {"CerrarCF", 4, "Cerrando comprobante (Error:4)", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The cases share one database and one recorder, so the audit rows, calls and failures of
        // the previous case are cleared first. The return needs no reset: each case must leave it
        // at N, which keeps the next one on the fiscal path.
        db().execute("DELETE FROM proceso_ejecutado WHERE proceso = ?", {"errorimpresionfiscal"});
        vmax->calls.clear();
        vmax->failures.clear();
        vmax->failures[c.method] = c.code;
        vmax->nif = "00000042";
        EXPECT_THROW(print(), SilentAbort);
        EXPECT_EQ(auditComments(), QStringList{c.comment});
        EXPECT_EQ(count("CancelarCF"), c.cancelled ? 1 : 0);
        EXPECT_EQ(count("CerrarPuerto"), c.closed ? 1 : 0);
        if (c.cancelled) {
            EXPECT_LT(vmax->calls.indexOf("CancelarCF()"), vmax->calls.indexOf("CerrarPuerto()"));
        }
        EXPECT_EQ(printedMark(), "N");
        EXPECT_EQ(nifRows(), 0);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_P(ReturnFiscalVmax, NothingIsSentInsideAnOpenTransactionOrWithoutAPrinterId)
{
    {
        // The transaction ends with this block, so the second refusal below comes from the printer
        // id, where a single space counts as none.
        Transaction tx(db());
        EXPECT_THROW(print(), Refusal);
    }
    printer.FiscalPrinterId = " ";
    EXPECT_THROW(print(), Refusal);
    EXPECT_TRUE(vmax->calls.isEmpty());
    EXPECT_EQ(printedMark(), "N");
}

TEST_P(ReturnFiscalVmax, CopiesOrAPriceTheControlCannotTakeAreRefusedBeforeThePortOpens)
{
    copies = "dos";
    EXPECT_THROW(print(), Refusal);
    EXPECT_TRUE(vmax->calls.isEmpty());
    copies = "1";
    db().execute("UPDATE devoluciones_ventas_detalle SET dde_neto = ? WHERE dev_codigo = ? AND dde_item = ?",
                 {30000000.0, 15, 2});
    EXPECT_THROW(print(), Refusal);
    EXPECT_TRUE(vmax->calls.isEmpty());
    EXPECT_EQ(printedMark(), "N");
    db().execute("UPDATE devoluciones_ventas_detalle SET dde_neto = ? WHERE dev_codigo = ? AND dde_item = ?",
                 {260.0, 15, 2});
    // Blank copies are accepted, unlike a word, and go out as 0 in the first field of AbrirCFC.
    // The price had to be put back first.
    copies = "";
    vmax->nif = "1";
    print();
    ASSERT_GE(vmax->calls.size(), 2);
    EXPECT_TRUE(vmax->calls[1].startsWith("AbrirCFC(0|2|0|"));
}

// A walk-in customer of the invoice gives the note its name and cédula, without dashes.
TEST_P(ReturnFiscalVmax, AWalkInCustomerNamesTheNote)
{
    // The row belongs to invoice FT 1, not to the return. Its name takes the place of the
    // customerName in the request, and 001-0000001-1 goes out as 00100000011.
    db().insert(BaseTable("facturas_clientes_contado"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", 1},
                    {"clt_nombres", "JUAN PEREZ"}, {"clt_cedula", "001-0000001-1"}});
    vmax->nif = "7";
    print();
    ASSERT_GE(vmax->calls.size(), 2);
    EXPECT_TRUE(vmax->calls[1].endsWith("|JUAN PEREZ|00100000011|B0100000001)")) << vmax->calls[1].toStdString();
}

TEST_P(ReturnFiscalVmax, TheCopyLinesCarryTheColumnsTotalsAndTheFooterInThreeSlices)
{
    // The column holds 100 characters: three slices of 33 follow each other.
    QString footer;
    // The alphabet repeats every 26 characters, so the slices begin with different letters, A, H
    // and O, and a swapped or repeated slice would show. Three slices cover 99 characters and
    // leave out the 100th.
    for (int i = 0; i < 100; ++i)
        footer += QChar('A' + i % 26);
    db().execute("UPDATE tipos_documentos SET tdo_msg_pie_pagina = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {footer, "01", "DV"});
    const QStringList lines = ReturnVmaxCopyLines(dm, data(), request());
    const QString dashes(33, '-');
    const int columns = int(lines.indexOf("Cantidad       Precio     Importe"));
    ASSERT_GT(columns, 0);
    EXPECT_EQ(lines[columns - 1], dashes);
    EXPECT_EQ(lines[columns + 1], dashes);
    // ITBIS=27 is the tax amount of the line, not its rate of 18 %. The columns show the price
    // before tax, 1.5 x 100.00 = 150.00, where the fiscal note sends 118.00 a unit with tax.
    EXPECT_EQ(lines[columns + 2], "CAFE 1 LB (EJEMPLO) (ITBIS=27)");
    EXPECT_EQ(lines[columns + 3], " 1.50       100.00      150.00");
    EXPECT_TRUE(lines.contains("Articulo(s): ***2***"));
    EXPECT_TRUE(lines.contains("      Total....: DOP$      437.00"));
    EXPECT_TRUE(lines.contains("      Sub Total: DOP$      842.50"));
    EXPECT_TRUE(lines.contains("NCF...: E340000000015"));
    EXPECT_TRUE(lines.contains("NCF AFECTADO: B0100000001"));
    EXPECT_TRUE(lines.contains("Factura devuelta: 1"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({footer.mid(0, 33), footer.mid(33, 33), footer.mid(66, 33)}));
}

// An address of 67 characters prints in three centred lines, the last holding its
// 67th character alone.
TEST_P(ReturnFiscalVmax, TheCopysHeaderPrintsTheWholeAddress)
{
    const QString address = QString(33, 'A') + QString(33, 'B') + "C";
    db().execute("UPDATE localidades SET loc_direccion = ? WHERE cia_codigo = ? AND loc_codigo = ?", {address, "01", "01"});
    db().execute("UPDATE tipos_documentos SET tdo_ind_encabezados = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "DV"});
    const QStringList lines = ReturnVmaxCopyLines(dm, data(), request());
    const int first = int(lines.indexOf(QString(33, 'A')));
    ASSERT_GE(first, 0);
    EXPECT_EQ(lines[first + 1], QString(33, 'B'));
    // The single character is padded on both sides to the full width, 16 + 1 + 16 = 33; the two
    // lines before it fill the width by themselves.
    EXPECT_EQ(lines[first + 2], QString(16, ' ') + "C" + QString(16, ' '));
}

QUORBIT_ON_ALL_ENGINES(ReturnFiscalVmax);

}  // namespace
