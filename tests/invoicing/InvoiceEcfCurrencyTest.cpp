#include "invoicing/InvoiceEcfIssueFixture.h"
#include "invoicing/InvoiceSaveChecks.h"
#include "output/FiscalFilings.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

// The tags of one currency's totals and items: the company's (Totales) or the
// invoice's (OtraMoneda).
struct CurrencyTags {
    const char* name;
    QString taxedTotal, taxed1, taxed2, exempt, tax, tax1, tax2, total;
    QString itemAmount;
};

const CurrencyTags kPesoTags{"pesos",
                             "Totales/MontoGravadoTotal",
                             "Totales/MontoGravadoI1",
                             "Totales/MontoGravadoI2",
                             "Totales/MontoExento",
                             "Totales/TotalITBIS",
                             "Totales/TotalITBIS1",
                             "Totales/TotalITBIS2",
                             "Totales/MontoTotal",
                             "MontoItem"};
const CurrencyTags kInvoiceCurrencyTags{"invoice currency",
                                        "OtraMoneda/MontoGravadoTotalOtraMoneda",
                                        "OtraMoneda/MontoGravado1OtraMoneda",
                                        "OtraMoneda/MontoGravado2OtraMoneda",
                                        "OtraMoneda/MontoExentoOtraMoneda",
                                        "OtraMoneda/TotalITBISOtraMoneda",
                                        "OtraMoneda/TotalITBIS1OtraMoneda",
                                        "OtraMoneda/TotalITBIS2OtraMoneda",
                                        "OtraMoneda/MontoTotalOtraMoneda",
                                        "OtraMonedaDetalle/MontoItemOtraMoneda"};

// The sums the tax authority checks, in one currency: the items of each billing
// indicator add up to its base (or the exempt amount), the bases to their total, the
// taxes to theirs, each tax is its rate on its base (to the cent), and the total is
// the bases, the exempt amount and the tax.
void ExpectTotalsAddUp(const EcfTexts& ecf, const CurrencyTags& t)
{
    SCOPED_TRACE(t.name);
    QMap<QString, Money> byIndicator;
    for (const auto& item : ecf.items)
        byIndicator[item.value("IndicadorFacturacion")] += M(qPrintable(item.value(t.itemAmount, "0")));
    EXPECT_EQ(byIndicator.value("1"), ecf.amount(t.taxed1));
    EXPECT_EQ(byIndicator.value("2"), ecf.amount(t.taxed2));
    EXPECT_EQ(byIndicator.value("4"), ecf.amount(t.exempt));
    EXPECT_EQ(ecf.amount(t.taxedTotal), ecf.amount(t.taxed1) + ecf.amount(t.taxed2));
    EXPECT_EQ(ecf.amount(t.tax), ecf.amount(t.tax1) + ecf.amount(t.tax2));
    const Money cent = M("0.01");
    EXPECT_LE((ecf.amount(t.tax1) - ecf.amount(t.taxed1).times(0.18, Rounding::RoundTo2Decimals())).abs(), cent);
    EXPECT_LE((ecf.amount(t.tax2) - ecf.amount(t.taxed2).times(0.16, Rounding::RoundTo2Decimals())).abs(), cent);
    EXPECT_EQ(ecf.amount(t.total), ecf.amount(t.taxedTotal) + ecf.amount(t.exempt) + ecf.amount(t.tax));
}

Money Sum(const QStringList& amounts)
{
    Money sum;
    for (const QString& a : amounts)
        sum += M(qPrintable(a));
    return sum;
}

QStringList ItemTexts(const EcfTexts& ecf, const QString& path)
{
    QStringList texts;
    for (const auto& item : ecf.items)
        texts << item.value(path);
    return texts;
}

// The sample company with the dollar (60.50 pesos from 1 December 2026) beside its
// pesos, and amounts without ITBIS in the items.
class InvoiceEcfCurrency : public InvoiceEcfIssueFixture {
protected:
    void SetUp() override
    {
        InvoiceEcfIssueFixture::SetUp();
        sendOnline = "N";
        db().execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
        db().execute("INSERT INTO monedas_conversion (fecha, mon_codigo, mon_codigo_base, mon_tasa) VALUES (?, ?, ?, ?)",
                     {QDate(2026, 12, 1), "USD", "DOP", 60.5});
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?", {"N", "01"});
    }

