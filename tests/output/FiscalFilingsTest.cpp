#include "output/FiscalFilingsFixture.h"
#include "output/ReportLayout.h"
#include "platform/Errors.h"

#include <array>
#include <functional>

namespace quorbit::test {
namespace {

class FiscalFilings : public FiscalFilingsFixture {};

TEST_P(FiscalFilings, The607OfThreeDocumentsMatchesItsBytes)
{
    threeDocuments();
    const FiscalFilingResult result = Get607(ctx(), may());
    EXPECT_EQ(result.lines, 3);
    EXPECT_EQ(QDir::fromNativeSeparators(result.path), home.filePath("documentos/607-202405"));
    EXPECT_EQ(result.message, "Reporte generado correctamente: " + QDir::toNativeSeparators(result.path));
    EXPECT_EQ(bytesOf("607-202405"),
              lines({"607|131234567|202405|3",
                     "101010101|1|B0100000123||01|20240515||10000.00|1800.00||||||||||11800.00||||",
                     "00112345678|2|E310000000045||01|20240518||5000.00|900.00|||||||||||5900.00|||",
                     "101010101|1|B0400000007|B0100000123|01|20240520||1000.00|180.00||||||||||||||"}));
}

TEST_P(FiscalFilings, The607OfAMonthMatchesItsBytes)
{
    threeDocuments();
    restOfMonth();
    const FiscalFilingResult result = Get607(ctx(), may());
    const QByteArray expected = lines({
        "607|131234567|202405|10",
        // cash and card; the RNC typed with dashes, in digits
        "00112345678|2|B0100000124||01|20240503||5000.00|900.00||||||||3000.00||2900.00||||",
        // financed: the down payment by its method, the rest on credit
        "101010101|1|E310000000046||01|20240510||10000.00|1800.00||||||||1800.00|||10000.00|||",
        // in dollars at 58.50
        "101010101|1|B0100000125||01|20240512||5850.00|1053.00||||||||||6903.00||||",
        "101010101|1|B0100000123||01|20240515||10000.00|1800.00||||||||||11800.00||||",
        "00112345678|2|E310000000045||01|20240518||5000.00|900.00|||||||||||5900.00|||",
        "101010101|1|B0400000007|B0100000123|01|20240520||1000.00|180.00||||||||||||||",
        // the consumer receipt of 250,000.00 with its walk-in buyer's cédula; the one
        // of 249,999.99 is summarised
        "40223456781|2|E320000000128||01|20240522||211864.41|38135.59||||||||250000.00||||||",
        "101010101|1|E340000000003|E310000000046|01|20240525||2000.00|360.00||||||||||||||",
        "101010101|1|E340000000004|B0100000099|01|20240526||500.00|90.00||||||||||||||",
        "101010101|1|B0400000009|B0100000123|01|20240528||300.00|0.00||||||||||||||",
    });
    EXPECT_EQ(bytesOf("607-202405"), expected);
    EXPECT_EQ(result.lines, 10);
    for (const QByteArray& line : expected.split('\n').mid(1)) {
        if (line.isEmpty())
            continue;
        EXPECT_EQ(line.count('|'), 22) << line.constData();
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
    }
    EXPECT_TRUE(result.message.contains("Facturas de consumo menores de 250,000.00 (no detalladas): 1; monto "
                                        "211,864.40; ITBIS 38,135.59."))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains("Efectivo: 249,999.99")) << result.message.toStdString();
}

// The buyer's identification: a walk-in buyer's cédula first, then the customer's
// RNC or cédula; a return and a note on account take the identification of the
// invoice they modify, also when they name another customer (here the walk-in
// customer "1", who has no identification of its own).
TEST_P(FiscalFilings, EachLineCarriesTheBuyersIdentification)
{
    // A walk-in sale whose customer code is a registered customer's: the walk-in
    // buyer's cédula wins.
    invoice({"FC", 140, QDate(2024, 5, 6), "E32", "E320000000140", "1", "254237.29", "45762.71"});
    walkIn("FC", 140, "00100000027");
    invoice({"FC", 141, QDate(2024, 5, 7), "E31", "E310000000141", "C1", "1000.00", "180.00"});
    walkIn("FC", 141, "402-2345678-1");
    invoice({"FT", 142, QDate(2024, 5, 8), "E31", "E310000000142", "R2", "1000.00", "180.00"});
    creditDocument("DV", 5, QDate(2024, 5, 9), "E34", "E340000000005", "FC", 140, "E320000000140", "100.00", "18.00",
                   "1");
    creditDocument("DV", 6, QDate(2024, 5, 10), "E34", "E340000000006", "FT", 142, "E310000000142", "100.00", "18.00",
                   "1");
    noteOnAccount(11, QDate(2024, 5, 11), "B0400000011", "1", "50.00", "FC", 140, "E320000000140");
    noteOnAccount(12, QDate(2024, 5, 12), "B0400000012", "1", "50.00", "FT", 142, "E310000000142");
    // A return whose invoice is not found keeps its own customer's.
    creditDocument("DV", 7, QDate(2024, 5, 13), "E34", "E340000000007", "FC", 999, "E320000000999", "100.00", "18.00");
    Get607(ctx(), may());
    struct Case {
        const char* ncf;
        const char* id;
        const char* kind;
    } cases[] = {
        {"E320000000140", "00100000027", "2"}, {"E310000000141", "40223456781", "2"},
        {"E310000000142", "00112345678", "2"}, {"E340000000005", "00100000027", "2"},
        {"E340000000006", "00112345678", "2"}, {"B0400000011", "00100000027", "2"},
        {"B0400000012", "00112345678", "2"},   {"E340000000007", "101010101", "1"},
    };
    QMap<QByteArray, QList<QByteArray>> fields;
    for (const QByteArray& line : bytesOf("607-202405").split('\n').mid(1))
        if (!line.isEmpty())
            fields.insert(line.split('|').at(2), line.split('|'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ncf);
        ASSERT_TRUE(fields.contains(c.ncf));
        EXPECT_EQ(fields[c.ncf].at(0), c.id);
        EXPECT_EQ(fields[c.ncf].at(1), c.kind);
    }
}

// A number of an older series is filed with its 11 characters; one stored with 10
// digits behind its type, the first two zeros, as notes on account were once
// numbered, is filed in that form, as is such a number it modifies.
TEST_P(FiscalFilings, AnOlderSeriesNumberIsFiledWithElevenCharacters)
{
    threeDocuments();
    noteOnAccount(10, QDate(2024, 5, 29), "B040000000010", "R1", "100.00", "FC", 123, "B010000000123");
    Get607(ctx(), may());
    const QList<QByteArray> lines = bytesOf("607-202405").split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.at(4), "101010101|1|B0400000010|B0100000123|01|20240529||100.00|0.00||||||||||||||\r");
}

