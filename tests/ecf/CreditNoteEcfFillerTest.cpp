/*
 * Checks the electronic credit note (type 34) built from a saved return or credit note, by reading
 * the resulting XML back by path and validating it against the DGII schema. Most situations are
 * rows of a table: a row changes the fixture's database or its shown values, fill() produces the
 * document, and the texts at some paths are compared. The remaining tests call
 * GeneraFacturaXML_Local for the written file, its result and the refusals, or look at item order
 * and text lengths. The table loops rebuild the fixture for each row, so a row doesn't see the
 * changes of the one before.
 */
#include "ecf/CreditNoteEcfFiller.h"
#include "ecf/EcfTextLengths.h"
#include "platform/Errors.h"

#include "CreditNoteEcfFixture.h"
#include "support/EcfIdentities.h"

#include <QFile>

#include <functional>

namespace quorbit::test {
namespace {

using ecf_model::test::DgiiSchema;
using ecf_model::test::schemaErrors;

const QString kIdDoc = QStringLiteral("/ECF/Encabezado/IdDoc/");
// Has no slash at the end, unlike its neighbours, because the element itself is looked up too;
// paths below it add their own "/".
const QString kBuyer = QStringLiteral("/ECF/Encabezado/Comprador");
const QString kTotals = QStringLiteral("/ECF/Encabezado/Totales/");
const QString kItem = QStringLiteral("/ECF/DetallesItems/Item/");
const QString kReference = QStringLiteral("/ECF/InformacionReferencia/");

// One filled document of the table: what is changed from the fixture's return, and
// the texts expected at some paths (an empty list: the element is not written).
struct FillCase {
    const char* name;
    CreditDocumentKind kind;
    // Runs after SetUp and before the fill. Null leaves the fixture's return as it is: 1180.00
    // dated 31-03-2025, against an invoice of 01-03-2025.
    std::function<void(CreditNoteEcfTest&)> arrange;
    // A path that matches several items gives one text for each, in document order, such as
    // {"106.20", "118.00", "80.00"}. The path kBuyer is treated apart: its list isn't read, and
    // the names of its child elements are compared with a fixed list.
    QList<QPair<QString, QStringList>> expected;
    // Whether the document's items add up to its totals (EcfIdentities).
    bool addsUp = false;
};

// A return or credit note DV-7 of three units with net 100.00 (84.75 + 15.25).
void ThreeUnitsNet100(CreditNoteEcfTest& t)
{
    // After the date come the document's tax and net. A line is item, article, quantity, price,
    // discount, amount before tax, tax, total and rate: 3 x 28.25 = 84.75, and with 15.25 of tax
    // 100.00. A third of 100.00 has no exact decimal form, which is why the price cases use it:
    // 33.3333 is expected, and 3 x 33.3333 = 99.9999 still rounds to 100.00.
    t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "15.25", "100.00",
                    {{1, "A1", 3, 28.25, "0", "84.75", "15.25", "100.00", 18}});
}

const QList<FillCase>& FillCases()
{
    using K = CreditDocumentKind;
    // Built once, at the first call, and shared by all later ones. The rows hold functions rather
    // than prepared data because the database they change is rebuilt before each row.
    static const QList<FillCase> cases = {
        {"ReturnThirtyDaysAfterTheInvoice", K::SalesReturn, nullptr,
         {{kIdDoc + "IndicadorNotaCredito", {"0"}},
          {kIdDoc + "TipoeCF", {"34"}},
          {kIdDoc + "eNCF", {"E340000000007"}},
          {kIdDoc + "IndicadorMontoGravado", {"1"}},
          {"/ECF/Encabezado/Emisor/RNCEmisor", {"101000001"}},
          {"/ECF/Encabezado/Emisor/RazonSocialEmisor", {"PRINCIPAL"}},
          {"/ECF/Encabezado/Emisor/CodigoVendedor", {"V1"}},
          {"/ECF/Encabezado/Emisor/NumeroFacturaInterna", {"7"}},
          {"/ECF/Encabezado/Emisor/FechaEmision", {"31-03-2025"}},
          {kBuyer + "/RNCComprador", {"131000001"}},
          {kBuyer + "/RazonSocialComprador", {"CLIENTE UNO"}},
          {kBuyer + "/CodigoInternoComprador", {"C1"}},
          {kTotals + "MontoGravadoI1", {"1000.00"}},
          {kTotals + "TotalITBIS", {"180.00"}},
          {kTotals + "MontoTotal", {"1180.00"}},
          {kItem + "IndicadorBienoServicio", {"1"}},
          {kItem + "MontoItem", {"1180.00"}},
          {kReference + "NCFModificado", {"E310000000001"}},
          {kReference + "FechaNCFModificado", {"01-03-2025"}},
          {kReference + "RazonModificacion", {}},
          {"/ECF/DescuentosORecargos", {}}}},
        {"ReturnThirtyOneDaysAfterTheInvoice", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // The invoice is of 1 March, so 31 March is day 30 and still gives indicator 0, while
             // 1 April is day 31 and gives 1. Amounts stay those of the whole invoice, so the date
             // is the one thing that differs.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 4, 1), "180.00", "1180.00",
                             {{1, "A1", 1, 1000, "0", "1000.00", "180.00", "1180.00", 18}});
         },
         {{kIdDoc + "IndicadorNotaCredito", {"1"}}}},
        {"WholeReturnCancelsTheInvoice", K::SalesReturn, nullptr, {{kReference + "CodigoModificacion", {"1"}}}},
        {"ReturnFiveBelowTheInvoiceCancelsIt", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // 995.76 + 179.24 = 1175.00, exactly 5.00 below the invoice's 1180.00: the limit
             // itself still counts as cancelling it, code 1.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "179.24", "1175.00",
                             {{1, "A1", 1, 995.76, "0", "995.76", "179.24", "1175.00", 18}});
         },
         {{kReference + "CodigoModificacion", {"1"}}, {kTotals + "MontoTotal", {"1175.00"}}}},
        {"ReturnMoreThanFiveBelowCorrectsIt", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // One cent less than the row above: 1180.00 - 1174.99 = 5.01 is past the limit, so
             // the code becomes 3. The two rows together fix the comparison as "up to and
             // including 5.00".
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "179.24", "1174.99",
                             {{1, "A1", 1, 995.75, "0", "995.75", "179.24", "1174.99", 18}});
         },
         {{kReference + "CodigoModificacion", {"3"}}}},
        {"CreditNoteAlwaysCorrects", K::CreditNote, nullptr,
         {{kReference + "CodigoModificacion", {"3"}},
          {kItem + "IndicadorBienoServicio", {"2"}},
          {kReference + "RazonModificacion", {"ARTICULO A1"}}}},
        {"AgainstASpecialRegimeInvoiceThePriceIsTheSavedOne", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // Here the invoice's number starts with E44. The line carries rate 0 and no tax, so
             // its 300.00 is declared as exempt, with indicator 4 and in MontoExento.
             t.shown.invoiceEncf = QStringLiteral("E440000000001");
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "0", "300.00",
                             {{1, "A1", 3, 100, "0", "300.00", "0", "300.00", 0}});
         },
         {{kItem + "PrecioUnitarioItem", {"100.00"}},
          {kItem + "MontoItem", {"300.00"}},
          {kItem + "IndicadorFacturacion", {"4"}},
          {kTotals + "MontoExento", {"300.00"}}}},
        {"ReturnPriceIsNetOverQuantity", K::SalesReturn, ThreeUnitsNet100,
         {{kItem + "CantidadItem", {"3.00"}},
          {kItem + "PrecioUnitarioItem", {"33.3333"}},
          {kItem + "MontoItem", {"100.00"}}},
         true},
        {"CreditNoteDeclaresItsLinesTotal", K::CreditNote, ThreeUnitsNet100,
         {{kItem + "PrecioUnitarioItem", {"33.3333"}}, {kItem + "MontoItem", {"100.00"}}},
         true},
        // 1,000 x 33.333333 + 18 %: the item is the line's own 39,333.33 at its price
        // to four decimals, 1,000 x 39.3333 = 39,333.30 being within the tax
        // authority's tolerance of it, and no discount the user never gave.
        {"ReturnOfManyUnitsKeepsItsLinesAmount", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // The tax is 33,333.33 x 0.18 = 5,999.9994, rounded to 6,000.00. Price times quantity
             // misses the line by 0.03, and that gap must show up neither in MontoItem nor as a
             // DescuentoMonto.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "6000.00", "39333.33",
                             {{1, "A1", 1000, 33.333333, "0", "33333.33", "6000.00", "39333.33", 18}});
         },
         {{kItem + "PrecioUnitarioItem", {"39.3333"}},
          {kItem + "DescuentoMonto", {}},
          {kItem + "MontoItem", {"39333.33"}},
          {kTotals + "MontoTotal", {"39333.33"}}},
         true},
        // A discount is declared on its item, as the invoice declares it, and nowhere
        // else: 400.00 less 10 % is an item of 400.00 with 40.00 off, amount 360.00.
        {"CreditNoteDiscountIsOnItsItemOnly", K::CreditNote,
         [](CreditNoteEcfTest& t) {
             // With 'N' the items are declared before tax, which is what lets the discount appear
             // on its own: 400.00 - 40.00 = 360.00, then 64.80 of tax (18 %) gives the 424.80 of
             // the total.
             t.db().execute(QStringLiteral("UPDATE parametros_fac SET par_transparentar_itbis = 'N'"));
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "64.80", "424.80",
                             {{1, "A1", 1, 400, "40.00", "360.00", "64.80", "424.80", 18}});
         },
         {{kItem + "PrecioUnitarioItem", {"400.00"}},
          {kItem + "DescuentoMonto", {"40.00"}},
          {kItem + "MontoItem", {"360.00"}},
          {kTotals + "MontoGravadoI1", {"360.00"}},
          {kTotals + "MontoTotal", {"424.80"}},
          {"/ECF/DescuentosORecargos", {}}},
         true},
        // With the amounts shown with ITBIS each item is its line's total after the
        // discount; no discount is declared apart.
        {"CreditNoteWithItbisDeclaresItsLinesAfterTheirDiscount", K::CreditNote,
         [](CreditNoteEcfTest& t) {
             // The three totals 106.20 + 118.00 + 80.00 make the net of 304.20, and 16.20 + 18.00
             // + 0 the tax of 34.20. The discounts of 10.00 and 20.00 are already inside the first
             // and third totals; declaring them again would take them off twice. With several
             // lines the reason for the change is the name of the last article.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "34.20", "304.20",
                             {{1, "A1", 1, 100, "10.00", "90.00", "16.20", "106.20", 18},
                              {2, "A2", 1, 100, "0", "100.00", "18.00", "118.00", 18},
                              {3, "A3", 1, 100, "20.00", "80.00", "0", "80.00", 0}});
         },
         {{kItem + "MontoItem", {"106.20", "118.00", "80.00"}},
          {kItem + "DescuentoMonto", {}},
          {"/ECF/DescuentosORecargos", {}},
          {kReference + "RazonModificacion", {"ARTICULO A3"}}},
         true},
        {"WalkInPassportIsAForeignIdentification", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // The saved invoice and the shown document type have to change together, since the
             // reference is looked up by what is shown.
             t.invoice(QStringLiteral("FTC"), "1180.00");
             t.shown.invoiceDocumentType = QStringLiteral("FTC");
             // The row has both a cédula and a passport. The passport wins: it goes to
             // IdentificadorExtranjero, and RNCComprador isn't written at all.
             t.insert("facturas_clientes_contado",
                      {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_cedula", "clt_pasaporte"},
                      {"01", "001", "FTC", 100, "001-0000001-1", "PA-1234567890"});
         },
         {{kBuyer + "/RNCComprador", {}}, {kBuyer + "/IdentificadorExtranjero", {"PA-1234567890"}}}},
        {"WalkInCedulaWithDashes", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             t.invoice(QStringLiteral("FTC"), "1180.00");
             t.shown.invoiceDocumentType = QStringLiteral("FTC");
             // The same row without a passport: the cédula is now the buyer's RNCComprador,
             // reduced to its digits, so 001-0000001-1 becomes 00100000011.
             t.insert("facturas_clientes_contado", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_cedula"},
                      {"01", "001", "FTC", 100, "001-0000001-1"});
         },
         {{kBuyer + "/RNCComprador", {"00100000011"}}, {kBuyer + "/IdentificadorExtranjero", {}}}},
        {"RncStoredWithDashes", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             t.db().execute(QStringLiteral("UPDATE localidades SET loc_rnc = ?"), {QStringLiteral("1-01-00000-1")});
             // The customer has both numbers, and it is the RNC that must be declared:
             // 1-31-00000-1 becomes 131000001, while the cédula is left aside.
             t.db().execute(QStringLiteral("UPDATE clientes SET clt_cedula = ?, clt_rnc = ?"),
                            {QStringLiteral("001-0000001-1"), QStringLiteral("1-31-00000-1")});
         },
         {{"/ECF/Encabezado/Emisor/RNCEmisor", {"101000001"}}, {kBuyer + "/RNCComprador", {"131000001"}}}},
        {"BuyerWithoutIdentification", K::SalesReturn,
         [](CreditNoteEcfTest& t) { t.db().execute(QStringLiteral("UPDATE clientes SET clt_rnc = NULL")); },
         {{kBuyer, {}}}},
        {"AmountsWithoutItbisWhenTheyAreNotShownWithIt", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // The same three units as in the price rows, now declared before tax: the price is
             // the line's 28.25 and the item 84.75, with IndicadorMontoGravado 0 to say so.
             // MontoTotal is still 100.00, since the document's total includes the tax either way.
             t.db().execute(QStringLiteral("UPDATE parametros_fac SET par_transparentar_itbis = 'N'"));
             ThreeUnitsNet100(t);
         },
         {{kIdDoc + "IndicadorMontoGravado", {"0"}},
          {kItem + "PrecioUnitarioItem", {"28.25"}},
          {kItem + "MontoItem", {"84.75"}},
          {kTotals + "MontoGravadoI1", {"84.75"}},
          {kTotals + "MontoTotal", {"100.00"}}}},
        {"LineAt18WithoutTaxIsExempt", K::SalesReturn,
         [](CreditNoteEcfTest& t) {
             // Both lines are at 18 %, but the second bears no tax. What was charged decides, not
             // the rate: the second line gets indicator 4 and its 200.00 goes to MontoExento,
             // leaving 100.00 taxed with 18.00 of tax. Judged by the rate, 300.00 would be
             // declared as taxed with a tax that doesn't match it.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "18.00", "318.00",
                             {{1, "A1", 1, 100, "0", "100.00", "18.00", "118.00", 18},
                              {2, "A2", 1, 200, "0", "200.00", "0", "200.00", 18}});
         },
         {{kItem + "IndicadorFacturacion", {"1", "4"}},
          {kTotals + "MontoGravadoI1", {"100.00"}},
          {kTotals + "MontoGravadoTotal", {"100.00"}},
          {kTotals + "MontoExento", {"200.00"}},
          {kTotals + "TotalITBIS1", {"18.00"}}}},
    };
    return cases;
}