    static SaleDocument inCurrency(SaleDocument doc, const QString& currency, double rate)
    {
        doc.mon_codigo = currency;
        doc.exchangeRate = rate;
        return doc;
    }

    qint64 saveWithPayments(SaleDocument& doc, const InvoiceTotals& totals, const QList<PaymentItem>& items)
    {
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", doc.tdo_codigo});
        PaymentBreakdown breakdown;
        breakdown.items = items;
        Notices notices;
        return SaveInvoice(dm, doc, totals, breakdown, notices).number;
    }

    void giveWalkInBuyerAnId(qint64 number)
    {
        db().execute("UPDATE facturas_clientes_contado SET clt_cedula = ? WHERE cia_codigo = ? AND fac_codigo = ?",
                     {"00100000001", "01", number});
    }

    // The refusal of the invoice screen's checks before the save; empty when none.
    QString saveCheck(SaleDocument doc, const InvoiceTotals& totals)
    {
        prompt.clear();
        try {
            CheckInvoiceBeforeSave(dm, doc, totals);
        } catch (const Refusal& r) {
            ShowRefusal(prompt, r);
            return prompt.shown.value(prompt.shown.size() - 1);
        }
        return {};
    }

    QString fileName() const { return "999000004" + v.encf.trimmed() + ".xml"; }
};

// Dollar lines at 60.50: 2 x 19.99 and 1.5 x 33.333333 taxed, 3 x 8.00 taxed less
// 12.5 %, 1 x 12.40 exempt; in dollars 110.98 taxed, 19.98 ITBIS, 12.40 exempt,
// 143.36 in all.
const QList<TestSaleLine> kDollarLines = {{"0001", 2, 19.99, 0, true},
                                      {"0002", 3, 8.00, 12.5, true},
                                      {"0005", 1, 12.40, 0, false},
                                      {"0003", 1.5, 33.333333, 0, true}};

