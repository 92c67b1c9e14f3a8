#include "invoicing/InvoiceEcfIssueFixture.h"
#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "ecf/HttpRequests.h"
#include "ecf/TaxAuthorityClient.h"
#include "sales/InvoicePrintFlow.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/ReferenceImport.h"
#include "posting/InvoicePosting.h"
#include "sales/InvoicePricing.h"
#include "schema/BaseSchema.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/TaxAuthorityScope.h"
#include "support/EcfTestSupport.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

// The fixture of the issue tests of this file.
class InvoiceEcfIssue : public InvoiceEcfIssueFixture {};

// Queued (the company does not send at once): the signed e-CF validates against its
// schema, its stamp URL carries the security code, the record is written unsent and
// the authority is never contacted.
TEST_P(InvoiceEcfIssue, AQueuedFiscalInvoiceIsSignedStampedAndRecorded)
{
    sendOnline = "N";
    const qint64 number = saveFiscalInvoice();
    ASSERT_TRUE(issue("FT", number));
    EXPECT_EQ(dgii().requests().size(), 0);
    const QString file = QDir(folder).filePath("999000004" + v.encf + ".xml");
    const QByteArray xml = readFile(file);
    ASSERT_FALSE(xml.isEmpty()) << file.toStdString();
    EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF31, false), QStringList());
    EXPECT_EQ(v.securityCode.size(), 6);
    EXPECT_TRUE(v.stampUrl.endsWith("&CodigoSeguridad=" + QString::fromLatin1(QUrl::toPercentEncoding(v.securityCode))))
        << v.stampUrl.toStdString();
    EXPECT_TRUE(v.stampUrl.contains("RncComprador=999000012&"));
    const auto r = record("FT", number);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("enviar_sn"), "N");
    EXPECT_EQ(r->text("fac_estado"), "P");
    EXPECT_EQ(r->text("estatus_proceso"), "Pendiente");
    EXPECT_EQ(r->text("url_imagen_qr"), v.stampUrl);
    EXPECT_EQ(r->text("codigo_seguridad"), v.securityCode);
    EXPECT_EQ(r->money("monto_total"), M("1398.30"));
}

// Each ending of a sent attempt, as the record keeps it.
TEST_P(InvoiceEcfIssue, EachEndingOfASendLeavesItsRecord)
{
    struct Case {
        const char* name;
        std::function<void(TaxAuthorityDouble&)> script;
        bool written;       // the record was rewritten by the attempt
        const char* state;  // fac_estado
        const char* sent;   // enviar_sn
        const char* words;  // estatus_proceso
        const char* message;  // a warning shown, or ""
        bool throws;
        const char* recorded = "";  // the record's mensaje after an HTTP error, or "" when not checked
    };
    const QList<Case> cases = {
        {"accepted", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted()); },
         true, "1", "S", "Aceptado", "", false},
        {"rejected", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, TaxAuthorityDouble::statusRejected()); },
         true, "2", "S", "Rechazado", "", false},
        {"in process",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, TaxAuthorityDouble::statusInProcess()); }, true,
         "3", "S", "En Proceso", "", false},
        {"token refused",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::ValidateSeed, DgiiAnswer::json("{}", 500)); }, true, "P",
         "N", "Pendiente", "Error AL OBTENER EL TOKEN DIGITAL...", false, "El servidor de la DGII respondió HTTP 500 al validar la semilla"},
        {"seed refused", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Seed, DgiiAnswer::text("", 503)); }, true,
         "P", "N", "Pendiente", "!!Error!! No se Pudo Realizar la Peticion, Servidor HTTP No responde..", false,
         "El servidor de la DGII respondió HTTP 503 al pedir la semilla"},
        {"reception refused",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Reception, DgiiAnswer::json("{}", 500)); }, false, "P",
         "N", "Pendiente", "Error en la Peticion HTTP al enviar la factura..Se Cancelo el proceso", false,
         "El servidor de la DGII respondió HTTP 500 al recibir el comprobante"},
        {"status failed", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, DgiiAnswer::json("{}", 500)); },
         true, "P", "S", "Pendiente", "", false, "El servidor de la DGII respondió HTTP 500 al consultar el estado"},
        {"status dropped", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, DgiiAnswer::dropped()); }, true,
         "P", "S", "Pendiente", "", false},
        {"reception time-out",
         [](TaxAuthorityDouble& d) {
             d.setAnswer(DgiiService::Reception, DgiiAnswer::json("{}").after(4000));
         },
         false, "P", "N", "Pendiente", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDouble();
        c.script(dgii());
        if (QString(c.name) == "reception time-out")
            EcfHttpSettings().totalTimeoutSeconds = 1;
        const qint64 number = saveFiscalInvoice();
        bool threw = false;
        try {
            issue("FT", number);
        } catch (const UserError&) {
            threw = true;
        }
        EcfHttpSettings().totalTimeoutSeconds = 5;
        EXPECT_EQ(threw, c.throws);
        const auto r = record("FT", number);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("fac_estado"), c.state);
        EXPECT_EQ(r->text("enviar_sn"), c.sent);
        EXPECT_EQ(r->text("estatus_proceso"), c.words);
        EXPECT_EQ(r->text("url_imagen_qr").isEmpty(), !c.written);
        if (*c.message) {
            EXPECT_TRUE(prompt.shown.contains(QString::fromUtf8(c.message))) << prompt.shown.join(" | ").toStdString();
        }
        if (*c.recorded) {
            EXPECT_EQ(r->text("mensaje"), QString::fromUtf8(c.recorded));
        }
        if (QString(c.name) == "rejected") {
            EXPECT_TRUE(r->text("mensaje").contains(":1209")) << r->text("mensaje").toStdString();
            EXPECT_EQ(r->text("ncf_anulados"), v.encf.trimmed());
        }
        if (QString(c.name).startsWith("status")) {
            EXPECT_EQ(r->text("trackid"), TaxAuthorityDouble::defaultTrackId());
        }
    }
}

