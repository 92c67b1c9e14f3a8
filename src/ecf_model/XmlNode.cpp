#include "ecf_model/XmlNode.h"

#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/valid.h>


namespace quorbit::ecf_model {

namespace {

const xmlChar* utf8(const QByteArray& bytes) { return reinterpret_cast<const xmlChar*>(bytes.constData()); }

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

bool sameNamespace(const xmlNs* a, const xmlNs* b)
{
    if (!a || !b)
        return a == b;
    return xmlStrEqual(a->href, b->href);
}

// A child element of `parent` named `tag` in the parent's namespace.
bool isChildElement(const xmlNode* parent, const xmlNode* child, const xmlChar* tag)
{
    return child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, tag) && sameNamespace(child->ns, parent->ns);
}

xmlNode* newChildElement(xmlNode* parent, const xmlChar* tag)
{
    xmlNode* element = xmlNewDocNode(parent->doc, parent->ns, tag, nullptr);
    if (!element)
        throw XmlDocumentError(QStringLiteral("Out of memory"));
    return element;
}

// A text read or write: an element without child node first gets an empty text node; then it
// must hold exactly one node of text or character-data kind.
xmlNode* singleTextNode(xmlNode* element)
{
    if (!element->children) {
        xmlNode* text = xmlNewDocText(element->doc, reinterpret_cast<const xmlChar*>(""));
        xmlAddChild(element, text);
    }
    xmlNode* only = element->children;
    if (!only || only != element->last || (only->type != XML_TEXT_NODE && only->type != XML_CDATA_SECTION_NODE))
        throw XmlDocumentError(QStringLiteral("Element \"%1\" does not contain a single text node")
                                   .arg(fromXml(element->name)));
    return only;
}

QString readText(xmlNode* element) { return fromXml(singleTextNode(element)->content); }

// XML 1.0 carries TAB, LF, CR and the characters from U+0020 on, except the surrogate
// code points standing alone and U+FFFE, U+FFFF. A text holding any other character
// is refused before the document changes: written as it is, the document would not be
// well-formed (the tax authority refuses it, and its signature cannot be made).
void checkXmlText(const QString& elementName, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;  // a pair: a character from U+10000 on
            continue;
        }
        const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D
                             || (c >= 0x20 && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF);
        if (!allowed)
            throw XmlDocumentError(
                QStringLiteral("El texto del elemento \"%1\" tiene un carácter que XML no admite (U+%2).")
                    .arg(elementName, QStringLiteral("%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper()));
    }
}

void writeUtf8(xmlNode* element, const QByteArray& text)
{
    if (!element->children) {
        // An element without child node gets its text node with the text at once.
        xmlNode* node = xmlNewDocTextLen(element->doc, utf8(text), int(text.size()));
        if (!node)
            throw XmlDocumentError(QStringLiteral("Out of memory"));
        xmlAddChild(element, node);
        return;
    }
    xmlNodeSetContent(singleTextNode(element), utf8(text));
}

void writeText(xmlNode* element, const QString& text) { writeUtf8(element, text.toUtf8()); }

}  // namespace

// ---- ClassInfo ------------------------------------------------------------------

const ClassInfo& ClassInfo::registeredClass(const QString& tag) const
{
    const QByteArray name = tag.toUtf8();
    if (isCollection) {
        if (itemClass && name == itemTag)
            return *itemClass;
        return TXMLNode::Info;
    }
    for (const ElementInfo* e = elements; e && e->tag; ++e) {
        if (e->childClass && name == e->tag)
            return *e->childClass;
    }
    return TXMLNode::Info;
}

int ClassInfo::elementCount() const
{
    int n = 0;
    for (const ElementInfo* e = elements; e && e->tag; ++e)
        ++n;
    return n;
}

namespace {
constexpr ElementInfo kNoElements[] = {{nullptr, ElementKind::Text, nullptr}};
}

constinit const ClassInfo TXMLNode::Info = {
    "TXMLNode", "IXMLNode", "", false, nullptr, nullptr, kNoElements, &createNodeOf<TXMLNode>,
};

// ---- TXMLNode -------------------------------------------------------------------

TXMLNode::TXMLNode(IXMLDocument document, xmlNode* node, const ClassInfo* cls)
    : m_document(std::move(document)), m_node(node), m_class(cls)
{
}

QString TXMLNode::NodeName() const { return fromXml(m_node->name); }

IXMLNode TXMLNode::build(xmlNode* node, const ClassInfo& cls) const { return cls.create(m_document, node, &cls); }

xmlNode* TXMLNode::reach(const char* tag)
{
    const xmlChar* name = reinterpret_cast<const xmlChar*>(tag);
    for (xmlNode* child = m_node->children; child; child = child->next) {
        if (isChildElement(m_node, child, name))
            return child;
    }
    xmlNode* element = newChildElement(m_node, name);
    xmlAddChild(m_node, element);
    return element;
}

IXMLNode TXMLNode::ChildNodes(const QString& tag)
{
    const QByteArray name = tag.toUtf8();
    return build(reach(name.constData()), m_class->registeredClass(tag));
}

int TXMLNode::ChildNodeCount() const
{
    int n = 0;
    for (xmlNode* child = m_node->children; child; child = child->next)
        ++n;
    return n;
}

QString TXMLNode::Text() { return readText(m_node); }

void TXMLNode::SetText(const QString& text)
{
    checkXmlText(NodeName(), text);
    writeText(m_node, text);
}

void TXMLNode::DeclareNamespace(const QString& prefix, const QString& uri)
{
    const QByteArray p = prefix.toUtf8();
    if (!prefix.isEmpty() && (xmlValidateNCName(utf8(p), 0) != 0 || prefix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0
                              || prefix == QLatin1String("xmlns")))
        throw XmlDocumentError(QStringLiteral("Invalid namespace prefix \"%1\"").arg(prefix));
    const QByteArray u = uri.toUtf8();
    // A namespace name must be a URI reference: the canonical form that the signature
    // is computed over cannot be made of a declaration whose name is not one.
    xmlURI* parsed = uri.isEmpty() ? nullptr : xmlParseURI(u.constData());
    const bool validName = parsed != nullptr || (uri.isEmpty() && prefix.isEmpty());
    xmlFreeURI(parsed);
    if (!validName)
        throw XmlDocumentError(QStringLiteral("Invalid namespace name \"%1\" for prefix \"%2\"").arg(uri, prefix));
    for (xmlNs* ns = m_node->nsDef; ns; ns = ns->next) {
        const bool match = prefix.isEmpty() ? ns->prefix == nullptr : xmlStrEqual(ns->prefix, utf8(p));
        if (match) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(utf8(u));
            return;
        }
    }
    if (!xmlNewNs(m_node, utf8(u), prefix.isEmpty() ? nullptr : utf8(p)))
        throw XmlDocumentError(QStringLiteral("Invalid namespace prefix \"%1\"").arg(prefix));
}