// An invoice in dollars declares every amount in pesos, its lines converted at the
// invoice's rate and its totals built from the converted lines, and repeats its
// totals and items in dollars (OtraMoneda); the sums the tax authority checks hold in
// both currencies, the payments add up to the total in pesos, and the stamp and the
// state record carry the total in pesos. A cash consumer invoice paid in two
// payments, and a fiscal credit invoice.
TEST_P(InvoiceEcfCurrency, ADollarInvoiceIsDeclaredInPesosWithItsDollarFigures)
{
    struct Case {
        const char* name;
        bool consumer;
        QStringList forms;
        QStringList payments;
        bool cardInPesos = false;  // the card's payment stored as 2,623.28 pesos
    };
    const QList<Case> cases = {
        // The cash paid in dollars converts at the rate and takes the cents the
        // conversion leaves: 100.00 + 43.36 dollars are 6,050.00 + 2,623.28 pesos.
        {"consumer paid in two payments", true, {"1", "3"}, {"6049.78", "2623.28"}},
        // A payment in pesos is declared as it was paid, not at the invoice's rate.
        {"consumer paid in dollars and in pesos", true, {"1", "3"}, {"6049.78", "2623.28"}, true},
        {"fiscal on credit", false, {"4"}, {"8673.06"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = c.consumer ? SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32")
                                         : SampleFiscalCreditInvoice();
        doc = inCurrency(doc, "USD", 60.5);
        doc.lines.clear();
        doc.settings.locationIssuesNcf = true;
        AddSaleLines(doc, kDollarLines);
        const InvoiceTotals totals = EntryTotals(doc);
        ASSERT_EQ(totals.net, M("143.36"));
        qint64 number = 0;
        if (c.consumer) {
            PaymentItem cash, card;
            cash.fpa_codigo = "EF";
            cash.amount = M("100");
            card.fpa_codigo = "TC";
            cash.mon_codigo = "USD";
            cash.exchangeRate = 60.5;
            card.amount = M("43.36");
            card.mon_codigo = "USD";
            card.exchangeRate = 60.5;
            number = saveWithPayments(doc, totals, {cash, card});
            giveWalkInBuyerAnId(number);
            if (c.cardInPesos)
                db().execute("UPDATE facturas_formas_pago SET fpa_monto = ?, mon_codigo = ?, mon_tasa = ? WHERE "
                             "cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND fpa_item = ?",
                             {M("2623.28").toVariant(), "DOP", 1.0, "01", doc.tdo_codigo, number, 2});
        } else {
            number = save(doc, totals);
        }
        ASSERT_TRUE(issue(doc.tdo_codigo, number));

        // A consumer invoice under 250,000 pesos keeps its full e-CF in the summary folder.
        const QString full = QDir(c.consumer ? folder250 : folder).filePath(fileName());
        const QByteArray xml = readFile(full);
        ASSERT_FALSE(xml.isEmpty()) << full.toStdString();
        EXPECT_EQ(model::schemaErrors(xml, c.consumer ? model::DgiiSchema::ECF32 : model::DgiiSchema::ECF31, false),
                  QStringList());
        const EcfTexts ecf = ReadEcfTexts(xml);

        EXPECT_EQ(ItemTexts(ecf, "IndicadorFacturacion"), (QStringList{"1", "1", "4", "1"}));
        EXPECT_EQ(ItemTexts(ecf, "PrecioUnitarioItem"), (QStringList{"1209.395", "484.00", "750.20", "2016.6667"}));
        EXPECT_EQ(ItemTexts(ecf, "DescuentoMonto"), (QStringList{"", "181.50", "", ""}));
        EXPECT_EQ(ItemTexts(ecf, "MontoItem"), (QStringList{"2418.79", "1270.50", "750.20", "3025.00"}));
        EXPECT_EQ(ItemTexts(ecf, "OtraMonedaDetalle/PrecioOtraMoneda"),
                  (QStringList{"19.99", "8.00", "12.40", "33.3333"}));
        EXPECT_EQ(ItemTexts(ecf, "OtraMonedaDetalle/DescuentoOtraMoneda"), (QStringList{"", "3.00", "", ""}));
        EXPECT_EQ(ItemTexts(ecf, "OtraMonedaDetalle/MontoItemOtraMoneda"),
                  (QStringList{"39.98", "21.00", "12.40", "50.00"}));
        // Each item's amount is its written price times its quantity less its discount.
        for (const auto& item : ecf.items)
            EXPECT_EQ(M(qPrintable(item.value("MontoItem"))),
                      Money::fromProduct(item.value("CantidadItem").toDouble(),
                                         item.value("PrecioUnitarioItem").toDouble(), Rounding::RoundTo2Decimals()) -
                          M(qPrintable(item.value("DescuentoMonto", "0"))))
                << item.value("NumeroLinea").toStdString();

        QStringList totalsWritten;
        for (auto it = ecf.header.cbegin(); it != ecf.header.cend(); ++it)
            if (it.key().startsWith("Totales/") || it.key().startsWith("OtraMoneda/"))
                totalsWritten << it.key() + "=" + it.value();
        EXPECT_EQ(totalsWritten, (QStringList{"OtraMoneda/MontoExentoOtraMoneda=12.40",
                                              "OtraMoneda/MontoGravado1OtraMoneda=110.98",
                                              "OtraMoneda/MontoGravadoTotalOtraMoneda=110.98",
                                              "OtraMoneda/MontoTotalOtraMoneda=143.36",
                                              "OtraMoneda/TipoCambio=60.50",
                                              "OtraMoneda/TipoMoneda=USD",
                                              "OtraMoneda/TotalITBIS1OtraMoneda=19.98",
                                              "OtraMoneda/TotalITBISOtraMoneda=19.98",
                                              "Totales/ITBIS1=18",
                                              "Totales/MontoExento=750.20",
                                              "Totales/MontoGravadoI1=6714.29",
                                              "Totales/MontoGravadoTotal=6714.29",
                                              "Totales/MontoTotal=8673.06",
                                              "Totales/TotalITBIS=1208.57",
                                              "Totales/TotalITBIS1=1208.57"}));
        ExpectTotalsAddUp(ecf, kPesoTags);
        ExpectTotalsAddUp(ecf, kInvoiceCurrencyTags);

        EXPECT_EQ(ecf.paymentForms, c.forms);
        EXPECT_EQ(ecf.paymentAmounts, c.payments);
        EXPECT_EQ(Sum(ecf.paymentAmounts), M("8673.06"));

        EXPECT_EQ(v.totalAmountText, "8673.06");
        EXPECT_TRUE(v.stampUrl.contains("MontoTotal=8673.06")) << v.stampUrl.toStdString();
        const auto r = record(doc.tdo_codigo, number);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->money("monto_total"), M("8673.06"));

        if (c.consumer) {
            // The summary has no group for another currency: its amounts are the pesos
            // of the full e-CF.
            const QByteArray summary = readFile(QDir(folder).filePath(fileName()));
            EXPECT_EQ(model::schemaErrors(summary, model::DgiiSchema::RFCE, false), QStringList());
            EXPECT_FALSE(summary.contains("OtraMoneda"));
            const EcfTexts s = ReadEcfTexts(summary);
            for (const char* tag : {"Totales/MontoGravadoTotal", "Totales/MontoGravadoI1", "Totales/MontoExento",
                                       "Totales/TotalITBIS", "Totales/TotalITBIS1", "Totales/MontoTotal"})
                EXPECT_EQ(s.header.value(tag), ecf.header.value(tag)) << tag;
            EXPECT_EQ(s.paymentForms, c.forms);
            EXPECT_EQ(s.paymentAmounts, c.payments);
        }
    }
}

// An invoice in the company's currency, or stored with a blank one, is declared as it
// always was: no group for another currency.
TEST_P(InvoiceEcfCurrency, AnInvoiceInPesosHasNoOtherCurrency)
{
    for (const char* currency : {"DOP", ""}) {
        SCOPED_TRACE(currency);
        SaleDocument doc = inCurrency(SampleFiscalCreditInvoice(), "DOP", 1);
        const qint64 number = save(doc, SampleFiscalCreditInvoiceTotals());
        db().execute("UPDATE facturas SET mon_codigo = ?, mon_tasa = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND "
                     "fac_codigo = ?",
                     {currency, 1, "01", "FT", number});
        ASSERT_TRUE(issue("FT", number));
        const QByteArray xml = readFile(QDir(folder).filePath(fileName()));
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF31, false), QStringList());
        EXPECT_FALSE(xml.contains("OtraMoneda"));
        EXPECT_TRUE(xml.contains("<MontoTotal>1398.30</MontoTotal>"));
        EXPECT_EQ(v.totalAmountText, "1398.30");
    }
}