// A send that gets no answer from the tax authority, at whichever step, keeps why on
// the record, in Spanish with curl's reason, and the record stays pending.
TEST_P(InvoiceEcfIssue, ASendThatGetsNoAnswerKeepsWhyOnItsRecord)
{
    struct Case {
        const char* name;
        std::function<void(TaxAuthorityDouble&)> script;
        const char* reason;  // what the message names within its brackets, or "" for any reason
        bool throws;
        const char* sent;    // enviar_sn
    };
    const QList<Case> cases = {
        {"host not found",
         [](TaxAuthorityDouble&) { EcfTaxAuthorityHosts().ecf = QStringLiteral("https://dgii.invalid"); },
         "Could not resolve host: dgii.invalid", false, "N"},
        {"token dropped", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::ValidateSeed, DgiiAnswer::dropped()); },
         "", true, "N"},
        {"reception dropped", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Reception, DgiiAnswer::dropped()); },
         "", true, "N"},
        {"status dropped", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, DgiiAnswer::dropped()); }, "",
         false, "S"},
    };
    const QString prefix = QStringLiteral("No se pudo conectar con el servidor de la DGII (");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDouble();
        c.script(dgii());
        const qint64 number = saveFiscalInvoice();
        bool threw = false;
        try {
            issue("FT", number);
        } catch (const UserError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        const auto r = record("FT", number);
        ASSERT_TRUE(r);
        const QString message = r->text("mensaje");
        EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(")")) << message.toStdString();
        EXPECT_GT(message.size(), prefix.size() + 1) << message.toStdString();
        if (*c.reason) {
            EXPECT_EQ(message, prefix + c.reason + ")");
        }
        EXPECT_EQ(r->text("fac_estado"), "P");
        EXPECT_EQ(r->text("estatus_proceso"), "Pendiente");
        EXPECT_EQ(r->text("enviar_sn"), c.sent);
    }
}

