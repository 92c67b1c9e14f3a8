/*
 * Prints a saved return and a saved credit note through the fiscal outputs and compares what
 * reaches the printer with recorded files. SetUp stores both documents for each test; a check
 * loads one with data(), pairs it with request(), prints it through an output made over the shared
 * printer setup, then compares the recorder's calls, or the bytes in a port file, with the
 * fixture. The dev_impresa column carries state from one print to the next: it starts at N, a
 * successful print turns it to S, and a later VMAX print of the same return gives the copy.
 */
#include "returns/ReturnFiscalDascom.h"
#include "returns/ReturnFiscalEpson.h"
#include "returns/ReturnFiscalVmax.h"

#include "../output/RecordingFiscalPrinter.h"
#include "output/FiscalPrinterLine.h"
#include "returns/ReturnsFixture.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

QByteArray fixtureBytes(const QString& name)
{
    QFile fixture(QStringLiteral(QUORBIT_TESTS_DIR "/returns/fixtures/") + name);
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly)) << name.toStdString();
    return fixture.readAll();
}

QStringList fixtureLines(const QString& name)
{
    // A file that ends in a newline splits into one empty string too many: two lines give three
    // parts. Only that last part is dropped, so blank lines inside a fixture still count in the
    // comparison.
    QStringList lines = QString::fromUtf8(fixtureBytes(name)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The sample invoice FT 1 (NCF B0100000001, of 01/12/2026) and, saved against it:
// the return DV 15 (e-NCF E340000000015) of two lines, 1.5 units of article 0004 at
// 100.00 with 18 % (net 177.00) and 2 units of article 0001 at 1,250.50 with 18 %
// (net 2,951.18); and the credit note NC 7 (e-NCF E340000000007, its stored invoice
// NCF the e-NCF E310000000001) of one unit of the credit-note article at 395.00 with
// 18 % (net 466.10). The copy equivalence of B04 against B01 with no copies gives the
// characters "A" and "B".
class ReturnFiscalFixtures : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationDescription = "PRINCIPAL";
        dm.AttachMainDatabase(db());
        // Watching starts before the sample rows are written. TearDown reads what was noted, so a
        // prompt shown while a transaction is open fails the test even when the printed output is
        // right.
        prompt.watch(db());
        CreateSampleInvoiceToReturn(db());
        db().execute("UPDATE facturas SET fac_ncf = ?, fac_fecha = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {"B0100000001", QDate(2026, 12, 1), "FT", 1});
        // The header totals are the sums of the two lines below: gross 150.00 + 2501.00 = 2651.00,
        // tax 27.00 + 450.18 = 477.18, net 177.00 + 2951.18 = 3128.18. Nothing here computes them,
        // so a changed line needs a changed header.
        document("DV", 15, "E340000000015", "B0100000001", "2651.00", "477.18", "3128.18");
        line("DV", 15, 1, "0004", 1.5, 100.0, "150.00", "27.00", "177.00");
        line("DV", 15, 2, "0001", 2, 1250.50, "2501.00", "450.18", "2951.18");
        document("NC", 7, "E340000000007", "E310000000001", "395.00", "71.10", "466.10");
        line("NC", 7, 1, "NC", 1, 395.0, "395.00", "71.10", "466.10");
        db().insert(BaseTable("equivalencia_impresion_fiscal"),
                    Row{{"cia_codigo", "01"}, {"ncf_codigo", "B04"}, {"cantidad_copia", 0},
                        {"ncf_codigo_referencia", "B01"}, {"chr1", 65}, {"chr2", 66}});
        printer.FiscalPrinterReady = true;
        printer.FiscalPrinterId = "IMP1";
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // Writes the header row alone, without a discount, so the gross serves as the subtotal too.
    // Amounts come as decimal text for Money::parse, which keeps figures such as 3128.18 out of
    // double literals.
    void document(const QString& type, qint64 number, const QString& ncf, const QString& invoiceNcf,
                  const char* gross, const char* tax, const char* net)
    {
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"},           {"loc_codigo", "01"},
                        {"tdo_codigo", type},           {"dev_codigo", number},
                        {"tdo_codigo_referencia", "FT"}, {"fac_codigo_referencia", 1},
                        {"dev_fecha", QDate(2026, 12, 15)}, {"clt_codigo", "4"},
                        {"ven_codigo", "01"},           {"cpa_codigo", "30"},
                        {"alm_codigo", "01"},           {"dev_concepto", "DEVOLUCION"},
                        {"dev_bruto", Money::parse(gross).toVariant()}, {"dev_descuento", 0},
                        {"dev_subtotal", Money::parse(gross).toVariant()},
                        {"dev_impuesto", Money::parse(tax).toVariant()},
                        {"dev_neto", Money::parse(net).toVariant()}, {"dev_costo", 0},
                        {"dev_estado", "A"},            {"dev_impresa", "N"},
                        {"dev_entrada_generada", "N"},  {"fpa_codigo", "EF"},
                        {"caj_codigo", "01"},           {"usr_codigo", "ADMIN"},
                        {"usr_codigo_add", "ADMIN"},    {"ncf_codigo", "E34"},
                        {"dev_ncf", ncf},               {"fac_ncf", invoiceNcf},
                        {"mon_codigo", "DOP"}});
    }

    // Stores one detail row at a fixed 18 % and without a discount. The amounts are not checked
    // against each other, so the caller must pass ones that agree.
    void line(const QString& type, qint64 number, int item, const char* article, double quantity, double price,
              const char* gross, const char* tax, const char* net)
    {
        db().insert(BaseTable("devoluciones_ventas_detalle"),
                    Row{{"cia_codigo", "01"},     {"loc_codigo", "01"},      {"tdo_codigo", type},
                        {"dev_codigo", number},   {"dde_item", item},        {"dde_fecha", QDate(2026, 12, 15)},
                        {"alm_codigo", "01"},     {"tpi_codigo", "01"},      {"art_codigo", article},
                        {"unm_codigo", "UND"},    {"dde_cantidad", quantity}, {"dde_precio", price},
                        {"dde_bruto", Money::parse(gross).toVariant()},     {"dde_descuento", 0},
                        {"dde_subtotal", Money::parse(gross).toVariant()},
                        {"dde_impuesto", Money::parse(tax).toVariant()},
                        {"dde_neto", Money::parse(net).toVariant()},        {"dde_costo_unitario", 0},
                        {"dde_costo_total", 0},   {"dde_porciento_itbis", 18}, {"dde_estado", "A"}});
    }

    // Reads the document again at each call, so a print that follows another sees the mark the
    // first one left. If nothing is found the expectation fails and an empty value is returned,
    // which lets the test run on without reading an empty optional.
    ReturnPrintData data(const QString& type, qint64 number)
    {
        const std::optional<ReturnPrintData> d = qryDatos(dm, type, number);
        EXPECT_TRUE(d.has_value());
        return d.value_or(ReturnPrintData{});
    }

    ReturnPrintRequest request(const QString& type, qint64 number) const
    {
        ReturnPrintRequest r;
        r.documentType = type;
        r.numberText = QString::number(number);
        r.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
        // Has to agree with the fac_ncf that SetUp stored for the same document: the B01 number
        // for the return, the e-NCF for the credit note.
        r.invoiceNcf = type == "DV" ? "B0100000001" : "E310000000001";
        r.fiscalPrinterReady = true;
        r.printType = "FISCAL";
        return r;
    }

    std::unique_ptr<ReturnFiscalOutput> epsonOutput()
    {
        return MakeReturnEpsonOutput(printer, {[] { return QStringLiteral("101-01010-1"); }, [] { return 0; }},
                                     50);
    }
    std::unique_ptr<ReturnFiscalOutput> vmaxOutput() { return MakeReturnVmaxOutput(printer); }
    std::unique_ptr<ReturnFiscalOutput> dascomOutput()
    {
        return MakeReturnDascomOutput(printer, [] { return QStringLiteral("101-01010-1"); });
    }

    // Asks the database, because the data handed to the output was loaded before the print and
    // would still show N.
    QString printedMark(const QString& type, qint64 number)
    {
        return db().scalar("SELECT dev_impresa FROM devoluciones_ventas WHERE tdo_codigo = ? AND dev_codigo = ?",
                           {type, number})
            .toString();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    FiscalPrinterSetup printer;
};

struct Document {
    const char* type;
    qint64 number;
    const char* fixture;
};

// The Epson note of each document, command for command and field for field (the
// printer's last number read before and after it included).
TEST_P(ReturnFiscalFixtures, TheEpsonNotesMatchTheirFixtures)
{
    for (const Document& d : {Document{"DV", 15, "epson-return-DV-15.txt"},
                              Document{"NC", 7, "epson-credit-note-NC-7.txt"}}) {
        SCOPED_TRACE(d.fixture);
        auto epson = std::make_shared<RecordingEpson>();
        epson->lastNifAnswers = {"100", "101"};
        printer.epson = epson;
        EXPECT_EQ(epsonOutput()->print(dm, data(d.type, d.number), request(d.type, d.number)),
                  ReturnFiscalEnd::Printed);
        QStringList sent;
        // One command becomes one fixture line: its fields are joined with a bar and passed
        // through Visible, so the fixture has to be kept in that same form.
        for (const QStringList& c : epson->commands)
            sent << Visible(c.join(QLatin1Char('|')));
        EXPECT_EQ(sent, fixtureLines(d.fixture)) << sent.join("\n").toStdString();
        EXPECT_EQ(printedMark(d.type, d.number), "S");
    }
}

// The VMAX fiscal document of each document call for call; the return's second
// print is its non-fiscal copy, line for line.
TEST_P(ReturnFiscalFixtures, TheVmaxNotesAndTheCopyMatchTheirFixtures)
{
    db().execute("UPDATE companias SET cia_descripcion = ?, cia_slogan = ?, cia_rnc = ? WHERE cia_codigo = ?",
                 {"QUORBIT DE EJEMPLO, S.R.L.", "SIEMPRE CONTIGO", "101000001", "01"});
    db().execute("UPDATE localidades SET loc_direccion = ?, loc_telefono = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                 {"AV. PRINCIPAL NO. 1, SANTO DOMINGO", "809-555-0000", "01", "01"});
    db().execute("UPDATE tipos_documentos SET tdo_ind_encabezados = ?, tdo_ind_ncf = ?, tdo_msg_pie_pagina = ? "
                 "WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "S", "GRACIAS POR SU COMPRA", "01", "DV"});
    for (const Document& d : {Document{"DV", 15, "vmax-return-DV-15.txt"},
                              Document{"NC", 7, "vmax-credit-note-NC-7.txt"}}) {
        SCOPED_TRACE(d.fixture);
        auto vmax = std::make_shared<RecordingVmax>();
        vmax->nif = "00000042";
        printer.vmax = vmax;
        EXPECT_EQ(vmaxOutput()->print(dm, data(d.type, d.number), request(d.type, d.number)),
                  ReturnFiscalEnd::Printed);
        EXPECT_EQ(vmax->calls, fixtureLines(d.fixture)) << vmax->calls.join("\n").toStdString();
        EXPECT_EQ(printedMark(d.type, d.number), "S");
    }

    // The loop has left DV 15 marked S, which sends this print down the copy path, so it has to
    // stay after the loop. The new recorder holds the copy's calls alone.
    auto vmax = std::make_shared<RecordingVmax>();
    printer.vmax = vmax;
    EXPECT_EQ(vmaxOutput()->print(dm, data("DV", 15), request("DV", 15)), ReturnFiscalEnd::Printed);
    EXPECT_EQ(vmax->calls, fixtureLines("vmax-copy-DV-15.txt")) << vmax->calls.join("\n").toStdString();
}

// What the line-protocol printers write to their port for the return, byte for byte:
// without a reply channel every call answers success.
TEST_P(ReturnFiscalFixtures, TheLineProtocolBytesMatchTheirFixtures)
{
    struct Kind {
        const char* name;
        const char* fixture;
    };
    for (const Kind& k : {Kind{"Epson", "line-epson-return-DV-15.txt"}, Kind{"VMAX", "line-vmax-return-DV-15.txt"},
                          Kind{"DASCOM", "line-dascom-return-DV-15.txt"}}) {
        SCOPED_TRACE(k.name);
        // Each printer has to make a first print, so the mark and the stored number of the
        // previous pass are removed. Without this the VMAX pass would find the S left by the Epson
        // one and write the copy instead of the note.
        db().execute("UPDATE devoluciones_ventas SET dev_impresa = ? WHERE tdo_codigo = ?", {"N", "DV"});
        db().execute("DELETE FROM nif_factura WHERE tdo_codigo = ?", {"DV"});
        // A directory for each pass gives each printer a port file of its own, so no bytes of the
        // previous printer come before its output.
        QTemporaryDir dir;
        const QString port = dir.filePath("port");
        LineFiscalPrinterMaker maker(port, QString());
        std::unique_ptr<ReturnFiscalOutput> output;
        // k.name is a plain char pointer, and == on it would compare addresses; QByteArray
        // compares the text. In each branch the driver goes into printer before the output is made
        // over it.
        if (QByteArray(k.name) == "Epson") {
            printer.epson = maker.makeEpson();
            output = epsonOutput();
        } else if (QByteArray(k.name) == "VMAX") {
            printer.vmax = maker.makeVmax();
            output = vmaxOutput();
        } else {
            printer.dascom = maker.loadDascom();
            output = dascomOutput();
        }
        EXPECT_EQ(output->print(dm, data("DV", 15), request("DV", 15)), ReturnFiscalEnd::Printed);
        // The file is read while the maker and the output are still alive, so a driver must have
        // its bytes in the file by the time print returns, not when it is destroyed.
        QFile written(port);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_EQ(bytes, fixtureBytes(k.fixture)) << bytes.toStdString();
    }
}

// TEST_P bodies run only once their fixture is instantiated, which happens here; each run of a
// test goes through SetUp again.
QUORBIT_ON_ALL_ENGINES(ReturnFiscalFixtures);

}  // namespace
