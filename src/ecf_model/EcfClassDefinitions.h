// Defines the classes that EcfClasses.h declared for one schema: their accessors and
// their ClassInfo (names, interface identifier, elements and registered child classes,
// item tag and item class). Included once by each schema's source file, inside the
// schema's namespace, after it has defined ECF_SCHEMA_COLUMN, ECF_ROOT and
// ECF_SCHEMA_NAME (see EcfMacros.h); undefines them at the end.

#include "ecf_model/EcfMacros.h"
#include "ecf_model/EcfSchemaTable.h"
#include "ecf_model/XmlNode.h"

// Gives each group's element array its own name: kElements_Encabezado for the path _Encabezado,
// and plain kElements for the root, whose path is empty.
#define ECF_ELEMENTS_OF(Path) ECF_ROWS_OF_I(kElements, Path)
// Joins adjacent string literals, so ECF_SCHEMA_NAME has to be a literal itself: with "eCF31v10"
// the group _Encabezado gets "eCF31v10.IXMLECF_Encabezado".
#define ECF_INTERFACE_ID(Path) ECF_SCHEMA_NAME "." ECF_STR(ECF_I(Path))

// ---- Accessors and element entry of one element ------------------------------------
#define ECF_DEF_ACCESSORS(P, Tag, Kind, Child, a, b, c, d) \
    ECF_ROW_ON(ECF_SEL(a, b, c, d), ECF_ROW_CAT(ECF_DEF_, Kind), P, Tag, Child)
// P is dropped because an array entry needs no owner class. A row marked _ yields nothing, not
// even a comma, so absent elements leave no gap in the array.
#define ECF_DEF_ELEMENT(P, Tag, Kind, Child, a, b, c, d) \
    ECF_ROW_ON(ECF_SEL(a, b, c, d), ECF_ROW_CAT(ECF_ELEMENT_, Kind), Tag, Child)

// The method names and the XML tag both come from the one Tag argument, so renaming a row in the
// table changes the C++ interface and the XML together.
#define ECF_DEF_text(P, Tag, Child)                                                   \
    QString ECF_T(P)::Get_##Tag() { return textOf(#Tag); }                            \
    void ECF_T(P)::Set_##Tag(const QString& Value) { setTextOf(#Tag, Value); }
// Differs from text only when reading, through valueTextOf; writing goes through the same
// setTextOf.
#define ECF_DEF_valuetext(P, Tag, Child)                                              \
    QString ECF_T(P)::Get_##Tag() { return valueTextOf(#Tag); }                       \
    void ECF_T(P)::Set_##Tag(const QString& Value) { setTextOf(#Tag, Value); }
#define ECF_DEF_integer(P, Tag, Child)                                                \
    qint32 ECF_T(P)::Get_##Tag() { return integerOf(#Tag); }                          \
    void ECF_T(P)::Set_##Tag(qint32 Value) { setIntegerOf(#Tag, Value); }
// Node and list elements get no setter, in step with the empty ECF_DECL_SET_node and
// ECF_DECL_SET_list of EcfClasses.h; callers change the child through the interface returned here.
#define ECF_DEF_node(P, Tag, Child) \
    ECF_I(Child) ECF_T(P)::Get_##Tag() { return childOf<ECF_T(Child)>(#Tag); }
#define ECF_DEF_list(P, Tag, Child) \
    ECF_I(Child) ECF_T(P)::Get_##Tag() { return childOf<ECF_T(Child)>(#Tag); }

// The trailing comma belongs to the entry, which lets any number of rows, even none, stand before
// the closing entry of the array.
#define ECF_ELEMENT_text(Tag, Child) {#Tag, ::quorbit::ecf_model::ElementKind::Text, nullptr},
#define ECF_ELEMENT_valuetext(Tag, Child) {#Tag, ::quorbit::ecf_model::ElementKind::ValueText, nullptr},
#define ECF_ELEMENT_integer(Tag, Child) {#Tag, ::quorbit::ecf_model::ElementKind::Integer, nullptr},
// Only the address of the child's Info is taken, so the child class may be defined further down
// the group list and the array still stays a constant expression.
#define ECF_ELEMENT_node(Tag, Child) {#Tag, ::quorbit::ecf_model::ElementKind::Node, &ECF_T(Child)::Info},
#define ECF_ELEMENT_list(Tag, Child) {#Tag, ::quorbit::ecf_model::ElementKind::List, &ECF_T(Child)::Info},