// A consumer invoice under 250,000: its full e-CF is signed and kept in the summary
// folder, the signed summary sent in its place, and the summary's answer recorded.
TEST_P(InvoiceEcfIssue, AConsumerInvoiceUnder250000SendsItsSignedSummary)
{
    const qint64 number = saveConsumerInvoice();
    ASSERT_TRUE(issue("FC", number));
    const QString name = "999000004" + v.encf + ".xml";
    const QByteArray full = readFile(QDir(folder250).filePath(name));
    const QByteArray summary = readFile(QDir(folder).filePath(name));
    EXPECT_EQ(model::schemaErrors(full, model::DgiiSchema::ECF32, false), QStringList());
    EXPECT_EQ(model::schemaErrors(summary, model::DgiiSchema::RFCE, false), QStringList());
    EXPECT_TRUE(summary.contains("<CodigoSeguridadeCF>" + v.securityCode.toUtf8() + "</CodigoSeguridadeCF>"));
    ASSERT_EQ(dgii().count(DgiiService::SummaryReception), 1);
    EXPECT_EQ(dgii().count(DgiiService::Reception), 0);
    EXPECT_EQ(dgii().count(DgiiService::Status), 0);
    const auto r = record("FC", number);
    EXPECT_EQ(r->text("fac_estado"), "1");
    EXPECT_EQ(r->text("enviar_sn"), "S");
    EXPECT_EQ(r->text("trackid"), "");
    EXPECT_EQ(r->text("equipo_enviada"), name);
    EXPECT_TRUE(v.stampUrl.contains("/ConsultaTimbreFC?RncEmisor=999000004&ENCF=")) << v.stampUrl.toStdString();

    // Sent once: a second issue is refused.
    EXPECT_FALSE(issue("FC", number));
    EXPECT_EQ(prompt.shown, QStringList{"Esta Factura ya fue enviada a DGII"});
}

// A consumer invoice of 250,000 or more is sent in full, and the authority wants its
// buyer's RNC or cédula: one saved without them is neither signed, queued nor sent.
TEST_P(InvoiceEcfIssue, AConsumerInvoiceOf250000WithoutTheBuyersIdIsNotIssued)
{
    sendOnline = "N";
    SaleDocument doc = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
    doc.lines = {SampleLine("0001", 1000, 250)};
    const InvoiceTotals totals{M("250000"), M("0"), M("250000"), M("45000"), M("295000"), M("180000")};
    const qint64 number = save(doc, totals);
    EXPECT_FALSE(issue("FC", number));
    EXPECT_EQ(prompt.shown,
              QStringList{"!!Error!! Para este tipo de Comprobante Fiscal Electromico Debe tener Cedula o Rnc"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    // The record the save left pending is not stamped.
    const auto r = record("FC", number);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("url_imagen_qr"), "");
    EXPECT_EQ(r->text("codigo_seguridad"), "");
    EXPECT_EQ(dgii().requests().size(), 0);

    db().execute("UPDATE facturas_clientes_contado SET clt_cedula = ? WHERE cia_codigo = ? AND fac_codigo = ?",
                 {"00100000001", "01", number});
    ASSERT_TRUE(issue("FC", number));
    const QByteArray xml = readFile(QDir(folder).filePath("999000004" + v.encf + ".xml"));
    EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF32, false), QStringList());
    EXPECT_TRUE(xml.contains("<RNCComprador>00100000001</RNCComprador>"));
}

