// The identity checker of written e-CF and summaries, on small hand-written
// documents: each one that holds, and each identity broken on its own.

#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using namespace quorbit::test;

namespace {

// Builds one item from texts that go in as written. The number of decimals in the price is
// therefore the caller's choice, and the checker depends on it: a price of 95.00 has to give the
// amount to the cent, while 33.3333 leaves room for a difference.
QByteArray Item(int line, int indicator, const char* quantity, const char* price, const char* discount,
                const char* amount, const QByteArray& otherCurrency = {})
{
    QByteArray xml = "<Item><NumeroLinea>" + QByteArray::number(line) + "</NumeroLinea><IndicadorFacturacion>" +
                     QByteArray::number(indicator) + "</IndicadorFacturacion><NombreItem>ARTICULO " +
                     QByteArray::number(line) + "</NombreItem><IndicadorBienoServicio>1</IndicadorBienoServicio>"
                     "<CantidadItem>" + quantity + "</CantidadItem><UnidadMedida>43</UnidadMedida>"
                     "<PrecioUnitarioItem>" + price + "</PrecioUnitarioItem>";
    // An empty discount leaves the element out instead of writing an empty one. The checker counts
    // a missing discount as zero, which is why the sentence expected for item 4 reads 95.00 x 1.00
    // - 0.00 + 0.00.
    if (*discount)
        xml += QByteArray("<DescuentoMonto>") + discount + "</DescuentoMonto>";
    // The block in the other currency stands between the discount and MontoItem. By default it is
    // empty, and the item then has amounts in pesos alone.
    xml += otherCurrency + "<MontoItem>" + amount + "</MontoItem></Item>";
    return xml;
}

// Puts a whole document of type 31 together around a fixed header. Nothing is computed or compared
// here: totals, payments and items are joined as given, so whoever calls it has to make them agree
// if the document is meant to hold. Empty payments or an empty other currency leave that part out,
// as kForeign does with the payments.
QByteArray Ecf(const char* amountIndicator, const QByteArray& payments, const QByteArray& otherCurrency,
               const QByteArray& totals, const QByteArray& items)
{
    // The indicator is turned into a QByteArray because the neighbouring operands are string
    // literals, and two character pointers cannot be added.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ECF><Encabezado><Version>1.0</Version><IdDoc>"
           "<TipoeCF>31</TipoeCF><eNCF>E310000000001</eNCF><IndicadorMontoGravado>" +
           QByteArray(amountIndicator) + "</IndicadorMontoGravado><TipoIngresos>01</TipoIngresos><TipoPago>1</TipoPago>" +
           payments + "</IdDoc><Emisor><RNCEmisor>999000004</RNCEmisor></Emisor><Comprador><RNCComprador>999000012"
           "</RNCComprador></Comprador><Totales>" + totals + "</Totales>" + otherCurrency +
           "</Encabezado><DetallesItems>" + items + "</DetallesItems></ECF>\n";
}

// Two payments, of forms 1 and 3, whose sum has to be MontoTotal: 500.00 + 419.00 = 919.00 in the
// two invoices and 900.00 + 19.00 = 919.00 in the summary.
QByteArray Payments(const char* first, const char* second)
{
    return QByteArray("<TablaFormasPago><FormaDePago><FormaPago>1</FormaPago><MontoPago>") + first +
           "</MontoPago></FormaDePago><FormaDePago><FormaPago>3</FormaPago><MontoPago>" + second +
           "</MontoPago></FormaDePago></TablaFormasPago>";
}

// The figures agree with each other: 600.00 + 100.00 = 700.00 taxed, 18 % of 600.00 = 108.00 and
// 16 % of 100.00 = 16.00, together 124.00, and 700.00 + 95.00 + 124.00 = 919.00. The constant has
// to stand above the documents that use it, because constants built at run time are initialised
// from top to bottom within a source file and a document built earlier would take in an empty
// text.
const QByteArray kTotals = "<MontoGravadoTotal>700.00</MontoGravadoTotal><MontoGravadoI1>600.00</MontoGravadoI1>"
                           "<MontoGravadoI2>100.00</MontoGravadoI2><MontoExento>95.00</MontoExento><ITBIS1>18</ITBIS1>"
                           "<ITBIS2>16</ITBIS2><TotalITBIS>124.00</TotalITBIS><TotalITBIS1>108.00</TotalITBIS1>"
                           "<TotalITBIS2>16.00</TotalITBIS2><MontoTotal>919.00</MontoTotal>";

// Without ITBIS in the items (indicator 0): 2 x 250 less 50 and 1.5 x 100 at 18 %,
// 3 x 33.3333 at 16 % (99.9999, the saved 100.00), 95.00 exempt; paid in two parts.
const QByteArray kEcf = Ecf("0", Payments("500.00", "419.00"), {}, kTotals,
                            Item(1, 1, "2.00", "250.00", "50.00", "450.00") + Item(2, 1, "1.50", "100.00", "", "150.00") +
                                Item(3, 2, "3.00", "33.3333", "", "100.00") + Item(4, 4, "1.00", "95.00", "", "95.00"));

// The same invoice with ITBIS in the items (indicator 1): each price is the line's
// amount with ITBIS divided by its quantity, to the cent (116.00 / 3 = 38.67).
const QByteArray kEcfWithItbis =
    Ecf("1", Payments("500.00", "419.00"), {}, kTotals,
        Item(1, 1, "2.00", "265.50", "", "531.00") + Item(2, 1, "1.50", "118.00", "", "177.00") +
            Item(3, 2, "3.00", "38.67", "", "116.01") + Item(4, 4, "1.00", "95.00", "", "95.00"));

// Has the totals of the invoices but no items, so no item identity applies to it. One payment is
// 19.00, which is also the tail of 919.00; a case that changes this payment therefore names it
// with its tag in front.
const QByteArray kSummary =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RFCE><Encabezado><Version>1.0</Version><IdDoc><TipoeCF>32</TipoeCF>"
    "<eNCF>E320000000001</eNCF><TipoIngresos>01</TipoIngresos><TipoPago>1</TipoPago>" +
    Payments("900.00", "19.00") + "</IdDoc><Emisor><RNCEmisor>999000004</RNCEmisor></Emisor><Comprador/><Totales>" +
    kTotals + "</Totales><CodigoSeguridadeCF>a1B2c3</CodigoSeguridadeCF></Encabezado></RFCE>\n";

// Two units at USD 100.00 (RD$ 5,850.00 each at 58.50), 18 % ITBIS.
const QByteArray kForeign =
    Ecf("0", {},
        "<OtraMoneda><TipoMoneda>USD</TipoMoneda><TipoCambio>58.5000</TipoCambio>"
        "<MontoGravadoTotalOtraMoneda>200.00</MontoGravadoTotalOtraMoneda><MontoGravado1OtraMoneda>200.00"
        "</MontoGravado1OtraMoneda><TotalITBISOtraMoneda>36.00</TotalITBISOtraMoneda><TotalITBIS1OtraMoneda>36.00"
        "</TotalITBIS1OtraMoneda><MontoTotalOtraMoneda>236.00</MontoTotalOtraMoneda></OtraMoneda>",
        "<MontoGravadoTotal>11700.00</MontoGravadoTotal><MontoGravadoI1>11700.00</MontoGravadoI1><ITBIS1>18</ITBIS1>"
        "<TotalITBIS>2106.00</TotalITBIS><TotalITBIS1>2106.00</TotalITBIS1><MontoTotal>13806.00</MontoTotal>",
        Item(1, 1, "2.00", "5850.00", "", "11700.00",
             "<OtraMonedaDetalle><PrecioOtraMoneda>100.00</PrecioOtraMoneda>"
             "<MontoItemOtraMoneda>200.00</MontoItemOtraMoneda></OtraMonedaDetalle>"));

// One row of the table: a document, the edits made to it and the sentences the checker should then
// give. A row without edits and without sentences states that the document holds as it is written
// above.
struct IdentityCase {
    const char* name;
    // A pointer, because many rows share the same few documents; the test changes a copy of its
    // own.
    const QByteArray* document;
    // The edits are applied in turn, each to the result of the one before. A bare 419.00 is enough
    // to name the second payment of kEcf, while 100.00 needs its tag, since it is a unit price, an
    // item's amount and MontoGravadoI2 at once.
    QList<std::pair<QByteArray, QByteArray>> changes;  // each text occurs once in the document
    // The order is the checker's: an item's sentence comes before the one on the sum of its
    // indicator, and MontoTotal against its parts comes before the payments against MontoTotal. A
    // beginning may be long enough to fix the computed figures or just long enough to tell which
    // identity is meant, such as "item 1: MontoItem 500.00 is not".
    QStringList broken;                                 // the beginnings of the sentences, in order
};

// One changed figure would also contradict the figures that depend on it, so a case carries the
// change through until the identity under test stands alone. Item 4 raised to 95.01 takes
// MontoExento to 95.01, MontoTotal to 919.01 and the payment to 419.01; what is left is an item
// that does not match its price. Where a change cannot be isolated, the case lists each sentence:
// 909.00 as a summary's MontoTotal misses both the amounts and the payments.
TEST(EcfIdentities, EachBrokenIdentityIsNamedAndNothingElse)
{
    // The cases sit on both sides of each tolerance. With a four-decimal price an item may be 1.00
    // off: 3 x 33.3333 is 100.00, so 99.00 holds and 98.99 does not. The same 1.00 limits the
    // differences added up, so two items 0.60 off each are reported for 1.20. An ITBIS total may
    // miss its rate by 0.01: 108.01 holds and 108.02 does not. Pesos may differ by the rounding of
    // the rate: 200.00 x 58.5010 = 11700.20 still passes for 11700.00, but 11720.00 at 58.60 does
    // not.
    const QList<IdentityCase> cases = {
        {"an invoice without ITBIS in its items", &kEcf, {}, {}},
        {"an invoice with ITBIS in its items", &kEcfWithItbis, {}, {}},
        {"a consumer summary", &kSummary, {}, {}},
        {"an invoice in another currency", &kForeign, {}, {}},
        {"additional taxes are part of the total",
         &kEcf,
         {{"<MontoTotal>919.00", "<MontoImpuestoAdicional>10.00</MontoImpuestoAdicional><MontoTotal>929.00"},
          {"419.00", "429.00"}},
         {}},

        // An item's amount against its price, quantity and discount.
        {"an item a cent off its two-decimal price",
         &kEcf,
         {{"<MontoItem>95.00", "<MontoItem>95.01"},
          {"<MontoExento>95.00", "<MontoExento>95.01"},
          {"<MontoTotal>919.00", "<MontoTotal>919.01"},
          {"419.00", "419.01"}},
         {"item 4: MontoItem 95.01 is not PrecioUnitarioItem x CantidadItem - DescuentoMonto + RecargoMonto = "
          "95.00 x 1.00 - 0.00 + 0.00 = 95.00"}},
        {"an item a cent off its four-decimal price holds",
         &kEcf,
         {{"<MontoItem>100.00", "<MontoItem>99.99"},
          {"<MontoGravadoI2>100.00", "<MontoGravadoI2>99.99"},
          {"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>699.99"},
          {"<MontoTotal>919.00", "<MontoTotal>918.99"},
          {"419.00", "418.99"}},
         {}},
        {"an item within the tolerance of its four-decimal price holds",
         &kEcf,
         {{"<MontoItem>100.00", "<MontoItem>99.00"},
          {"<MontoGravadoI2>100.00", "<MontoGravadoI2>99.00"},
          {"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>699.00"},
          {"<TotalITBIS2>16.00", "<TotalITBIS2>15.84"},
          {"<TotalITBIS>124.00", "<TotalITBIS>123.84"},
          {"<MontoTotal>919.00", "<MontoTotal>917.84"},
          {"419.00", "417.84"}},
         {}},
        {"an item beyond the tolerance of its four-decimal price",
         &kEcf,
         {{"<MontoItem>100.00", "<MontoItem>98.99"},
          {"<MontoGravadoI2>100.00", "<MontoGravadoI2>98.99"},
          {"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>698.99"},
          {"<TotalITBIS2>16.00", "<TotalITBIS2>15.84"},
          {"<TotalITBIS>124.00", "<TotalITBIS>123.84"},
          {"<MontoTotal>919.00", "<MontoTotal>917.83"},
          {"419.00", "417.83"}},
         {"item 3: MontoItem 98.99 is not PrecioUnitarioItem x CantidadItem - DescuentoMonto + RecargoMonto = "
          "33.3333 x 3.00 - 0.00 + 0.00 = 100.00"}},
        // 2 x 250.0000 = 500.00 less 50.00 declared 449.40, 1.5 x 100.0000 declared
        // 149.40: each 0.60 off, 1.20 together.
        {"items of one indicator within the tolerance each, beyond it together",
         &kEcf,
         {{"<PrecioUnitarioItem>250.00</PrecioUnitarioItem><DescuentoMonto>50.00</DescuentoMonto>"
           "<MontoItem>450.00",
           "<PrecioUnitarioItem>250.0000</PrecioUnitarioItem><DescuentoMonto>50.00</DescuentoMonto>"
           "<MontoItem>449.40"},
          {"<PrecioUnitarioItem>100.00</PrecioUnitarioItem><MontoItem>150.00",
           "<PrecioUnitarioItem>100.0000</PrecioUnitarioItem><MontoItem>149.40"},
          {"<MontoGravadoI1>600.00", "<MontoGravadoI1>598.80"},
          {"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>698.80"},
          {"<TotalITBIS1>108.00", "<TotalITBIS1>107.78"},
          {"<TotalITBIS>124.00", "<TotalITBIS>123.78"},
          {"<MontoTotal>919.00", "<MontoTotal>917.58"},
          {"419.00", "417.58"}},
         {"the items of IndicadorFacturacion 1 at PrecioUnitarioItem x CantidadItem - DescuentoMonto + RecargoMonto "
          "miss their MontoItem by 1.20, beyond 1.00",
          "the items at PrecioUnitarioItem"}},
        // 0.60 off under indicator 1 and 0.60 under 2.
        {"items of two indicators within the tolerance each, beyond it together",
         &kEcf,
         {{"<PrecioUnitarioItem>250.00</PrecioUnitarioItem><DescuentoMonto>50.00</DescuentoMonto>"
           "<MontoItem>450.00",
           "<PrecioUnitarioItem>250.0000</PrecioUnitarioItem><DescuentoMonto>50.00</DescuentoMonto>"
           "<MontoItem>449.40"},
          {"<MontoItem>100.00", "<MontoItem>99.40"},
          {"<MontoGravadoI1>600.00", "<MontoGravadoI1>599.40"},
          {"<MontoGravadoI2>100.00", "<MontoGravadoI2>99.40"},
          {"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>698.80"},
          {"<TotalITBIS1>108.00", "<TotalITBIS1>107.89"},
          {"<TotalITBIS2>16.00", "<TotalITBIS2>15.90"},
          {"<TotalITBIS>124.00", "<TotalITBIS>123.79"},
          {"<MontoTotal>919.00", "<MontoTotal>917.59"},
          {"419.00", "417.59"}},
         {"the items at PrecioUnitarioItem x CantidadItem - DescuentoMonto + RecargoMonto miss their MontoItem by "
          "1.20, beyond 1.00"}},
        {"an item's discount not taken off",
         &kEcf,
         {{"<MontoItem>450.00", "<MontoItem>500.00"},
          {"<MontoGravadoI1>600.00", "<MontoGravadoI1>650.00"},
          {"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>750.00"},
          {"<TotalITBIS1>108.00", "<TotalITBIS1>117.00"},
          {"<TotalITBIS>124.00", "<TotalITBIS>133.00"},
          {"<MontoTotal>919.00", "<MontoTotal>978.00"},
          {"419.00", "478.00"}},
         {"item 1: MontoItem 500.00 is not"}},

        // The items of each billing indicator against its total.
        {"an item under another indicator",
         &kEcf,
         {{"<IndicadorFacturacion>1</IndicadorFacturacion><NombreItem>ARTICULO 2",
           "<IndicadorFacturacion>3</IndicadorFacturacion><NombreItem>ARTICULO 2"}},
         {"the MontoItem of the items of IndicadorFacturacion 1 add up to 450.00, not to MontoGravadoI1 = 600.00",
          "the MontoItem of the items of IndicadorFacturacion 3 add up to 150.00, not to MontoGravadoI3 = 0.00"}},
        {"exempt items against MontoExento",
         &kEcf,
         {{"<MontoExento>95.00", "<MontoExento>96.00"},
          {"<MontoTotal>919.00", "<MontoTotal>920.00"},
          {"419.00", "420.00"}},
         {"the MontoItem of the items of IndicadorFacturacion 4 add up to 95.00, not to MontoExento = 96.00"}},
        {"items with ITBIS beyond their rounding",
         &kEcfWithItbis,
         {{"<PrecioUnitarioItem>38.67</PrecioUnitarioItem><MontoItem>116.01",
           "<PrecioUnitarioItem>38.70</PrecioUnitarioItem><MontoItem>116.10"}},
         {"the MontoItem of the items of IndicadorFacturacion 2 add up to 116.10, not to MontoGravadoI2 + TotalITBIS2 "
          "= 116.00 (within 0.02)"}},

        // The totals among themselves.
        {"MontoGravadoTotal against its parts",
         &kEcf,
         {{"<MontoGravadoTotal>700.00", "<MontoGravadoTotal>701.00"},
          {"<MontoTotal>919.00", "<MontoTotal>920.00"},
          {"419.00", "420.00"}},
         {"MontoGravadoTotal 701.00 is not MontoGravadoI1 + MontoGravadoI2 + MontoGravadoI3 = 700.00"}},
        {"TotalITBIS against its parts",
         &kEcf,
         {{"<TotalITBIS>124.00", "<TotalITBIS>125.00"}, {"<MontoTotal>919.00", "<MontoTotal>920.00"}, {"419.00", "420.00"}},
         {"TotalITBIS 125.00 is not TotalITBIS1 + TotalITBIS2 + TotalITBIS3 = 124.00"}},
        {"a cent of rounding in an ITBIS total holds",
         &kEcf,
         {{"<TotalITBIS1>108.00", "<TotalITBIS1>108.01"},
          {"<TotalITBIS>124.00", "<TotalITBIS>124.01"},
          {"<MontoTotal>919.00", "<MontoTotal>919.01"},
          {"419.00", "419.01"}},
         {}},
        {"an ITBIS total off its rate",
         &kEcf,
         {{"<TotalITBIS1>108.00", "<TotalITBIS1>108.02"},
          {"<TotalITBIS>124.00", "<TotalITBIS>124.02"},
          {"<MontoTotal>919.00", "<MontoTotal>919.02"},
          {"419.00", "419.02"}},
         {"TotalITBIS1 108.02 is not within 0.01 of 18 % of MontoGravadoI1 600.00 = 108.00"}},
        {"MontoTotal against the amounts",
         &kEcf,
         {{"<MontoTotal>919.00", "<MontoTotal>920.00"}, {"419.00", "420.00"}},
         {"MontoTotal 920.00 is not MontoGravadoTotal + MontoExento + TotalITBIS + MontoImpuestoAdicional = 919.00"}},
        {"payments against MontoTotal",
         &kEcf,
         {{"419.00", "418.00"}},
         {"the payments (MontoPago) add up to 918.00, not to MontoTotal 919.00"}},

        // A summary has the totals and the payments only.
        {"a summary's ITBIS off its rate",
         &kSummary,
         {{"<TotalITBIS2>16.00", "<TotalITBIS2>15.00"},
          {"<TotalITBIS>124.00", "<TotalITBIS>123.00"},
          {"<MontoTotal>919.00", "<MontoTotal>918.00"},
          {"<MontoPago>19.00", "<MontoPago>18.00"}},
         {"TotalITBIS2 15.00 is not within 0.01 of 16 % of MontoGravadoI2 100.00 = 16.00"}},
        {"a summary's total",
         &kSummary,
         {{"<MontoTotal>919.00", "<MontoTotal>909.00"}},
         {"MontoTotal 909.00 is not", "the payments (MontoPago) add up to 919.00, not to MontoTotal 909.00"}},

        // Another currency: the same identities in it, and its pesos at the rate.
        {"an item in the other currency",
         &kForeign,
         {{"<MontoItemOtraMoneda>200.00", "<MontoItemOtraMoneda>201.00"}},
         {"item 1: MontoItemOtraMoneda 201.00 is not PrecioOtraMoneda x CantidadItem",
          "the MontoItemOtraMoneda of the items of IndicadorFacturacion 1 add up to 201.00, not to "
          "MontoGravado1OtraMoneda = 200.00"}},
        {"a total in the other currency",
         &kForeign,
         {{"<MontoTotalOtraMoneda>236.00", "<MontoTotalOtraMoneda>237.00"}},
         {"MontoTotalOtraMoneda 237.00 is not MontoGravadoTotalOtraMoneda + MontoExentoOtraMoneda + "
          "TotalITBISOtraMoneda + MontoImpuestoAdicionalOtraMoneda = 236.00 (OtraMoneda)",
          "MontoTotal 13806.00 is not MontoTotalOtraMoneda x TipoCambio = 237.00 x 58.50 = 13864.50"}},
        {"an ITBIS total in the other currency off its rate",
         &kForeign,
         {{"<TotalITBIS1OtraMoneda>36.00", "<TotalITBIS1OtraMoneda>36.02"},
          {"<TotalITBISOtraMoneda>36.00", "<TotalITBISOtraMoneda>36.02"},
          {"<MontoTotalOtraMoneda>236.00", "<MontoTotalOtraMoneda>236.02"}},
         {"TotalITBIS1OtraMoneda 36.02 is not within 0.01 of 18 % of MontoGravado1OtraMoneda 200.00 = 36.00 "
          "(OtraMoneda)",
          "TotalITBIS1 2106.00 is not", "TotalITBIS 2106.00 is not", "MontoTotal 13806.00 is not"}},
        {"pesos at another rate",
         &kForeign,
         {{"<TipoCambio>58.5000", "<TipoCambio>58.6000"}},
         {"MontoGravadoI1 11700.00 is not MontoGravado1OtraMoneda x TipoCambio = 200.00 x 58.60 = 11720.00",
          "TotalITBIS1 2106.00 is not", "MontoGravadoTotal 11700.00 is not", "TotalITBIS 2106.00 is not",
          "MontoTotal 13806.00 is not"}},
        {"pesos within the rounding of the rate hold",
         &kForeign,
         {{"<TipoCambio>58.5000", "<TipoCambio>58.5010"}},
         {}},

        {"a document cut short", &kEcf, {{"</DetallesItems></ECF>", "</DetallesItems>"}},
         {"the document is not well-formed"}},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // QByteArray shares its data until it is changed; the replacements below detach this copy,
        // and the document keeps its text for the rows that follow.
        QByteArray xml = *c.document;
        for (const auto& [from, to] : c.changes) {
            // A text found twice would change two figures, and one not found would leave the
            // document as it was, so the row would test something other than its name says. The
            // assertion leaves the whole test, and later rows are not run.
            ASSERT_EQ(xml.count(from), 1) << from.toStdString();
            // The new text may bring elements of its own. The row on additional taxes puts
            // MontoImpuestoAdicional 10.00 in front of MontoTotal, which then has to be 919.00 +
            // 10.00 = 929.00.
            xml.replace(from, to);
        }
        // Gives one sentence for each broken identity and an empty list for a document that holds.
        // XML that cannot be read gives a single sentence saying so.
        const QStringList broken = BrokenEcfIdentities(xml);
        // The counts are compared first: an identity broken besides the expected ones fails here,
        // with all sentences printed, and the loop below cannot run past the end of c.broken.
        ASSERT_EQ(broken.size(), c.broken.size()) << broken.join("\n").toStdString();
        for (qsizetype i = 0; i < broken.size(); ++i)
            EXPECT_TRUE(broken[i].startsWith(c.broken[i])) << broken[i].toStdString();
    }
}

}  // namespace
