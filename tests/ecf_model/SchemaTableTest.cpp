// The four class trees against their element tables and the tax authority's
// published schemas: element names, order, nesting and kinds, the number of elements
// and classes per schema, and which accessors each schema's classes offer.

#include "support/EcfTestSupport.h"

#include "ecf_model/EcfModel.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <type_traits>
#include <utility>

using namespace quorbit::ecf_model;
using namespace quorbit::ecf_model::test;
namespace e31 = quorbit::ecf_model::eCF31v10;
namespace e32 = quorbit::ecf_model::eCF32v10;
namespace e34 = quorbit::ecf_model::eCF34v10;
namespace rfce = quorbit::ecf_model::RFCE32v102;

namespace {

// ---- Which accessors exist (checked by the compiler) --------------------------------

#define HAS_ACCESSOR(Name) \
    template <class T>     \
    concept Has_##Name = requires { &T::Name; };

// The concept takes the address of the named member, so a class without an accessible member of
// that name makes it false instead of stopping the build. Inherited members count too. Parameters
// and return types play no part here; the is_same_v assertions further down look at those.
HAS_ACCESSOR(Get_IndicadorNotaCredito)
HAS_ACCESSOR(Get_IndicadorServicioTodoIncluido)
HAS_ACCESSOR(Get_FechaVencimientoSecuencia)
HAS_ACCESSOR(Get_TablaFormasPago)
HAS_ACCESSOR(Set_TablaFormasPago)
HAS_ACCESSOR(Get_TerminoPago)
HAS_ACCESSOR(Get_BancoPago)
HAS_ACCESSOR(Get_CodigoSeguridadeCF)
HAS_ACCESSOR(Get_FechaHoraFirma)
HAS_ACCESSOR(Get_DetallesItems)
HAS_ACCESSOR(Set_Encabezado)
HAS_ACCESSOR(Get_IdentificadorExtranjero)
HAS_ACCESSOR(Get_TablaTelefonoEmisor)
HAS_ACCESSOR(Get_NombreComercial)
HAS_ACCESSOR(Get_TotalITBISRetenido)
HAS_ACCESSOR(Get_ITBIS1)
HAS_ACCESSOR(Get_SaldoAnterior)
HAS_ACCESSOR(Get_TasaImpuestoAdicional)
HAS_ACCESSOR(Get_InformacionesAdicionales)
HAS_ACCESSOR(Get_OtraMoneda)
HAS_ACCESSOR(Get_Retencion)
HAS_ACCESSOR(Get_Mineria)
HAS_ACCESSOR(Get_RazonModificacion)
HAS_ACCESSOR(Set_SubtotalImpuestoAdicional)

// Identification.
static_assert(!Has_Get_IndicadorNotaCredito<e31::TXMLECF_Encabezado_IdDoc>);
// A negated assertion would hold just as well for a misspelt accessor. The positive assertions on
// the e32 and e34 classes show that the name itself is right.
static_assert(!Has_Get_IndicadorServicioTodoIncluido<e31::TXMLECF_Encabezado_IdDoc>);
static_assert(Has_Get_FechaVencimientoSecuencia<e31::TXMLECF_Encabezado_IdDoc>);
static_assert(Has_Get_IndicadorServicioTodoIncluido<e32::TXMLECF_Encabezado_IdDoc>);
static_assert(!Has_Get_FechaVencimientoSecuencia<e32::TXMLECF_Encabezado_IdDoc>);
// A field that one tree has and another lacks cannot be set by mistake: filling it through the
// wrong tree's class does not compile.
static_assert(Has_Get_IndicadorNotaCredito<e34::TXMLECF_Encabezado_IdDoc>);
static_assert(Has_Get_IndicadorServicioTodoIncluido<e34::TXMLECF_Encabezado_IdDoc>);
static_assert(!Has_Get_FechaVencimientoSecuencia<e34::TXMLECF_Encabezado_IdDoc>);
static_assert(!Has_Get_TablaFormasPago<e34::TXMLECF_Encabezado_IdDoc>);
static_assert(!Has_Get_TerminoPago<e34::TXMLECF_Encabezado_IdDoc>);
static_assert(!Has_Get_BancoPago<e34::TXMLECF_Encabezado_IdDoc>);
static_assert(Has_Get_TablaFormasPago<rfce::TXMLRFCE_Encabezado_IdDoc>);
// A group has a getter and no setter: it is filled through the interface its getter returns, as
// the fillers in SchemaValidationTest.cpp do with Get_TablaFormasPago()->Add().
static_assert(!Has_Set_TablaFormasPago<e31::TXMLECF_Encabezado_IdDoc>);
static_assert(!Has_Get_TerminoPago<rfce::TXMLRFCE_Encabezado_IdDoc>);
// Root and header.
static_assert(Has_Get_CodigoSeguridadeCF<rfce::TXMLRFCE_Encabezado>);
static_assert(!Has_Get_CodigoSeguridadeCF<e31::TXMLECF_Encabezado>);
// The summary's root has a single element, its header (count 1 in the table below), so neither a
// signing time nor item lines can be written to it.
static_assert(!Has_Get_FechaHoraFirma<rfce::TXMLRFCE>);
static_assert(!Has_Get_DetallesItems<rfce::TXMLRFCE>);
static_assert(!Has_Set_Encabezado<e31::TXMLECF>);
static_assert(!Has_Get_InformacionesAdicionales<rfce::TXMLRFCE_Encabezado>);
static_assert(!Has_Get_OtraMoneda<rfce::TXMLRFCE_Encabezado>);
// Issuer and buyer.
static_assert(!Has_Get_IdentificadorExtranjero<e31::TXMLECF_Encabezado_Comprador>);
static_assert(Has_Get_IdentificadorExtranjero<e32::TXMLECF_Encabezado_Comprador>);
static_assert(Has_Get_IdentificadorExtranjero<e34::TXMLECF_Encabezado_Comprador>);
static_assert(Has_Get_IdentificadorExtranjero<rfce::TXMLRFCE_Encabezado_Comprador>);
static_assert(!Has_Get_TablaTelefonoEmisor<rfce::TXMLRFCE_Encabezado_Emisor>);
// Code written for a full issuer, with phones and trade name, does not compile against the
// summary's issuer class, which has 3 elements against 18.
static_assert(!Has_Get_NombreComercial<rfce::TXMLRFCE_Encabezado_Emisor>);
// Totals.
static_assert(Has_Get_TotalITBISRetenido<e31::TXMLECF_Encabezado_Totales>);
static_assert(!Has_Get_TotalITBISRetenido<e32::TXMLECF_Encabezado_Totales>);
static_assert(Has_Get_TotalITBISRetenido<e34::TXMLECF_Encabezado_Totales>);
static_assert(!Has_Get_ITBIS1<rfce::TXMLRFCE_Encabezado_Totales>);
static_assert(!Has_Get_SaldoAnterior<rfce::TXMLRFCE_Encabezado_Totales>);
// The summary's tax entry has no rate; its element count below is 4, against 5 for the type 31
// entry.
static_assert(!Has_Get_TasaImpuestoAdicional<rfce::TXMLRFCE_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional>);
static_assert(Has_Get_TasaImpuestoAdicional<e31::TXMLECF_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional>);
// Item lines.
static_assert(Has_Get_Retencion<e31::TXMLECF_DetallesItems_Item> && !Has_Get_Mineria<e31::TXMLECF_DetallesItems_Item>);
static_assert(!Has_Get_Retencion<e32::TXMLECF_DetallesItems_Item> && Has_Get_Mineria<e32::TXMLECF_DetallesItems_Item>);
// Types 31 and 32 each have one of the two groups and type 34 has both, which agrees with the item
// counts below: 24, 24 and 25.
static_assert(Has_Get_Retencion<e34::TXMLECF_DetallesItems_Item> && Has_Get_Mineria<e34::TXMLECF_DetallesItems_Item>);
// Reference information and pages.
static_assert(!Has_Get_RazonModificacion<e31::TXMLECF_InformacionReferencia>);
static_assert(!Has_Get_RazonModificacion<e32::TXMLECF_InformacionReferencia>);
static_assert(Has_Get_RazonModificacion<e34::TXMLECF_InformacionReferencia>);
static_assert(!Has_Set_SubtotalImpuestoAdicional<e31::TXMLECF_Paginacion_Pagina>);

// Kinds and interfaces: integers are signed 32-bit, texts are strings, complex children
// come back as their own schema's interface.
static_assert(std::is_same_v<decltype(std::declval<e31::TXMLECF_Encabezado_IdDoc&>().Get_TipoeCF()), qint32>);
// An income type such as "01" has to keep its leading zero, which a qint32 would lose.
static_assert(std::is_same_v<decltype(std::declval<e31::TXMLECF_Encabezado_IdDoc&>().Get_TipoIngresos()), QString>);
static_assert(std::is_same_v<decltype(std::declval<e34::TXMLECF_Encabezado_Totales&>().Get_ITBIS1()), qint32>);
// The type must match exactly. Several trees have an interface with this unqualified name, so a
// getter returning another tree's one would fail here.
static_assert(std::is_same_v<decltype(std::declval<e34::TXMLECF_Encabezado&>().Get_IdDoc()),
                             e34::IXMLECF_Encabezado_IdDoc>);
static_assert(std::is_same_v<decltype(std::declval<rfce::TXMLRFCE&>().Get_Encabezado()), rfce::IXMLRFCE_Encabezado>);
// Adding to a collection of groups returns the new item under its own interface, ready to be
// filled.
static_assert(std::is_same_v<decltype(std::declval<e31::TXMLECF_DetallesItems&>().Add()), e31::IXMLECF_DetallesItems_Item>);
// A collection of texts has no item class: Add takes the text and returns a plain node, and
// Get_Item gives the text back as a QString.
static_assert(std::is_same_v<decltype(std::declval<e32::TXMLECF_Encabezado_Emisor_TablaTelefonoEmisor&>().Add(QString())),
                             IXMLNode>);
static_assert(std::is_same_v<decltype(std::declval<e31::TXMLECF_Encabezado_Emisor_TablaTelefonoEmisor&>().Get_Item(0)),
                             QString>);
static_assert(std::is_base_of_v<TXMLNodeCollection, e34::TXMLECF_DescuentosORecargos>);
static_assert(std::is_base_of_v<TXMLNode, e34::TXMLECF_DescuentosORecargos_DescuentoORecargo>);

// ---- Element counts of each tree ------------------------------------------

struct CountCase {
    const char* name;
    // Points at the class's static Info table, so nothing is owned or freed here.
    const ClassInfo* cls;
    int elements;
};
// GoogleTest finds this by argument-dependent lookup and prints the name on a failure; without it
// the struct would be shown as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ElementCount : public testing::TestWithParam<CountCase> {};

TEST_P(ElementCount, MatchesTheSpecsTable)
{
    EXPECT_EQ(GetParam().cls->elementCount(), GetParam().elements) << GetParam().cls->className;
}

// Turns the alias and the class into a test name: COUNT(e31, TXMLECF, 7) gives "e31_TXMLECF". The
// alias has to be part of it, because the trees reuse class names and GoogleTest requires unique
// test names made of letters, digits and underscores.
#define COUNT(ns, Class, n) CountCase{#ns "_" #Class, &ns::Class::Info, n}

// A change to a class's element table needs the same change to its number here. The conformance
// test below tells which element differs; this one gives only the count.
INSTANTIATE_TEST_SUITE_P(
    Tables, ElementCount,
    testing::Values(
        COUNT(e31, TXMLECF, 7), COUNT(e32, TXMLECF, 7), COUNT(e34, TXMLECF, 7), COUNT(rfce, TXMLRFCE, 1),
        COUNT(e31, TXMLECF_Encabezado, 8), COUNT(e34, TXMLECF_Encabezado, 8), COUNT(rfce, TXMLRFCE_Encabezado, 6),
        COUNT(e31, TXMLECF_Encabezado_IdDoc, 16), COUNT(e32, TXMLECF_Encabezado_IdDoc, 16),
        COUNT(e34, TXMLECF_Encabezado_IdDoc, 12), COUNT(rfce, TXMLRFCE_Encabezado_IdDoc, 5),
        COUNT(e31, TXMLECF_Encabezado_IdDoc_TablaFormasPago_FormaDePago, 2),
        COUNT(rfce, TXMLRFCE_Encabezado_IdDoc_TablaFormasPago_FormaDePago, 2),
        COUNT(e31, TXMLECF_Encabezado_Emisor, 18), COUNT(e34, TXMLECF_Encabezado_Emisor, 18),
        COUNT(rfce, TXMLRFCE_Encabezado_Emisor, 3), COUNT(e31, TXMLECF_Encabezado_Comprador, 16),
        COUNT(e32, TXMLECF_Encabezado_Comprador, 17), COUNT(e34, TXMLECF_Encabezado_Comprador, 17),
        COUNT(rfce, TXMLRFCE_Encabezado_Comprador, 3), COUNT(e31, TXMLECF_Encabezado_InformacionesAdicionales, 12),
        COUNT(e31, TXMLECF_Encabezado_Transporte, 7), COUNT(e31, TXMLECF_Encabezado_Totales, 24),
        COUNT(e32, TXMLECF_Encabezado_Totales, 20), COUNT(e34, TXMLECF_Encabezado_Totales, 24),
        COUNT(rfce, TXMLRFCE_Encabezado_Totales, 14),
        COUNT(e31, TXMLECF_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional, 5),
        COUNT(rfce, TXMLRFCE_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional, 4),
        COUNT(e31, TXMLECF_Encabezado_OtraMoneda, 14),
        COUNT(e34, TXMLECF_Encabezado_OtraMoneda_ImpuestosAdicionalesOtraMoneda_ImpuestoAdicionalOtraMoneda, 5),
        COUNT(e31, TXMLECF_DetallesItems_Item, 24), COUNT(e32, TXMLECF_DetallesItems_Item, 24),
        COUNT(e34, TXMLECF_DetallesItems_Item, 25), COUNT(e31, TXMLECF_DetallesItems_Item_TablaCodigosItem_CodigosItem, 2),
        COUNT(e31, TXMLECF_DetallesItems_Item_Retencion, 3), COUNT(e32, TXMLECF_DetallesItems_Item_Mineria, 4),
        COUNT(e34, TXMLECF_DetallesItems_Item_TablaSubcantidad_SubcantidadItem, 2),
        COUNT(e34, TXMLECF_DetallesItems_Item_TablaSubDescuento_SubDescuento, 3),
        COUNT(e34, TXMLECF_DetallesItems_Item_TablaSubRecargo_SubRecargo, 3),
        COUNT(e34, TXMLECF_DetallesItems_Item_TablaImpuestoAdicional_ImpuestoAdicional, 1),
        COUNT(e34, TXMLECF_DetallesItems_Item_OtraMonedaDetalle, 4), COUNT(e31, TXMLECF_Subtotales_Subtotal, 15),
        COUNT(e34, TXMLECF_DescuentosORecargos_DescuentoORecargo, 9), COUNT(e31, TXMLECF_Paginacion_Pagina, 16),
        COUNT(e31, TXMLECF_Paginacion_Pagina_SubtotalImpuestoAdicional, 2),
        COUNT(e31, TXMLECF_InformacionReferencia, 4), COUNT(e32, TXMLECF_InformacionReferencia, 4),
        COUNT(e34, TXMLECF_InformacionReferencia, 5)),
    [](const auto& info) { return std::string(info.param.name); });

// The classes reachable from a root, each counted once.
void collectClasses(const ClassInfo& cls, QSet<QString>& seen)
{
    // The key is the class name without its namespace, so one set must serve one tree only:
    // TXMLECF of type 31 and TXMLECF of type 32 would otherwise count as the same class.
    if (seen.contains(QString::fromLatin1(cls.className)))
        return;
    // The name goes in before the descent, so a class that led back to itself would end the
    // recursion instead of looping.
    seen.insert(QString::fromLatin1(cls.className));
    // A collection is followed through its item class, not through an element table. A collection
    // of texts has a null itemClass and adds just itself to the count.
    if (cls.isCollection) {
        if (cls.itemClass)
            collectClasses(*cls.itemClass, seen);
        return;
    }
    // The element table ends with an entry whose tag is null; a table without that entry would be
    // read past its end.
    for (const ElementInfo* e = cls.elements; e->tag; ++e) {
        if (e->childClass)
            collectClasses(*e->childClass, seen);
    }
}

TEST(ClassCount, EachTreeHasOneClassPerGroup)
{
    // The totals include the root and the collections. For the summary the 10 are the root,
    // Encabezado, IdDoc, TablaFormasPago, FormaDePago, Emisor, Comprador, Totales,
    // ImpuestosAdicionales and ImpuestoAdicional.
    const std::pair<const ClassInfo*, int> trees[] = {
        {&e31::TXMLECF::Info, 38}, {&e32::TXMLECF::Info, 38}, {&e34::TXMLECF::Info, 37}, {&rfce::TXMLRFCE::Info, 10}};
    for (const auto& [root, expected] : trees) {
        // A fresh set for each tree, since class names repeat between trees.
        QSet<QString> seen;
        collectClasses(*root, seen);
        EXPECT_EQ(seen.size(), expected) << root->schema;
    }
}

// ---- The published schemas ----------------------------------------------------------

bool isXs(const xmlNode* node, const char* name)
{
    // The node type is tested first, so text and comment nodes drop out before their name is read.
    // The namespace is compared by its URI, so the prefix the schema binds to it does not matter
    // here.
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns
           && xmlStrEqual(node->ns->href, BAD_CAST "http://www.w3.org/2001/XMLSchema");
}

QString attribute(const xmlNode* node, const char* name)
{
    // xmlGetProp returns a copy that the caller must free, or null when the attribute is absent;
    // an absent attribute therefore reads as an empty string.
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    // Trimming lets a name or type written with stray spaces still match the model's tag. The text
    // is copied into the QString, so the libxml2 buffer can be freed on the next line.
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed() : QString();
    xmlFree(value);
    return text;
}

xmlNode* firstXs(xmlNode* parent, const char* name)
{
    // Looks at direct children only and passes over the whitespace and annotations between them. A
    // match deeper in the tree is not found, which keeps a nested group's complexType from being
    // taken for its parent's.
    for (xmlNode* c = parent->children; c; c = c->next)
        if (isXs(c, name))
            return c;
    return nullptr;
}

// The xs:element children of an element's inline complex type, in sequence order.
QList<xmlNode*> schemaChildren(xmlNode* element)
{
    QList<xmlNode*> children;
    xmlNode* type = firstXs(element, "complexType");
    xmlNode* sequence = type ? firstXs(type, "sequence") : nullptr;
    // An element with no inline complexType, or whose type has no direct sequence, gives an empty
    // list rather than an error.
    if (!sequence)
        return children;
    // Only xs:element entries are kept, so the xs:any that stands for the signature never appears
    // as a child.
    for (xmlNode* c = sequence->children; c; c = c->next)
        if (isXs(c, "element"))
            children << c;
    return children;
}

// Walks a class tree and a schema tree side by side. The document is borrowed, not owned: it must
// stay loaded until the last compare has returned, because baseOf searches it. Differences pile up
// in walk order across the recursive calls.
class SchemaWalk {
public:
    SchemaWalk(xmlDoc* schema) : m_schema(schema) {}