// In production a location that asks for it uploads the signed file to its hosting
// service, with its credentials; in the test environment nothing is uploaded.
TEST_P(InvoiceEcfIssue, OnlyProductionUploadsTheSignedFileToTheHostingService)
{
    db().execute("UPDATE localidades SET subirxml = ?, url_envioxml = ?, credencialeshosting = ? WHERE "
                 "cia_codigo = ? AND loc_codigo = ?",
                 {"S", dgii().hostingUrl(), "usuario:secreto", "01", "01"});
    ASSERT_TRUE(issue("FT", saveFiscalInvoice()));
    EXPECT_EQ(dgii().count(DgiiService::Hosting), 0) << "TesteCF uploads nothing";

    db().execute("UPDATE localidades SET ambientetrabajo = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                 {"eCF", "01", "01"});
    ASSERT_TRUE(issue("FT", saveFiscalInvoice()));
    const QList<RecordedRequest> uploads = dgii().requests(DgiiService::Hosting);
    ASSERT_EQ(uploads.size(), 1);
    const RecordedPart* file = uploads[0].part("xml");
    ASSERT_TRUE(file);
    EXPECT_EQ(QString::fromUtf8(file->fileName), "999000004" + v.encf.trimmed() + ".xml");
    EXPECT_TRUE(file->data.contains("<SignatureValue>"));
    EXPECT_EQ(uploads[0].header("authorization"), "Basic " + QByteArray("usuario:secreto").toBase64());
}

// Printing issues the e-CF first: when the authority rejects it (number already used,
// code 1209) the print stops with the rejection panel and the offer of a new number,
// and nothing is printed.
TEST_P(InvoiceEcfIssue, PrintingARejectedInvoiceShowsTheRejectionAndPrintsNothing)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"N", "01", "FT"});
    dgii().setAnswer(DgiiService::Status, TaxAuthorityDouble::statusRejected());
    const qint64 number = saveFiscalInvoice();
    InvoicePrintRequest request;
    request.documentType = "FT";
    request.numberText = QString::number(number);
    request.creditType = true;
    request.customerCode = "4";
    request.copies = 1;
    request.locationIssuesEcf = "S";
    request.sendEcfOnline = "S";
    QStringList runs;
    QList<QPair<QString, bool>> rejections;
    InvoicePrintHooks hooks;
    hooks.runLayout = [&runs](const QString& layout, const InvoicePrintSettings&) {
        runs << layout;
        return LayoutRun{true};
    };
    hooks.showRejection = [&rejections](const QString& message, bool offer) { rejections << qMakePair(message, offer); };
    const InvoicePrintResult result = PrintInvoice(dm, PlanInvoicePrint(dm, request, InvoicePrintPolicy::StandardInvoice()), hooks);
    EXPECT_EQ(result.end, InvoicePrintEnd::Rejected);
    EXPECT_EQ(result.ecf.stateCode, "2");
    ASSERT_EQ(rejections.size(), 1);
    EXPECT_TRUE(rejections[0].first.contains(":1209")) << rejections[0].first.toStdString();
    EXPECT_TRUE(rejections[0].second) << "the invoice is still pending: a new number is offered";
    EXPECT_EQ(runs, QStringList());
}