// A currency the e-CF has no code for is refused, naming it, before anything is
// written or signed: the record the save left stays unstamped.
TEST_P(InvoiceEcfCurrency, ACurrencyWithoutAnEcfCodeIsRefused)
{
    SaleDocument doc = inCurrency(SampleFiscalCreditInvoice(), "EURO", 65);
    const qint64 number = save(doc, SampleFiscalCreditInvoiceTotals());
    QString message;
    try {
        issue("FT", number);
    } catch (const UserError& e) {
        message = e.text();
    }
    EXPECT_EQ(message, "La moneda EURO no tiene código en el comprobante electrónico (BRL, CAD, CHF, CHY, XDR, DKK, "
                       "EUR, GBP, JPY, NOK, SCP, SEK, USD, VEF, HTG, MXN, COP). Verifique el código de la moneda de "
                       "la factura.");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder250).entryList(QDir::Files), QStringList());
    const auto r = record("FT", number);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("url_imagen_qr"), "");
    EXPECT_EQ(r->text("codigo_seguridad"), "");
}

// At a location that issues e-CF, the save's checks refuse a currency the e-CF has no
// code for, with the cursor on the currency, before a number or an e-NCF is taken; a
// location without e-CF saves it, and a currency with a code passes.
TEST_P(InvoiceEcfCurrency, TheSaveRefusesACurrencyWithoutAnEcfCodeBeforeTakingANumber)
{
    const QString refused = "La moneda ARS no tiene código en el comprobante electrónico (BRL, CAD, CHF, CHY, XDR, DKK, "
                            "EUR, GBP, JPY, NOK, SCP, SEK, USD, VEF, HTG, MXN, COP). Verifique el código de la moneda "
                            "de la factura.";
    const struct Case {
        const char* name;
        const char* issuesEcf;
        const char* currency;
        QString refusal;
    } cases[] = {
        {"an e-CF location", "S", "ARS", refused},
        {"a location without e-CF", "N", "ARS", ""},
        {"dollars", "S", "USD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {c.issuesEcf, "01"});
        SaleDocument doc = inCurrency(SampleFiscalCreditInvoice(), c.currency, 60.5);
        QString text;
        QString focus;
        try {
            CheckInvoiceBeforeSave(dm, doc, SampleFiscalCreditInvoiceTotals());
        } catch (const Refusal& r) {
            text = r.text();
            focus = r.focus();
        }
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(focus, c.refusal.isEmpty() ? "" : "editmon_codigo");
    }
}

// 100 x 42.37 dollars at 60.50 (4,999.66 dollars, 302,479.43 pesos): a consumer
// invoice of 250,000 pesos or more. Its save wants the buyer's RNC or cédula (the same
// invoice in pesos does not), and its e-CF is sent in full, not summarised.
TEST_P(InvoiceEcfCurrency, AConsumerInvoiceOf250000PesosInDollarsIsSentInFull)
{
    SaleDocument doc = inCurrency(SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32"), "USD", 60.5);
    doc.settings.locationIssuesNcf = true;
    AddSaleLines(doc, {{"0001", 100, 42.37, 0, true}});
    const InvoiceTotals totals = EntryTotals(doc);
    ASSERT_EQ(totals.net, M("4999.66"));

    struct Case {
        const char* name;
        const char* currency;
        const char* buyerId;
        const char* refusal;
    };
    const QList<Case> checks = {
        {"in dollars without an id", "USD", "", "STOP!!! Debe digitar el RNC o CEDULA para este cliente."},
        {"in dollars with the buyer's cédula", "USD", "00100000001", ""},
        {"the same figures in pesos", "DOP", "", ""},
    };
    for (const Case& c : checks) {
        SCOPED_TRACE(c.name);
        SaleDocument checked = inCurrency(doc, c.currency, QString(c.currency) == "USD" ? 60.5 : 1);
        checked.walkIn.idNumber = c.buyerId;
        EXPECT_EQ(saveCheck(checked, totals), c.refusal);
    }

    const qint64 number = save(doc, totals);
    giveWalkInBuyerAnId(number);
    ASSERT_TRUE(issue("FC", number));
    EXPECT_TRUE(v.fullEcfMode);
    EXPECT_EQ(v.invoiceTotal, M("302479.43"));
    EXPECT_EQ(QDir(folder250).entryList(QDir::Files), QStringList());
    const QByteArray xml = readFile(QDir(folder).filePath(fileName()));
    EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF32, false), QStringList());
    const EcfTexts ecf = ReadEcfTexts(xml);
    EXPECT_EQ(ecf.header.value("Totales/MontoTotal"), "302479.43");
    EXPECT_EQ(ecf.header.value("OtraMoneda/MontoTotalOtraMoneda"), "4999.66");
    EXPECT_TRUE(v.stampUrl.contains("/ConsultaTimbre?")) << v.stampUrl.toStdString();
    EXPECT_TRUE(v.stampUrl.contains("MontoTotal=302479.43")) << v.stampUrl.toStdString();
}

