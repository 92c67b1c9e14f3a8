// Invoices saved as the invoice screen saves them, posted as printing posts them, then
// issued into the send queue: every file written holds the tax authority's
// arithmetic, validates against its schema and carries a signature that verifies.

#include "invoicing/InvoiceEcfIssueFixture.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/InvoiceSaveChecks.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "posting/InvoicePosting.h"
#include "sales/InvoiceAmounts.h"
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"
#include "support/SignatureVerifiers.h"

#include <QDir>

#include <functional>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

class InvoiceEcfIdentities : public InvoiceEcfIssueFixture {
protected:
    void SetUp() override
    {
        InvoiceEcfIssueFixture::SetUp();
        sendOnline = "N";
        // The company customer buys without a credit limit: the large invoices of the
        // table are about their documents, not about the customer's credit.
        db().execute("UPDATE clientes SET clt_limite_credito = ?, clt_contacto = ? WHERE cia_codigo = ? AND "
                     "clt_codigo = ?",
                     {0, "ENCARGADO DE COMPRAS", "01", "4"});
    }

    // The checks every written e-CF or summary passes: its arithmetic, its schema, and
    // its signature with the xmlsec library and with the xmlsec1 program. `known` are
    // the beginnings of the identities the invoice's saved amounts are known to break:
    // each must still be broken, and nothing else.
    void expectSound(const QString& path, model::DgiiSchema schema, const QStringList& known = {})
    {
        SCOPED_TRACE(path.toStdString());
        const QByteArray xml = readFile(path);
        ASSERT_FALSE(xml.isEmpty());
        QStringList broken = BrokenEcfIdentities(xml);
        for (const QString& beginning : known) {
            const qsizetype before = broken.size();
            broken.removeIf([&](const QString& sentence) { return sentence.startsWith(beginning); });
            EXPECT_LT(broken.size(), before) << "no longer broken: " << beginning.toStdString();
        }
        EXPECT_EQ(broken, QStringList());
        EXPECT_EQ(model::schemaErrors(xml, schema, false), QStringList());
        EXPECT_TRUE(verifiesWithLibrary(xml, certificate.certificatePath));
        const QString verdict = xmlsecProgramVerdict(path, certificate.certificatePath);
        if (!verdict.isEmpty()) {
            EXPECT_EQ(verdict, "OK");
        }
    }
};

// Lines over the sample's twelve articles: every fifth exempt, quantities of 1, 1.5,
// 3 and 2, discounts of 0, 10, 12.5 and 100 %, prices with cents and six decimals.
QList<TestSaleLine> ManyLines(int count)
{
    static const char* const articles[] = {"0001", "0002", "0003", "0004", "0005", "0006",
                                           "0007", "0008", "0009", "0010", "0011", "0012"};
    static const double quantities[] = {1, 1.5, 3, 2};
    static const double discounts[] = {0, 10, 12.5, 0, 100, 0, 10};
    QList<TestSaleLine> lines;
    for (int i = 0; i < count; ++i) {
        const double price = i % 9 == 4 ? 33.333333 : 10 + (i * 137 % 9000) / 100.0;
        lines.append({articles[i % 12], quantities[i % 4], price, discounts[i % 7], i % 5 != 0});
    }
    return lines;
}

// A text of `length` characters with accents and '&', such as a long name typed with
// them: an accented letter falls on each of the places the schemas cut at.
QString LongText(const QString& start, int length)
{
    QString text = start;
    const QString filler = QStringLiteral(" ÑÚÑEZ & CÍA. MARÍA JOSÉ PEÑA ÁLVAREZ");
    while (text.size() < length)
        text += filler;
    text = text.left(length);
    for (int cut : {80, 100, 150})
        text[cut - 1] = QChar(0x00C9);  // 'É'
    return text;
}

const QString kLongName = LongText(QStringLiteral("DISTRIBUIDORA"), 200);
const QString kLongAddress = LongText(QStringLiteral("AV. 27 DE FEBRERO"), 200);
const QString kLongContact = LongText(QStringLiteral("LIC."), 200);

// The element's text as the file writes it, between its tags.
QString WrittenText(const QByteArray& xml, const char* tag)
{
    const QByteArray open = QByteArray("<") + tag + ">";
    const qsizetype begin = xml.indexOf(open);
    const qsizetype end = xml.indexOf(QByteArray("</") + tag + ">");
    return begin < 0 || end < begin ? QString() : QString::fromUtf8(xml.mid(begin + open.size(), end - begin - open.size()));
}