// With amount indicator 0 (the company's prices without ITBIS) each item is written
// without ITBIS and with its discount apart, its amount is its price times its
// quantity less the discount, and for each billing indicator the items' amounts add up
// to the document's total of it (18 %, 16 %, exempt). The invoices are saved as the
// invoice screen saves them, with discounted lines, fractional quantities and
// six-decimal prices.
TEST_P(InvoiceEcfIssue, ItemsWithoutItbisAddUpToTheTotalOfTheirIndicator)
{
    sendOnline = "N";
    db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?", {"N", "01"});
    struct Case {
        const char* name;
        double rate;
        QList<TestSaleLine> lines;
        QStringList indicators;
        QStringList prices;
        QStringList discounts;  // "" where the item has none
        QStringList amounts;
    };
    const QList<Case> cases = {
        // A line fully discounted bears no ITBIS and is saved at rate 0, as is a line of
        // 0.01 (its ITBIS rounds to 0.00).
        {"18 %",
         18,
         {{"0001", 1, 250, 0, true},
          {"0002", 1.5, 100, 10, true},
          {"0003", 3, 33.333333, 12.5, true},
          {"0004", 2, 395, 100, true},
          {"0005", 1, 0.01, 0, true},
          {"0005", 4, 95, 0, false}},
         {"1", "1", "1", "4", "4", "4"},
         {"250.00", "100.00", "33.3333", "395.00", "0.01", "95.00"},
         {"", "15.00", "12.50", "790.00", "", ""},
         {"250.00", "135.00", "87.50", "0.00", "0.01", "380.00"}},
        {"16 %",
         16,
         {{"0001", 3, 33.333333, 10, true}, {"0002", 1, 320, 0, true}, {"0003", 1.5, 0.01, 0, false}},
         {"2", "2", "4"},
         {"33.3333", "320.00", "0.01"},
         {"10.00", "", ""},
         {"90.00", "320.00", "0.02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE clientes SET clt_contacto = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"ENCARGADO DE COMPRAS", "01", "4"});
        SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
        doc.settings.companyTaxRate = c.rate;
        doc.settings.locationIssuesNcf = true;
        doc.clt_rnc = "999000012";
        AddSaleLines(doc, c.lines);
        const qint64 number = save(doc, EntryTotals(doc));
        ASSERT_TRUE(issue("FT", number));
        const QByteArray xml = readFile(QDir(folder).filePath("999000004" + v.encf + ".xml"));
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF31, false), QStringList());

        const WrittenEcf ecf = ReadWrittenEcf(xml);
        EXPECT_EQ(ecf.header.value("IndicadorMontoGravado"), "0");
        QStringList indicators, prices, discounts, amounts;
        QMap<QString, Money> sums;
        for (const auto& item : ecf.items) {
            indicators << item.value("IndicadorFacturacion");
            prices << item.value("PrecioUnitarioItem");
            discounts << item.value("DescuentoMonto");
            amounts << item.value("MontoItem");
            const Money amount = M(qPrintable(item.value("MontoItem")));
            const double quantity = M(qPrintable(item.value("CantidadItem"))).toDouble();
            const double price = item.value("PrecioUnitarioItem").toDouble();
            const double discount = item.value("DescuentoMonto").toDouble();
            EXPECT_EQ(amount.toPlainText(2),
                      Money::fromDouble(price * quantity - discount, Rounding::RoundTo2Decimals()).toPlainText(2))
                << "line " << item.value("NumeroLinea").toStdString();
            sums[item.value("IndicadorFacturacion")] += amount;
        }
        EXPECT_EQ(indicators, c.indicators);
        EXPECT_EQ(prices, c.prices);
        EXPECT_EQ(discounts, c.discounts);
        EXPECT_EQ(amounts, c.amounts);
        const QList<std::pair<QString, QString>> totalOfIndicator = {
            {"1", "MontoGravadoI1"}, {"2", "MontoGravadoI2"}, {"4", "MontoExento"}};
        for (const auto& [indicator, total] : totalOfIndicator)
            EXPECT_EQ(sums.value(indicator).toPlainText(2), M(qPrintable(ecf.header.value(total, "0"))).toPlainText(2))
                << total.toStdString() << " " << ecf.header.value(total).toStdString();
    }
}


// A line of a consumer invoice as the grid enters it.

struct SummaryCase {
    const char* name;
    double taxRate;
    QList<TestSaleLine> lines;
    QStringList totals;  // the summary's totals, "tag=amount"
};