// A credit invoice declares what is financed as a sale on credit (form 4), and a down
// payment with the form of the method it was paid with; the forms add up to the
// total. Without a down payment the whole total is on credit.
TEST_P(InvoiceEcfCurrency, ACreditInvoiceDeclaresItsDownPaymentAndTheRestOnCredit)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FT"});
    struct Case {
        const char* name;
        const char* downPaymentMethod;  // "" without financing
        QStringList forms;
        QStringList amounts;
        const char* total;
    };
    const QList<Case> cases = {
        {"down payment in cash and instalments", "EF", {"1", "4"}, {"280.00", "900.00"}, "1180.00"},
        {"down payment by cheque and instalments", "CK", {"2", "4"}, {"280.00", "900.00"}, "1180.00"},
        {"no down payment", "", {"4"}, {"1398.30"}, "1398.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 number = 0;
        if (*c.downPaymentMethod) {
            SaleDocument doc =
                SampleCreditInvoiceOnInstalments("4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "999000012", "E31");
            doc.financing.paymentMethod = c.downPaymentMethod;
            number = save(doc, SampleCreditInvoiceTotals());
        } else {
            number = saveFiscalInvoice();
        }
        ASSERT_TRUE(issue("FT", number));
        const QByteArray xml = readFile(QDir(folder).filePath(fileName()));
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF31, false), QStringList());
        const EcfTexts ecf = ReadEcfTexts(xml);
        EXPECT_EQ(ecf.header.value("IdDoc/TipoPago"), "2");
        EXPECT_EQ(ecf.paymentForms, c.forms);
        EXPECT_EQ(ecf.paymentAmounts, c.amounts);
        EXPECT_EQ(ecf.header.value("Totales/MontoTotal"), c.total);
        EXPECT_EQ(Sum(ecf.paymentAmounts), M(c.total));
    }
}