QString TXMLNode::DeclaredNamespaceURI(const QString& prefix) const
{
    const QByteArray p = prefix.toUtf8();
    for (xmlNs* ns = m_node->nsDef; ns; ns = ns->next) {
        const bool match = prefix.isEmpty() ? ns->prefix == nullptr : xmlStrEqual(ns->prefix, utf8(p));
        if (match)
            return fromXml(ns->href);
    }
    return {};
}

QString TXMLNode::textOf(const char* tag) { return readText(reach(tag)); }

QString TXMLNode::valueTextOf(const char* tag)
{
    const QString text = readText(reach(tag));
    if (text.isEmpty())
        throw VariantConversionError(QStringLiteral("Null"), QStringLiteral("OleStr"));
    return text;
}

qint32 TXMLNode::integerOf(const char* tag)
{
    const QString text = readText(reach(tag));
    if (text.isEmpty())
        throw VariantConversionError(QStringLiteral("Null"), QStringLiteral("Integer"));
    // A plain decimal whole number, optionally signed, blanks around it allowed.
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw VariantConversionError(QStringLiteral("OleStr"), QStringLiteral("Integer"));
    return value;
}

void TXMLNode::setTextOf(const char* tag, const QString& value)
{
    // Checked before the element is reached: a refused text leaves no new element.
    checkXmlText(QString::fromUtf8(tag), value);
    writeText(reach(tag), value);
}

void TXMLNode::setIntegerOf(const char* tag, qint32 value) { writeUtf8(reach(tag), QByteArray::number(value)); }

// ---- TXMLNodeCollection ---------------------------------------------------------

QString TXMLNodeCollection::ItemTag() const { return QString::fromUtf8(m_class->itemTag); }

QString TXMLNodeCollection::ItemInterface() const
{
    return QString::fromUtf8(m_class->itemClass ? m_class->itemClass->interfaceId : TXMLNode::Info.interfaceId);
}

int TXMLNodeCollection::Count() const
{
    const xmlChar* tag = reinterpret_cast<const xmlChar*>(m_class->itemTag);
    int n = 0;
    for (xmlNode* child = m_node->children; child; child = child->next) {
        if (isChildElement(m_node, child, tag))
            ++n;
    }
    return n;
}

xmlNode* TXMLNodeCollection::itemAt(int index) const
{
    const xmlChar* tag = reinterpret_cast<const xmlChar*>(m_class->itemTag);
    if (index >= 0) {
        int n = 0;
        for (xmlNode* child = m_node->children; child; child = child->next) {
            if (isChildElement(m_node, child, tag) && n++ == index)
                return child;
        }
    }
    throw ListIndexError(index);
}

QList<IXMLNode> TXMLNodeCollection::List() const
{
    const xmlChar* tag = reinterpret_cast<const xmlChar*>(m_class->itemTag);
    const ClassInfo& itemClass = m_class->itemClass ? *m_class->itemClass : TXMLNode::Info;
    QList<IXMLNode> items;
    for (xmlNode* child = m_node->children; child; child = child->next) {
        if (isChildElement(m_node, child, tag))
            items.append(build(child, itemClass));
    }
    return items;
}

IXMLNode TXMLNodeCollection::AddItem(int index)
{
    const ClassInfo& itemClass = m_class->itemClass ? *m_class->itemClass : TXMLNode::Info;
    const xmlChar* tag = reinterpret_cast<const xmlChar*>(m_class->itemTag);
    if (index == -1) {
        // Appending takes constant time: xmlAddChild links after the parent's last
        // child, so a document of many lines is built without walking its items.
        xmlNode* item = newChildElement(m_node, tag);
        xmlAddChild(m_node, item);
        return build(item, itemClass);
    }
    const int count = Count();
    if (index < -1 || index > count)
        throw ArgumentOutOfRangeError();
    xmlNode* item = newChildElement(m_node, tag);
    if (index == count)
        xmlAddChild(m_node, item);
    else
        xmlAddPrevSibling(itemAt(index), item);
    return build(item, itemClass);
}

IXMLNode TXMLNodeCollection::nodeItem(int index) const
{
    return build(itemAt(index), m_class->itemClass ? *m_class->itemClass : TXMLNode::Info);
}

QString TXMLNodeCollection::textItem(int index) { return readText(itemAt(index)); }

IXMLNode TXMLNodeCollection::addTextItem(int index, const QString& value)
{
    // Checked before the item is added: a refused text leaves the list as it was.
    checkXmlText(ItemTag(), value);
    IXMLNode item = AddItem(index);
    item->SetText(value);
    return item;
}

}  // namespace quorbit::ecf_model