// A stored number that is not of its series' form (it would break the file's fields
// or lines) stops the run naming its document, and nothing is written.
TEST_P(FiscalFilings, AMalformedStoredNumberIsRefusedAndNothingWritten)
{
    threeDocuments();
    const QString rule = QStringLiteral(" no es válido: un NCF de la serie B lleva 11 caracteres y un e-NCF (serie E) "
                                        "13, solo letras y dígitos. No se generó el archivo.");
    struct Case {
        const char* name;
        const char* table;  // the row whose number is broken, by its key column
        const char* column;
        const char* keyColumn;
        qint64 key;
        QString number;
        bool voided;  // the invoice is voided and a 608 is run, else a 607
        QString message;
    } cases[] = {
        {"a field separator in an invoice's number", "facturas", "fac_ncf", "fac_codigo", 123, "B01|0000123", false,
         "El comprobante fiscal \"B01|0000123\" del documento FC 123 de la localidad 01" + rule},
        {"a line break in a credit note's number", "devoluciones_ventas", "dev_ncf", "dev_codigo", 7,
         "B04000\r\n0007", false,
         "El comprobante fiscal \"B04000\\r\\n0007\" del documento NC 7 de la localidad 01" + rule},
        {"a line feed ending the number a credit note modifies", "devoluciones_ventas", "fac_ncf", "dev_codigo", 7,
         "B0100000123\n", false,
         "El comprobante modificado \"B0100000123\\n\" del documento NC 7 de la localidad 01" + rule},
        {"an e-NCF of 11 characters", "facturas", "fac_ncf", "fac_codigo", 45, "E3100000045", false,
         "El comprobante fiscal \"E3100000045\" del documento FT 45 de la localidad 01" + rule},
        {"an older series' number of 13 characters that are not two extra zeros", "facturas", "fac_ncf", "fac_codigo",
         123, "B011200000123", false,
         "El comprobante fiscal \"B011200000123\" del documento FC 123 de la localidad 01" + rule},
        {"a carriage return in a voided invoice's number", "facturas", "fac_ncf", "fac_codigo", 45,
         "E3100\r00000045", true,
         "El comprobante fiscal \"E3100\\r00000045\" del documento FT 45 de la localidad 01" + rule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        db().execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(c.table, c.column, c.keyColumn),
                     {c.number, c.key});
        if (c.voided)
            db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ?", {"R", c.key});
        FiscalFilingRequest r = may();
        r.cancellationType = "01";
        try {
            if (c.voided)
                Get608(ctx(), r);
            else
                Get607(ctx(), r);
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_TRUE(QDir(home.filePath("documentos")).entryList(QDir::Files).isEmpty());
        scenario.rollback();
    }
}

// What narrows the 607: the class, and the memo's location codes (blank lines
// skipped, a code with a quote bound as any other).
TEST_P(FiscalFilings, The607TakesTheClassAndTheLocations)
{
    threeDocuments();
    invoice({"FC", 200, QDate(2024, 5, 16), "B01", "B0100000200", "R1", "100.00", "18.00", "A", "DOP", 1, "02"});
    invoice({"FC", 201, QDate(2024, 5, 17), "B01", "B0100000201", "R1", "100.00", "18.00", "A", "DOP", 1, "X'Y"});
    struct Case {
        const char* name;
        QString cls;
        QStringList locations;
        QList<QByteArray> numbers;
    } cases[] = {
        {"every class and location", {}, {}, {"B0100000123", "B0100000200", "B0100000201", "E310000000045", "B0400000007"}},
        {"class B01", "B01", {}, {"B0100000123", "B0100000200", "B0100000201"}},
        {"two codes and blank lines", {}, {"", "01", "  ", "X'Y"}, {"B0100000123", "B0100000201", "E310000000045", "B0400000007"}},
    };
    for (const Case& c : cases) {
        FiscalFilingRequest r = may(c.locations);
        r.documentClass = c.cls;
        Get607(ctx(), r);
        QList<QByteArray> numbers;
        for (const QByteArray& line : bytesOf("607-202405").split('\n').mid(1))
            if (!line.isEmpty())
                numbers << line.split('|').at(2);
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

// A currency whose rate is stored only against the peso (pesos per unit of it is not
// what mon_tasa holds then) converts by dividing, as the e-CF converts it.
TEST_P(FiscalFilings, AnInverselyQuotedCurrencyConvertsAsTheEcfDoes)
{
    db().insert(BaseTable("monedas"), Row{{"mon_codigo", "EUR"}, {"mon_descripcion", "EURO"}});
    db().insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2024, 1, 1)},
                                                       {"mon_codigo", "DOP"},
                                                       {"mon_codigo_base", "EUR"},
                                                       {"mon_tasa", 0.016}});
    invoice({"FC", 131, QDate(2024, 5, 14), "B01", "B0100000131", "R1", "100.00", "18.00", "A", "EUR", 0.016});
    payment("FC", 131, 1, "TC", "118.00", "EUR", 0.016);
    Get607(ctx(), may());
    EXPECT_EQ(bytesOf("607-202405"),
              lines({"607|131234567|202405|1",
                     "101010101|1|B0100000131||01|20240514||6250.00|1125.00||||||||||7375.00||||"}));
}

