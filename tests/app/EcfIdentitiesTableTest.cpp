// Every kind of document the program issues as an e-CF, on the sample database,
// saved, posted and issued through the program's own routines: each written
// file passes its schema, carries one signature, holds the tax authority's
// arithmetic, and declares the totals written below, the same on every engine.

#include "invoicing/InvoiceEcfIssueFixture.h"

#include "app/SampleReturnIssue.h"

#include "invoicing/InvoiceHeader.h"
#include "invoicing/InvoiceSaveChecks.h"
#include "output/FiscalFilings.h"
#include "pos/PosSave.h"
#include "posting/InvoicePosting.h"
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"
#include "support/SignatureVerifiers.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

// A written document: where its file is and which schema it takes.
struct IssuedFile {
    QString path;
    model::DgiiSchema schema;
};

class EcfIdentitiesTable : public InvoiceEcfIssueFixture {
protected:
    void SetUp() override
    {
        InvoiceEcfIssueFixture::SetUp();
        sendOnline = "N";
        s.DefaultWarehouse = "01";
        dgii().setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted());
        db().execute("UPDATE clientes SET clt_limite_credito = ?, clt_contacto = ? "
                     "WHERE cia_codigo = ? AND "
                     "clt_codigo = ?",
                     {0, "ENCARGADO DE COMPRAS", "01", "4"});
        db().execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
        db().execute("INSERT INTO monedas_conversion (fecha, mon_codigo, "
                     "mon_codigo_base, mon_tasa) VALUES (?, ?, ?, ?)",
                     {QDate(2026, 12, 1), "USD", "DOP", 60.5});
        db().execute("UPDATE tipos_documentos SET tdo_ediario_banco = ?, "
                     "cat_codigo = ? WHERE cia_codigo = ? AND "
                     "tdo_codigo = ?",
                     {"E", "4102", "01", "NC"});
        // The sample sells with E31 and E32 only: the special-regime, governmental
        // and export receipts get their own ranges of the invoices' class.
        const QDateTime expires(QDate(2027, 12, 31), QTime(0, 0));
        for (const auto& [type, name] : {std::pair{"E44", "REGIMENES ESPECIALES ELECTRONICA"},
                                         {"E45", "GUBERNAMENTAL ELECTRONICA"},
                                         {"E46", "COMPROBANTE DE EXPORTACIONES ELECTRONICO"}}) {
            db().execute("INSERT INTO comprobantes_fiscales (cia_codigo, ncf_codigo, "
                         "ncf_descripcion, "
                         "ncf_ind_credito_fiscal, ncf_estado) VALUES (?, ?, ?, ?, ?)",
                         {"01", type, name, "S", "A"});
            db().execute("INSERT INTO clases_documentos (cia_codigo, cld_codigo, "
                         "ncf_codigo, cld_descripcion, "
                         "cld_estado, ncf_secuencia, ncf_secuencia_final, "
                         "ncf_fecha_vence) VALUES (?, ?, ?, ?, ?, ?, "
                         "?, ?)",
                         {"01", "FT", type, QString("SECUENCIA ") + type, "A", "0", "1000", expires});
            db().execute("INSERT INTO clases_documentos_localidad (cia_codigo, "
                         "loc_codigo, cld_codigo, ncf_codigo, "
                         "cdl_estado, ncf_secuencia, ncf_secuencia_final) VALUES (?, "
                         "?, ?, ?, ?, ?, ?)",
                         {"01", "01", "FT", type, "A", "0", 1000});
        }
    }

    // The checks every signed document of the tables passes: its schema, one signature
    // that both verifiers accept, and the tax authority's arithmetic. Returns its texts.
    EcfTexts checkedSignedDocument(const IssuedFile& file)
    {
        const QByteArray xml = readFile(file.path);
        EXPECT_FALSE(xml.isEmpty()) << file.path.toStdString();
        EXPECT_EQ(model::schemaErrors(xml, file.schema, false), QStringList());
        EXPECT_EQ(xml.count("<SignatureValue"), 1);
        EXPECT_TRUE(verifiesWithLibrary(xml, certificate.certificatePath));
        const QString verdict = xmlsecProgramVerdict(file.path, certificate.certificatePath);
        if (!verdict.isEmpty()) {
            EXPECT_EQ(verdict, "OK");
        }
        EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
        return ReadEcfTexts(xml);
    }

    void pricesWithItbis(bool with)
    {
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE "
                     "cia_codigo = ?",
                     {with ? "S" : "N", "01"});
    }

    // A credit invoice of the company customer 4 with the receipt type given.
    static SaleDocument CompanyInvoice(const QString& receiptType)
    {
        SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", receiptType);
        doc.creditDocument = true;
        doc.clt_rnc = "999000012";
        doc.cpa_codigo = "30";
        doc.settings.locationIssuesNcf = true;
        return doc;
    }

    static model::DgiiSchema SchemaOf(const QString& receiptType)
    {
        static const QMap<QString, model::DgiiSchema> schemas{
            {"E31", model::DgiiSchema::ECF31}, {"E32", model::DgiiSchema::ECF32}, {"E34", model::DgiiSchema::ECF34},
            {"E44", model::DgiiSchema::ECF44}, {"E45", model::DgiiSchema::ECF45}, {"E46", model::DgiiSchema::ECF46}};
        return schemas.value(receiptType, model::DgiiSchema::ECF31);
    }

    // The full e-CF of the last invoice issued (the consumer summary's full copy
    // in its second folder).
    IssuedFile lastInvoiceFile(const QString& receiptType) const
    {
        return {v.fullEcfMode ? v.ecfFilePath : v.fullEcfCopyPath, SchemaOf(receiptType)};
    }

    // Saved as the invoice screen saves it (its checks first), posted as printing
    // posts it, issued.
    qint64 sell(SaleDocument& doc)
    {
        const InvoiceTotals totals = EntryTotals(doc);
        CheckInvoiceBeforeSave(dm, doc, totals);
        const qint64 number = save(doc, totals);
        {
            Transaction posting(db());
            PostInvoice(dm, doc.tdo_codigo, number);
            posting.commit();
        }
        EXPECT_TRUE(issue(doc.tdo_codigo, number)) << prompt.shown.join(" | ").toStdString();
        return number;
    }

    IssuedFile invoice(SaleDocument doc)
    {
        sell(doc);
        return lastInvoiceFile(doc.ncf_codigo);
    }

    // A counter sale PV of `quantity` x `article` at `price` with its 18 % ITBIS inside
    // (the sample's: one 0001 at 250.00), paid in cash through the payment panel,
    // saved by the point of sale's save (which posts it), issued through the point of
    // sale's variant.
    IssuedFile counterSale(const QString& article = "0001", double quantity = 1, double price = 250)
    {
        PosSale sale;
        sale.header.documentType = "PV";
        sale.header.sellerCode = "01";
        sale.header.drawerCode = "01";
        sale.header.saleDate = QDate(2026, 12, 14);
        sale.header.customerCode = "1";
        sale.header.customerName = "CLIENTE CONTADO";
        sale.header.receiptType = "E32";
        PosLine line;
        line.articleCode = article;
        line.quantity = quantity;
        line.price = price;
        line.priceWithoutItbis = price / 1.18;
        line.unit = "UND";
        line.taxed = true;
        line.itbisPercent = 18;
        line.net = Money::fromProduct(quantity, price, Rounding::RoundTo2Decimals());
        line.itbis = line.net - Money::fromProduct(quantity, line.priceWithoutItbis, Rounding::RoundTo2Decimals());
        line.unitCost = 180;
        sale.lines = {line};
        sale.totals.gross = line.net - line.itbis;
        sale.totals.grossLessDiscount = sale.totals.gross;
        sale.totals.itbis = line.itbis;
        sale.totals.total = line.net;
        sale.totals.cost = Money::fromProduct(quantity, line.unitCost, Rounding::RoundTo2Decimals());
        sale.totals.itemCount = 1;
        PaymentItem cash;
        cash.fpa_codigo = "EF";
        cash.amount = line.net;
        cash.mon_codigo = "DOP";
        cash.exchangeRate = 1;
        sale.payment.rows = {cash};
        sale.payment.received = line.net;
        PosFormState form;
        form.warehouse = "01";
        form.drawerShift = "1";
        form.saleLocation = "01";
        form.defaultPaymentTerm = "00";
        form.ncfSequencesByCompany = true;
        form.paymentPanelPending = false;  // "Aceptar" of the payment panel
        // A consumer sale of 250,000.00 or more names its walk-in buyer.
        if (line.net >= Money::fromWhole(250000))
            form.walkInCustomer.idNumber = "00100000001";
        const PosSaveResult saved = SavePosSale(dm.context(), sale, form);
        EXPECT_TRUE(saved.saved) << prompt.shown.join(" | ").toStdString();
        lastCounterSale = saved.number;
        if (!saved.posted) {
            Transaction posting(db());
            PostInvoice(dm, "PV", saved.number);
            posting.commit();
        }
        prompt.clear();
        v = EcfIssueValues{};
        EXPECT_TRUE(GenerareNCF(dm, "S", sendOnline, "PV", QString::number(saved.number), v, {},
                                EcfIssueAgain::UnlessSent, EcfIssuingScreen::PointOfSale))
            << prompt.shown.join(" | ").toStdString();
        return lastInvoiceFile("E32");
    }

    // A return (the whole invoice, every line at its quantity) or a credit note
    // (`creditLine` changes its one line) of an invoice, as its window holds it
    // once the invoice was called up, saved, posted and issued as type 34.
    IssuedFile returnOf(SaleDocument sold, const std::function<void(ReturnLine&)>& creditLine = {})
    {
        const qint64 invoiceNumber = sell(sold);
        return returnOf(sold.tdo_codigo, invoiceNumber, creditLine);
    }

    IssuedFile returnOf(const QString& invoiceType, qint64 invoiceNumber,
                        const std::function<void(ReturnLine&)>& creditLine = {})
    {
        SampleReturn given;
        given.creditNote = bool(creditLine);
        given.type = given.creditNote ? "NC" : "DV";
        given.reason = given.creditNote ? "DESCUENTO" : "DEVOLUCION";
        given.lines = [&](ReturnDocument& doc, const ReferenceInvoice& invoice, const PickerPriceSettings& prices) {
            if (given.creditNote) {
                creditLine(doc.lines.first());
                return;
            }
            for (const auto& invoiceLine : invoice.lines)
                doc.lines << ReturnLineFromInvoiceLine(invoiceLine, prices);
        };
        ReturnEcfAttempt attempt;
        lastReturn = SaveAndIssueSampleReturn(dm, db(), prompt, given, invoiceType, invoiceNumber, attempt);
        return {attempt.v.ecfFilePath, model::DgiiSchema::ECF34};
    }

    qint64 lastCounterSale = 0;  // the number of the last counter sale rung up
    qint64 lastReturn = 0;       // the number of the last return or credit note issued
};