// Consumer invoices saved as the invoice screen saves them (line amounts and totals
// by the grid's rules): the summary's bases are the amounts after discounts, so its
// bases, exempt amount and tax add up to its total, each tax is its rate on its base,
// the total is the full e-CF's, and the file validates against its schema.
TEST_P(InvoiceEcfIssue, AConsumerSummaryAddsUpAfterDiscounts)
{
    const QList<SummaryCase> cases = {
        {"no discount", 18, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 0, true}},
         {"MontoGravadoTotal=820.00", "MontoGravadoI1=820.00", "TotalITBIS=147.60", "TotalITBIS1=147.60",
          "MontoTotal=967.60"}},
        {"10 % off a line", 18, {{"0001", 2, 250, 10, true}, {"0002", 1, 320, 0, true}},
         {"MontoGravadoTotal=770.00", "MontoGravadoI1=770.00", "TotalITBIS=138.60", "TotalITBIS1=138.60",
          "MontoTotal=908.60"}},
        {"12.5 % off a line of odd cents", 18, {{"0003", 3, 33.33, 12.5, true}, {"0001", 1, 250, 0, true}},
         {"MontoGravadoTotal=337.49", "MontoGravadoI1=337.49", "TotalITBIS=60.75", "TotalITBIS1=60.75",
          "MontoTotal=398.24"}},
        {"100 % off a line", 18, {{"0001", 1, 300, 100, true}, {"0002", 1, 50, 0, true}},
         {"MontoGravadoTotal=50.00", "MontoGravadoI1=50.00", "TotalITBIS=9.00", "TotalITBIS1=9.00",
          "MontoTotal=59.00"}},
        {"18 % with exempt lines", 18, {{"0001", 2, 250, 0, true}, {"0005", 4, 95, 10, false}},
         {"MontoGravadoTotal=500.00", "MontoGravadoI1=500.00", "MontoExento=342.00", "TotalITBIS=90.00",
          "TotalITBIS1=90.00", "MontoTotal=932.00"}},
        {"16 % lines", 16, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 5, true}},
         {"MontoGravadoTotal=804.00", "MontoGravadoI2=804.00", "TotalITBIS=128.64", "TotalITBIS2=128.64",
          "MontoTotal=932.64"}},
    };
    sendOnline = "N";
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
        doc.settings.companyTaxRate = c.taxRate;
        doc.settings.locationIssuesNcf = true;
        AddSaleLines(doc, c.lines);
        const qint64 number = save(doc, EntryTotals(doc));
        ASSERT_TRUE(issue("FC", number));

        const QString name = "999000004" + v.encf + ".xml";
        const QByteArray summary = readFile(QDir(folder).filePath(name));
        const QByteArray full = readFile(QDir(folder250).filePath(name));
        EXPECT_EQ(model::schemaErrors(summary, model::DgiiSchema::RFCE, false), QStringList());
        const QStringList totals = SummaryTotals(summary);
        EXPECT_EQ(totals, c.totals);

        const auto amount = [&](const char* tag) { return SummaryAmount(totals, tag); };
        EXPECT_EQ(amount("MontoTotal"), amount("MontoGravadoTotal") + amount("MontoExento") + amount("TotalITBIS"));
        EXPECT_EQ(amount("MontoGravadoTotal"), amount("MontoGravadoI1") + amount("MontoGravadoI2"));
        EXPECT_EQ(amount("TotalITBIS"), amount("TotalITBIS1") + amount("TotalITBIS2"));
        const Money cent = M("0.01");
        EXPECT_LE((amount("TotalITBIS1") - amount("MontoGravadoI1").times(0.18, Rounding::RoundTo2Decimals())).abs(),
                  cent);
        EXPECT_LE((amount("TotalITBIS2") - amount("MontoGravadoI2").times(0.16, Rounding::RoundTo2Decimals())).abs(),
                  cent);
        EXPECT_TRUE(full.contains("<MontoTotal>" + totals.last().section('=', 1).toUtf8() + "</MontoTotal>"));
    }
}