    // Compares a class with the schema element it stands for; every difference is one
    // line "path: what".
    void compare(const ClassInfo& cls, xmlNode* element, const QString& path)
    {
        const QList<xmlNode*> children = schemaChildren(element);
        if (cls.isCollection) {
            // The size is tested first, so children[0] is never read from an empty list. A
            // collection must match a schema group that has exactly one child element, named like
            // its item.
            if (children.size() != 1 || attribute(children[0], "name") != QLatin1String(cls.itemTag)) {
                m_differences << path + QStringLiteral(": the schema's items are not ") + cls.itemTag;
                // Without a matching item there is nothing to compare below this point.
                return;
            }
            const QString itemPath = path + QLatin1Char('/') + cls.itemTag;
            // For a list of groups the walk goes on into the item; for a list of texts it is
            // enough that the schema's item has no inline complexType.
            if (cls.itemClass)
                compare(*cls.itemClass, children[0], itemPath);
            else if (firstXs(children[0], "complexType"))
                m_differences << itemPath + QStringLiteral(": a group in the schema, text items in the model");
            return;
        }
        // Group comparison runs in three passes: tags found on one side only, then the order of
        // the shared tags, then the kind of each shared element.
        QStringList modelTags, schemaTags;
        for (const ElementInfo* e = cls.elements; e->tag; ++e)
            modelTags << QString::fromLatin1(e->tag);
        for (xmlNode* c : children)
            schemaTags << attribute(c, "name");
        for (const QString& tag : schemaTags)
            if (!modelTags.contains(tag))
                m_differences << path + QLatin1Char('/') + tag + QStringLiteral(": in the schema only");
        for (const QString& tag : modelTags)
            if (!schemaTags.contains(tag))
                m_differences << path + QLatin1Char('/') + tag + QStringLiteral(": in the model only");
        // Order is judged on shared tags alone, so a tag already reported as one-sided does not
        // show up again as an order difference. With schema A, B, C and model A, C both lists are
        // A, C and agree; with model C, A they differ.
        QStringList commonModel, commonSchema;
        for (const QString& tag : modelTags)
            if (schemaTags.contains(tag))
                commonModel << tag;
        for (const QString& tag : schemaTags)
            if (modelTags.contains(tag))
                commonSchema << tag;
        if (commonModel != commonSchema)
            m_differences << path + QStringLiteral(": order differs");
        for (const ElementInfo* e = cls.elements; e->tag; ++e) {
            // schemaTags was built from children one for one, so the same index finds the node. A
            // tag with no index was reported above and is passed over.
            const int at = schemaTags.indexOf(QString::fromLatin1(e->tag));
            if (at < 0)
                continue;
            xmlNode* child = children[at];
            const QString childPath = path + QLatin1Char('/') + e->tag;
            // An inline complexType is what marks a group; an element that refers to a named type
            // counts as simple.
            const bool complex = firstXs(child, "complexType") != nullptr;
            if (e->childClass) {
                if (!complex)
                    m_differences << childPath + QStringLiteral(": simple in the schema, a group in the model");
                else
                    compare(*e->childClass, child, childPath);
            } else if (complex) {
                // Of the simple kinds only Integer is checked against the schema's type. A text in
                // the model is accepted whatever the schema's simple type, as with amounts that
                // the schema types as decimals.
                m_differences << childPath + QStringLiteral(": a group in the schema, simple in the model");
            } else if (e->kind == ElementKind::Integer && baseOf(attribute(child, "type")) != QLatin1String("xs:integer")) {
                m_differences << childPath + QStringLiteral(": integer in the model, ") + baseOf(attribute(child, "type"))
                                     + QStringLiteral(" in the schema");
            }
        }
    }

