// Documents filled the way the issuing code fills them (elements in the schema's
// order, realistic values), saved to a file and validated against the tax authority's
// published schema, with a placeholder where the signature will go.

#include "support/EcfTestSupport.h"

#include "ecf_model/EcfModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorbit::ecf_model;
using namespace quorbit::ecf_model::test;
namespace e31 = quorbit::ecf_model::eCF31v10;
namespace e32 = quorbit::ecf_model::eCF32v10;
namespace e34 = quorbit::ecf_model::eCF34v10;
namespace rfce = quorbit::ecf_model::RFCE32v102;

namespace {

// The literals hold accented text such as "Económica", so they are decoded as UTF-8 and this
// source file must be saved in that encoding.
QString s(const char* text) { return QString::fromUtf8(text); }

// The start of every filler and its namespaces (with one
// declaration per namespace).
template <class Root>
void begin(const Root& root)
{
    // The declaration checked in the saved file, encoding="utf-8", comes from this call.
    root->OwnerDocument()->SetEncoding(s("utf-8"));
    // Has to run before anything else touches the root: elements are written in the order they are
    // first reached, and this puts Encabezado first in the document and Version first in the
    // header.
    root->Get_Encabezado()->Set_Version(s("1.0"));
}

template <class Root>
void declareNamespaces(const Root& root)
{
    // Namespace declarations belong to the root's start tag, not to its children, so the fillers
    // can call this last without disturbing the order of elements.
    root->DeclareNamespace(s("xsi"), QString::fromLatin1(kXmlSchemaInstanceNamespace));
    root->DeclareNamespace(s("xsd"), QString::fromLatin1(kXmlSchemaNamespace));
}

// The issuer, as the invoice and credit-note fillers write it, with the optional
// elements of the schema filled too.
template <class Emisor>
void fillIssuer(const Emisor& emisor)
{
    // Writes 17 of the issuer's 18 elements. The remaining one, FechaEmision, comes last in the
    // order and differs by document, so the caller must set it straight after this call.
    emisor->Set_RNCEmisor(s("131793916"));
    emisor->Set_RazonSocialEmisor(s("Distribuidora Quorbit, S.R.L."));
    emisor->Set_NombreComercial(s("Distribuidora Quorbit"));
    emisor->Set_Sucursal(s("Principal"));
    emisor->Set_DireccionEmisor(s("Av. 27 de Febrero No. 100, Ensanche Naco"));
    emisor->Set_Municipio(s("010101"));
    emisor->Set_Provincia(s("010000"));
    // Reaching the list here fixes its place between Provincia and CorreoEmisor; both numbers then
    // go into that one list.
    auto phones = emisor->Get_TablaTelefonoEmisor();
    phones->Add(s("809-555-0100"));
    phones->Add(s("809-555-0101"));
    emisor->Set_CorreoEmisor(s("ventas@quorbit.com.do"));
    emisor->Set_WebSite(s("www.quorbit.com.do"));
    emisor->Set_ActividadEconomica(s("Venta al por mayor de productos alimenticios"));
    emisor->Set_CodigoVendedor(s("V001"));
    emisor->Set_NumeroFacturaInterna(s("1045"));
    emisor->Set_NumeroPedidoInterno(s("20240315"));
    emisor->Set_ZonaVenta(s("NORTE"));
    emisor->Set_RutaVenta(s("R-12"));
    emisor->Set_InformacionAdicionalEmisor(s("Horario: lunes a viernes de 8:00 a 17:00"));
}

template <class Comprador>
void fillBuyer(const Comprador& comprador)
{
    // Shared by types 31 and 34, so it keeps to setters that both buyer classes have.
    // IdentificadorExtranjero is not among them: the type 31 buyer has no such element.
    comprador->Set_RNCComprador(s("101672919"));
    comprador->Set_RazonSocialComprador(s("Supermercado La Económica, S.A."));
    comprador->Set_ContactoComprador(s("María Rodríguez"));
    comprador->Set_CorreoComprador(s("compras@laeconomica.com.do"));
    comprador->Set_DireccionComprador(s("Calle El Sol No. 45, Santiago"));
    comprador->Set_MunicipioComprador(s("010101"));
    comprador->Set_ProvinciaComprador(s("010000"));
    comprador->Set_FechaEntrega(s("16-03-2024"));
    comprador->Set_CodigoInternoComprador(s("C-0458"));
}

struct Line {
    const char* name;
    int billing;   // IndicadorFacturacion: 1 at 18 %, 2 at 16 %, 4 exempt
    int goodsOrService;
    const char* quantity;
    const char* price;
    // Written out by hand as quantity times price, for example 3.00 x 100.00 = 300.00. Nothing
    // here calculates or checks it, so changing a quantity or price means changing this and the
    // document's totals too.
    const char* amount;
    const char* additionalTax;  // TipoImpuesto of the line, or null
};

template <class Items>
void fillLines(const Items& items, std::initializer_list<Line> lines)
{
    for (const Line& line : lines) {
        // As the fillers do: Add, then take the line back by its position.
        items->Add();
        // Positions count from 0 and line numbers from 1: after the first Add, Count() is 1, the
        // item is at position 0 and its NumeroLinea is 1.
        auto item = items->Get_Item(items->Count() - 1);
        item->Set_NumeroLinea(items->Count());
        item->Set_IndicadorFacturacion(line.billing);
        item->Set_NombreItem(s(line.name));
        item->Set_IndicadorBienoServicio(line.goodsOrService);
        item->Set_CantidadItem(s(line.quantity));
        item->Set_UnidadMedida(s("43"));
        item->Set_PrecioUnitarioItem(s(line.price));
        // The tax table is reached only for a line that has a tax, because the getter alone would
        // already create an empty element. It must also come before MontoItem to keep the schema's
        // order.
        if (line.additionalTax)
            item->Get_TablaImpuestoAdicional()->Add()->Set_TipoImpuesto(s(line.additionalTax));
        item->Set_MontoItem(s(line.amount));
    }
}

// An invoice of type 31: four lines at 18 %, 16 %, exempt and with a selective
// consumption tax, two forms of payment.
IXMLDocument invoice31()
{
    // The figures agree with each other. At 18 %, 2000.00 + 200.00 = 2200.00 gives 396.00; at 16
    // %, 500.00 gives 80.00; together 476.00 of tax. The total is 2700.00 taxed + 300.00 exempt +
    // 476.00 + 25.00 of additional tax = 3501.00, which the payments of 1000.00 and 2501.00 cover.
    auto root = NewECF31();
    begin(root);
    auto header = root->Get_Encabezado();
    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(31);
    id->Set_eNCF(s("E310000000123"));
    id->Set_FechaVencimientoSecuencia(s("31-12-2025"));
    id->Set_IndicadorMontoGravado(0);
    id->Set_TipoIngresos(s("01"));
    id->Set_TipoPago(2);
    // Thirty days after the issue date of 15-03-2024, in line with the term set next.
    id->Set_FechaLimitePago(s("14-04-2024"));
    id->Set_TerminoPago(s("30 dias"));
    auto payments = id->Get_TablaFormasPago();
    auto cash = payments->Add();
    cash->Set_FormaPago(1);
    cash->Set_MontoPago(s("1000.00"));
    auto card = payments->Add();
    card->Set_FormaPago(3);
    card->Set_MontoPago(s("2501.00"));
    fillIssuer(header->Get_Emisor());
    header->Get_Emisor()->Set_FechaEmision(s("15-03-2024"));
    fillBuyer(header->Get_Comprador());
    auto totals = header->Get_Totales();
    totals->Set_MontoGravadoTotal(s("2700.00"));
    totals->Set_MontoGravadoI1(s("2200.00"));
    totals->Set_MontoGravadoI2(s("500.00"));
    totals->Set_MontoExento(s("300.00"));
    totals->Set_ITBIS1(18);
    totals->Set_ITBIS2(16);
    totals->Set_TotalITBIS(s("476.00"));
    totals->Set_TotalITBIS1(s("396.00"));
    totals->Set_TotalITBIS2(s("80.00"));
    totals->Set_MontoImpuestoAdicional(s("25.00"));
    // Uses the same code, 006, as the fourth line below, and its 25.00 is the whole of
    // MontoImpuestoAdicional.
    auto tax = totals->Get_ImpuestosAdicionales()->Add();
    tax->Set_TipoImpuesto(s("006"));
    tax->Set_TasaImpuestoAdicional(s("12.50"));
    tax->Set_MontoImpuestoSelectivoConsumoEspecifico(s("25.00"));
    totals->Set_MontoTotal(s("3501.00"));
    fillLines(root->Get_DetallesItems(),
              {{"Arroz Selecto 10 lb", 1, 1, "2.00", "1000.00", "2000.00", nullptr},
               {"Servicio de instalación", 2, 2, "1.00", "500.00", "500.00", nullptr},
               {"Libro escolar de matemáticas", 4, 1, "3.00", "100.00", "300.00", nullptr},
               {"Cerveza 12 oz", 1, 1, "1.00", "200.00", "200.00", "006"}});
    // The last named element of the root; the schema expects the signature right after it.
    root->Set_FechaHoraFirma(s("15-03-2024 14:05:09"));
    declareNamespaces(root);
    return root->OwnerDocument();
}

// A credit note of type 34 for part of that invoice, with a document discount and a
// surcharge, and the reference to the invoice it modifies.
IXMLDocument creditNote34()
{
    // The adjustments lead to the totals. The 18 % line of 1000.00 less 50.00 leaves 950.00, taxed
    // 171.00; the 16 % line of 500.00 plus 25.00 makes 525.00, taxed 84.00. So 1475.00 + 255.00 =
    // 1730.00.
    auto root = NewECF34();
    begin(root);
    auto header = root->Get_Encabezado();
    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(34);
    id->Set_eNCF(s("E340000000045"));
    // Follows eNCF directly, since type 34 has no sequence expiry date. It has no payment table
    // either, so TipoPago ends this group.
    id->Set_IndicadorNotaCredito(0);
    id->Set_IndicadorMontoGravado(0);
    id->Set_TipoIngresos(s("01"));
    id->Set_TipoPago(1);
    fillIssuer(header->Get_Emisor());
    header->Get_Emisor()->Set_FechaEmision(s("20-03-2024"));
    fillBuyer(header->Get_Comprador());
    auto totals = header->Get_Totales();
    totals->Set_MontoGravadoTotal(s("1475.00"));
    totals->Set_MontoGravadoI1(s("950.00"));
    totals->Set_MontoGravadoI2(s("525.00"));
    totals->Set_ITBIS1(18);
    totals->Set_ITBIS2(16);
    totals->Set_TotalITBIS(s("255.00"));
    totals->Set_TotalITBIS1(s("171.00"));
    totals->Set_TotalITBIS2(s("84.00"));
    totals->Set_MontoTotal(s("1730.00"));
    fillLines(root->Get_DetallesItems(), {{"Arroz Selecto 10 lb", 1, 1, "1.00", "1000.00", "1000.00", nullptr},
                                          {"Servicio de instalación", 2, 2, "1.00", "500.00", "500.00", nullptr}});
    auto adjustments = root->Get_DescuentosORecargos();
    // A percentage adjustment: 5.00 % of the 1000.00 line is 50.00. Its billing indicator, 1,
    // assigns it to the 18 % base.
    auto discount = adjustments->Add();
    discount->Set_NumeroLinea(1);
    discount->Set_TipoAjuste(s("D"));
    discount->Set_IndicadorNorma1007(0);
    discount->Set_DescripcionDescuentooRecargo(s("Descuento por pronto pago"));
    discount->Set_TipoValor(s("%"));
    discount->Set_ValorDescuentooRecargo(s("5.00"));
    discount->Set_MontoDescuentooRecargo(s("50.00"));
    discount->Set_IndicadorFacturacionDescuentooRecargo(1);
    // A fixed amount, so value and amount are both 25.00; indicator 2 adds it to the 16 % base.
    // IndicadorNorma1007 is left out here, and the document is still expected to validate.
    auto surcharge = adjustments->Add();
    surcharge->Set_NumeroLinea(2);
    surcharge->Set_TipoAjuste(s("R"));
    surcharge->Set_DescripcionDescuentooRecargo(s("Cargo por manejo"));
    surcharge->Set_TipoValor(s("$"));
    surcharge->Set_ValorDescuentooRecargo(s("25.00"));
    surcharge->Set_MontoDescuentooRecargo(s("25.00"));
    surcharge->Set_IndicadorFacturacionDescuentooRecargo(2);
    auto reference = root->Get_InformacionReferencia();
    // Number and date are those of the invoice built by invoice31, so keep them in step.
    reference->Set_NCFModificado(s("E310000000123"));
    reference->Set_FechaNCFModificado(s("15-03-2024"));
    reference->Set_CodigoModificacion(3);
    reference->Set_RazonModificacion(s("Devolución parcial de mercancía"));
    root->Set_FechaHoraFirma(s("20-03-2024 10:15:00"));
    declareNamespaces(root);
    return root->OwnerDocument();
}

// The consumer summary of a type-32 invoice below 250000, anonymous buyer.
IXMLDocument summaryRfce()
{
    // The total is 1000.00 + 180.00 + 25.00 = 1205.00, the same as the single payment. The summary
    // has no item lines to fill.
    auto root = NewRFCE();
    begin(root);
    auto header = root->Get_Encabezado();
    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(32);
    id->Set_eNCF(s("E320000000077"));
    id->Set_TipoIngresos(s("01"));
    id->Set_TipoPago(1);
    auto payment = id->Get_TablaFormasPago()->Add();
    payment->Set_FormaPago(1);
    payment->Set_MontoPago(s("1205.00"));
    // Filled by hand because fillIssuer would not compile here: the summary's issuer has three
    // elements, with no phones or trade name.
    auto emisor = header->Get_Emisor();
    emisor->Set_RNCEmisor(s("131793916"));
    emisor->Set_RazonSocialEmisor(s("Distribuidora Quorbit, S.R.L."));
    emisor->Set_FechaEmision(s("18-03-2024"));
    header->Get_Comprador();  // anonymous: the schema requires the element all the same
    auto totals = header->Get_Totales();
    totals->Set_MontoGravadoTotal(s("1000.00"));
    totals->Set_MontoGravadoI1(s("1000.00"));
    totals->Set_TotalITBIS(s("180.00"));
    totals->Set_TotalITBIS1(s("180.00"));
    totals->Set_MontoImpuestoAdicional(s("25.00"));
    auto tax = totals->Get_ImpuestosAdicionales()->Add();
    tax->Set_TipoImpuesto(s("006"));
    tax->Set_MontoImpuestoSelectivoConsumoEspecifico(s("25.00"));
    totals->Set_MontoTotal(s("1205.00"));
    // Goes after the totals, as the header's last element; the other document types have no such
    // field in their header.
    header->Set_CodigoSeguridadeCF(s("Ab3xY9"));
    declareNamespaces(root);
    return root->OwnerDocument();
}

// A consumer invoice in the type-32 tree, which no live path fills.
IXMLDocument consumerInvoice32()
{
    // One line of 2.00 x 500.00 = 1000.00 at 18 % gives 180.00 of tax and a total of 1180.00, paid
    // in one payment.
    auto root = NewECF32();
    begin(root);
    auto header = root->Get_Encabezado();
    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(32);
    id->Set_eNCF(s("E320000000077"));
    id->Set_IndicadorMontoGravado(0);
    id->Set_TipoIngresos(s("01"));
    id->Set_TipoPago(1);
    auto payment = id->Get_TablaFormasPago()->Add();
    payment->Set_FormaPago(1);
    payment->Set_MontoPago(s("1180.00"));
    fillIssuer(header->Get_Emisor());
    header->Get_Emisor()->Set_FechaEmision(s("18-03-2024"));
    // A foreign buyer has an identifier in place of the RNC, so fillBuyer, which starts with the
    // RNC, is not used.
    auto buyer = header->Get_Comprador();
    buyer->Set_IdentificadorExtranjero(s("PA1234567"));
    buyer->Set_RazonSocialComprador(s("John Smith"));
    auto totals = header->Get_Totales();
    totals->Set_MontoGravadoTotal(s("1000.00"));
    totals->Set_MontoGravadoI1(s("1000.00"));
    totals->Set_ITBIS1(18);
    totals->Set_TotalITBIS(s("180.00"));
    totals->Set_TotalITBIS1(s("180.00"));
    totals->Set_MontoTotal(s("1180.00"));
    fillLines(root->Get_DetallesItems(), {{"Aceite de oliva 1 l", 1, 1, "2.00", "500.00", "1000.00", nullptr}});
    root->Set_FechaHoraFirma(s("18-03-2024 09:30:00"));
    declareNamespaces(root);
    return root->OwnerDocument();
}

struct DocumentCase {
    const char* name;
    // A function rather than a finished document, so each test builds its own and none sees
    // another's changes.
    std::function<IXMLDocument()> make;
    DgiiSchema schema;
};
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class FilledDocument : public testing::TestWithParam<DocumentCase> {};

QByteArray savedFile(const IXMLDocument& document)
{
    // The folder is deleted when this function returns, so the bytes are read before that. The
    // file object is declared later and thus closed first. A file that cannot be opened gives an
    // empty array, which fails the declaration check in the first test.
    QTemporaryDir folder;
    const QString path = folder.filePath(s("document.xml"));
    document->SaveToFile(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(FilledDocument, ValidatesAgainstThePublishedSchemaOnceSigned)
{
    const QByteArray xml = savedFile(GetParam().make());
    // Pins the declaration's exact bytes, including the single line feed after it.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    EXPECT_EQ(schemaErrors(xml, GetParam().schema), QStringList()) << xml.constData();
}

TEST_P(FilledDocument, IsRefusedWithoutItsSignature)
{
    const QByteArray xml = savedFile(GetParam().make());
    // The third argument leaves out the placeholder signature. Errors are expected from the same
    // content that passes above, which shows that the schema really is applied and that it demands
    // the signature.
    EXPECT_FALSE(schemaErrors(xml, GetParam().schema, false).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Documents, FilledDocument,
                         testing::Values(DocumentCase{"Invoice31", &invoice31, DgiiSchema::ECF31},
                                         DocumentCase{"CreditNote34", &creditNote34, DgiiSchema::ECF34},
                                         DocumentCase{"SummaryRFCE", &summaryRfce, DgiiSchema::RFCE},
                                         DocumentCase{"ConsumerInvoice32", &consumerInvoice32, DgiiSchema::ECF32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilledDocument, ElementsOutOfTheSchemasOrderAreRefused)
{
    // The model writes elements in the order they are first reached; a filler that
    // writes eNCF before TipoeCF produces a document the tax authority refuses.
    auto root = NewECF31();
    // Leaves Encabezado and Version correctly placed, so the first thing out of order is inside
    // IdDoc.
    begin(root);
    auto id = root->Get_Encabezado()->Get_IdDoc();
    id->Set_eNCF(s("E310000000123"));
    id->Set_TipoeCF(31);
    const QStringList errors = schemaErrors(root->OwnerDocument()->SaveToXML(), DgiiSchema::ECF31);
    // Stops here on an empty list, because first() below needs at least one entry.
    ASSERT_FALSE(errors.isEmpty());
    // The validator meets eNCF where TipoeCF should stand, so the first message has to name eNCF.
    // Later messages may just follow from that one.
    EXPECT_TRUE(errors.first().contains(s("eNCF"))) << qPrintable(errors.first());
}

TEST(FilledDocument, TheInvoiceHoldsItsListsInCallOrder)
{
    // The document element comes back as the class the creator bound it to.
    auto typed = std::dynamic_pointer_cast<e31::TXMLECF>(invoice31()->DocumentElement());
    // A null here means the root came back as some other class; the test stops before the pointer
    // is used. The document returned by invoice31 is not kept, so the test also relies on the root
    // staying usable without that handle.
    ASSERT_NE(typed, nullptr);
    auto items = typed->Get_DetallesItems();
    ASSERT_EQ(items->Count(), 4);
    EXPECT_EQ(items->Get_Item(3)->Get_NumeroLinea(), 4);
    // The beer line, at position 3, is the only one given a tax, so its table can be read at
    // position 0.
    EXPECT_EQ(items->Get_Item(3)->Get_TablaImpuestoAdicional()->Get_Item(0)->Get_TipoImpuesto(), s("006"));
    EXPECT_EQ(typed->Get_Encabezado()->Get_IdDoc()->Get_TablaFormasPago()->Get_Item(1)->Get_FormaPago(), 3);
    // Three of the root's seven possible elements: groups that the filler never reached leave no
    // empty tag behind, and the reads above add none.
    EXPECT_EQ(childTags(typed), (QStringList{s("Encabezado"), s("DetallesItems"), s("FechaHoraFirma")}));
}

}  // namespace