// A quotation called up in the invoice screen through its reference (CT) gives the
// invoice its lines as quoted: its header's discount on every line, and its
// quantities with their decimals. Saved, posted and issued, the invoice and its e-CF
// say the quotation's net, and the stock moves the quantity quoted, on every engine.
TEST_P(InvoiceEcfIssue, AnInvoiceFromAQuotationSaysWhatTheQuotationDoes)
{
    struct QuotedLine {
        const char* article;
        double quantity;
        double price;           // dco_precio, without ITBIS
        double priceWithItbis;  // dco_precio_itbis
        const char* gross;
        const char* discount;
        const char* itbis;
        const char* net;
    };
    struct Case {
        const char* name;
        double discountPercent;  // cot_porciento_descuento
        QuotedLine line;
        const char* net;
    };
    // 1 x 0001 at 788.00 with ITBIS less 10 %: 667.80 - 66.78 + 108.18 = 709.20, as
    // the quotation window computes it; 0.125 x 0005 (exempt) at 10.00: 1.25.
    const Case cases[] = {
        {"a 10 % discount", 10, {"0001", 1, 667.79661, 788, "667.80", "66.78", "108.18", "709.20"}, "709.20"},
        {"0.125 units", 0, {"0005", 0.125, 10, 10, "1.25", "0.00", "0.00", "1.25"}, "1.25"},
    };
    qint64 quotation = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuotedLine& l = c.line;
        const QVariant gross = M(l.gross).toVariant(), discount = M(l.discount).toVariant();
        const QVariant subtotal = (M(l.gross) - M(l.discount)).toVariant();
        ++quotation;
        db().insert(BaseTable("cotizaciones"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", quotation},
                        {"clt_codigo", "3"}, {"clt_nombres", "CLIENTE DE EJEMPLO DOS"},
                        {"ven_codigo", "01"}, {"cpa_codigo", "00"}, {"cot_concepto", "COTIZACION"},
                        {"cot_estado", "P"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}, {"cot_bruto", gross},
                        {"cot_porciento_descuento", c.discountPercent}, {"cot_monto_descuento", discount},
                        {"cot_subtotal", subtotal}, {"cot_impuesto", M(l.itbis).toVariant()},
                        {"cot_neto", M(l.net).toVariant()}});
        db().insert(BaseTable("cotizaciones_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", quotation},
                        {"dco_item", 1}, {"alm_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", l.article},
                        {"art_descripcion", QString("ARTICULO ") + l.article}, {"unm_codigo", "UND"},
                        {"dco_cantidad", l.quantity}, {"dco_precio", l.price}, {"dco_precio_itbis", l.priceWithItbis},
                        {"dco_bruto", gross}, {"dco_porciento_descuento", c.discountPercent},
                        {"dco_monto_descuento", discount}, {"dco_subtotal", subtotal},
                        {"dco_impuesto", M(l.itbis).toVariant()}, {"dco_neto", M(l.net).toVariant()},
                        {"dco_costo_unitario", 5}, {"dco_estado", "P"}});

        // A new cash invoice on screen calls the quotation up.
        SaleDocument doc = SampleInvoiceHeader("FC", "", "", "E32");
        doc.settings = LoadInvoiceSettings(dm);
        LoadHeaderSettings(dm, doc.settings);
        doc.settings.ncfByCompany = true;
        doc.settings.userMayInvoiceCash = true;
        InvoiceHeaderView view;
        DocumentTypeExit(dm, doc, view);
        doc.tdo_codigo_referencia = "CT";
        ReferenceNumberExit(dm, doc, view, QString::number(quotation), CustomerScreenState());
        ASSERT_EQ(doc.lines.size(), 2);
        const qint64 number = save(doc, RecalculatedTotals(doc, true));
        {
            Transaction posting(db());
            PostInvoice(dm, "FC", number);
            posting.commit();
        }
        ASSERT_TRUE(issue("FC", number));

        const std::optional<Row> h = db().row("SELECT fac_descuento, fac_neto FROM facturas WHERE cia_codigo = '01' "
                                              "AND loc_codigo = '01' AND tdo_codigo = 'FC' AND fac_codigo = ?",
                                              {number});
        ASSERT_TRUE(h);
        EXPECT_EQ(h->money("fac_descuento"), M(l.discount));
        EXPECT_EQ(h->money("fac_neto"), M(c.net));
        const std::optional<Row> line = db().row("SELECT dfa_cantidad, dfa_pdescuento, dfa_neto FROM facturas_detalle "
                                                 "WHERE tdo_codigo = 'FC' AND fac_codigo = ?",
                                                 {number});
        ASSERT_TRUE(line);
        EXPECT_DOUBLE_EQ(line->number("dfa_cantidad"), l.quantity);
        EXPECT_DOUBLE_EQ(line->number("dfa_pdescuento"), c.discountPercent);
        EXPECT_EQ(line->money("dfa_neto"), M(l.net));
        EXPECT_DOUBLE_EQ(db().scalar("SELECT SUM(dti_cantidad) FROM transacciones_inv_detalle WHERE tdo_codigo = 'FC' "
                                     "AND tri_codigo = ?",
                                     {number})
                             .toDouble(),
                         l.quantity);
        // A consumer invoice under 250,000 pesos keeps its whole e-CF in the second folder.
        const EcfTexts ecf = ReadEcfTexts(readFile(QDir(folder250).filePath(v.issuerRnc + v.encf.trimmed() + ".xml")));
        EXPECT_EQ(ecf.amount("Totales/MontoTotal"), M(c.net));
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceEcfIssue);

}  // namespace