// The declared totals, "tag=amount" for each one written, in a fixed order.
QStringList DeclaredTotals(const EcfTexts& ecf)
{
    static const QStringList tags{"MontoGravadoTotal",
                                  "MontoGravadoI1",
                                  "MontoExento",
                                  "ITBIS1",
                                  "TotalITBIS",
                                  "TotalITBIS1",
                                  "MontoTotal",
                                  "OtraMoneda/TipoCambio",
                                  "OtraMoneda/MontoTotalOtraMoneda"};
    QStringList totals;
    for (const QString& tag : tags) {
        const QString key = tag.contains('/') ? tag : "Totales/" + tag;
        if (ecf.header.contains(key))
            totals << tag + "=" + ecf.header.value(key);
    }
    return totals;
}

struct DocumentCase {
    const char* name;
    bool itbisInPrices;
    std::function<IssuedFile()> issue;
    QStringList declared;  // DeclaredTotals of the written file
    QStringList items = {};  // the items' MontoItem, where a case pins them
};

TEST_P(EcfIdentitiesTable, EveryKindOfDocumentDeclaresWhatWasSold)
{
    const auto companyInvoice = [this](const char* receiptType, QList<TestSaleLine> lines) {
        SaleDocument doc = CompanyInvoice(receiptType);
        AddSaleLines(doc, lines);
        return invoice(doc);
    };
    const QList<DocumentCase> cases = {
        {"a credit fiscal invoice (E31)",
         false,
         [&] {
             return companyInvoice("E31", {{"0004", 3, 395, 0, true}, {"0006", 2, 80, 0, false}});
         },
         {"MontoGravadoTotal=1185.00", "MontoGravadoI1=1185.00", "MontoExento=160.00", "ITBIS1=18", "TotalITBIS=213.30",
          "TotalITBIS1=213.30", "MontoTotal=1558.30"}},
        {"a consumer invoice (E32)",
         false,
         [&] {
             SaleDocument doc = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
             doc.settings.locationIssuesNcf = true;
             AddSaleLines(doc, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 10, true}});
             return invoice(doc);
         },
         {"MontoGravadoTotal=788.00", "MontoGravadoI1=788.00", "ITBIS1=18", "TotalITBIS=141.84", "TotalITBIS1=141.84",
          "MontoTotal=929.84"}},
        {"a special-regime invoice (E44), exempt",
         false,
         [&] {
             return companyInvoice("E44", {{"0001", 2, 250, 0, false}});
         },
         {"MontoExento=500.00", "MontoTotal=500.00"}},
        {"a governmental invoice (E45)",
         false,
         [&] {
             return companyInvoice("E45", {{"0001", 2, 250, 0, true}, {"0006", 1, 80, 0, false}});
         },
         {"MontoGravadoTotal=500.00", "MontoGravadoI1=500.00", "MontoExento=80.00", "ITBIS1=18", "TotalITBIS=90.00",
          "TotalITBIS1=90.00", "MontoTotal=670.00"}},
        {"an export invoice (E46)",
         false,
         [&] {
             return companyInvoice("E46", {{"0001", 2, 250, 0, true}});
         },
         {"MontoGravadoTotal=590.00", "TotalITBIS=0.00", "MontoTotal=590.00"}},
        {"a counter sale PV of 0001 at 250.00 with its ITBIS inside",
         true,
         [&] { return counterSale(); },
         {"MontoGravadoTotal=211.86", "MontoGravadoI1=211.86", "ITBIS1=18", "TotalITBIS=38.14", "TotalITBIS1=38.14",
          "MontoTotal=250.00"}},
        {"1,000 x 33.333333 + 18 % with ITBIS in the prices",
         true,
         [&] {
             return companyInvoice("E31", {{"0003", 1000, 33.333333, 0, true}});
         },
         {"MontoGravadoTotal=33333.33", "MontoGravadoI1=33333.33", "ITBIS1=18", "TotalITBIS=6000.00",
          "TotalITBIS1=6000.00", "MontoTotal=39333.33"}},
        // Each item declares its line's own amount, as the totals count it: 100,000 x
        // 0.3933 would declare 39,330.00, 3.29 short of them.
        {"100,000 x 0.333333 + 18 % with ITBIS in the prices",
         true,
         [&] {
             return companyInvoice("E31", {{"0003", 100000, 0.333333, 0, true}});
         },
         {"MontoGravadoTotal=33333.30", "MontoGravadoI1=33333.30", "ITBIS1=18", "TotalITBIS=5999.99",
          "TotalITBIS1=5999.99", "MontoTotal=39333.29"},
         {"39333.29"}},
        {"a return of a whole invoice of 1,000 x 33.333333 + 18 % and 700 x "
         "1.4285714 exempt",
         false,
         [&] {
             SaleDocument doc = CompanyInvoice("E31");
             AddSaleLines(doc, {{"0003", 1000, 33.333333, 0, true}, {"0006", 700, 1.4285714, 0, false}});
             return returnOf(doc);
         },
         {"MontoGravadoTotal=33333.33", "MontoGravadoI1=33333.33", "MontoExento=1000.00", "ITBIS1=18",
          "TotalITBIS=6000.00", "TotalITBIS1=6000.00", "MontoTotal=40333.33"}},
        {"a credit note at 400.00 with 10 % discount",
         false,
         [&] {
             SaleDocument doc = CompanyInvoice("E31");
             AddSaleLines(doc, {{"0001", 2, 250, 0, true}});
             return returnOf(doc, [](ReturnLine& line) {
                 line.price = 400;
                 line.discountPercent = 10;
             });
         },
         {"MontoGravadoTotal=360.00", "MontoGravadoI1=360.00", "ITBIS1=18", "TotalITBIS=64.80", "TotalITBIS1=64.80",
          "MontoTotal=424.80"}},
        {"a dollar invoice at 60.50",
         false,
         [&] {
             SaleDocument doc = CompanyInvoice("E31");
             doc.mon_codigo = "USD";
             doc.exchangeRate = 60.5;
             doc.rateOperator = "*";
             AddSaleLines(doc, {{"0004", 3, 10, 0, true}});
             return invoice(doc);
         },
         {"MontoGravadoTotal=1815.00", "MontoGravadoI1=1815.00", "ITBIS1=18", "TotalITBIS=326.70", "TotalITBIS1=326.70",
          "MontoTotal=2141.70", "OtraMoneda/TipoCambio=60.50", "OtraMoneda/MontoTotalOtraMoneda=35.40"}},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        pricesWithItbis(c.itbisInPrices);
        const IssuedFile file = c.issue();
        const QByteArray xml = readFile(file.path);
        ASSERT_FALSE(xml.isEmpty()) << file.path.toStdString();
        EXPECT_EQ(model::schemaErrors(xml, file.schema, false), QStringList());
        EXPECT_EQ(xml.count("<SignatureValue"), 1);
        EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
        const EcfTexts ecf = ReadEcfTexts(xml);
        EXPECT_EQ(DeclaredTotals(ecf), c.declared);
        if (!c.items.isEmpty()) {
            QStringList items;
            for (const auto& item : ecf.items)
                items << item.value("MontoItem");
            EXPECT_EQ(items, c.items);
        }
    }
}