// A company RNC typed with dashes is filed as its digits.
TEST_P(FiscalFilings, TheCompanyRncIsFiledAsDigits)
{
    threeDocuments();
    db().execute("UPDATE companias SET cia_rnc = ? WHERE cia_codigo = ?", {"001-1234567-8", "01"});
    Get607(ctx(), may());
    EXPECT_TRUE(bytesOf("607-202405").startsWith("607|00112345678|202405|3\r\n"));
}

TEST_P(FiscalFilings, The608FilesTheVoidedInvoicesWithTheChosenType)
{
    threeDocuments();
    restOfMonth();
    invoice({"FT", 5, QDate(2024, 5, 15), "E31", "E310000000005", "R1", "100.00", "18.00", "R"});
    invoice({"FC", 129, QDate(2024, 5, 30), "B01", "B0100000129", "R1", "100.00", "18.00", "R"});
    // Voided in June: not this month's.
    invoice({"FC", 130, QDate(2024, 6, 1), "B01", "B0100000130", "R1", "100.00", "18.00", "R"});
    FiscalFilingRequest r = may();
    r.cancellationType = "04";
    const FiscalFilingResult result = Get608(ctx(), r);
    EXPECT_EQ(QDir::fromNativeSeparators(result.path), home.filePath("documentos/60820240531"));
    EXPECT_EQ(result.lines, 3);
    EXPECT_EQ(result.message, "Archivo generado satisfactoriamente: " + QDir::toNativeSeparators(result.path));
    EXPECT_EQ(bytesOf("60820240531"), lines({"608|131234567|202405|3", "B0100000126|20240513|04",
                                             "B0100000129|20240530|04", "E310000000005|20240515|04"}));
}

