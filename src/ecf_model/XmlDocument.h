#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

typedef struct _xmlDoc xmlDoc;

namespace quorbit::ecf_model {

struct ClassInfo;
class TXMLNode;
class TXMLDocument;
using IXMLNode = std::shared_ptr<TXMLNode>;
using IXMLDocument = std::shared_ptr<TXMLDocument>;

// The two namespaces that the e-CF fillers declare on the root element. Declare each
// with its own DeclareNamespace call ("xsi" and "xsd"), so that the saved root reads
// xmlns:xsi="...XMLSchema-instance" xmlns:xsd="...XMLSchema".
inline constexpr const char* kXmlSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

// An XML document in memory (the platform's TXMLDocument over libxml2). It owns the
// element tree; every node handle keeps its document alive. Absent child elements are
// created when first reached, and the document is written without indentation.
class TXMLDocument : public std::enable_shared_from_this<TXMLDocument> {
public:
    // A new empty document. A non-empty version gives it an XML declaration with that
    // version; an empty one gives a document saved without declaration.
    static IXMLDocument Create(const QString& version);
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    QString Version() const;
    // The declaration's encoding item ("utf-8"); empty leaves the item out.
    QString Encoding() const;
    void SetEncoding(const QString& encoding);
    // The declaration's standalone item: "yes", "no" or empty (left out).
    QString StandAlone() const;
    void SetStandAlone(const QString& standAlone);

    // The document element, or null while there is none; built as the class bound by
    // GetDocBinding (a plain node before any binding).
    IXMLNode DocumentElement();
    // Binds the document element to a node class: creates the element `tag` (without
    // namespace) when the document has none yet, and returns it built as that class.
    IXMLNode GetDocBinding(const QString& tag, const ClassInfo& cls);

    // The text SaveToFile writes: the declaration (items in the order version,
    // encoding, standalone), a line end, the root element with no whitespace between
    // elements (an empty element written as <Tag></Tag>, as canonical XML writes it),
    // and a final line end.
    QByteArray SaveToXML() const;
    // Writes SaveToXML() to the file, replacing a file of that name. Throws
    // FileCreateError when the file cannot be written; an existing file is then kept.
    void SaveToFile(const QString& path) const;

    // The libxml2 document beneath, for the signing and validating code.
    xmlDoc* xmlDocument() const { return m_doc; }

private:
    TXMLDocument(xmlDoc* doc, bool hasDeclaration);
    xmlDoc* m_doc;
    bool m_hasDeclaration;
    const ClassInfo* m_rootClass = nullptr;
};

// The reason a failed file write gives after "Cannot create file": a full disk (the
// system error ENOSPC or EDQUOT) says so; otherwise Qt's text of the error, or the
// system's text of the error number where Qt has none ("Unknown error").
QString FileWriteFailureReason(QFileDevice::FileError error, int systemError, const QString& errorString);

// The platform's NewXMLDocument: Create with version "1.0" unless told otherwise.
IXMLDocument NewXMLDocument(const QString& version = QStringLiteral("1.0"));

}  // namespace quorbit::ecf_model