// Each item as written: "price / discount / amount" (the discount empty when none).
QStringList WrittenItems(const EcfTexts& ecf)
{
    QStringList items;
    for (const auto& item : ecf.items)
        items << item.value("PrecioUnitarioItem") + " / " + item.value("DescuentoMonto") + " / " +
                     item.value("MontoItem");
    return items;
}

// An item keeps its price to four decimals and only the discount the user gave while
// that price times its quantity is within the tax authority's tolerance of 1.00 of the
// line's amount, and the items so kept stay within it of the totals; beyond either, its
// price is rounded up and the rest is written as a discount, so that the item holds.
// Signed, every document passes its schema and the authority's arithmetic.
TEST_P(EcfIdentitiesTable, AnItemKeepsItsPriceWithinTheToleranceAndIsBridgedOnlyBeyondIt)
{
    const auto companyInvoice = [this](QList<TestSaleLine> lines) {
        SaleDocument doc = CompanyInvoice("E31");
        AddSaleLines(doc, lines);
        return invoice(doc);
    };
    const QList<DocumentCase> cases = {
        // 1,000 x 39.3333 is 39,333.30, 0.03 below the line.
        {"1,000 x 33.333333 + 18 % with ITBIS in the prices",
         true,
         [&] { return companyInvoice({{"0003", 1000, 33.333333, 0, true}}); },
         {"MontoGravadoTotal=33333.33", "MontoGravadoI1=33333.33", "ITBIS1=18", "TotalITBIS=6000.00",
          "TotalITBIS1=6000.00", "MontoTotal=39333.33"},
         {"39.3333 /  / 39333.33"}},
        // 5,000 x 156.7797 is 783,898.50, 0.19 above the line.
        {"a counter sale of 5,000 x 0009 at 185.00 with its ITBIS inside",
         false,
         [&] { return counterSale("0009", 5000, 185); },
         {"MontoGravadoTotal=783898.31", "MontoGravadoI1=783898.31", "ITBIS1=18", "TotalITBIS=141101.69",
          "TotalITBIS1=141101.69", "MontoTotal=925000.00"},
         {"156.7797 /  / 783898.31"}},
        // 100,000 x 0.3933 is 39,330.00, 3.29 below the line: beyond the tolerance.
        {"100,000 x 0.333333 + 18 % with ITBIS in the prices",
         true,
         [&] { return companyInvoice({{"0003", 100000, 0.333333, 0, true}}); },
         {"MontoGravadoTotal=33333.30", "MontoGravadoI1=33333.30", "ITBIS1=18", "TotalITBIS=5999.99",
          "TotalITBIS1=5999.99", "MontoTotal=39333.29"},
         {"0.3934 / 6.71 / 39333.29"}},
        // 20,000 x 1.4286 is 28,572.00, 0.58 above each line: the first is kept, the
        // second would take the items 1.16 from the totals.
        {"two exempt lines of 20,000 x 1.428571, within the tolerance each and beyond it together",
         false,
         [&] { return companyInvoice({{"0006", 20000, 1.428571, 0, false}, {"0006", 20000, 1.428571, 0, false}}); },
         {"MontoExento=57142.84", "MontoTotal=57142.84"},
         {"1.4286 /  / 28571.42", "1.4286 / 0.58 / 28571.42"}},
        // A return follows the invoice: 1,000 x 33.3333 is 33,333.30, 0.03 below the line.
        {"a return of a whole invoice of 1,000 x 33.333333 + 18 %",
         false,
         [&] {
             SaleDocument doc = CompanyInvoice("E31");
             AddSaleLines(doc, {{"0003", 1000, 33.333333, 0, true}});
             return returnOf(doc);
         },
         {"MontoGravadoTotal=33333.33", "MontoGravadoI1=33333.33", "ITBIS1=18", "TotalITBIS=6000.00",
          "TotalITBIS1=6000.00", "MontoTotal=39333.33"},
         {"33.3333 /  / 33333.33"}},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        pricesWithItbis(c.itbisInPrices);
        const IssuedFile file = c.issue();
        const EcfTexts ecf = checkedSignedDocument(file);
        EXPECT_EQ(DeclaredTotals(ecf), c.declared);
        EXPECT_EQ(WrittenItems(ecf), c.items);
    }
}

