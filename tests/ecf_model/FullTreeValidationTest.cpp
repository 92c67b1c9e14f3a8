// Every group of the ECF trees 31, 32 and 34, reached through the typed accessors in
// the schema's order and filled with valid values, gives a document that the published
// schema accepts. One generic filler serves the three trees: they share accessor names,
// and the elements of one schema only are filled where its classes have them.

#include "support/EcfTestSupport.h"

#include "ecf_model/EcfModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorbit::ecf_model;
using namespace quorbit::ecf_model::test;

namespace {

// Decodes the literal as UTF-8, so this source file has to stay saved in that encoding. The "é" in
// "María Rodríguez" style names is two bytes that must become one character; read as Latin-1 they
// would become two wrong ones.
QString s(const char* text) { return QString::fromUtf8(text); }

// Fills one detail line for whichever item class it is given. The calls follow the schema's
// element sequence, so a new field belongs at its place in that sequence and not at the end. The
// line number is fixed at 1, which means a caller adding a second line has to renumber it
// afterwards.
template <class Item>
void fillItemLine(const Item& item)
{
    item->Set_NumeroLinea(1);
    auto code = item->Get_TablaCodigosItem()->Add();
    code->Set_TipoCodigo(s("EAN"));
    code->Set_CodigoItem(s("7460123456789"));
    item->Set_IndicadorFacturacion(1);
    // Because the item type is a template parameter, a class without this accessor makes the
    // requires test false and the block is dropped at compile time. The getter stands for the
    // whole group: a class that has it must also have the setters used inside.
    if constexpr (requires { item->Get_Retencion(); }) {
        auto withholding = item->Get_Retencion();
        withholding->Set_IndicadorAgenteRetencionoPercepcion(1);
        withholding->Set_MontoITBISRetenido(s("0.00"));
        withholding->Set_MontoISRRetenido(s("0.00"));
    }
    item->Set_NombreItem(s("Cerveza 12 oz, caja de 24"));
    item->Set_IndicadorBienoServicio(1);
    item->Set_DescripcionItem(s("Cerveza tipo lager en botella de vidrio"));
    item->Set_CantidadItem(s("2.00"));
    item->Set_UnidadMedida(s("43"));
    // The reference figures follow from the case of 24: 2 cases hold 48 units, and a case price of
    // 1000.00 over 24 units gives 41.67 a unit.
    item->Set_CantidadReferencia(s("48.00"));
    item->Set_UnidadReferencia(s("43"));
    auto part = item->Get_TablaSubcantidad()->Add();
    part->Set_Subcantidad(s("24.000"));
    part->Set_CodigoSubcantidad(s("43"));
    item->Set_GradosAlcohol(s("4.50"));
    item->Set_PrecioUnitarioReferencia(s("41.67"));
    item->Set_FechaElaboracion(s("01-01-2024"));
    item->Set_FechaVencimientoItem(s("01-01-2025"));
    if constexpr (requires { item->Get_Mineria(); }) {
        auto mining = item->Get_Mineria();
        mining->Set_PesoNetoKilogramo(s("12.500"));
        mining->Set_PesoNetoMineria(s("12.000"));
        mining->Set_TipoAfiliacion(1);
        mining->Set_Liquidacion(2);
    }
    // The line amount set at the end comes from these figures: 2.00 x 1000.00 = 2000.00, less the
    // 100.00 discount, plus the 50.00 surcharge, is 1950.00. Change one of them and the page,
    // total and subtotal amounts have to follow. The schema judges the form of values and not
    // their sums, so the test would not notice a mismatch.
    item->Set_PrecioUnitarioItem(s("1000.00"));
    item->Set_DescuentoMonto(s("100.00"));
    // The "%" entry carries a percentage and an amount: 5.00% of 2000.00 is the 100.00 given as
    // the line's discount. The "$" surcharge entry further down gives an amount alone.
    auto discount = item->Get_TablaSubDescuento()->Add();
    discount->Set_TipoSubDescuento(s("%"));
    discount->Set_SubDescuentoPorcentaje(s("5.00"));
    discount->Set_MontoSubDescuento(s("100.00"));
    item->Set_RecargoMonto(s("50.00"));
    auto surcharge = item->Get_TablaSubRecargo()->Add();
    surcharge->Set_TipoSubRecargo(s("$"));
    surcharge->Set_MontoSubRecargo(s("50.00"));
    item->Get_TablaImpuestoAdicional()->Add()->Set_TipoImpuesto(s("006"));
    // Peso amounts divided by the rate of 58.5000 that fillEverything puts in the header: 1000.00
    // gives 17.0940, 100.00 gives 1.71, 50.00 gives 0.85 and 1950.00 gives 33.33.
    auto other = item->Get_OtraMonedaDetalle();
    other->Set_PrecioOtraMoneda(s("17.0940"));
    other->Set_DescuentoOtraMoneda(s("1.71"));
    other->Set_RecargoOtraMoneda(s("0.85"));
    other->Set_MontoItemOtraMoneda(s("33.33"));
    item->Set_MontoItem(s("1950.00"));
}

template <class Page>
void fillPage(const Page& page, int number)
{
    page->Set_PaginaNo(number);
    page->Set_NoLineaDesde(number);
    page->Set_NoLineaHasta(number);
    page->Set_SubtotalMontoGravadoPagina(s("1950.00"));
    page->Set_SubtotalMontoGravado1Pagina(s("1950.00"));
    page->Set_SubtotalMontoGravado2Pagina(s("0.00"));
    page->Set_SubtotalMontoGravado3Pagina(s("0.00"));
    page->Set_SubtotalExentoPagina(s("0.00"));
    // 18% of the page's 1950.00 is 351.00. With the 25.00 of additional tax the page comes to
    // 2326.00, and two such pages make the document total of 4652.00.
    page->Set_SubtotalItbisPagina(s("351.00"));
    page->Set_SubtotalItbis1Pagina(s("351.00"));
    page->Set_SubtotalItbis2Pagina(s("0.00"));
    page->Set_SubtotalItbis3Pagina(s("0.00"));
    page->Set_SubtotalImpuestoAdicionalPagina(s("25.00"));
    // This is a group, unlike the similarly named amount set just before it. Its two parts, 20.00
    // and 5.00, add up to that 25.00.
    auto taxes = page->Get_SubtotalImpuestoAdicional();
    taxes->Set_SubtotalImpuestoSelectivoConsumoEspecificoPagina(s("20.00"));
    taxes->Set_SubtotalOtrosImpuesto(s("5.00"));
    page->Set_MontoSubtotalPagina(s("2326.00"));
    page->Set_SubtotalMontoNoFacturablePagina(s("0.00"));
}

// Fills a whole document from its root, header first and then the groups after it. The type goes
// into the document and also decides at run time whether ResponsablePago is written, so it has to
// agree with the root class and with the digits after the E in encf, as in 31 with E310000000123.
template <class Root>
void fillEverything(const Root& root, int type, const char* encf)
{
    root->OwnerDocument()->SetEncoding(s("utf-8"));
    auto header = root->Get_Encabezado();
    header->Set_Version(s("1.0"));

    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(type);
    id->Set_eNCF(s(encf));
    // Fields that some of the classes lack are probed through their getter. This has to stay
    // inside a template: there a failed probe discards the setter call, while an ordinary if on
    // the type would still need the setter to exist in every class.
    if constexpr (requires { id->Get_IndicadorNotaCredito(); })
        id->Set_IndicadorNotaCredito(0);
    if constexpr (requires { id->Get_FechaVencimientoSecuencia(); })
        id->Set_FechaVencimientoSecuencia(s("31-12-2025"));
    id->Set_IndicadorEnvioDiferido(1);
    id->Set_IndicadorMontoGravado(0);
    if constexpr (requires { id->Get_IndicadorServicioTodoIncluido(); })
        id->Set_IndicadorServicioTodoIncluido(1);
    // Codes with a leading zero, such as this one and the municipality 010101, are passed as text,
    // since an integer would lose the zero.
    id->Set_TipoIngresos(s("01"));
    id->Set_TipoPago(2);
    id->Set_FechaLimitePago(s("14-04-2024"));
    // The payment table's getter decides for the payment terms and the account fields as well, so
    // these setters must exist in any class that has the table. The single payment equals the
    // document total of 4652.00.
    if constexpr (requires { id->Get_TablaFormasPago(); }) {
        id->Set_TerminoPago(s("30 dias"));
        auto payment = id->Get_TablaFormasPago()->Add();
        payment->Set_FormaPago(4);
        payment->Set_MontoPago(s("4652.00"));
        id->Set_TipoCuentaPago(s("CT"));
        id->Set_NumeroCuentaPago(s("7001234567"));
        id->Set_BancoPago(s("Banco Popular Dominicano"));
    }
    id->Set_FechaDesde(s("01-03-2024"));
    id->Set_FechaHasta(s("31-03-2024"));
    // Has to match the number of fillPage calls near the end of this function.
    id->Set_TotalPaginas(2);

    auto issuer = header->Get_Emisor();
    issuer->Set_RNCEmisor(s("131793916"));
    issuer->Set_RazonSocialEmisor(s("Distribuidora Quorbit, S.R.L."));
    issuer->Set_NombreComercial(s("Distribuidora Quorbit"));
    issuer->Set_Sucursal(s("Principal"));
    issuer->Set_DireccionEmisor(s("Av. 27 de Febrero No. 100"));
    issuer->Set_Municipio(s("010101"));
    issuer->Set_Provincia(s("010000"));
    // The phone table takes its value directly in Add, where the other tables return an entry
    // whose fields are then set.
    issuer->Get_TablaTelefonoEmisor()->Add(s("809-555-0100"));
    issuer->Set_CorreoEmisor(s("ventas@quorbit.com.do"));
    issuer->Set_WebSite(s("www.quorbit.com.do"));
    issuer->Set_ActividadEconomica(s("Comercio al por mayor"));
    issuer->Set_CodigoVendedor(s("V001"));
    issuer->Set_NumeroFacturaInterna(s("1045"));
    issuer->Set_NumeroPedidoInterno(s("20240315"));
    issuer->Set_ZonaVenta(s("NORTE"));
    issuer->Set_RutaVenta(s("R-12"));
    issuer->Set_InformacionAdicionalEmisor(s("Entrega en 48 horas"));
    issuer->Set_FechaEmision(s("15-03-2024"));

    auto buyer = header->Get_Comprador();
    buyer->Set_RNCComprador(s("101672919"));
    if constexpr (requires { buyer->Get_IdentificadorExtranjero(); })
        buyer->Set_IdentificadorExtranjero(s("PA1234567"));
    buyer->Set_RazonSocialComprador(s("Supermercado La Económica, S.A."));
    buyer->Set_ContactoComprador(s("María Rodríguez"));
    buyer->Set_CorreoComprador(s("compras@laeconomica.com.do"));
    buyer->Set_DireccionComprador(s("Calle El Sol No. 45"));
    buyer->Set_MunicipioComprador(s("010101"));
    buyer->Set_ProvinciaComprador(s("010000"));
    buyer->Set_FechaEntrega(s("16-03-2024"));
    buyer->Set_ContactoEntrega(s("Pedro Pérez"));
    buyer->Set_DireccionEntrega(s("Almacén central, nave 3"));
    buyer->Set_TelefonoAdicional(s("809-555-0199"));
    buyer->Set_FechaOrdenCompra(s("10-03-2024"));
    buyer->Set_NumeroOrdenCompra(s("OC-778"));
    buyer->Set_CodigoInternoComprador(s("C-0458"));
    // The schema-34 pattern of ResponsablePago accepts no ordinary value under libxml2
    // (it is written with ^ and $, read as literal characters), so it is filled in 31 and 32 only.
    if (type != 34)
        buyer->Set_ResponsablePago(s("Juan Perez"));
    buyer->Set_InformacionAdicionalComprador(s("Recibe de 8:00 a 12:00"));

    auto extra = header->Get_InformacionesAdicionales();
    extra->Set_FechaEmbarque(s("12-03-2024"));
    extra->Set_NumeroEmbarque(s("EMB-2024-01"));
    extra->Set_NumeroContenedor(s("MSCU1234567"));
    extra->Set_NumeroReferencia(s("778899"));
    extra->Set_PesoBruto(s("1250.50"));
    extra->Set_PesoNeto(s("1200.00"));
    extra->Set_UnidadPesoBruto(s("43"));
    extra->Set_UnidadPesoNeto(s("43"));
    extra->Set_CantidadBulto(s("10.00"));
    extra->Set_UnidadBulto(s("43"));
    extra->Set_VolumenBulto(s("2.50"));
    extra->Set_UnidadVolumen(s("43"));

    auto transport = header->Get_Transporte();
    transport->Set_Conductor(s("Luis Gómez"));
    transport->Set_DocumentoTransporte(4455);
    transport->Set_Ficha(s("F-12"));
    transport->Set_Placa(s("L123456"));
    transport->Set_RutaTransporte(s("Ruta Norte"));
    transport->Set_ZonaTransporte(s("Cibao"));
    transport->Set_NumeroAlbaran(s("ALB-001"));

    auto totals = header->Get_Totales();
    // Both detail lines together: 2 x 1950.00 = 3900.00, all under the first rate. 18% of it is
    // 702.00, and with 50.00 of additional tax the total is 4652.00. The second and third rates
    // are written with zero amounts so that their elements are present too.
    totals->Set_MontoGravadoTotal(s("3900.00"));
    totals->Set_MontoGravadoI1(s("3900.00"));
    totals->Set_MontoGravadoI2(s("0.00"));
    totals->Set_MontoGravadoI3(s("0.00"));
    totals->Set_MontoExento(s("0.00"));
    totals->Set_ITBIS1(18);
    totals->Set_ITBIS2(16);
    totals->Set_ITBIS3(0);
    totals->Set_TotalITBIS(s("702.00"));
    totals->Set_TotalITBIS1(s("702.00"));
    totals->Set_TotalITBIS2(s("0.00"));
    totals->Set_TotalITBIS3(s("0.00"));
    totals->Set_MontoImpuestoAdicional(s("50.00"));
    // The three amounts, 40.00, 6.00 and 4.00, make up the 50.00 of additional tax above. The code
    // 006 is the one given on the detail lines.
    auto tax = totals->Get_ImpuestosAdicionales()->Add();
    tax->Set_TipoImpuesto(s("006"));
    tax->Set_TasaImpuestoAdicional(s("12.50"));
    tax->Set_MontoImpuestoSelectivoConsumoEspecifico(s("40.00"));
    tax->Set_MontoImpuestoSelectivoConsumoAdvalorem(s("6.00"));
    tax->Set_OtrosImpuestosAdicionales(s("4.00"));
    totals->Set_MontoTotal(s("4652.00"));
    totals->Set_MontoNoFacturable(s("0.00"));
    totals->Set_MontoPeriodo(s("4652.00"));
    totals->Set_SaldoAnterior(s("0.00"));
    totals->Set_MontoAvancePago(s("0.00"));
    totals->Set_ValorPagar(s("4652.00"));
    // One getter answers for all four withholding and perception totals, so a class offering just
    // some of them would fail to compile here.
    if constexpr (requires { totals->Get_TotalITBISRetenido(); }) {
        totals->Set_TotalITBISRetenido(s("0.00"));
        totals->Set_TotalISRRetencion(s("0.00"));
        totals->Set_TotalITBISPercepcion(s("0.00"));
        totals->Set_TotalISRPercepcion(s("0.00"));
    }

    // Repeats the totals divided by 58.5000: 3900.00 gives 66.67, 702.00 gives 12.00 and 50.00
    // gives 0.85, which add up to 79.52, the same as 4652.00 converted directly.
    auto other = header->Get_OtraMoneda();
    other->Set_TipoMoneda(s("USD"));
    other->Set_TipoCambio(s("58.5000"));
    other->Set_MontoGravadoTotalOtraMoneda(s("66.67"));
    other->Set_MontoGravado1OtraMoneda(s("66.67"));
    other->Set_MontoGravado2OtraMoneda(s("0.00"));
    other->Set_MontoGravado3OtraMoneda(s("0.00"));
    other->Set_MontoExentoOtraMoneda(s("0.00"));
    other->Set_TotalITBISOtraMoneda(s("12.00"));
    other->Set_TotalITBIS1OtraMoneda(s("12.00"));
    other->Set_TotalITBIS2OtraMoneda(s("0.00"));
    other->Set_TotalITBIS3OtraMoneda(s("0.00"));
    other->Set_MontoImpuestoAdicionalOtraMoneda(s("0.85"));
    auto otherTax = other->Get_ImpuestosAdicionalesOtraMoneda()->Add();
    otherTax->Set_TipoImpuestoOtraMoneda(s("006"));
    otherTax->Set_TasaImpuestoAdicionalOtraMoneda(s("12.50"));
    otherTax->Set_MontoImpuestoSelectivoConsumoEspecificoOtraMoneda(s("0.68"));
    otherTax->Set_MontoImpuestoSelectivoConsumoAdvaloremOtraMoneda(s("0.10"));
    otherTax->Set_OtrosImpuestosAdicionalesOtraMoneda(s("0.07"));
    other->Set_MontoTotalOtraMoneda(s("79.52"));

    auto items = root->Get_DetallesItems();
    fillItemLine(items->Add());
    fillItemLine(items->Add());
    // Both lines leave fillItemLine numbered 1, so one is changed to 2 here to give the numbers
    // that the two pages refer to.
    items->Get_Item(1)->Set_NumeroLinea(2);

    // A single subtotal spans both lines, so its amounts repeat those of the document totals and
    // its line count is 2.
    auto subtotal = root->Get_Subtotales()->Add();
    subtotal->Set_NumeroSubTotal(1);
    subtotal->Set_DescripcionSubtotal(s("Bebidas"));
    subtotal->Set_Orden(1);
    subtotal->Set_SubTotalMontoGravadoTotal(s("3900.00"));
    subtotal->Set_SubTotalMontoGravadoI1(s("3900.00"));
    subtotal->Set_SubTotalMontoGravadoI2(s("0.00"));
    subtotal->Set_SubTotalMontoGravadoI3(s("0.00"));
    subtotal->Set_SubTotaITBIS(s("702.00"));
    subtotal->Set_SubTotaITBIS1(s("702.00"));
    subtotal->Set_SubTotaITBIS2(s("0.00"));
    subtotal->Set_SubTotaITBIS3(s("0.00"));
    subtotal->Set_SubTotalImpuestoAdicional(s("50.00"));
    subtotal->Set_SubTotalExento(s("0.00"));
    subtotal->Set_MontoSubTotal(s("4652.00"));
    subtotal->Set_Lineas(2);

    // 2.00% of the 3900.00 taxed amount is 78.00, which at 58.5000 is 1.33 in the other currency.
    auto adjustment = root->Get_DescuentosORecargos()->Add();
    adjustment->Set_NumeroLinea(1);
    adjustment->Set_TipoAjuste(s("D"));
    adjustment->Set_IndicadorNorma1007(0);
    adjustment->Set_DescripcionDescuentooRecargo(s("Descuento por volumen"));
    adjustment->Set_TipoValor(s("%"));
    adjustment->Set_ValorDescuentooRecargo(s("2.00"));
    adjustment->Set_MontoDescuentooRecargo(s("78.00"));
    adjustment->Set_MontoDescuentooRecargoOtraMoneda(s("1.33"));
    adjustment->Set_IndicadorFacturacionDescuentooRecargo(1);

    auto pages = root->Get_Paginacion();
    fillPage(pages->Add(), 1);
    fillPage(pages->Add(), 2);

    auto reference = root->Get_InformacionReferencia();
    reference->Set_NCFModificado(s("E310000000100"));
    reference->Set_RNCOtroContribuyente(s("131793916"));
    reference->Set_FechaNCFModificado(s("01-03-2024"));
    reference->Set_CodigoModificacion(3);
    if constexpr (requires { reference->Get_RazonModificacion(); })
        reference->Set_RazonModificacion(s("Corrección de montos"));

    // Follows every group because it is a child element with its own place in the sequence. The
    // namespace declarations after it belong to the root's start tag, so they do not affect
    // element order.
    root->Set_FechaHoraFirma(s("15-03-2024 14:05:09"));
    root->DeclareNamespace(s("xsi"), QString::fromLatin1(kXmlSchemaInstanceNamespace));
    root->DeclareNamespace(s("xsd"), QString::fromLatin1(kXmlSchemaNamespace));
}

// One row of the test: how to build the document and which schema must accept it. The three
// factories start from different root classes, so they hand back the document, which is the type
// they have in common.
struct TreeCase {
    const char* name;
    std::function<IXMLDocument()> make;
    DgiiSchema schema;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TreeCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class FullTree : public testing::TestWithParam<TreeCase> {};

TEST_P(FullTree, EveryGroupFilledInOrderValidates)
{
    // The tree is built here and not when the parameters are registered, so a problem while
    // filling it shows up under the test case it belongs to.
    const QByteArray xml = GetParam().make()->SaveToXML();
    // Comparing with an empty list, and not just testing for emptiness, makes a failure print the
    // validation messages; the document text is added after them.
    EXPECT_EQ(schemaErrors(xml, GetParam().schema), QStringList()) << xml.constData();
}

// The last argument turns the row's name into the test's suffix, as in
// Trees/FullTree.EveryGroupFilledInOrderValidates/ECF31. Names must therefore be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Trees, FullTree,
    testing::Values(TreeCase{"ECF31",
                             [] {
                                 auto root = NewECF31();
                                 fillEverything(root, 31, "E310000000123");
                                 return root->OwnerDocument();
                             },
                             DgiiSchema::ECF31},
                    TreeCase{"ECF32",
                             [] {
                                 auto root = NewECF32();
                                 fillEverything(root, 32, "E320000000077");
                                 return root->OwnerDocument();
                             },
                             DgiiSchema::ECF32},
                    TreeCase{"ECF34",
                             [] {
                                 auto root = NewECF34();
                                 fillEverything(root, 34, "E340000000045");
                                 return root->OwnerDocument();
                             },
                             DgiiSchema::ECF34}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
