#pragma once

#include "ecf_model/XmlDocument.h"
#include "ecf_model/XmlErrors.h"

#include <QList>
#include <QString>

#include <memory>

typedef struct _xmlNode xmlNode;

namespace quorbit::ecf_model {

// The element kinds of the e-CF schemas.
enum class ElementKind {
    Text,       // a string: getter returns the text, setter stores it
    ValueText,  // a string whose getter fails on an empty text
    Integer,    // a signed 32-bit integer written in decimal
    Node,       // a complex child that is a group (getter only)
    List,       // a complex child that is a collection (getter only)
};

// One element of a group, in element order.
struct ElementInfo {
    const char* tag;               // spelled and cased as written into the XML
    ElementKind kind;
    const struct ClassInfo* childClass;  // the class registered for a Node or List element
};

// What a node class is: its names, its elements (which double as the registration of
// its complex children, in element order) and, for a collection, its item tag and item
// class. One constant per class, generated from the schema table.
struct ClassInfo {
    const char* className;    // "TXMLECF_Encabezado"
    const char* interfaceId;  // unique per interface and schema: "eCF31v10.IXMLECF_Encabezado"
    const char* schema;       // "eCF31v10"
    bool isCollection;
    const char* itemTag;             // collections only
    const ClassInfo* itemClass;      // collections of groups; nullptr for text items
    const ElementInfo* elements;     // groups only; ends with an entry whose tag is null
    IXMLNode (*create)(IXMLDocument document, xmlNode* node, const ClassInfo* cls);

    // The class registered for child elements `tag` of this class's nodes; the plain
    // node class where there is none (simple elements).
    const ClassInfo& registeredClass(const QString& tag) const;
    int elementCount() const;
};

// A node of the document (the platform's TXMLNode and its interface IXMLNode). It holds
// no values: the document holds them, and each accessor finds its element anew.
// Interfaces are shared pointers; a node keeps its document alive.
class TXMLNode {
public:
    static const ClassInfo Info;  // the plain node class

    TXMLNode(IXMLDocument document, xmlNode* node, const ClassInfo* cls);
    virtual ~TXMLNode() = default;

    QString NodeName() const;
    IXMLDocument OwnerDocument() const { return m_document; }
    const ClassInfo& ClassType() const { return *m_class; }

    // The child element `tag` (same namespace as this node), created as this node's
    // last child when absent, built as the class registered for the tag.
    IXMLNode ChildNodes(const QString& tag);
    // The number of child nodes of any kind.
    int ChildNodeCount() const;

    // The element's text. An element without child node first gets an empty text node;
    // one that holds anything but a single text node fails with XmlDocumentError.
    QString Text();
    void SetText(const QString& text);

    // Declares the namespace `uri` under `prefix` on this element (xmlns:prefix="uri";
    // an empty prefix declares the default namespace). A prefix declared again keeps
    // one declaration, with the later URI. Declare each namespace with its own call:
    //   root->DeclareNamespace("xsi", kXmlSchemaInstanceNamespace);
    //   root->DeclareNamespace("xsd", kXmlSchemaNamespace);
    // A prefix that is no XML name, or a namespace name that is no URI reference (such
    // as one value carrying a second declaration in double quotes), fails with
    // XmlDocumentError and leaves the element unchanged: the document stays
    // well-formed and can be canonicalised for its signature.
    void DeclareNamespace(const QString& prefix, const QString& uri);
    // The URI declared on this element for `prefix`; empty when none.
    QString DeclaredNamespaceURI(const QString& prefix) const;

    xmlNode* xmlElement() const { return m_node; }

protected:
    // Accessor bodies of the generated classes: each finds its element (creating it as
    // the last child when absent), then reads or writes the element's single text node.
    xmlNode* reach(const char* tag);
    QString textOf(const char* tag);
    QString valueTextOf(const char* tag);
    qint32 integerOf(const char* tag);
    void setTextOf(const char* tag, const QString& value);
    void setIntegerOf(const char* tag, qint32 value);

    template <class T>
    std::shared_ptr<T> childOf(const char* tag)
    {
        return castTo<T>(ChildNodes(QString::fromLatin1(tag)));
    }

    template <class T>
    static std::shared_ptr<T> castTo(const IXMLNode& node)
    {
        auto typed = std::dynamic_pointer_cast<T>(node);
        if (!typed)
            throw XmlDocumentError(QStringLiteral("Interface not supported"));
        return typed;
    }

    IXMLNode build(xmlNode* node, const ClassInfo& cls) const;

    IXMLDocument m_document;
    xmlNode* m_node;
    const ClassInfo* m_class;
};

// A repeated element (the platform's TXMLNodeCollection): the node stands for the
// wrapper element, whose children are the items, all of the item tag.
class TXMLNodeCollection : public TXMLNode {
public:
    using TXMLNode::TXMLNode;

    int Count() const;
    QString ItemTag() const;
    // The interface identifier of the items (that of IXMLNode for text items).
    QString ItemInterface() const;
    // The items, in document order.
    QList<IXMLNode> List() const;
    // A new item at `index` (0 .. Count; -1 appends), built as the item class.
    IXMLNode AddItem(int index);

protected:
    xmlNode* itemAt(int index) const;
    IXMLNode nodeItem(int index) const;
    QString textItem(int index);
    IXMLNode addTextItem(int index, const QString& value);
};

// Builds node classes for ClassInfo::create.
template <class T>
IXMLNode createNodeOf(IXMLDocument document, xmlNode* node, const ClassInfo* cls)
{
    return std::make_shared<T>(std::move(document), node, cls);
}

}  // namespace quorbit::ecf_model