// Each item's figures in the document's own currency (OtraMonedaDetalle), as
// WrittenItems writes them.
QStringList WrittenOwnCurrencyItems(const EcfTexts& ecf)
{
    QStringList items;
    for (const auto& item : ecf.items)
        items << item.value("OtraMonedaDetalle/PrecioOtraMoneda") + " / " +
                     item.value("OtraMonedaDetalle/DescuentoOtraMoneda") + " / " +
                     item.value("OtraMonedaDetalle/MontoItemOtraMoneda");
    return items;
}

// A dollar document of many units declares each line's own amount converted at its
// rate, as the 607 converts the document's: the peso totals are the dollar totals at
// TipoCambio within their rounding (100,000 x 0.3333 x 58.75 used to declare
// 1,958,330.00 of 1,958,331.38, and MontoTotal 1.39 pesos short), each item's price is
// fitted by the tolerance's rule (here beyond it, so bridged), the 607 line of the
// document is its e-CF's amount within a cent per line, and a return follows.
TEST_P(EcfIdentitiesTable, ADollarDocumentDeclaresItsLinesAsThe607ConvertsThem)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("QUORBIT_HOME", previousHome); });

    const auto inDollars = [](QList<TestSaleLine> lines) {
        SaleDocument doc = CompanyInvoice("E31");
        doc.mon_codigo = "USD";
        doc.exchangeRate = 58.75;
        doc.rateOperator = "*";
        AddSaleLines(doc, lines);
        return doc;
    };
    struct DollarCase {
        DocumentCase document;
        QStringList ownItems;  // WrittenOwnCurrencyItems
    };
    const QList<DollarCase> cases = {
        {{"100,000 x 0.333333 + 18 %",
          false,
          [&] { return invoice(inDollars({{"0003", 100000, 0.333333, 0, true}})); },
          {"MontoGravadoTotal=1958331.38", "MontoGravadoI1=1958331.38", "ITBIS1=18", "TotalITBIS=352499.65",
           "TotalITBIS1=352499.65", "MontoTotal=2310831.03", "OtraMoneda/TipoCambio=58.75",
           "OtraMoneda/MontoTotalOtraMoneda=39333.29"},
          {"19.5834 / 8.62 / 1958331.38"}},
         {"0.3334 / 6.70 / 33333.30"}},
        {{"1,000,000 x 0.333333 + 18 %",
          false,
          [&] { return invoice(inDollars({{"0003", 1000000, 0.333333, 0, true}})); },
          {"MontoGravadoTotal=19583313.75", "MontoGravadoI1=19583313.75", "ITBIS1=18", "TotalITBIS=3524996.48",
           "TotalITBIS1=3524996.48", "MontoTotal=23108310.23", "OtraMoneda/TipoCambio=58.75",
           "OtraMoneda/MontoTotalOtraMoneda=393332.94"},
          {"19.5834 / 86.25 / 19583313.75"}},
         {"0.3334 / 67.00 / 333333.00"}},
        // Within the tolerance: each price in pesos is its line's amount over its
        // quantity, 1,000 x 1,958.3331 is 1,958,333.10 of 1,958,333.14 and 700 x
        // 83.9286 is 58,750.02 of 58,750.00; in dollars 33,333.30 of 33,333.33 and
        // 1,000.02 of 1,000.00.
        {{"1,000 x 33.333333 + 18 % and 700 x 1.428571 exempt",
          false,
          [&] {
              return invoice(inDollars({{"0003", 1000, 33.333333, 0, true}, {"0006", 700, 1.428571, 0, false}}));
          },
          {"MontoGravadoTotal=1958333.14", "MontoGravadoI1=1958333.14", "MontoExento=58750.00", "ITBIS1=18",
           "TotalITBIS=352499.97", "TotalITBIS1=352499.97", "MontoTotal=2369583.11", "OtraMoneda/TipoCambio=58.75",
           "OtraMoneda/MontoTotalOtraMoneda=40333.33"},
          {"1958.3331 /  / 1958333.14", "83.9286 /  / 58750.00"}},
         {"33.3333 /  / 33333.33", "1.4286 /  / 1000.00"}},
        {{"a return of a whole invoice of 100,000 x 0.333333 + 18 %",
          false,
          [&] { return returnOf(inDollars({{"0003", 100000, 0.333333, 0, true}})); },
          {"MontoGravadoTotal=1958331.38", "MontoGravadoI1=1958331.38", "ITBIS1=18", "TotalITBIS=352499.65",
           "TotalITBIS1=352499.65", "MontoTotal=2310831.03", "OtraMoneda/TipoCambio=58.75",
           "OtraMoneda/MontoTotalOtraMoneda=39333.29"},
          {"19.5834 / 8.62 / 1958331.38"}},
         {"0.3334 / 6.70 / 33333.30"}},
    };
    for (const DollarCase& d : cases) {
        const DocumentCase& c = d.document;
        SCOPED_TRACE(c.name);
        pricesWithItbis(c.itbisInPrices);
        const IssuedFile file = c.issue();
        const EcfTexts ecf = checkedSignedDocument(file);
        EXPECT_EQ(DeclaredTotals(ecf), c.declared);
        EXPECT_EQ(WrittenItems(ecf), c.items);
        EXPECT_EQ(WrittenOwnCurrencyItems(ecf), d.ownItems);

        // The document's line of the 607: its amount before ITBIS is the e-CF's bases
        // and exempt amount within a cent per line.
        FiscalFilingRequest period;
        period.from = QDate(2000, 1, 1);
        period.to = QDate(2099, 12, 31);
        period.companies = {"01"};
        const FiscalFilingResult filed = Get607(dm.context(), period);
        QStringList fields;
        for (const QByteArray& line : readFile(filed.path).split('\n')) {
            const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
            if (f.size() > 8 && f.at(2) == ecf.header.value("IdDoc/eNCF"))
                fields = f;
        }
        ASSERT_FALSE(fields.isEmpty()) << "no 607 line of " << ecf.header.value("IdDoc/eNCF").toStdString();
        const Money declared = ecf.amount("Totales/MontoGravadoTotal") + ecf.amount("Totales/MontoExento");
        EXPECT_LE((M(qPrintable(fields.at(7))) - declared).abs(), Money::fromUnits(100) * ecf.items.size())
            << fields.at(7).toStdString() << " in the 607, " << declared.toText().toStdString() << " in the e-CF";
    }
}