QString Escaped(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&amp;")); }

// One invoice of the table. A new kind of invoice is one more entry: its header,
// lines and price mode, what it sets up before the save, and what its file shows
// beyond the checks every file passes.
struct IdentityRow {
    const char* name;
    const char* receiptType;       // "E31": credit, company customer 4; "E32": cash, walk-in customer 1
    const char* transparentItbis;  // the company's price mode: "N" prices without ITBIS, "S" with it
    double taxRate;
    QList<TestSaleLine> lines;
    std::function<void(Database&, SaleDocument&)> prepare = {};
    std::function<void(const QByteArray& fullEcf)> check = {};
    const char* refusal = "";  // the save's refusal, "" when it saves
    QStringList knownBroken = {};  // see expectSound
};

TEST_P(InvoiceEcfIdentities, EveryWrittenFileAddsUpValidatesAndVerifies)
{
    const QList<TestSaleLine> mixed = {{"0001", 2, 250, 0, true},          {"0002", 1.5, 100, 10, true},
                                   {"0003", 3, 33.333333, 12.5, true}, {"0004", 2, 395, 100, true},
                                   {"0005", 1, 0.01, 0, true},          {"0006", 4, 95, 0, false}};
    const auto identified = [](Database&, SaleDocument& doc) { doc.walkIn.idNumber = "00100000001"; };
    const auto longNames = [](Database& db, SaleDocument& doc) {
        db.execute("UPDATE clientes SET clt_nombres = ?, clt_direccion = ?, clt_contacto = ? WHERE cia_codigo = ? AND "
                   "clt_codigo = ?",
                   {kLongName, kLongAddress, kLongContact, "01", "4"});
        doc.customerName = kLongName;
    };
    // Cut to the schema's lengths at whole characters, '&' escaped.
    const auto longNamesCut = [](const QByteArray& xml) {
        EXPECT_EQ(WrittenText(xml, "RazonSocialComprador"), Escaped(kLongName.left(150).trimmed()));
        EXPECT_EQ(WrittenText(xml, "DireccionComprador"), Escaped(kLongAddress.left(100).trimmed()));
        EXPECT_EQ(WrittenText(xml, "ContactoComprador"), Escaped(kLongContact.left(80).trimmed()));
    };
    // Dollars at 60.50 pesos from 1 December 2026.
    const auto inDollars = [](Database& db, SaleDocument& doc) {
        if (!db.scalar("SELECT COUNT(*) FROM monedas WHERE mon_codigo = ?", {"USD"}).toInt()) {
            db.execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
            db.execute("INSERT INTO monedas_conversion (fecha, mon_codigo, mon_codigo_base, mon_tasa) VALUES (?, ?, ?, ?)",
                       {QDate(2026, 12, 1), "USD", "DOP", 60.5});
        }
        doc.mon_codigo = "USD";
        doc.exchangeRate = 60.5;
        doc.rateOperator = "*";
    };
    const auto writesDollars = [](const QByteArray& xml) {
        EXPECT_EQ(WrittenText(xml, "TipoMoneda"), "USD");
        EXPECT_EQ(WrittenText(xml, "TipoCambio").toDouble(), 60.5);
    };
    // A down payment of 280.00 in cash and three instalments of 300.00 on a type that
    // sells on promissory notes.
    const auto onInstalments = [](Database& db, SaleDocument& doc) {
        db.execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                   {"S", "01", "FT"});
        const SaleDocument sample = SampleCreditInvoiceOnInstalments("4", doc.customerName, "999000012", "E31");
        doc.documentIsPromissory = true;
        doc.financing = sample.financing;
    };
    const auto paysDownAndOnCredit = [](const QByteArray& xml) {
        const QString text = QString::fromUtf8(xml);
        EXPECT_TRUE(text.contains(QRegularExpression("<FormaPago>1</FormaPago>\\s*<MontoPago>280.00</MontoPago>")));
        EXPECT_TRUE(text.contains(QRegularExpression("<FormaPago>4</FormaPago>\\s*<MontoPago>900.00</MontoPago>")));
    };
    const QList<IdentityRow> rows = {
        {"18 % lines", "E31", "N", 18, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 0, true}}},
        {"16 % lines", "E31", "N", 16, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 5, true}}},
        {"exempt lines", "E31", "N", 18, {{"0001", 2, 250, 0, true}, {"0005", 4, 95, 10, false}, {"0006", 1, 80, 0, false}}},
        {"discounts of 10, 12.5 and 100 %", "E31", "N", 18,
         {{"0001", 3, 250, 10, true}, {"0002", 1, 320, 12.5, true}, {"0004", 2, 395, 100, true}}},
        {"quantities of 1.5 and 3 x 33.333333", "E31", "N", 18,
         {{"0002", 1.5, 100, 0, true}, {"0003", 3, 33.333333, 0, true}, {"0003", 3, 33.333333, 10, true}}},
        {"a line of 0.01", "E31", "N", 18, {{"0005", 1, 0.01, 0, true}, {"0001", 1, 250, 0, true}}},
        {"mixed lines without ITBIS in the prices", "E31", "N", 18, mixed},
        {"mixed lines with ITBIS in the prices", "E31", "S", 18, mixed},
        {"mixed 16 % lines with ITBIS in the prices", "E31", "S", 16, mixed},
        {"300 lines", "E31", "N", 18, ManyLines(300)},
        {"300 lines with ITBIS in the prices", "E31", "S", 18, ManyLines(300)},
        {"a consumer invoice under 250,000", "E32", "N", 18, mixed},
        {"a consumer invoice under 250,000 with ITBIS in the prices", "E32", "S", 18, mixed},
        {"a consumer invoice over 250,000 with identification", "E32", "N", 18,
         {{"0001", 1000, 250, 0, true}, {"0005", 3, 33.333333, 12.5, false}}, identified},
        {"a consumer invoice over 250,000 without identification", "E32", "N", 18,
         {{"0001", 1000, 250, 0, true}}, {}, {},
         "STOP!!! Debe digitar el RNC o CEDULA para este cliente."},
        {"names and addresses of 200 characters", "E31", "N", 18, {{"0001", 1, 250, 0, true}}, longNames, longNamesCut},
        {"names and addresses of 200 characters with ITBIS in the prices", "E31", "S", 18, {{"0001", 1, 250, 0, true}},
         longNames, longNamesCut},
        {"an invoice in dollars", "E31", "N", 18, mixed, inDollars, writesDollars},
        {"an invoice in dollars with ITBIS in the prices", "E31", "S", 18, mixed, inDollars, writesDollars},
        {"a credit invoice with a down payment and instalments", "E31", "N", 18, {{"0001", 4, 250, 0, true}},
         onInstalments, paysDownAndOnCredit},
    };
    for (const IdentityRow& row : rows) {
        SCOPED_TRACE(row.name);
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?",
                     {row.transparentItbis, "01"});
        const bool consumer = QString::fromLatin1(row.receiptType) == "E32";
        const QString type = consumer ? "FC" : "FT";
        SaleDocument doc = consumer ? SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32")
                                       : SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
        if (!consumer) {
            doc.creditDocument = true;
            doc.clt_rnc = "999000012";
            doc.cpa_codigo = "30";
        }
        doc.settings.companyTaxRate = row.taxRate;
        doc.settings.locationIssuesNcf = true;
        AddSaleLines(doc, row.lines);
        if (row.prepare)
            row.prepare(db(), doc);

        // The screen's save: its checks, then the save.
        const InvoiceTotals totals = EntryTotals(doc);
        if (*row.refusal) {
            try {
                CheckInvoiceBeforeSave(dm, doc, totals);
                ADD_FAILURE() << "saved";
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.text(), QString::fromUtf8(row.refusal));
            }
            continue;
        }
        CheckInvoiceBeforeSave(dm, doc, totals);
        const qint64 number = save(doc, totals);

        // Posted in a transaction of its own, as printing posts it.
        {
            Transaction tx(db());
            PostInvoice(dm, type, number);
            tx.commit();
        }
        ASSERT_TRUE(issue(type, number)) << prompt.shown.join(" | ").toStdString();

        const QString name = "999000004" + v.encf.trimmed() + ".xml";
        const bool summarised = consumer && totals.net < Money::fromWhole(250000);
        const QString full = QDir(summarised ? folder250 : folder).filePath(name);
        expectSound(full, consumer ? model::DgiiSchema::ECF32 : model::DgiiSchema::ECF31, row.knownBroken);
        if (summarised)
            expectSound(QDir(folder).filePath(name), model::DgiiSchema::RFCE, row.knownBroken);

        const QByteArray xml = readFile(full);
        EXPECT_EQ(ReadWrittenEcf(xml).header.value("IndicadorMontoGravado"),
                  QString::fromLatin1(row.transparentItbis) == "N" ? "0" : "1");
        EXPECT_EQ(ReadWrittenEcf(xml).items.size(), row.lines.size());
        if (row.check)
            row.check(xml);
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceEcfIdentities);

}  // namespace
