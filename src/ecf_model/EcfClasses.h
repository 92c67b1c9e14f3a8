// Declares the node and collection classes of one schema from the schema table.
// Included once by each schema's header, inside the schema's namespace, after it has
// defined ECF_SCHEMA_COLUMN and ECF_ROOT (see EcfMacros.h); undefines them at the end.
//
// For each group of the schema it declares the class TXML<root><path>, derived from
// TXMLNode (a group) or TXMLNodeCollection (a repeated element), and its interface
// IXML<root><path>, a shared pointer to the class. A group's class holds the getters of
// all its elements in element order, then the setters of its text, value-text and
// integer elements in element order.

#include "ecf_model/EcfMacros.h"
#include "ecf_model/EcfSchemaTable.h"
#include "ecf_model/XmlNode.h"

#include <memory>

// ---- Forward declarations and interfaces -------------------------------------------
#define ECF_FWD_NODE(Path, a, b, c, d) ECF_GROUP_ON(ECF_SEL(a, b, c, d), ECF_FWD_BODY, Path)
#define ECF_FWD_LIST(Path, ItemTag, ItemKind, ItemPath, a, b, c, d) \
    ECF_GROUP_ON(ECF_SEL(a, b, c, d), ECF_FWD_BODY, Path)
#define ECF_FWD_BODY(Path) \
    class ECF_T(Path);     \
    using ECF_I(Path) = std::shared_ptr<ECF_T(Path)>;

ECF_GROUPS(ECF_FWD_NODE, ECF_FWD_LIST)

// ---- Accessor declarations of one element ------------------------------------------
#define ECF_DECL_GET(P, Tag, Kind, Child, a, b, c, d) \
    ECF_ROW_ON(ECF_SEL(a, b, c, d), ECF_ROW_CAT(ECF_DECL_GET_, Kind), Tag, Child)
#define ECF_DECL_SET(P, Tag, Kind, Child, a, b, c, d) \
    ECF_ROW_ON(ECF_SEL(a, b, c, d), ECF_ROW_CAT(ECF_DECL_SET_, Kind), Tag, Child)

#define ECF_DECL_GET_text(Tag, Child) QString Get_##Tag();
#define ECF_DECL_GET_valuetext(Tag, Child) QString Get_##Tag();
#define ECF_DECL_GET_integer(Tag, Child) qint32 Get_##Tag();
#define ECF_DECL_GET_node(Tag, Child) ECF_I(Child) Get_##Tag();
#define ECF_DECL_GET_list(Tag, Child) ECF_I(Child) Get_##Tag();
#define ECF_DECL_SET_text(Tag, Child) void Set_##Tag(const QString& Value);
#define ECF_DECL_SET_valuetext(Tag, Child) void Set_##Tag(const QString& Value);
#define ECF_DECL_SET_integer(Tag, Child) void Set_##Tag(qint32 Value);
#define ECF_DECL_SET_node(Tag, Child)
#define ECF_DECL_SET_list(Tag, Child)

// ---- Group classes ----------------------------------------------------------------
#define ECF_DECLARE_NODE(Path, a, b, c, d) ECF_GROUP_ON(ECF_SEL(a, b, c, d), ECF_DECLARE_NODE_BODY, Path)
#define ECF_DECLARE_NODE_BODY(Path)                                  \
    class ECF_T(Path) : public ::quorbit::ecf_model::TXMLNode {      \
    public:                                                          \
        static const ::quorbit::ecf_model::ClassInfo Info;          \
        using TXMLNode::TXMLNode;                                    \
        ECF_ROWS_OF(Path)(ECF_DECL_GET, Path)                        \
        ECF_ROWS_OF(Path)(ECF_DECL_SET, Path)                        \
    };

// ---- Collection classes -----------------------------------------------------------
#define ECF_DECLARE_LIST(Path, ItemTag, ItemKind, ItemPath, a, b, c, d) \
    ECF_GROUP_ON(ECF_SEL(a, b, c, d), ECF_GROUP_CAT(ECF_DECLARE_LIST_, ItemKind), Path, ItemPath)
// Items that are groups: Get_Item(Index), Add, Insert(Index) yield the item interface.
#define ECF_DECLARE_LIST_node(Path, ItemPath)                                    \
    class ECF_T(Path) : public ::quorbit::ecf_model::TXMLNodeCollection {        \
    public:                                                                      \
        static const ::quorbit::ecf_model::ClassInfo Info;                      \
        using TXMLNodeCollection::TXMLNodeCollection;                            \
        ECF_I(ItemPath) Get_Item(int Index);                                     \
        ECF_I(ItemPath) Add();                                                   \
        ECF_I(ItemPath) Insert(int Index);                                       \
    };
// Text items: Get_Item(Index) yields the item's text; Add(Value) and Insert(Index,
// Value) write Value into the new item and yield it as IXMLNode.
#define ECF_DECLARE_LIST_text(Path, ItemPath)                                    \
    class ECF_T(Path) : public ::quorbit::ecf_model::TXMLNodeCollection {        \
    public:                                                                      \
        static const ::quorbit::ecf_model::ClassInfo Info;                      \
        using TXMLNodeCollection::TXMLNodeCollection;                            \
        QString Get_Item(int Index);                                             \
        ::quorbit::ecf_model::IXMLNode Add(const QString& Value);               \
        ::quorbit::ecf_model::IXMLNode Insert(int Index, const QString& Value); \
    };

ECF_GROUPS(ECF_DECLARE_NODE, ECF_DECLARE_LIST)

#undef ECF_FWD_NODE
#undef ECF_FWD_LIST
#undef ECF_FWD_BODY
#undef ECF_DECL_GET
#undef ECF_DECL_SET
#undef ECF_DECL_GET_text
#undef ECF_DECL_GET_valuetext
#undef ECF_DECL_GET_integer
#undef ECF_DECL_GET_node
#undef ECF_DECL_GET_list
#undef ECF_DECL_SET_text
#undef ECF_DECL_SET_valuetext
#undef ECF_DECL_SET_integer
#undef ECF_DECL_SET_node
#undef ECF_DECL_SET_list
#undef ECF_DECLARE_NODE
#undef ECF_DECLARE_NODE_BODY
#undef ECF_DECLARE_LIST
#undef ECF_DECLARE_LIST_node
#undef ECF_DECLARE_LIST_text
#undef ECF_SCHEMA_COLUMN
#undef ECF_ROOT