// A special-regime sale of articles that carry ITBIS: once its receipt type is
// chosen, as the invoice screen takes it when its box is left, its lines bear no
// ITBIS (as for a customer who pays none): the sale is 500.00, saved and declared
// exempt, and its items add up to it.
TEST_P(EcfIdentitiesTable, ATaxedSpecialRegimeInvoiceDeclaresWhatWasSold)
{
    SaleDocument doc = CompanyInvoice("E44");
    NcfTypeExit(dm, doc);
    AddSaleLines(doc, {{"0001", 2, 250, 0, true}});
    const qint64 number = sell(doc);
    const std::optional<Row> saved =
        db().row("SELECT fac_impuesto, fac_neto FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                 {"01", doc.tdo_codigo, number});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->money("fac_impuesto"), Money());
    EXPECT_EQ(saved->money("fac_neto"), M("500.00"));
    const IssuedFile file = lastInvoiceFile(doc.ncf_codigo);
    const QByteArray xml = readFile(file.path);
    ASSERT_FALSE(xml.isEmpty()) << file.path.toStdString();
    EXPECT_EQ(model::schemaErrors(xml, file.schema, false), QStringList());
    EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
    EXPECT_EQ(DeclaredTotals(ReadEcfTexts(xml)), (QStringList{"MontoExento=500.00", "MontoTotal=500.00"}));
    EXPECT_EQ(ReadEcfTexts(xml).items.first().value("IndicadorFacturacion"), "4");
}

// A return gives back what its sale took, however prices are shown when it is made:
// its E34 declares the sale's own amounts, its header is the sum of its lines, and the
// 607 files it at its E34's amount. (A counter sale of 250.00 used to be returned at
// 295.00, an invoice sold with prices without ITBIS and returned with them inside at
// its price less ITBIS, and a return of lines of a third of a peso a cent above them.)
TEST_P(EcfIdentitiesTable, AReturnDeclaresWhatItsSaleTook)
{
    struct ReturnCase {
        const char* name;
        bool soldWithItbisInPrices;
        bool returnedWithItbisInPrices;
        std::function<std::pair<QString, qint64>()> sale;  // its type and number
        QStringList declared;
        bool cashSale = false;  // given back in cash, not against a balance
    };
    const auto companyInvoice = [this](QList<TestSaleLine> lines) {
        SaleDocument doc = CompanyInvoice("E31");
        AddSaleLines(doc, lines);
        const qint64 number = sell(doc);
        return std::pair{doc.tdo_codigo, number};
    };
    const QList<ReturnCase> cases = {
        {"a counter sale of 0001 at 250.00, returned whole, prices shown without ITBIS",
         false,
         false,
         [&] {
             counterSale();
             return std::pair{QString("PV"), lastCounterSale};
         },
         {"MontoGravadoTotal=211.86", "MontoGravadoI1=211.86", "ITBIS1=18", "TotalITBIS=38.14", "TotalITBIS1=38.14",
          "MontoTotal=250.00"},
         true},
        {"an invoice sold with prices without ITBIS, returned with them inside",
         false,
         true,
         [&] { return companyInvoice({{"0001", 1, 250, 0, true}}); },
         {"MontoGravadoTotal=250.00", "MontoGravadoI1=250.00", "ITBIS1=18", "TotalITBIS=45.00", "TotalITBIS1=45.00",
          "MontoTotal=295.00"}},
        {"an invoice sold with prices with ITBIS inside, returned without",
         true,
         false,
         [&] { return companyInvoice({{"0001", 1, 250, 0, true}}); },
         {"MontoGravadoTotal=250.00", "MontoGravadoI1=250.00", "ITBIS1=18", "TotalITBIS=45.00", "TotalITBIS1=45.00",
          "MontoTotal=295.00"}},
        {"an E31 of 0003 and 0005 at 0.333333, returned whole",
         false,
         false,
         [&] { return companyInvoice({{"0003", 1, 0.333333, 0, true}, {"0005", 1, 0.333333, 0, false}}); },
         {"MontoGravadoTotal=0.33", "MontoGravadoI1=0.33", "MontoExento=0.33", "ITBIS1=18", "TotalITBIS=0.06",
          "TotalITBIS1=0.06", "MontoTotal=0.72"}},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        pricesWithItbis(c.soldWithItbisInPrices);
        const auto [invoiceType, invoiceNumber] = c.sale();
        pricesWithItbis(c.returnedWithItbisInPrices);
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {c.cashSale ? "N" : "S", "01", "DV"});
        const IssuedFile file = returnOf(invoiceType, invoiceNumber);
        const EcfTexts ecf = checkedSignedDocument(file);
        EXPECT_EQ(DeclaredTotals(ecf), c.declared);

        const std::optional<Row> sold = db().row(
            "SELECT fac_neto FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
            {"01", invoiceType, invoiceNumber});
        const std::optional<Row> header = db().row(
            "SELECT dev_subtotal, dev_neto, dev_ncf FROM devoluciones_ventas WHERE cia_codigo = ? AND dev_codigo = ? "
            "AND fac_codigo_referencia = ?",
            {"01", lastReturn, invoiceNumber});
        ASSERT_TRUE(sold && header);
        EXPECT_EQ(header->money("dev_neto"), sold->money("fac_neto"));
        const QVariant lines = db().scalar(
            "SELECT SUM(d.dde_neto) FROM devoluciones_ventas_detalle d JOIN devoluciones_ventas h "
            "ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo AND h.tdo_codigo = d.tdo_codigo "
            "AND h.dev_codigo = d.dev_codigo WHERE h.cia_codigo = ? AND h.dev_ncf = ?",
            {"01", header->text("dev_ncf")});
        EXPECT_EQ(Money::fromVariant(lines).roundTo2Decimals(), header->money("dev_neto"));

        // The return's line of the 607: its amount before ITBIS is its E34's.
        FiscalFilingRequest period;
        period.from = QDate(2000, 1, 1);
        period.to = QDate(2099, 12, 31);
        period.companies = {"01"};
        const FiscalFilingResult filed = Get607(dm.context(), period);
        QStringList fields;
        for (const QByteArray& line : readFile(filed.path).split('\n')) {
            const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
            if (f.size() > 8 && f.at(2) == ecf.header.value("IdDoc/eNCF"))
                fields = f;
        }
        ASSERT_FALSE(fields.isEmpty()) << "no 607 line of " << ecf.header.value("IdDoc/eNCF").toStdString();
        EXPECT_EQ(M(qPrintable(fields.at(7))),
                  ecf.amount("Totales/MontoGravadoTotal") + ecf.amount("Totales/MontoExento"));
    }
}

