#include "output/FiscalFilings.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// A month of sales of the sample company (RNC 131234567) in May 2024, under a
// temporary fixed folder. Customers: R1 with RNC 101010101, C1 with cédula
// 00112345678 only, R2 whose RNC was typed with dashes ("001-1234567-8").
class FiscalFilings : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        session.CurrentCompany = QStringLiteral("01");
        session.CurrentLocation = QStringLiteral("01");
        session.CurrentUser = QStringLiteral("ADMIN");
        db().execute("UPDATE companias SET cia_rnc = ? WHERE cia_codigo = ?", {"131234567", "01"});
        for (const auto& [code, description] :
             QList<std::pair<QString, QString>>{{"B01", "CREDITO FISCAL"}, {"B02", "CONSUMIDOR FINAL"},
                                                {"B04", "NOTA DE CREDITO"}})
            db().insert(BaseTable("comprobantes_fiscales"),
                        Row{{"cia_codigo", "01"}, {"ncf_codigo", code}, {"ncf_descripcion", description},
                            {"ncf_estado", "A"}});
        customer("R1", "101010101", "");
        customer("C1", "", "00112345678");
        customer("R2", "001-1234567-8", "");
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
        db().insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2024, 1, 1)},
                                                           {"mon_codigo", "USD"},
                                                           {"mon_codigo_base", "DOP"},
                                                           {"mon_tasa", 58.5}});
    }

    void TearDown() override
    {
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    SessionContext ctx() { return {db(), session, prompt}; }

    void customer(const QString& code, const QString& rnc, const QString& cedula)
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", code}, {"clt_nombres", code},
                                               {"clt_rnc", rnc}, {"clt_cedula", cedula}, {"clt_estado", "A"}});
    }

    struct Invoice {
        QString type;  // FC cash, FT credit, FF financed credit
        qint64 number;
        QDate date;
        QString cls;
        QString ncf;
        QString customer;
        QString subtotal;
        QString tax;
        QString state = QStringLiteral("A");
        QString currency = QStringLiteral("DOP");
        double rate = 1;
        QString location = QStringLiteral("01");
    };

    void invoice(const Invoice& i)
    {
        const Money subtotal = Money::parse(i.subtotal), tax = Money::parse(i.tax);
        db().insert(BaseTable("facturas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", i.location}, {"tdo_codigo", i.type},
                        {"fac_codigo", i.number}, {"fac_fecha", i.date}, {"clt_codigo", i.customer},
                        {"fac_bruto", subtotal.toVariant()}, {"fac_descuento", 0},
                        {"fac_subtotal", subtotal.toVariant()}, {"fac_impuesto", tax.toVariant()},
                        {"fac_neto", (subtotal + tax).toVariant()}, {"fac_estado", i.state}, {"ncf_codigo", i.cls},
                        {"fac_ncf", i.ncf}, {"mon_codigo", i.currency}, {"mon_tasa", i.rate}});
    }

    void payment(const QString& type, qint64 number, int item, const QString& method, const QString& amount,
                 const QString& currency = QStringLiteral("DOP"), double rate = 1)
    {
        db().insert(BaseTable("facturas_formas_pago"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                        {"fpa_item", item}, {"fpa_codigo", method}, {"fpa_monto", Money::parse(amount).toVariant()},
                        {"mon_codigo", currency}, {"mon_tasa", rate}});
    }

    void downPayment(const QString& type, qint64 number, const QString& amount, const QString& method)
    {
        db().insert(BaseTable("facturas_desglose"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                        {"fac_inicial", Money::parse(amount).toVariant()}, {"fpa_codigo", method}});
    }

    void creditDocument(const QString& type, qint64 number, QDate date, const QString& cls, const QString& ncf,
                        const QString& invoiceType, qint64 invoiceNumber, const QString& invoiceNcf,
                        const QString& subtotal, const QString& tax)
    {
        const Money s = Money::parse(subtotal), t = Money::parse(tax);
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"dev_codigo", number},
                        {"dev_fecha", date}, {"clt_codigo", "R1"}, {"ncf_codigo", cls}, {"dev_ncf", ncf},
                        {"fac_ncf", invoiceNcf}, {"tdo_codigo_referencia", invoiceType},
                        {"fac_codigo_referencia", invoiceNumber}, {"dev_bruto", s.toVariant()},
                        {"dev_subtotal", s.toVariant()}, {"dev_impuesto", t.toVariant()},
                        {"dev_neto", (s + t).toVariant()}, {"dev_estado", "A"}, {"mon_codigo", "DOP"},
                        {"mon_tasa", 1}});
    }

    // The three documents every 607 case starts from: a B01 sale by card to R1, its
    // credit note and an E31 credit sale to C1.
    void threeDocuments()
    {
        invoice({"FC", 123, QDate(2024, 5, 15), "B01", "B0100000123", "R1", "10000.00", "1800.00"});
        payment("FC", 123, 1, "TC", "11800.00");
        creditDocument("NC", 7, QDate(2024, 5, 20), "B04", "B0400000007", "FC", 123, "B0100000123", "1000.00",
                       "180.00");
        invoice({"FT", 45, QDate(2024, 5, 18), "E31", "E310000000045", "C1", "5000.00", "900.00"});
    }

    // The rest of the month: a cash-and-card sale, a financed sale with a down payment,
    // a dollar sale, a voided one, two consumer receipts on either side of 250,000.00,
    // a return, a return of April's invoice and a note on account.
    void restOfMonth()
    {
        invoice({"FC", 124, QDate(2024, 5, 3), "B01", "B0100000124", "R2", "5000.00", "900.00"});
        payment("FC", 124, 1, "EF", "3000.00");
        payment("FC", 124, 2, "TC", "2900.00");
        invoice({"FF", 46, QDate(2024, 5, 10), "E31", "E310000000046", "R1", "10000.00", "1800.00"});
        downPayment("FF", 46, "1800.00", "EF");
        invoice({"FC", 125, QDate(2024, 5, 12), "B01", "B0100000125", "R1", "100.00", "18.00", "A", "USD", 58.5});
        payment("FC", 125, 1, "TC", "118.00", "USD", 58.5);
        invoice({"FC", 126, QDate(2024, 5, 13), "B01", "B0100000126", "R1", "700.00", "126.00", "R"});
        invoice({"FC", 127, QDate(2024, 5, 21), "E32", "E320000000127", "1", "211864.40", "38135.59"});
        payment("FC", 127, 1, "EF", "249999.99");
        invoice({"FC", 128, QDate(2024, 5, 22), "E32", "E320000000128", "1", "211864.41", "38135.59"});
        payment("FC", 128, 1, "EF", "250000.00");
        creditDocument("DV", 3, QDate(2024, 5, 25), "E34", "E340000000003", "FF", 46, "E310000000046", "2000.00",
                       "360.00");
        invoice({"FC", 99, QDate(2024, 4, 20), "B01", "B0100000099", "R1", "800.00", "144.00"});
        payment("FC", 99, 1, "EF", "944.00");
        creditDocument("DV", 4, QDate(2024, 5, 26), "E34", "E340000000004", "FC", 99, "B0100000099", "500.00",
                       "90.00");
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NCC"}, {"cxc_codigo", 9},
                        {"cxc_item", 1}, {"clt_codigo", "R1"}, {"cxc_fecha", QDate(2024, 5, 28)},
                        {"cxc_estado", "A"}, {"cxc_monto_original", 300}, {"ncf_codigo", "B04"},
                        {"cxc_ncf", "B0400000009"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
        db().insert(BaseTable("transacciones_cxc_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NCC"}, {"cxc_codigo", 9},
                        {"dcc_item", 1}, {"tdo_codigo_referencia", "FC"}, {"cxc_codigo_referencia", 123},
                        {"fac_ncf", "B0100000123"}, {"dcc_monto", 300}});
    }

    static FiscalFilingRequest may(QStringList locations = {})
    {
        FiscalFilingRequest r;
        r.from = QDate(2024, 5, 1);
        r.to = QDate(2024, 5, 31);
        r.companies = {QStringLiteral("01")};
        r.locations = locations;
        return r;
    }

    QByteArray bytesOf(const QString& name) const
    {
        QFile file(home.filePath("documentos/" + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray lines(const QList<QByteArray>& l)
    {
        QByteArray out;
        for (const QByteArray& line : l)
            out += line + "\r\n";
        return out;
    }

    Session session;
    QTemporaryDir home;
    QByteArray previousHome;
};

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
        // the consumer receipt of 250,000.00; the one of 249,999.99 is summarised
        "||E320000000128||01|20240522||211864.41|38135.59||||||||250000.00||||||",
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

QUORBIT_ON_ALL_ENGINES(FiscalFilings);

}  // namespace
}  // namespace quorbit::test