// Adds nothing to the fixture, but gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class CreditNoteEcfFillerTest : public CreditNoteEcfTest {};

TEST_P(CreditNoteEcfFillerTest, FilledDocumentsAreValidAndCarryTheirCase)
{
    for (const FillCase& c : FillCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's rows.
        TearDown();
        // The framework has already called SetUp once before the body and will call TearDown once
        // after it. Tearing down first and then setting up keeps the calls paired, with the last
        // row's data removed by the framework.
        SetUp();
        if (c.arrange)
            c.arrange(*this);
        const FilledCreditNoteEcf filled = fill(c.kind);
        // Applies to each row, also to those that compare a single element, so an arrangement has
        // to lead to a complete document that the schema accepts.
        EXPECT_EQ(schemaErrors(filled.filled.xml, DgiiSchema::ECF34), QStringList());
        if (c.addsUp) {
            EXPECT_EQ(BrokenEcfIdentities(filled.filled.xml), QStringList());
        }
        const FilledXml xml(filled.filled.xml);
        ASSERT_TRUE(xml.parsed());
        for (const auto& [path, texts] : c.expected) {
            // The buyer without identification: neither RNCComprador nor IdentificadorExtranjero
            // may be among the children, while the name and the customer's code are still written.
            // Comparing the whole list of tags also fixes their order.
            if (path == kBuyer)
                EXPECT_EQ(xml.childTags(kBuyer), QStringList({"RazonSocialComprador", "FechaEntrega",
                                                              "CodigoInternoComprador"}));
            else
                EXPECT_EQ(xml.texts(path), texts) << path.toStdString();
        }
    }
}