// A consumer invoice on credit is summarised with the same forms of payment.
TEST_P(InvoiceEcfCurrency, ACreditConsumerSummaryDeclaresTheSameForms)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FT"});
    SaleDocument doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "00000000001", "E32");
    const qint64 number = save(doc, SampleCreditInvoiceTotals());
    ASSERT_TRUE(issue("FT", number));
    ASSERT_FALSE(v.fullEcfMode);
    const QByteArray summary = readFile(QDir(folder).filePath(fileName()));
    EXPECT_EQ(model::schemaErrors(summary, model::DgiiSchema::RFCE, false), QStringList());
    const EcfTexts s = ReadEcfTexts(summary);
    EXPECT_EQ(s.paymentForms, (QStringList{"1", "4"}));
    EXPECT_EQ(s.paymentAmounts, (QStringList{"280.00", "900.00"}));
    const EcfTexts full = ReadEcfTexts(readFile(QDir(folder250).filePath(fileName())));
    EXPECT_EQ(full.paymentForms, (QStringList{"1", "4"}));
    EXPECT_EQ(full.paymentAmounts, (QStringList{"280.00", "900.00"}));
}

// A cash E31 in dollars at 58.75 of 30 lines (quantities 1 to 3, prices 10.07 + 1.13 x
// i, ITBIS apart): its MontoTotal is its lines' peso figures, 3.71 above its net at the
// rate. Paid wholly in pesos (that net), in pesos and by card in pesos, or in pesos and
// in dollars, its declared forms add up to its MontoTotal at both amount indicators,
// the largest taking the cents, and its 607 line's payment columns add up to the
// line's amount and ITBIS, the e-CF's.
TEST_P(InvoiceEcfCurrency, ADollarInvoicePaidInPesosDeclaresFormsThatAddUpToItsTotal)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("QUORBIT_HOME", previousHome); });
    const DocumentRate rate{58.75, false};

    struct Payment {
        const char* method;
        const char* currency;
        const char* amount;  // "" for the rest of the net at the rate, in pesos
    };
    struct Case {
        const char* name;
        QList<Payment> payments;
        QStringList forms;
        QStringList amounts;  // "" for the one that takes the cents
    };
    const QList<Case> cases = {
        {"pesos only", {{"EF", "DOP", ""}}, {"1"}, {""}},
        {"pesos and a card in pesos", {{"EF", "DOP", "100000"}, {"TC", "DOP", ""}}, {"1", "3"}, {"", "11602.68"}},
        {"pesos and dollars", {{"EF", "DOP", ""}, {"TC", "USD", "1000"}}, {"1", "3"}, {"52852.68", ""}},
    };
    for (const char* indicator : {"N", "S"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (QString(indicator) == "S" ? ", indicator 1" : ", indicator 0"));
            db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?", {"N", "01"});
            SaleDocument doc = inCurrency(SampleInvoiceHeader("FC", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31"),
                                          "USD", 58.75);
            doc.clt_rnc = "999000012";
            doc.settings.locationIssuesNcf = true;
            QList<TestSaleLine> lines;
            for (int i = 0; i < 30; ++i)
                lines.append({"0001", double(i % 3 + 1), 10.07 + 1.13 * i, 0, true});
            AddSaleLines(doc, lines);
            const InvoiceTotals totals = EntryTotals(doc);
            const Money inPesos = InCompanyCurrency(totals.net, rate);
            ASSERT_EQ(inPesos, M("111602.68"));

            // Saved paid in dollars, then each payment as the drawer took it.
            PaymentItem saved;
            saved.fpa_codigo = "EF";
            saved.amount = totals.net;
            saved.mon_codigo = "USD";
            saved.exchangeRate = 58.75;
            QList<PaymentItem> items;
            for (const Payment& p : c.payments) {
                saved.fpa_codigo = p.method;
                items << saved;
            }
            const qint64 number = saveWithPayments(doc, totals, items);
            Money paid;
            for (int i = 0; i < c.payments.size(); ++i) {
                const Payment& p = c.payments.at(i);
                if (*p.amount)
                    paid += QString(p.currency) == "USD" ? InCompanyCurrency(M(p.amount), rate) : M(p.amount);
            }
            for (int i = 0; i < c.payments.size(); ++i) {
                const Payment& p = c.payments.at(i);
                const Money amount = *p.amount ? M(p.amount) : inPesos - paid;
                db().execute("UPDATE facturas_formas_pago SET fpa_monto = ?, mon_codigo = ?, mon_tasa = ? WHERE "
                             "cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND fpa_item = ?",
                             {amount.toVariant(), p.currency, QString(p.currency) == "USD" ? 58.75 : 1.0, "01",
                              doc.tdo_codigo, number, i + 1});
            }
            db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?",
                         {indicator, "01"});
            ASSERT_TRUE(issue(doc.tdo_codigo, number)) << prompt.shown.join(" | ").toStdString();
            const QByteArray xml = readFile(QDir(folder).filePath(fileName()));
            ASSERT_FALSE(xml.isEmpty());
            EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF31, false), QStringList());
            EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
            const EcfTexts ecf = ReadEcfTexts(xml);
            EXPECT_EQ(ecf.header.value("Totales/MontoTotal"), "111606.39");
            EXPECT_EQ(ecf.paymentForms, c.forms);
            EXPECT_EQ(Sum(ecf.paymentAmounts), ecf.amount("Totales/MontoTotal"));
            ASSERT_EQ(ecf.paymentAmounts.size(), c.amounts.size());
            for (int i = 0; i < c.amounts.size(); ++i) {
                if (!c.amounts.at(i).isEmpty()) {
                    EXPECT_EQ(ecf.paymentAmounts.at(i), c.amounts.at(i));
                }
            }

            FiscalFilingRequest period;
            period.from = QDate(2026, 12, 1);
            period.to = QDate(2026, 12, 31);
            period.companies = {"01"};
            const FiscalFilingResult filed = Get607(dm.context(), period);
            QStringList fields;
            for (const QByteArray& line : readFile(filed.path).split('\n')) {
                const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
                if (f.size() == 23 && f.at(2) == ecf.header.value("IdDoc/eNCF"))
                    fields = f;
            }
            ASSERT_FALSE(fields.isEmpty()) << "no 607 line of " << ecf.header.value("IdDoc/eNCF").toStdString();
            EXPECT_EQ(M(qPrintable(fields.at(7))) + M(qPrintable(fields.at(8))), ecf.amount("Totales/MontoTotal"));
            Money columns;
            for (int i = 16; i < 23; ++i)
                columns += M(qPrintable(fields.at(i).isEmpty() ? QString("0") : fields.at(i)));
            EXPECT_EQ(columns, ecf.amount("Totales/MontoTotal"));
        }
    }
}