    QStringList differences() const { return m_differences; }

private:
    // Resolves a type name one step, to the base its restriction names. A name not declared as a
    // top-level simpleType, such as the built-in xs:integer, comes back unchanged. The caller
    // compares with the literal "xs:integer", so the schemas have to use the xs prefix.
    QString baseOf(const QString& typeName) const
    {
        xmlNode* root = xmlDocGetRootElement(m_schema);
        for (xmlNode* c = root->children; c; c = c->next) {
            if (isXs(c, "simpleType") && attribute(c, "name") == typeName) {
                xmlNode* restriction = firstXs(c, "restriction");
                // A simple type built without a restriction gives an empty base, which the caller
                // reports as not being an integer.
                return restriction ? attribute(restriction, "base") : QString();
            }
        }
        return typeName;
    }

    xmlDoc* m_schema;
    QStringList m_differences;
};

struct ConformanceCase {
    const char* name;
    DgiiSchema schema;
    const ClassInfo* root;
    const char* rootTag;
    // Compared whole and in walk order, so the test also fails when a listed difference disappears
    // and the entry has become stale.
    QStringList knownDifferences;
};
void PrintTo(const ConformanceCase& c, std::ostream* os) { *os << c.name; }

class SchemaConformance : public testing::TestWithParam<ConformanceCase> {};

TEST_P(SchemaConformance, ClassesFollowThePublishedSchema)
{
    const QByteArray path = QFile::encodeName(schemaPath(GetParam().schema));
    // XML_PARSE_NONET keeps the parser off the network, so the result depends on local files
    // alone.
    xmlDoc* schema = xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(schema, nullptr);
    xmlNode* rootElement = nullptr;
    // Among the schema's top-level declarations the document's root is the xs:element with the
    // root tag; the named types beside it are skipped.
    for (xmlNode* c = xmlDocGetRootElement(schema)->children; c; c = c->next)
        if (isXs(c, "element") && attribute(c, "name") == QLatin1String(GetParam().rootTag))
            rootElement = c;
    ASSERT_NE(rootElement, nullptr);
    SchemaWalk walk(schema);
    walk.compare(*GetParam().root, rootElement, QString::fromLatin1(GetParam().rootTag));
    EXPECT_EQ(walk.differences(), GetParam().knownDifferences);
    // After the last element the schema requires the signature.
    const QList<xmlNode*> top = schemaChildren(rootElement);
    // The sequence is fetched again as a node because schemaChildren leaves xs:any out.
    // xmlLastElementChild passes over trailing whitespace and comments.
    xmlNode* sequence = firstXs(firstXs(rootElement, "complexType"), "sequence");
    xmlNode* last = xmlLastElementChild(sequence);
    EXPECT_TRUE(isXs(last, "any"));
    // The model's last element must be the last named one in the schema, directly before the
    // signature. For the e-CF roots that is index 6 of 7 elements, for the summary index 0 of 1.
    EXPECT_EQ(attribute(top.last(), "name"),
              QString::fromLatin1(GetParam().root->elements[GetParam().root->elementCount() - 1].tag));
    xmlFreeDoc(schema);
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, SchemaConformance,
    testing::Values(
        // The published e-CF 31 also has IndicadorServicioTodoIncluido (optional) in IdDoc;
        // the type-31 tree leaves it out, so a type-31 document never has it.
        ConformanceCase{"ECF31", DgiiSchema::ECF31, &e31::TXMLECF::Info, "ECF",
                        {QStringLiteral("ECF/Encabezado/IdDoc/IndicadorServicioTodoIncluido: in the schema only")}},
        ConformanceCase{"ECF32", DgiiSchema::ECF32, &e32::TXMLECF::Info, "ECF", {}},
        ConformanceCase{"ECF34", DgiiSchema::ECF34, &e34::TXMLECF::Info, "ECF", {}},
        ConformanceCase{"RFCE", DgiiSchema::RFCE, &rfce::TXMLRFCE::Info, "RFCE", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