// Each refusal says so in Spanish and writes nothing.
TEST_P(FiscalFilings, BadInputWritesNothing)
{
    threeDocuments();
    const auto run607 = [&](const FiscalFilingRequest& r) { Get607(ctx(), r); };
    const auto run608 = [&](const FiscalFilingRequest& r) { Get608(ctx(), r); };
    const auto runAnnex = [&](const FiscalFilingRequest& r) { GetAnexoIT1(ctx(), r); };
    FiscalFilingRequest june = may();
    june.from = QDate(2024, 6, 1);
    june.to = QDate(2024, 6, 30);
    june.cancellationType = "01";
    FiscalFilingRequest badFrom = may();
    badFrom.from = QDate(2024, 2, 30);
    badFrom.cancellationType = "01";
    FiscalFilingRequest badTo = may();
    badTo.to = QDate();
    badTo.cancellationType = "01";
    FiscalFilingRequest noType = may();
    FiscalFilingRequest badType = may();
    badType.cancellationType = "11";
    FiscalFilingRequest noVoided = may();
    noVoided.cancellationType = "01";
    struct Case {
        const char* name;
        std::function<void(const FiscalFilingRequest&)> run;
        FiscalFilingRequest request;
        QString message;
    } cases[] = {
        {"607 of an empty month", run607, june, "No se encontraron registros por procesar!!!"},
        {"608 of an empty month", run608, june, "No se encontraron registros."},
        {"608 without voided invoices", run608, noVoided, "No se encontraron registros."},
        {"annex of an empty month", runAnnex, june, "No se encontraron registros por procesar!!!"},
        {"607 from no date", run607, badFrom, "La fecha de \"Desde Fecha\" no es válida."},
        {"608 to no date", run608, badTo, "La fecha de \"Hasta Fecha\" no es válida."},
        {"annex from no date", runAnnex, badFrom, "La fecha de \"Desde Fecha\" no es válida."},
        {"608 without a type", run608, noType, "Debe especificar el tipo de anulación."},
        {"608 with an unknown type", run608, badType, "El tipo de anulación \"11\" no es válido."},
    };
    for (const Case& c : cases) {
        try {
            c.run(c.request);
            ADD_FAILURE() << c.name << ": no refusal";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.message) << c.name;
        }
        EXPECT_TRUE(QDir(home.filePath("documentos")).entryList(QDir::Files).isEmpty()) << c.name;
    }
}

