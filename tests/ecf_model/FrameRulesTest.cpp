// The rules of the binding frame: declaration, create-on-access, order of
// first access, collections, conversions and the platform's error texts.

#include "support/EcfTestSupport.h"

#include "ecf_model/EcfModel.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace quorbit::ecf_model;
using namespace quorbit::ecf_model::test;
namespace e31 = quorbit::ecf_model::eCF31v10;
namespace e32 = quorbit::ecf_model::eCF32v10;
namespace e34 = quorbit::ecf_model::eCF34v10;
namespace rfce = quorbit::ecf_model::RFCE32v102;

namespace {

// Runs the action and gives back the text of the XmlError it throws, so that one comparison checks
// both the failure and its wording. Types derived from XmlError are caught too; an exception of
// another type passes through and fails the test.
template <class Action>
QString errorText(Action action)
{
    try {
        action();
    } catch (const quorbit::ecf_model::XmlError& e) {
        return e.text();
    }
    // Reached when the action throws nothing. The marker equals none of the expected messages, so
    // an action that unexpectedly succeeds shows up in the failed comparison.
    return QStringLiteral("<no error>");
}

// Serializes the whole document the node belongs to, not just the node's own subtree, so it gives
// the same text for whichever node of a document is passed.
QString saved(const IXMLNode& node) { return QString::fromUtf8(node->OwnerDocument()->SaveToXML()); }

// ---- A new document ---------------------------------------------------------------

struct CreatorCase {
    const char* name;
    // Returns the base node type, which lets creators with different root interfaces share one
    // table; each lambda below converts its root explicitly.
    std::function<IXMLNode()> create;
    const char* rootTag;
};
// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it, the output would show the struct's raw bytes instead of the case name.
void PrintTo(const CreatorCase& c, std::ostream* os) { *os << c.name; }

class NewDocument : public testing::TestWithParam<CreatorCase> {};

// The root is written as a start and an end tag even when empty, not as a self-closing one. The
// declaration carries the version alone, because the creators leave the encoding unset.
TEST_P(NewDocument, SavedAtOnceHoldsTheDeclarationAndAnEmptyRoot)
{
    IXMLNode root = GetParam().create();
    const QString tag = QString::fromLatin1(GetParam().rootTag);
    EXPECT_EQ(root->NodeName(), tag);
    EXPECT_EQ(saved(root), QStringLiteral("<?xml version=\"1.0\"?>\n<%1></%1>\n").arg(tag));
    EXPECT_EQ(root->OwnerDocument()->Version(), QStringLiteral("1.0"));
    // libxml2 keeps namespace declarations in nsDef and ordinary attributes in properties, two
    // separate lists that are null when empty. Both have to be checked to show that a new root
    // carries neither.
    EXPECT_EQ(root->xmlElement()->nsDef, nullptr);
    EXPECT_EQ(root->xmlElement()->properties, nullptr);
}

// The encoding is set after the root exists and still reaches the declaration, since that line is
// made when the document is saved. The name is written in the case it was given, "utf-8".
TEST_P(NewDocument, WithEncodingUtf8WritesTheFillersDeclaration)
{
    IXMLNode root = GetParam().create();
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    const QString tag = QString::fromLatin1(GetParam().rootTag);
    EXPECT_EQ(saved(root), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<%1></%1>\n").arg(tag));
}

// The last argument names each instance after its case instead of its index. GoogleTest accepts
// only letters, digits and underscores there and wants each name once, so a new case's name must
// keep to that.
INSTANTIATE_TEST_SUITE_P(
    Creators, NewDocument,
    testing::Values(CreatorCase{"NewECF31", [] { return IXMLNode(NewECF31()); }, "ECF"},
                    CreatorCase{"NewECF32", [] { return IXMLNode(NewECF32()); }, "ECF"},
                    CreatorCase{"NewECF34", [] { return IXMLNode(NewECF34()); }, "ECF"},
                    CreatorCase{"NewRFCE", [] { return IXMLNode(NewRFCE()); }, "RFCE"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeclarationCase {
    const char* name;
    const char* encoding;
    const char* standAlone;
    const char* firstLine;
};
void PrintTo(const DeclarationCase& c, std::ostream* os) { *os << c.name; }

class Declaration : public testing::TestWithParam<DeclarationCase> {};

// Version is already set by the creator; encoding and standalone are added here in the order they
// are expected to appear.
TEST_P(Declaration, ItemsStandInTheOrderVersionEncodingStandalone)
{
    auto root = NewECF31();
    // Cases without an item pass an empty string to its setter, so "VersionOnly" also shows that
    // an empty value leaves the item out rather than writing encoding="".
    root->OwnerDocument()->SetEncoding(QString::fromLatin1(GetParam().encoding));
    root->OwnerDocument()->SetStandAlone(QString::fromLatin1(GetParam().standAlone));
    // The declaration ends with a line feed, so section 0 up to section 0 is the declaration
    // alone, without the root that follows.
    EXPECT_EQ(saved(root).section(QLatin1Char('\n'), 0, 0), QString::fromLatin1(GetParam().firstLine));
}

INSTANTIATE_TEST_SUITE_P(
    Items, Declaration,
    testing::Values(DeclarationCase{"VersionOnly", "", "", R"(<?xml version="1.0"?>)"},
                    DeclarationCase{"Encoding", "utf-8", "", R"(<?xml version="1.0" encoding="utf-8"?>)"},
                    DeclarationCase{"EncodingAndStandalone", "utf-8", "yes",
                                    R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>)"},
                    DeclarationCase{"StandaloneOnly", "", "no", R"(<?xml version="1.0" standalone="no"?>)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST beside the parameterized ones: it runs once, under the suite name Declaration,
// while the cases above run under Items/Declaration.
TEST(Declaration, DocumentWithoutVersionHasNone)
{
    // A null version drops the declaration as a whole, not just its version item: the saved text
    // begins with the root.
    IXMLDocument document = NewXMLDocument(QString());
    // Called for its effect: it gives the document its root element with this tag, built by the
    // class passed as Info. The returned root is not needed here.
    document->GetDocBinding(QStringLiteral("ECF"), e31::TXMLECF::Info);
    EXPECT_EQ(QString::fromUtf8(document->SaveToXML()), QStringLiteral("<ECF></ECF>\n"));
}

// ---- Order of first access and create-on-access -----------------------------------

struct OrderCase {
    const char* name;
    // The reference is const only for the handle; the document behind it is still open to change,
    // which is how the lambdas fill it.
    std::function<void(const e31::IXMLECF&)> fill;
    // The expected document without its declaration and without the final line end, as bodyOf
    // leaves it.
    const char* body;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FirstAccess : public testing::TestWithParam<OrderCase> {};

// The full text is compared, so a case fails on a wrong position as well as on a missing or
// additional element. Position follows the first get or set of each element, not the order of the
// schema.
TEST_P(FirstAccess, ElementsStandWhereFirstReached)
{
    auto root = NewECF31();
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    GetParam().fill(root);
    EXPECT_EQ(bodyOf(root->OwnerDocument()->SaveToXML()), QString::fromUtf8(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FirstAccess,
    testing::Values(
        OrderCase{"SignatureDateBeforeHeader",
                  [](const e31::IXMLECF& r) {
                      // A setter counts as a first access: it creates the element, so the date
                      // stands before a header that is reached one line later.
                      r->Set_FechaHoraFirma(QStringLiteral("15-03-2024 14:05:09"));
                      r->Get_Encabezado();
                  },
                  "<ECF><FechaHoraFirma>15-03-2024 14:05:09</FechaHoraFirma><Encabezado></Encabezado></ECF>"},
        OrderCase{"HeaderReachedTwiceIsOneElement",
                  [](const e31::IXMLECF& r) {
                      r->Get_Encabezado();
                      // The second call finds the element made by the first; if a getter simply
                      // appended, the body would hold two headers.
                      r->Get_Encabezado();
                  },
                  "<ECF><Encabezado></Encabezado></ECF>"},
        OrderCase{"GetterCreatesAnEmptyElementThatTheSetterFills",
                  [](const e31::IXMLECF& r) {
                      auto header = r->Get_Encabezado();
                      // Reading a missing text gives an empty string, but it also creates the
                      // element. That read fixes Version's place before IdDoc, although its text
                      // arrives last.
                      EXPECT_EQ(header->Get_Version(), QString());
                      header->Get_IdDoc();
                      // Fills the element left by the read above. Had the setter created its own,
                      // Version would stand after IdDoc or appear twice.
                      header->Set_Version(QStringLiteral("1.0"));
                  },
                  "<ECF><Encabezado><Version>1.0</Version><IdDoc></IdDoc></Encabezado></ECF>"},
        OrderCase{"SettingTwiceKeepsOneElementWithTheSecondText",
                  [](const e31::IXMLECF& r) {
                      r->Get_Encabezado()->Set_Version(QStringLiteral("0.9"));
                      // The chain starts from the root again, so both the header and its Version
                      // have to be found a second time, and the text "0.9" is replaced rather than
                      // extended.
                      r->Get_Encabezado()->Set_Version(QStringLiteral("1.0"));
                  },
                  "<ECF><Encabezado><Version>1.0</Version></Encabezado></ECF>"},
        OrderCase{"ENcfWrittenBeforeTipoeCFComesFirst",
                  [](const e31::IXMLECF& r) {
                      auto id = r->Get_Encabezado()->Get_IdDoc();
                      id->Set_eNCF(QStringLiteral("E310000000001"));
                      // Set second, so it stands second. Code that fills a document must therefore
                      // touch the fields in the order in which they are to be written.
                      id->Set_TipoeCF(31);
                  },
                  "<ECF><Encabezado><IdDoc><eNCF>E310000000001</eNCF><TipoeCF>31</TipoeCF></IdDoc></Encabezado></ECF>"},
        OrderCase{"TransporteReachedAfterTotalesStandsAfterIt",
                  [](const e31::IXMLECF& r) {
                      auto header = r->Get_Encabezado();
                      header->Get_Totales();
                      header->Get_Transporte();
                  },
                  "<ECF><Encabezado><Totales></Totales><Transporte></Transporte></Encabezado></ECF>"},
        OrderCase{"ListReachedAfterALaterElementStandsAfterIt",
                  [](const e31::IXMLECF& r) {
                      auto other = r->Get_Encabezado()->Get_OtraMoneda();
                      other->Set_MontoTotalOtraMoneda(QStringLiteral("10.00"));
                      // Reaching a collection creates its container element even when no item is
                      // added, and the container follows the same rule of place as a single
                      // element.
                      other->Get_ImpuestosAdicionalesOtraMoneda();
                  },
                  "<ECF><Encabezado><OtraMoneda><MontoTotalOtraMoneda>10.00</MontoTotalOtraMoneda>"
                  "<ImpuestosAdicionalesOtraMoneda></ImpuestosAdicionalesOtraMoneda></OtraMoneda></Encabezado></ECF>"},
        OrderCase{"TextElementNeverCreatesTheNodeOfASimilarTag",
                  [](const e31::IXMLECF& r) {
                      // Pagina also has a child class for the shorter tag
                      // SubtotalImpuestoAdicional. Tags must match as a whole: a match on the
                      // beginning would reach or create that node instead of this text element.
                      r->Get_Paginacion()->Add()->Set_SubtotalImpuestoAdicionalPagina(QStringLiteral("5.00"));
                  },
                  "<ECF><Paginacion><Pagina><SubtotalImpuestoAdicionalPagina>5.00</SubtotalImpuestoAdicionalPagina>"
                  "</Pagina></Paginacion></ECF>"},
        OrderCase{"EmptyTextLeavesTheElementPresent",
                  [](const e31::IXMLECF& r) {
                      // A null text does not remove or skip the element: the setter creates it and
                      // leaves it empty. To keep an element out of the document, its setter must
                      // not be called at all.
                      r->Get_Encabezado()->Get_InformacionesAdicionales()->Set_FechaEmbarque(QString());
                  },
                  "<ECF><Encabezado><InformacionesAdicionales><FechaEmbarque></FechaEmbarque>"
                  "</InformacionesAdicionales></Encabezado></ECF>"},
        OrderCase{"TextIsWrittenUnchangedAndEscaped",
                  [](const e31::IXMLECF& r) {
                      auto item = r->Get_DetallesItems()->Add();
                      item->Set_NombreItem(QStringLiteral("Café & té <1 kg>"));
                      // This field is written as text, not as a number, so the comma stays: "1,50"
                      // goes out as "1,50", with no change to a decimal point.
                      item->Set_CantidadItem(QStringLiteral("1,50"));
                      // Escaping belongs to saving only. The getter returns the characters as they
                      // were set, while the saved body holds &amp;, &lt; and &gt; in their place.
                      EXPECT_EQ(item->Get_NombreItem(), QStringLiteral("Café & té <1 kg>"));
                  },
                  "<ECF><DetallesItems><Item><NombreItem>Café &amp; té &lt;1 kg&gt;</NombreItem>"
                  "<CantidadItem>1,50</CantidadItem></Item></DetallesItems></ECF>"},
        OrderCase{"FailedIntegerReadLeavesAnEmptyElement",
                  [](const e31::IXMLECF& r) {
                      auto id = r->Get_Encabezado()->Get_IdDoc();
                      // The element is created before its text is converted, so the exception
                      // leaves an empty TipoeCF behind. A failed read thus changes the document,
                      // and catching the error does not undo that.
                      EXPECT_THROW(id->Get_TipoeCF(), VariantConversionError);
                  },
                  "<ECF><Encabezado><IdDoc><TipoeCF></TipoeCF></IdDoc></Encabezado></ECF>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstAccess, NoWhitespaceIsWrittenBetweenElements)
{
    auto root = NewECF31();
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    auto header = root->Get_Encabezado();
    header->Set_Version(QStringLiteral("1.0"));
    header->Get_IdDoc()->Set_TipoeCF(31);
    header->Get_Emisor()->Get_TablaTelefonoEmisor()->Add(QStringLiteral("809-555-0100"));
    root->Get_DetallesItems()->Add()->Set_NumeroLinea(1);
    const QString text = saved(root);
    // Looks for blanks between one tag's end and the next tag's start. The declaration has to be
    // cut off first, because the line end between it and the root would match the pattern.
    EXPECT_FALSE(bodyOf(text.toUtf8()).contains(QRegularExpression(QStringLiteral(">\\s+<")))) << qPrintable(text);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2) << "a line end after the declaration and after the root only";
}

TEST(FirstAccess, EachEntryHoldsItsOwnElements)
{
    // The root handle is a temporary that ends with this statement; the list handle alone keeps
    // the document in being for the rest of the test.
    auto list = NewECF34()->Get_DescuentosORecargos();
    auto first = list->Add();
    auto second = list->Add();
    first->Set_MontoDescuentooRecargo(QStringLiteral("50.00"));
    EXPECT_EQ(first->Get_MontoDescuentooRecargo(), QStringLiteral("50.00"));
    // The read looks only inside the second entry. It does not find the first entry's "50.00", so
    // it creates an empty element of its own and returns an empty string.
    EXPECT_EQ(second->Get_MontoDescuentooRecargo(), QString());
}

TEST(FirstAccess, NodesTakenAgainShowTheSameElement)
{
    auto root = NewECF31();
    // The handles are dropped at once. The checks below start again from the root, so the added
    // entry has to live in the document and not in the handle.
    root->Get_DescuentosORecargos()->Add();
    EXPECT_EQ(root->Get_DescuentosORecargos()->Count(), 1);
    // Has to come before the next check, which reaches Encabezado and so adds a second child to
    // the root.
    EXPECT_EQ(childTags(root), QStringList{QStringLiteral("DescuentosORecargos")});
    // Compares the libxml2 elements, not the handles: two calls may hand out what they like as
    // long as both stand for the same element.
    EXPECT_EQ(root->Get_Encabezado()->xmlElement(), root->Get_Encabezado()->xmlElement());
}

TEST(FirstAccess, ANodeKeepsItsDocumentAlive)
{
    // Declared outside the block so that it outlives the root handle, which is the only other
    // named handle to the document.
    e31::IXMLECF_DetallesItems_Item item;
    {
        auto root = NewECF31();
        item = root->Get_DetallesItems()->Add();
    }
    // By now the root handle is gone. The write and the save below work because the item still
    // holds its document, including the ancestors that appear in the output.
    item->Set_NombreItem(QStringLiteral("Arroz"));
    EXPECT_EQ(bodyOf(item->OwnerDocument()->SaveToXML()),
              QStringLiteral("<ECF><DetallesItems><Item><NombreItem>Arroz</NombreItem></Item></DetallesItems></ECF>"));
}

// ---- Conversions ------------------------------------------------------------------

struct IntegerWriteCase {
    qint32 value;
    const char* text;
};
void PrintTo(const IntegerWriteCase& c, std::ostream* os) { *os << c.value; }

class IntegerWrite : public testing::TestWithParam<IntegerWriteCase> {};

TEST_P(IntegerWrite, WritesDecimalAndReadsBack)
{
    auto id = NewECF31()->Get_Encabezado()->Get_IdDoc();
    id->Set_TipoeCF(GetParam().value);
    // Reads the stored text through the generic node, apart from the typed getter. Otherwise a
    // fault in writing could be hidden by a matching fault in reading.
    EXPECT_EQ(id->ChildNodes(QStringLiteral("TipoeCF"))->Text(), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(id->Get_TipoeCF(), GetParam().value);
}

// Covers zero, a negative, a common value and both ends of qint32. No name generator is given, so
// the instances are numbered 0 to 4.
INSTANTIATE_TEST_SUITE_P(Values, IntegerWrite,
                         testing::Values(IntegerWriteCase{0, "0"}, IntegerWriteCase{-1, "-1"},
                                         IntegerWriteCase{31, "31"}, IntegerWriteCase{INT_MAX, "2147483647"},
                                         IntegerWriteCase{INT_MIN, "-2147483648"}));

struct IntegerReadCase {
    const char* name;
    const char* text;
    qint32 value;       // when error is null
    const char* error;  // the message, or null
};
void PrintTo(const IntegerReadCase& c, std::ostream* os) { *os << c.name; }

class IntegerRead : public testing::TestWithParam<IntegerReadCase> {};

TEST_P(IntegerRead, ConvertsAWholeNumberOrFailsWithTheConversionError)
{
    auto item = NewECF31()->Get_DetallesItems()->Add();
    // The text goes in through the generic node, because the typed setter takes an integer and
    // could not store "abc" or "12.5".
    item->ChildNodes(QStringLiteral("NumeroLinea"))->SetText(QString::fromUtf8(GetParam().text));
    // A null error marks a case that converts; otherwise value is ignored and the message is
    // compared in full.
    if (GetParam().error)
        EXPECT_EQ(errorText([&] { item->Get_NumeroLinea(); }), QString::fromLatin1(GetParam().error));
    else
        EXPECT_EQ(item->Get_NumeroLinea(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerRead,
    testing::Values(
        IntegerReadCase{"Empty", "", 0, "Could not convert variant of type (Null) into type (Integer)"},
        IntegerReadCase{"Letters", "abc", 0, "Could not convert variant of type (OleStr) into type (Integer)"},
        IntegerReadCase{"Fraction", "12.5", 0, "Could not convert variant of type (OleStr) into type (Integer)"},
        IntegerReadCase{"OutOfRange", "2147483648", 0, "Could not convert variant of type (OleStr) into type (Integer)"},
        IntegerReadCase{"Plain", "42", 42, nullptr}, IntegerReadCase{"Negative", "-7", -7, nullptr},
        IntegerReadCase{"Blanks", " 8 ", 8, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Two text fields of one parent behave differently when empty: Get_TipoIngresos throws, Get_eNCF
// returns an empty string. A caller has to know which kind of getter it is using.
TEST(ValueText, EmptyFailsWhereTextReadsEmpty)
{
    auto id = NewECF31()->Get_Encabezado()->Get_IdDoc();
    EXPECT_EQ(errorText([&] { id->Get_TipoIngresos(); }),
              QStringLiteral("Could not convert variant of type (Null) into type (OleStr)"));
    EXPECT_EQ(id->Get_eNCF(), QString());
    id->Set_TipoIngresos(QString());
    // The element exists by now and still fails, so what counts is the empty text and not whether
    // the element is there.
    EXPECT_THROW(id->Get_TipoIngresos(), VariantConversionError);
    id->Set_TipoIngresos(QStringLiteral("01"));
    EXPECT_EQ(id->Get_TipoIngresos(), QStringLiteral("01"));
    // TipoIngresos comes first because the failed read at the start already created it, before
    // eNCF was read. The later sets filled that element and added none.
    EXPECT_EQ(childTags(id), (QStringList{QStringLiteral("TipoIngresos"), QStringLiteral("eNCF")}));
}

// The same tags read differently by schema. A missing RNC gives an empty string from the ECF31
// issuer and the ECF34 buyer, but both RFCE getters throw, so code that moves from one to the
// other must handle the exception.
TEST(ValueText, RncIsValueTextInTheSummaryOnly)
{
    EXPECT_EQ(NewECF31()->Get_Encabezado()->Get_Emisor()->Get_RNCEmisor(), QString());
    EXPECT_EQ(NewECF34()->Get_Encabezado()->Get_Comprador()->Get_RNCComprador(), QString());
    EXPECT_THROW(NewRFCE()->Get_Encabezado()->Get_Emisor()->Get_RNCEmisor(), VariantConversionError);
    EXPECT_THROW(NewRFCE()->Get_Encabezado()->Get_Comprador()->Get_RNCComprador(), VariantConversionError);
}

TEST(TextNode, AnElementHoldingElementsHasNoSingleTextNode)
{
    auto root = NewECF31();
    // One child element is enough to make the root a node without a single text; the getter is
    // called only to create it.
    root->Get_Encabezado();
    EXPECT_EQ(errorText([&] { root->Text(); }), QStringLiteral("Element \"ECF\" does not contain a single text node"));
    // Writing is refused like reading, so text cannot be put on an element that holds other
    // elements.
    EXPECT_THROW(root->SetText(QStringLiteral("x")), XmlDocumentError);
}

// ---- Collections ------------------------------------------------------------------

struct InsertCase {
    const char* name;
    int added;     // items A, B, ... added first
    int index;     // then Insert at this index
    const char* order;  // the labels afterwards; "new" is the inserted one
};
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class Insert : public testing::TestWithParam<InsertCase> {};

TEST_P(Insert, PlacesTheNewItemAtTheIndexOrAppends)
{
    auto list = NewECF31()->Get_Encabezado()->Get_IdDoc()->Get_TablaFormasPago();
    // Labels the items by position: i = 0 gives "A" and i = 1 gives "B", so the final order shows
    // where each one went.
    for (int i = 0; i < GetParam().added; ++i)
        list->Add()->Set_MontoPago(QString(QChar(u'A' + i)));
    list->Insert(GetParam().index)->Set_MontoPago(QStringLiteral("new"));
    QStringList order;
    for (int i = 0; i < list->Count(); ++i)
        order << list->Get_Item(i)->Get_MontoPago();
    EXPECT_EQ(order.join(QLatin1Char(',')), QString::fromLatin1(GetParam().order));
    // Compares the elements really present under the list with the list's own count, so an
    // insertion that left an additional element or lost one is noticed.
    EXPECT_EQ(childTags(list).size(), list->Count());
}

// With items A and B, index 1 gives "A,new,B", while 2 (the count) and -1 both append. On an empty
// list 0 is also the count, so 0 and -1 give the same result.
INSTANTIATE_TEST_SUITE_P(Indexes, Insert,
                         testing::Values(InsertCase{"AtZero", 2, 0, "new,A,B"},
                                         InsertCase{"InTheMiddle", 2, 1, "A,new,B"},
                                         InsertCase{"AtCount", 2, 2, "A,B,new"},
                                         InsertCase{"AtMinusOne", 2, -1, "A,B,new"},
                                         InsertCase{"AtZeroOfEmpty", 0, 0, "new"},
                                         InsertCase{"AtMinusOneOfEmpty", 0, -1, "new"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ListErrorCase {
    const char* name;
    int added;
    std::function<void(const e31::IXMLECF_DetallesItems&)> action;
    const char* message;
};
void PrintTo(const ListErrorCase& c, std::ostream* os) { *os << c.name; }

class ListError : public testing::TestWithParam<ListErrorCase> {};

TEST_P(ListError, FailsWithThePlatformsTextAndChangesNothing)
{
    auto root = NewECF31();
    // Taken before the snapshot below, because reaching the list creates its element; done later,
    // that would look like a change made by the failing call.
    auto list = root->Get_DetallesItems();
    for (int i = 0; i < GetParam().added; ++i)
        list->Add();
    const QByteArray before = root->OwnerDocument()->SaveToXML();
    EXPECT_EQ(errorText([&] { GetParam().action(list); }), QString::fromLatin1(GetParam().message));
    // Compared byte for byte: a call that fails must throw before it touches the document, so no
    // half-made item stays behind.
    EXPECT_EQ(root->OwnerDocument()->SaveToXML(), before);
}

// Get_Item accepts 0 to count - 1 and names the bad index in its message; Insert accepts -1 to
// count and does not. With two items, -2 and 3 are the nearest values outside Insert's range. Note
// that -1 means append to Insert but is an error to Get_Item.
INSTANTIATE_TEST_SUITE_P(
    Indexes, ListError,
    testing::Values(
        ListErrorCase{"ItemZeroOfEmpty", 0, [](const auto& l) { l->Get_Item(0); }, "List index out of bounds (0)"},
        ListErrorCase{"ItemAtCount", 2, [](const auto& l) { l->Get_Item(2); }, "List index out of bounds (2)"},
        ListErrorCase{"ItemMinusOne", 2, [](const auto& l) { l->Get_Item(-1); }, "List index out of bounds (-1)"},
        ListErrorCase{"InsertBelowMinusOne", 2, [](const auto& l) { l->Insert(-2); }, "Argument out of range"},
        ListErrorCase{"InsertAboveCount", 2, [](const auto& l) { l->Insert(3); }, "Argument out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Collection, AddedItemIsTheOneGetItemReturns)
{
    auto list = NewECF34()->Get_Paginacion();
    EXPECT_EQ(list->Count(), 0);
    auto added = list->Add();
    // The same element, not merely an equal one: changes made through the handle returned by Add
    // are seen through Get_Item.
    EXPECT_EQ(list->Get_Item(0)->xmlElement(), added->xmlElement());
    EXPECT_EQ(list->ItemTag(), QStringLiteral("Pagina"));
    // The name is qualified by the schema, which tells it apart from the interface of the same
    // name in another schema.
    EXPECT_EQ(list->ItemInterface(), QStringLiteral("eCF34v10.IXMLECF_Paginacion_Pagina"));
    EXPECT_EQ(list->List().size(), 1);
}

TEST(Collection, TextItemsTakeTheirValue)
{
    auto phones = NewECF31()->Get_Encabezado()->Get_Emisor()->Get_TablaTelefonoEmisor();
    // Add returns the node, though Get_Item below returns text. The handle is tied to its element,
    // not to an index: the later insertion at 0 moves this phone to index 1.
    IXMLNode first = phones->Add(QStringLiteral("809-555-0101"));
    phones->Add(QStringLiteral("809-555-0102"));
    phones->Insert(0, QStringLiteral("809-555-0100"));
    EXPECT_EQ(first->NodeName(), QStringLiteral("TelefonoEmisor"));
    EXPECT_EQ(phones->Count(), 3);
    EXPECT_EQ(phones->Get_Item(0), QStringLiteral("809-555-0100"));
    EXPECT_EQ(phones->Get_Item(1), QStringLiteral("809-555-0101"));
    EXPECT_EQ(phones->Get_Item(2), QStringLiteral("809-555-0102"));
    // Items that hold only text have no interface of their own, so the list reports the plain node
    // interface, without a schema name.
    EXPECT_EQ(phones->ItemInterface(), QStringLiteral("IXMLNode"));
    EXPECT_EQ(bodyOf(phones->OwnerDocument()->SaveToXML()),
              QStringLiteral("<ECF><Encabezado><Emisor><TablaTelefonoEmisor><TelefonoEmisor>809-555-0100</TelefonoEmisor>"
                             "<TelefonoEmisor>809-555-0101</TelefonoEmisor><TelefonoEmisor>809-555-0102</TelefonoEmisor>"
                             "</TablaTelefonoEmisor></Emisor></Encabezado></ECF>"));
}

// ---- Registration of child classes ------------------------------------------------

TEST(Registration, ChildrenAreBuiltAsTheClassTheirParentRegistered)
{
    auto root = NewECF31();
    // Fetched by tag through the generic access instead of Get_Encabezado, so the class can come
    // only from what the root registered for this tag.
    IXMLNode header = root->ChildNodes(QStringLiteral("Encabezado"));
    EXPECT_NE(std::dynamic_pointer_cast<e31::TXMLECF_Encabezado>(header), nullptr);
    // Both schemas have a class called TXMLECF_Encabezado, each in its own namespace. The cast
    // compares the real types, which the bare class name could not tell apart.
    EXPECT_EQ(std::dynamic_pointer_cast<e34::TXMLECF_Encabezado>(header), nullptr);
    EXPECT_EQ(header->ClassType().interfaceId, std::string("eCF31v10.IXMLECF_Encabezado"));
    // A simple element is a plain node.
    EXPECT_STREQ(root->ChildNodes(QStringLiteral("FechaHoraFirma"))->ClassType().className, "TXMLNode");
}

TEST(Registration, OneTagStandsForDifferentClassesUnderDifferentParents)
{
    auto root = NewECF31();
    // AddItem returns the untyped node, so the class is not settled by the static type and has to
    // be looked up when the item is built.
    IXMLNode documentTax = root->Get_Encabezado()->Get_Totales()->Get_ImpuestosAdicionales()->AddItem(-1);
    IXMLNode lineTax = root->Get_DetallesItems()->Add()->Get_TablaImpuestoAdicional()->AddItem(-1);
    // The tags are equal, so the differing classes checked next can come only from the parent each
    // item was added to.
    EXPECT_EQ(documentTax->NodeName(), lineTax->NodeName());
    EXPECT_STREQ(documentTax->ClassType().className, "TXMLECF_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional");
    EXPECT_STREQ(lineTax->ClassType().className, "TXMLECF_DetallesItems_Item_TablaImpuestoAdicional_ImpuestoAdicional");
}

TEST(Registration, EachSchemaBuildsOnlyItsOwnClasses)
{
    auto pagina = NewECF34()->Get_Paginacion()->Add();
    // The tag exists in the ECF31 schema as well, under a class of the same name; the two casts
    // show that the ECF34 parent picked its own.
    auto subtotal = pagina->ChildNodes(QStringLiteral("SubtotalImpuestoAdicional"));
    EXPECT_NE(std::dynamic_pointer_cast<e34::TXMLECF_Paginacion_Pagina_SubtotalImpuestoAdicional>(subtotal), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<e31::TXMLECF_Paginacion_Pagina_SubtotalImpuestoAdicional>(subtotal), nullptr);
    EXPECT_STREQ(NewRFCE()->Get_Encabezado()->Get_Totales()->ClassType().schema, "RFCE32v102");
    EXPECT_STREQ(NewECF32()->Get_DetallesItems()->Add()->Get_Mineria()->ClassType().schema, "eCF32v10");
}

TEST(Registration, DocumentsAreIndependent)
{
    auto invoice = NewECF31();
    auto creditNote = NewECF34();
    invoice->Get_Encabezado()->Get_IdDoc()->Set_TipoeCF(31);
    // Zero is a value here, not an absence: it is written as "0" and the element does not stay
    // empty.
    creditNote->Get_Encabezado()->Get_IdDoc()->Set_IndicadorNotaCredito(0);
    EXPECT_NE(invoice->OwnerDocument(), creditNote->OwnerDocument());
    EXPECT_EQ(bodyOf(invoice->OwnerDocument()->SaveToXML()),
              QStringLiteral("<ECF><Encabezado><IdDoc><TipoeCF>31</TipoeCF></IdDoc></Encabezado></ECF>"));
    EXPECT_EQ(bodyOf(creditNote->OwnerDocument()->SaveToXML()),
              QStringLiteral("<ECF><Encabezado><IdDoc><IndicadorNotaCredito>0</IndicadorNotaCredito></IdDoc>"
                             "</Encabezado></ECF>"));
}

// ---- Namespaces -------------------------------------------------------------------

TEST(Namespaces, EachDeclarationIsARealNamespaceDeclaration)
{
    auto root = NewECF31();
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    // Declarations are written in the order they were made, xsi before xsd, so swapping these two
    // lines would change the saved bytes.
    root->DeclareNamespace(QStringLiteral("xsi"), QString::fromLatin1(kXmlSchemaInstanceNamespace));
    root->DeclareNamespace(QStringLiteral("xsd"), QString::fromLatin1(kXmlSchemaNamespace));
    root->Get_Encabezado()->Set_Version(QStringLiteral("1.0"));
    const QByteArray xml = root->OwnerDocument()->SaveToXML();
    EXPECT_EQ(bodyOf(xml), QStringLiteral("<ECF xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><Encabezado>"
                                          "<Version>1.0</Version></Encabezado></ECF>"));
    EXPECT_EQ(wellFormednessErrors(xml), QStringList());
    // The elements stay without namespace.
    EXPECT_EQ(root->Get_Encabezado()->xmlElement()->ns, nullptr);
}

TEST(Namespaces, APrefixDeclaredAgainKeepsOneDeclaration)
{
    auto root = NewECF34();
    root->DeclareNamespace(QStringLiteral("xsd"), QStringLiteral("urn:first"));
    // Replaces the address bound to the prefix. XML forbids the same attribute twice on one
    // element, so adding a second xmlns:xsd would make the document malformed.
    root->DeclareNamespace(QStringLiteral("xsd"), QString::fromLatin1(kXmlSchemaNamespace));
    EXPECT_EQ(root->DeclaredNamespaceURI(QStringLiteral("xsd")), QString::fromLatin1(kXmlSchemaNamespace));
    const QByteArray xml = root->OwnerDocument()->SaveToXML();
    EXPECT_EQ(bodyOf(xml), QStringLiteral("<ECF xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"></ECF>"));
    EXPECT_EQ(wellFormednessErrors(xml), QStringList());
}

TEST(Namespaces, OneValueCarryingASecondDeclarationIsRefused)
{
    // The invoice filler's namespace step taken literally: one declaration "xsd" whose
    // value carries a second declaration between double quotes. Written as given, it
    // would be no namespace name, and the signature's canonical form could not be made.
    auto root = NewECF31();
    // The value closes its own quotes after "instance" and leaves the last one open, so the quotes
    // written around it would turn it into two declarations.
    const QString combined = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance\" "
                                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(errorText([&] { root->DeclareNamespace(QStringLiteral("xsd"), combined); }),
              QStringLiteral("Invalid namespace name \"%1\" for prefix \"xsd\"").arg(combined));
    // The refusal comes before any change: the root still has no declaration, and the document can
    // be saved as if the call had not been made.
    EXPECT_EQ(root->xmlElement()->nsDef, nullptr);
    EXPECT_EQ(wellFormednessErrors(root->OwnerDocument()->SaveToXML()), QStringList());
}

TEST(Namespaces, AnInvalidPrefixIsRefused)
{
    auto root = NewECF31();
    // A blank cannot stand in an XML name. The next two calls fail on other grounds: xmlns is
    // reserved and cannot be declared as a prefix, and a prefix cannot be bound to an empty
    // address.
    EXPECT_THROW(root->DeclareNamespace(QStringLiteral("x s"), QStringLiteral("urn:x")), XmlDocumentError);
    EXPECT_THROW(root->DeclareNamespace(QStringLiteral("xmlns"), QStringLiteral("urn:x")), XmlDocumentError);
    EXPECT_THROW(root->DeclareNamespace(QStringLiteral("xsd"), QString()), XmlDocumentError);
    EXPECT_EQ(root->xmlElement()->nsDef, nullptr);
}

// ---- Saving -----------------------------------------------------------------------

TEST(SaveToFile, ReplacesAnExistingFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("131793916E310000000001.XML"));
    {
        // The inner block closes the old file before the save, so no open handle stands in the way
        // of replacing it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the document that replaces it. If the save wrote over the start without
        // cutting the file, the remaining x characters would show in the comparison below.
        old.write(QByteArray(4096, 'x'));
    }
    auto root = NewECF31();
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    root->Get_Encabezado()->Set_Version(QStringLiteral("1.0"));
    root->OwnerDocument()->SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ECF><Encabezado><Version>1.0</Version>"
                         "</Encabezado></ECF>\n"));
}

TEST(SaveToFile, AMissingFolderFailsWithTheFileError)
{
    QTemporaryDir folder;
    // The folder "missing" is not created, so the file cannot be opened for writing whatever the
    // rights on the temporary folder are.
    const QString path = folder.filePath(QStringLiteral("missing/doc.xml"));
    const QString message = errorText([&] { NewRFCE()->OwnerDocument()->SaveToFile(path); });
    // Only the beginning is compared, which leaves the text after the period free to differ. The
    // path is expected with the platform's own separators, backslashes on Windows.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(path))))
        << qPrintable(message);
}

}  // namespace