// Goes through GeneraFacturaXML_Local to look at the file on disk and at the values handed back to
// the caller.
TEST_P(CreditNoteEcfFillerTest, ResultNamesTheFileAndWhatTheIssueRecords)
{
    // Stored with dashes so that the file name shows the cleaned number: 101000001 followed by the
    // e-NCF E340000000007.
    db().execute(QStringLiteral("UPDATE localidades SET loc_rnc = ?"), {QStringLiteral("1-01-00000-1")});
    const CreditNoteEcfResult r = GeneraFacturaXML_Local(ctx(), key(), shown, CreditDocumentKind::SalesReturn);
    EXPECT_EQ(r.fileName, QStringLiteral("101000001E340000000007.xml"));
    // The name is appended directly, so the folder has to end with its separator.
    EXPECT_EQ(r.ecfFilePath, folder + r.fileName);
    EXPECT_EQ(r.issuerRnc, QStringLiteral("101000001"));
    EXPECT_EQ(r.buyerTaxId, QStringLiteral("131000001"));
    EXPECT_EQ(r.totalAmountText, QStringLiteral("1180.00"));
    EXPECT_EQ(r.documentNet, Money::parse(QStringLiteral("1180.00")));
    // The return is for the whole 1180.00 of the invoice, which makes it a cancellation.
    EXPECT_EQ(r.modificationCode, 1);
    EXPECT_EQ(r.invoiceDate, kInvoiceDate);
    EXPECT_EQ(r.invoiceCustomerCode, QStringLiteral("C1"));
    // The time of day isn't known beforehand, so only the date is fixed here; the last check
    // compares the complete text with the one in the file.
    EXPECT_TRUE(r.signatureDateTime.startsWith(QStringLiteral("31-03-2025 "))) << r.signatureDateTime.toStdString();
    QFile file(r.ecfFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_EQ(schemaErrors(written, DgiiSchema::ECF34), QStringList());
    EXPECT_EQ(FilledXml(written).texts(QStringLiteral("/ECF/FechaHoraFirma")), QStringList{r.signatureDateTime});
}

TEST_P(CreditNoteEcfFillerTest, ItemsAreWrittenInItemOrder)
{
    // Saved in the order 3, 1, 2. The names are what prove the sorting, because NumeroLinea would
    // read 1, 2, 3 as well if lines were merely counted while being written.
    savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "54.00", "354.00",
                  {{3, "A3", 1, 100, "0", "100.00", "18.00", "118.00", 18},
                   {1, "A1", 1, 100, "0", "100.00", "18.00", "118.00", 18},
                   {2, "A2", 1, 100, "0", "100.00", "18.00", "118.00", 18}});
    const FilledXml xml(fill(CreditDocumentKind::SalesReturn).filled.xml);
    EXPECT_EQ(xml.texts(kItem + "NombreItem"), QStringList({"ARTICULO A1", "ARTICULO A2", "ARTICULO A3"}));
    EXPECT_EQ(xml.texts(kItem + "NumeroLinea"), QStringList({"1", "2", "3"}));
}