// A folder that cannot be made, or a file that cannot be written, stops the run
// naming it and leaves nothing under the final name.
TEST_P(FiscalFilings, AnUnwritableFolderWritesNothing)
{
    threeDocuments();
    {
        QFile blocker(home.filePath("documentos"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    try {
        Get607(ctx(), may());
        ADD_FAILURE() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().startsWith("No se pudo crear la carpeta de documentos")) << e.text().toStdString();
    }
    ASSERT_TRUE(QFile::remove(home.filePath("documentos")));
    ASSERT_TRUE(QDir().mkpath(home.filePath("documentos/607-202405")));
    try {
        Get607(ctx(), may());
        ADD_FAILURE() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().startsWith("No se pudo escribir el archivo")) << e.text().toStdString();
    }
    EXPECT_TRUE(QFileInfo(home.filePath("documentos/607-202405")).isDir());
    EXPECT_TRUE(QDir(home.filePath("documentos")).entryList(QDir::Files).isEmpty());
}

TEST_P(FiscalFilings, TheAnnexShowsTheMonthByTypeAndPaymentForm)
{
    threeDocuments();
    restOfMonth();
    db().insert(BaseTable("companias"), Row{{"cia_codigo", "02"}, {"cia_descripcion", "SEGUNDA EMPRESA"},
                                            {"cia_rnc", "101000001"}, {"mon_codigo", "DOP"}});
    db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "02"}, {"tdo_codigo", "FC"},
                                                   {"tdo_ind_ncf", "S"}, {"tdo_afecta_cxc", "N"}});
    db().insert(BaseTable("facturas"),
                Row{{"cia_codigo", "02"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 1},
                    {"fac_fecha", QDate(2024, 5, 2)}, {"fac_subtotal", 100}, {"fac_impuesto", 18},
                    {"fac_neto", 118}, {"fac_estado", "A"}, {"ncf_codigo", "B02"}, {"fac_ncf", "B0200000001"},
                    {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
    struct Case {
        const char* name;
        QStringList companies;
        bool secondCompany;
    } cases[] = {{"every company", {"01", "02"}, true}, {"the current company", {"01"}, false}};
    for (const Case& c : cases) {
        FiscalFilingRequest r = may();
        r.companies = c.companies;
        const ReportDocument doc = GetAnexoIT1(ctx(), r);
        QStringList texts;
        for (int p = 0; p < doc.pages.size(); ++p)
            texts += doc.texts(p);
        EXPECT_TRUE(texts.contains("ANEXO PARA EL IT-1")) << c.name;
        EXPECT_TRUE(texts.contains("PERIODO: 2024-05")) << c.name;
        EXPECT_EQ(texts.contains("SEGUNDA EMPRESA"), c.secondCompany) << c.name;
        // Section 0 of company 01: the B01 sales are 124, 125 (5,850.00 in pesos) and
        // 123; the E31 are 45 and 46; the E32 127 and 128.
        EXPECT_TRUE(texts.contains("CREDITO FISCAL")) << c.name;
        EXPECT_TRUE(texts.contains("20,850.00")) << c.name;
        // The returns of earlier months' invoices: DV 4 of April's FC 99.
        EXPECT_TRUE(texts.contains("Devoluciones Facturas Meses Anteriores")) << c.name;
        EXPECT_EQ(doc.find("lblDevMonto")->text, "500.00") << c.name;
        EXPECT_EQ(doc.find("lblDevCantidad")->text, "1") << c.name;
        // ITBIS and TOTAL only in section 0: one heading per company, one sum per type.
        const int companies = c.secondCompany ? 2 : 1;
        EXPECT_EQ(doc.findAll("lblItbis").size(), companies) << c.name;
        EXPECT_EQ(doc.findAll("lblTotal").size(), companies) << c.name;
        EXPECT_EQ(doc.findAll("dbSumItbis").size(), companies) << c.name;
        // Company 02 has no payment rows: no section 1.
        EXPECT_EQ(doc.findAll("lblCantidad").size(), companies + 1) << c.name;
        const int typeLines = 3 + (c.secondCompany ? 1 : 0);
        EXPECT_EQ(doc.findAll("dbItbis").size(), typeLines) << c.name;
        // Section 1 of company 01: cash, card and credit.
        EXPECT_TRUE(texts.contains("VENTAS POR FORMA DE PAGO")) << c.name;
        EXPECT_TRUE(texts.contains("TARJETA")) << c.name;
        EXPECT_TRUE(texts.contains("CREDITO")) << c.name;
    }
}

// The 30 lines of a dollar sale (quantities 1 to 3, prices 10.07 + 1.13 x i, 18 %), or
// its first `count`: US$ 1,609.90 + 289.72 in all. Written as the sale's lines (`lines`
// facturas_detalle, else devoluciones_ventas_detalle) of the document; returns its
// amount and ITBIS.
std::pair<Money, Money> DollarLines(Database& db, const char* table, const QString& type, qint64 number,
                                    int count = 30)
{
    const bool sale = QString::fromLatin1(table) == "facturas_detalle";
    const QString p = sale ? "dfa_" : "dde_";
    Money amount, tax;
    for (int i = 0; i < count; ++i) {
        const double quantity = i % 3 + 1;
        const double price = 10.07 + 1.13 * i;
        const Money gross = Money::fromProduct(quantity, price, Rounding::RoundTo2Decimals());
        const Money itbis = gross.times(0.18, Rounding::RoundTo2Decimals());
        amount += gross;
        tax += itbis;
        db.insert(BaseTable(QString::fromLatin1(table)),
                  Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                      {sale ? "fac_codigo" : "dev_codigo", number}, {p + "item", i + 1}, {"art_codigo", "0001"},
                      {p + "cantidad", quantity}, {p + "precio", price}, {p + "bruto", gross.toVariant()},
                      {p + "descuento", 0}, {p + "subtotal", gross.toVariant()}, {p + "impuesto", itbis.toVariant()},
                      {p + "neto", (gross + itbis).toVariant()}, {p + "porciento_itbis", 18}});
    }
    return {amount, tax};
}

// A month of peso and dollar sales, returns and notes: the annex declares the month's
// sales and the returns of older invoices at the figures of the 607, each document in
// dollars its lines converted (the 30-line dollar sale at 58.75 is 94,581.67 + ITBIS
// 17,024.72, its header at the rate 17,021.05), and the fiscal invoice list the same.
TEST_P(FiscalFilings, TheAnnexDeclaresTheSalesAndReturnsOfTheMonthAsThe607)
{
    const auto dollarInvoice = [&](const QString& type, qint64 number, QDate date, const QString& ncf) {
        invoice({type, number, date, "E31", ncf, "R1", "1609.90", "289.72", "A", "USD", 58.75});
        DollarLines(db(), "facturas_detalle", type, number);
    };
    const auto dollarReturn = [&](const QString& type, qint64 number, QDate date, const QString& ncf,
                                  const QString& invoiceType, qint64 invoiceNumber, const QString& invoiceNcf,
                                  int lines) {
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"dev_codigo", number},
                        {"dev_fecha", date}, {"clt_codigo", "R1"}, {"ncf_codigo", "E34"}, {"dev_ncf", ncf},
                        {"fac_ncf", invoiceNcf}, {"tdo_codigo_referencia", invoiceType},
                        {"fac_codigo_referencia", invoiceNumber}, {"dev_estado", "A"}, {"mon_codigo", "USD"},
                        {"mon_tasa", 58.75}});
        const auto [amount, tax] = DollarLines(db(), "devoluciones_ventas_detalle", type, number, lines);
        db().execute("UPDATE devoluciones_ventas SET dev_bruto = ?, dev_subtotal = ?, dev_impuesto = ?, dev_neto = ? "
                     "WHERE cia_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?",
                     {amount.toVariant(), amount.toVariant(), tax.toVariant(), (amount + tax).toVariant(), "01", type,
                      number});
    };
    // April: a dollar sale. May: a peso sale and a dollar sale, a return of April's
    // sale, a return and a credit note of May's, a peso return and a note on account.
    dollarInvoice("FT", 59, QDate(2024, 4, 20), "E310000000059");
    invoice({"FC", 123, QDate(2024, 5, 15), "E31", "E310000000123", "R1", "1000.00", "180.00"});
    payment("FC", 123, 1, "EF", "1180.00");
    dollarInvoice("FT", 60, QDate(2024, 5, 10), "E310000000060");
    dollarReturn("DV", 5, QDate(2024, 5, 12), "E340000000005", "FT", 59, "E310000000059", 7);
    dollarReturn("DV", 6, QDate(2024, 5, 14), "E340000000006", "FT", 60, "E310000000060", 4);
    dollarReturn("NC", 7, QDate(2024, 5, 16), "E340000000007", "FT", 60, "E310000000060", 1);
    creditDocument("DV", 8, QDate(2024, 5, 20), "E34", "E340000000008", "FC", 123, "E310000000123", "100.00",
                   "18.00");
    noteOnAccount(9, QDate(2024, 5, 28), "B0400000009", "R1", "300.00", "FC", 123, "E310000000123");

    // The 607's amount and ITBIS of each document, by its fiscal number.
    Get607(ctx(), may());
    QMap<QString, std::pair<Money, Money>> filed;
    for (const QByteArray& line : bytesOf("607-202405").split('\n')) {
        const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
        if (f.size() == 23)
            filed[f.at(2)] = {Money::parse(f.at(7)), Money::parse(f.at(8))};
    }
    ASSERT_EQ(filed.value("E310000000060"), std::pair(Money::parse("94581.67"), Money::parse("17024.72")));
    const Money salesAmount = filed.value("E310000000060").first + filed.value("E310000000123").first;
    const Money salesTax = filed.value("E310000000060").second + filed.value("E310000000123").second;
    const Money olderReturns = filed.value("E340000000005").first;
    ASSERT_FALSE(olderReturns.isZero());

    const ReportDocument doc = GetAnexoIT1(ctx(), may());
    const auto shown = [](Money m) { return FormatReportValue(m.toDouble(), QStringLiteral("#,0.00")); };
    QStringList taxes, amounts;
    for (const auto* c : doc.findAll("dbItbis"))
        taxes << c->text;
    for (const auto* c : doc.findAll("dbMonto"))
        amounts << c->text;
    EXPECT_TRUE(taxes.contains(shown(salesTax))) << taxes.join(", ").toStdString();
    EXPECT_TRUE(amounts.contains(shown(salesAmount))) << amounts.join(", ").toStdString();
    EXPECT_EQ(doc.find("lblDevMonto")->text, shown(olderReturns));
    EXPECT_EQ(doc.find("lblDevCantidad")->text, "1");
}