// ---- Group classes ----------------------------------------------------------------
#define ECF_DEFINE_NODE(Path, a, b, c, d) ECF_GROUP_ON(ECF_SEL(a, b, c, d), ECF_DEFINE_NODE_BODY, Path)
// Runs the group's rows twice, first for the accessors and then for the element array. No element
// count goes into ClassInfo, so the entry with the null tag marks the end. The false and the two
// null pointers fill the places that a collection uses for its item tag and item class. With
// constinit the compiler rejects an Info that would need start-up code, so no initialisation order
// between source files matters.
#define ECF_DEFINE_NODE_BODY(Path)                                                         \
    ECF_ROWS_OF(Path)(ECF_DEF_ACCESSORS, Path)                                             \
    constexpr ::quorbit::ecf_model::ElementInfo ECF_ELEMENTS_OF(Path)[] = {                \
        ECF_ROWS_OF(Path)(ECF_DEF_ELEMENT, Path){nullptr, ::quorbit::ecf_model::ElementKind::Text, nullptr}}; \
    constinit const ::quorbit::ecf_model::ClassInfo ECF_T(Path)::Info = {                  \
        ECF_STR(ECF_T(Path)), ECF_INTERFACE_ID(Path), ECF_SCHEMA_NAME, false, nullptr, nullptr, \
        ECF_ELEMENTS_OF(Path), &::quorbit::ecf_model::createNodeOf<ECF_T(Path)>};

// ---- Collection classes -----------------------------------------------------------
#define ECF_DEFINE_LIST(Path, ItemTag, ItemKind, ItemPath, a, b, c, d) \
    ECF_GROUP_ON(ECF_SEL(a, b, c, d), ECF_GROUP_CAT(ECF_DEFINE_LIST_, ItemKind), Path, ItemTag, ItemPath)
// Add passes -1 where Insert passes its Index, so Insert(-1) does the same as Add(). The element
// array is null here, since a collection is described by its item tag and item class.
#define ECF_DEFINE_LIST_node(Path, ItemTag, ItemPath)                                                  \
    ECF_I(ItemPath) ECF_T(Path)::Get_Item(int Index) { return castTo<ECF_T(ItemPath)>(nodeItem(Index)); } \
    ECF_I(ItemPath) ECF_T(Path)::Add() { return castTo<ECF_T(ItemPath)>(AddItem(-1)); }                \
    ECF_I(ItemPath) ECF_T(Path)::Insert(int Index) { return castTo<ECF_T(ItemPath)>(AddItem(Index)); } \
    constinit const ::quorbit::ecf_model::ClassInfo ECF_T(Path)::Info = {                              \
        ECF_STR(ECF_T(Path)), ECF_INTERFACE_ID(Path), ECF_SCHEMA_NAME, true, #ItemTag,                 \
        &ECF_T(ItemPath)::Info, nullptr, &::quorbit::ecf_model::createNodeOf<ECF_T(Path)>};
// ItemPath stays unused and the item class is null, because text items have no class of their own;
// the table leaves that argument empty, as for TelefonoEmisor.
#define ECF_DEFINE_LIST_text(Path, ItemTag, ItemPath)                                                  \
    QString ECF_T(Path)::Get_Item(int Index) { return textItem(Index); }                               \
    ::quorbit::ecf_model::IXMLNode ECF_T(Path)::Add(const QString& Value) { return addTextItem(-1, Value); } \
    ::quorbit::ecf_model::IXMLNode ECF_T(Path)::Insert(int Index, const QString& Value)               \
    {                                                                                                  \
        return addTextItem(Index, Value);                                                              \
    }                                                                                                  \
    constinit const ::quorbit::ecf_model::ClassInfo ECF_T(Path)::Info = {                              \
        ECF_STR(ECF_T(Path)), ECF_INTERFACE_ID(Path), ECF_SCHEMA_NAME, true, #ItemTag, nullptr, nullptr, \
        &::quorbit::ecf_model::createNodeOf<ECF_T(Path)>};

// Generates the whole schema at this point. For RFCE, 10 of the 39 groups carry an x and get a
// definition; the others expand to nothing.
ECF_GROUPS(ECF_DEFINE_NODE, ECF_DEFINE_LIST)

#undef ECF_ELEMENTS_OF
#undef ECF_INTERFACE_ID
#undef ECF_DEF_ACCESSORS
#undef ECF_DEF_ELEMENT
#undef ECF_DEF_text
#undef ECF_DEF_valuetext
#undef ECF_DEF_integer
#undef ECF_DEF_node
#undef ECF_DEF_list
#undef ECF_ELEMENT_text
#undef ECF_ELEMENT_valuetext
#undef ECF_ELEMENT_integer
#undef ECF_ELEMENT_node
#undef ECF_ELEMENT_list
#undef ECF_DEFINE_NODE
#undef ECF_DEFINE_NODE_BODY
#undef ECF_DEFINE_LIST
#undef ECF_DEFINE_LIST_node
#undef ECF_DEFINE_LIST_text
#undef ECF_SCHEMA_COLUMN
#undef ECF_ROOT
#undef ECF_SCHEMA_NAME