// Each row breaks one thing and expects a UserError with its own message, with the folder left
// empty. The messages name the line, article or value at fault, so the user can find it.
TEST_P(CreditNoteEcfFillerTest, LinesAndReferencesThatCannotBeWrittenStopTheFill)
{
    const struct {
        const char* name;
        std::function<void(CreditNoteEcfTest&)> arrange;
        QString message;
    } cases[] = {
        {"missing article",
         [](CreditNoteEcfTest& t) {
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "36.00", "236.00",
                             {{1, "A1", 1, 100, "0", "100.00", "18.00", "118.00", 18},
                              {2, "ZZ", 1, 100, "0", "100.00", "18.00", "118.00", 18}});
         },
         QStringLiteral("La línea 2 de la devolución 7 tiene el artículo ZZ, que no existe en el catálogo de artículos. "
                        "No se puede generar el comprobante electrónico.")},
        {"quantity 0",
         [](CreditNoteEcfTest& t) {
             // The unit price is the line's total divided by its quantity, so a quantity of 0 has
             // to be refused before the division.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "0", "0",
                             {{1, "A1", 0, 100, "0", "0", "0", "0", 18}});
         },
         QStringLiteral("La línea 1 de la devolución 7 (artículo A1) tiene cantidad 0: no se puede calcular su precio "
                        "unitario.")},
        {"taxed at a rate the e-CF has no indicator for",
         [](CreditNoteEcfTest& t) {
             // The line really bears 11.00 of tax, so it can't pass as exempt the way an untaxed
             // line does, and 11 % is none of the three rates that can be declared.
             t.savedDocument(QStringLiteral("DV"), QDate(2025, 3, 31), "11.00", "111.00",
                             {{1, "A1", 1, 100, "0", "100.00", "11.00", "111.00", 11}});
         },
         QStringLiteral("La línea 1 de la devolución 7 (artículo A1) lleva ITBIS a la tasa de 11 %, que el comprobante "
                        "electrónico no admite (18 %, 16 % o 0 %).")},
        {"refused by the schema",
         [](CreditNoteEcfTest& t) { t.db().execute(QStringLiteral("UPDATE localidades SET loc_rnc = '12345'")); },
         QStringLiteral("El comprobante electrónico E340000000007 no cumple el formato de la DGII y no fue firmado: ")},
        {"folder missing",
         [](CreditNoteEcfTest& t) {
             // The message quotes the path as configured. The folder inspected at the end of the
             // loop remains the fixture's own, not this one.
             t.db().execute(QStringLiteral("UPDATE localidades SET rutafacturacionecf = '/nonexistent/ecf/'"));
         },
         QStringLiteral("La carpeta de la facturación electrónica \"/nonexistent/ecf/\" no existe.")},
        {"invoice number not whole",
         [](CreditNoteEcfTest& t) { t.shown.invoiceNumber = QStringLiteral("100' OR '1'='1"); },
         QStringLiteral("El número de la factura de referencia \"100' OR '1'='1\" no es un número entero válido.")},
        {"invoice missing", [](CreditNoteEcfTest& t) { t.shown.invoiceNumber = QStringLiteral("101"); },
         QStringLiteral("La factura de referencia FT 101 no existe. Por favor verifíque.!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange(*this);
        // Stays empty when nothing is thrown, and so differs from the expected message: a fill
        // that wrongly succeeds fails the row.
        QString message;
        try {
            GeneraFacturaXML_Local(ctx(), key(), shown, CreditDocumentKind::SalesReturn);
        } catch (const UserError& e) {
            message = e.text();
        }
        // The schema's message goes on to name the element and its problem.
        const bool bySchema = QString::fromLatin1(c.name) == QLatin1String("refused by the schema");
        // For the schema's refusal only the fixed beginning is compared, cut to the expected
        // length; the part that follows is checked just for the name of the element, RNCEmisor.
        EXPECT_EQ(bySchema ? message.left(c.message.size()) : message, c.message);
        if (bySchema) {
            EXPECT_TRUE(message.contains(QStringLiteral("RNCEmisor"))) << message.toStdString();
        }
        // A refusal must come before the file is created, or leave none behind.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "nothing is written";
    }
}