// A month of peso and dollar sales: the annex's section by payment form declares each
// document's forms as its 607 row does, each dollar document's forms adding up to its
// lines converted, so that the section adds up to the sales by receipt type.
TEST_P(FiscalFilings, TheAnnexDeclaresThePaymentFormsAsThe607)
{
    // A dollar sale on credit of 30 lines at 58.75 (its header at the rate is 3.71
    // short of its lines), a peso cash sale, a dollar cash sale of 5 lines paid with
    // 20.00 dollars of cash and the rest in pesos by cheque, and a dollar sale on
    // credit of 12 lines with a down payment of 100.00 dollars by card.
    invoice({"FT", 60, QDate(2024, 5, 10), "E31", "E310000000060", "R1", "1609.90", "289.72", "A", "USD", 58.75});
    DollarLines(db(), "facturas_detalle", "FT", 60);
    invoice({"FC", 123, QDate(2024, 5, 15), "E31", "E310000000123", "R1", "1000.00", "180.00"});
    payment("FC", 123, 1, "EF", "1180.00");
    {
        invoice({"FC", 130, QDate(2024, 5, 16), "E31", "E310000000130", "R1", "0", "0", "A", "USD", 58.75});
        const auto [amount, tax] = DollarLines(db(), "facturas_detalle", "FC", 130, 5);
        db().execute("UPDATE facturas SET fac_bruto = ?, fac_subtotal = ?, fac_impuesto = ?, fac_neto = ? "
                     "WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {amount.toVariant(), amount.toVariant(), tax.toVariant(), (amount + tax).toVariant(), "FC", 130});
        payment("FC", 130, 1, "EF", "20.00", "USD", 58.75);
        payment("FC", 130, 2, "CK", (amount + tax - Money::parse("20")).times(58.75, Rounding::RoundTo2Decimals()).toText(2).remove(','));
    }
    {
        invoice({"FF", 61, QDate(2024, 5, 18), "E31", "E310000000061", "R1", "0", "0", "A", "USD", 58.75});
        const auto [amount, tax] = DollarLines(db(), "facturas_detalle", "FF", 61, 12);
        db().execute("UPDATE facturas SET fac_bruto = ?, fac_subtotal = ?, fac_impuesto = ?, fac_neto = ? "
                     "WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {amount.toVariant(), amount.toVariant(), tax.toVariant(), (amount + tax).toVariant(), "FF", 61});
        downPayment("FF", 61, "100.00", "TC");
    }

    // The 607's payment columns (cash, cheque, card, credit, ..., other), summed.
    Get607(ctx(), may());
    std::array<Money, 7> columns{};
    for (const QByteArray& line : bytesOf("607-202405").split('\n')) {
        const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
        if (f.size() == 23)
            for (int c = 0; c < 7; ++c)
                if (!f.at(16 + c).isEmpty())
                    columns[c] += Money::parse(f.at(16 + c));
    }
    ASSERT_FALSE(columns[3].isZero());

    const ReportDocument doc = GetAnexoIT1(ctx(), may());
    const auto shown = [](Money m) { return FormatReportValue(m.toDouble(), QStringLiteral("#,0.00")); };
    const auto descriptions = doc.findAll("dbDescripcion");
    const auto amounts = doc.findAll("dbMonto");
    ASSERT_EQ(descriptions.size(), amounts.size());
    QMap<QString, QString> byForm;
    for (qsizetype i = 0; i < descriptions.size(); ++i)
        byForm[descriptions[i]->text] = amounts[i]->text;
    const struct {
        const char* form;
        int column;
    } forms[] = {{"EFECTIVO", 0}, {"BANCO", 1}, {"TARJETA", 2}, {"CREDITO", 3}};
    for (const auto& f : forms)
        EXPECT_EQ(byForm.value(f.form), shown(columns[f.column])) << f.form;
    const auto sections = doc.findAll("dbSumMonto");
    const auto totals = doc.findAll("dbSumTotal");
    ASSERT_EQ(sections.size(), 2);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(sections[1]->text, totals[0]->text);
    Money all;
    for (const Money& c : columns)
        all += c;
    EXPECT_EQ(sections[1]->text, shown(all));
}

QUORBIT_ON_ALL_ENGINES(FiscalFilings);

}  // namespace
}  // namespace quorbit::test