// A consumer invoice (E32) of the walk-in customer in dollars at 58.75, 39 lines of 1 x
// 84.86 and 1 x 296.66 (ITBIS apart): its net at the rate is 249,988.89 but its lines' peso
// figures, which its e-CF declares, 250,000.23, so its save wants the buyer's RNC or
// cédula; at 296.65 the lines are 249,999.53 and it needs none.
TEST_P(InvoiceEcfCurrency, AConsumerInvoiceInDollarsMeetsTheLineOf250000ByItsLines)
{
    struct Case {
        const char* name;
        double lastPrice;
        const char* buyerId;
        const char* refusal;
    };
    const QList<Case> cases = {
        {"250,000.23 in its lines, no buyer", 296.66, "", "STOP!!! Debe digitar el RNC o CEDULA para este cliente."},
        {"250,000.23 in its lines, the buyer's cédula", 296.66, "00100000001", ""},
        {"249,999.53 in its lines, no buyer", 296.65, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = inCurrency(SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32"), "USD", 58.75);
        doc.settings.locationIssuesNcf = true;
        QList<TestSaleLine> lines(39, {"0001", 1, 84.86, 0, true});
        lines.append({"0001", 1, c.lastPrice, 0, true});
        AddSaleLines(doc, lines);
        doc.walkIn.idNumber = c.buyerId;
        EXPECT_EQ(saveCheck(doc, EntryTotals(doc)), c.refusal);
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceEcfCurrency);

}  // namespace