TEST_P(CreditNoteEcfFillerTest, TextsFromTheDatabaseAreCleanedAndCut)
{
    // The control character 0x01 can't stand in an XML 1.0 document, so it is dropped. What
    // remains is "ARTICULO " and 120 X, 129 characters, more than either element that receives the
    // name can hold.
    db().execute(QStringLiteral("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?"),
                 {QStringLiteral("ARTICULO\x01 ") + QString(120, QLatin1Char('X')), QStringLiteral("A1")});
    shown.customerName = QString(200, QLatin1Char('C'));
    // A credit note and not a return, because a return writes no RazonModificacion and its length
    // couldn't be checked.
    const FilledCreditNoteEcf filled = fill(CreditDocumentKind::CreditNote);
    EXPECT_EQ(schemaErrors(filled.filled.xml, DgiiSchema::ECF34), QStringList());
    const FilledXml xml(filled.filled.xml);
    const QString item = xml.texts(kItem + "NombreItem").value(0);
    EXPECT_TRUE(item.startsWith(QStringLiteral("ARTICULO X")));
    EXPECT_EQ(item.size(), 80);
    // The same article name is cut at 90 here and at 80 in NombreItem, so each element has its own
    // limit. value(0) gives an empty text if the element is missing, and the size then fails the
    // comparison.
    EXPECT_EQ(xml.texts(kReference + "RazonModificacion").value(0).size(), 90);
    EXPECT_EQ(xml.texts(kBuyer + "/RazonSocialComprador").value(0).size(), 150);
}

QUORBIT_ON_ALL_ENGINES(CreditNoteEcfFillerTest);

}  // namespace
}  // namespace quorbit::test
