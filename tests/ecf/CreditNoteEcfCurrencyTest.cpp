#include "ecf/CreditNoteEcfFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The return DV-7 and a credit note of one unit of A1 against a dollar invoice (three
// units at 10.00 + 18 %, 35.40 dollars at 60.50 pesos): 10.00 + 1.80 = 11.80 dollars,
// 605.00 + 108.90 = 713.90 pesos.
class CreditNoteEcfCurrency : public CreditNoteEcfTest {
protected:
    void SetUp() override
    {
        CreditNoteEcfTest::SetUp();
        session.CompanyCurrency = "DOP";
        insert("monedas_conversion", {"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"},
               {QDate(2025, 1, 1), "USD", "DOP", 60.5});
        db().execute("UPDATE facturas SET fac_neto = ?, mon_codigo = ?, mon_tasa = ?", {M("35.40").toVariant(), "USD", 60.5});
    }

    void dollarDocument(const QString& type)
    {
        savedDocument(type, QDate(2025, 3, 10), "1.80", "11.80",
                      {{1, "A1", 1, 10, "0", "10.00", "1.80", "11.80", 18}});
        db().execute("UPDATE devoluciones_ventas SET mon_codigo = ?, mon_tasa = ?", {"USD", 60.5});
    }
};

// The e-CF declares pesos, with the dollars in OtraMoneda at TipoCambio 60.50, both
// adding up; it passes its schema (the fill checks it) and its total in pesos is what
// the state record keeps.
TEST_P(CreditNoteEcfCurrency, ADollarDocumentDeclaresPesosWithItsDollarsBeside)
{
    struct Case {
        const char* name;
        const char* type;
        CreditDocumentKind kind;
    };
    const Case cases[] = {{"return", "DV", CreditDocumentKind::SalesReturn},
                          {"credit note", "NC1", CreditDocumentKind::CreditNote}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dollarDocument(c.type);
        const FilledCreditNoteEcf filled = fill(c.kind);
        EXPECT_EQ(filled.result.totalAmountText, "713.90");
        EXPECT_EQ(filled.result.documentNet, M("713.90"));
        const FilledXml xml(filled.filled.xml);
        ASSERT_TRUE(xml.parsed());
        const QString totals = "/ECF/Encabezado/Totales/";
        const QString other = "/ECF/Encabezado/OtraMoneda/";
        EXPECT_EQ(xml.texts(totals + "MontoGravadoTotal"), QStringList{"605.00"});
        EXPECT_EQ(xml.texts(totals + "TotalITBIS"), QStringList{"108.90"});
        EXPECT_EQ(xml.texts(totals + "MontoTotal"), QStringList{"713.90"});
        EXPECT_EQ(xml.texts(other + "TipoMoneda"), QStringList{"USD"});
        EXPECT_EQ(xml.texts(other + "TipoCambio"), QStringList{"60.50"});
        EXPECT_EQ(xml.texts(other + "MontoGravadoTotalOtraMoneda"), QStringList{"10.00"});
        EXPECT_EQ(xml.texts(other + "MontoGravado1OtraMoneda"), QStringList{"10.00"});
        EXPECT_EQ(xml.texts(other + "TotalITBISOtraMoneda"), QStringList{"1.80"});
        EXPECT_EQ(xml.texts(other + "TotalITBIS1OtraMoneda"), QStringList{"1.80"});
        EXPECT_EQ(xml.texts(other + "MontoTotalOtraMoneda"), QStringList{"11.80"});
        // Amounts with ITBIS (par_transparentar_itbis 'S'): the item's net in each currency.
        const QString item = "/ECF/DetallesItems/Item/";
        EXPECT_EQ(xml.texts(item + "PrecioUnitarioItem"), QStringList{"713.90"});
        EXPECT_EQ(xml.texts(item + "MontoItem"), QStringList{"713.90"});
        EXPECT_EQ(xml.texts(item + "OtraMonedaDetalle/PrecioOtraMoneda"), QStringList{"11.80"});
        EXPECT_EQ(xml.texts(item + "OtraMonedaDetalle/MontoItemOtraMoneda"), QStringList{"11.80"});
    }
}

// A document of a peso invoice has no OtraMoneda.
TEST_P(CreditNoteEcfCurrency, APesoDocumentHasNoOtherCurrency)
{
    const FilledCreditNoteEcf filled = fill(CreditDocumentKind::SalesReturn);
    const FilledXml xml(filled.filled.xml);
    EXPECT_TRUE(xml.texts("/ECF/Encabezado/OtraMoneda/TipoMoneda").isEmpty());
    EXPECT_EQ(filled.result.documentNet, M("1180.00"));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(CreditNoteEcfCurrency);