// Quantities of more than two decimals (a quotation's four, a weighed code's three)
// and one that rounds to 0.00: each item declares its quantity with two decimals and a
// price fitted to it, so that it adds up to its line's amount (1.2345 x 100.00 is
// declared 1.23 x 100.3659 = 123.45; 2.125 m3 at 7,000.00 is 2.13 x 6,983.5681 =
// 14,875.00; 0.004 at 500.00 is 0.01 x 200.00 = 2.00). Credit (E31) and consumer (E32,
// above 250,000.00, sent in full) invoices at both amount indicators, in pesos and in
// dollars, each returned in part and then whole (E34): every file passes its schema
// and the tax authority's arithmetic.
TEST_P(EcfIdentitiesTable, AnItemOfAQuantityOfMoreDecimalsAddsUpAsItIsDeclared)
{
    const QList<TestSaleLine> lines = {{"0001", 1.2345, 100.00, 0, true},  {"0002", 2.125, 7000.00, 0, true},
                                       {"0003", 0.333, 12345.67, 0, true}, {"0004", 3, 0.333333, 0, true},
                                       {"0005", 1.235, 500.00, 0, false},  {"0006", 0.004, 500.00, 0, false}};
    // Half of each line, to four decimals.
    const auto half = [](ReturnDocument& doc, const ReferenceInvoice& invoice, const PickerPriceSettings& prices) {
        for (const auto& invoiceLine : invoice.lines) {
            ReturnLine line = ReturnLineFromInvoiceLine(invoiceLine, prices);
            line.quantity = std::round(line.quantity * 5000) / 10000;
            doc.lines << line;
        }
    };
    for (const bool consumer : {false, true}) {
        for (const bool withItbis : {false, true}) {
            for (const bool inDollars : {false, true}) {
                SCOPED_TRACE(std::string(consumer ? "E32" : "E31") + (withItbis ? ", indicator 1" : ", indicator 0") +
                             (inDollars ? ", in dollars" : ", in pesos"));
                pricesWithItbis(withItbis);
                SaleDocument doc = consumer ? SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32")
                                            : CompanyInvoice("E31");
                doc.settings.locationIssuesNcf = true;
                if (consumer)
                    doc.walkIn.idNumber = "00100000001";
                if (inDollars) {
                    doc.mon_codigo = "USD";
                    doc.exchangeRate = 58.75;
                    doc.rateOperator = "*";
                }
                QList<TestSaleLine> sold = lines;
                // Above 250,000.00 pesos in pesos too.
                if (consumer && !inDollars)
                    sold.append({"0009", 30, 8000.00, 0, true});
                AddSaleLines(doc, sold);
                const qint64 number = sell(doc);
                const EcfTexts invoice = checkedSignedDocument(lastInvoiceFile(doc.ncf_codigo));
                if (consumer) {
                    EXPECT_TRUE(v.fullEcfMode);
                }
                QStringList quantities;
                for (const auto& item : invoice.items)
                    quantities << item.value("CantidadItem");
                EXPECT_EQ(quantities.mid(0, 6), (QStringList{"1.23", "2.13", "0.33", "3.00", "1.24", "0.01"}));
                if (!inDollars && !withItbis) {
                    EXPECT_EQ(WrittenItems(invoice).mid(0, 2),
                              (QStringList{"100.3659 /  / 123.45", "6983.5681 /  / 14875.00"}));
                }

                db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                             {consumer ? "N" : "S", "01", "DV"});
                SampleReturn part;
                part.type = "DV";
                part.reason = "DEVOLUCION";
                part.lines = half;
                ReturnEcfAttempt attempt;
                SaveAndIssueSampleReturn(dm, db(), prompt, part, doc.tdo_codigo, number, attempt);
                checkedSignedDocument({attempt.v.ecfFilePath, model::DgiiSchema::ECF34});
                checkedSignedDocument(returnOf(doc.tdo_codigo, number));
            }
        }
    }
}

} // namespace

QUORBIT_ON_ALL_ENGINES(EcfIdentitiesTable);
