#include "ecf_model/XmlDocument.h"

#include "ecf_model/XmlErrors.h"
#include "ecf_model/XmlNode.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace quorbit::ecf_model {

namespace {

const xmlChar* utf8(const QByteArray& bytes) { return reinterpret_cast<const xmlChar*>(bytes.constData()); }

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// The output callback of SaveToXML.
int appendToByteArray(void* context, const char* bytes, int length)
{
    static_cast<QByteArray*>(context)->append(bytes, length);
    return length;
}

}  // namespace

TXMLDocument::TXMLDocument(xmlDoc* doc, bool hasDeclaration) : m_doc(doc), m_hasDeclaration(hasDeclaration) {}

TXMLDocument::~TXMLDocument() { xmlFreeDoc(m_doc); }

IXMLDocument TXMLDocument::Create(const QString& version)
{
    xmlInitParser();
    const QByteArray v = version.isEmpty() ? QByteArray("1.0") : version.toUtf8();
    xmlDoc* doc = xmlNewDoc(utf8(v));
    if (!doc)
        throw XmlDocumentError(QStringLiteral("Out of memory"));
    doc->standalone = -1;
    return IXMLDocument(new TXMLDocument(doc, !version.isEmpty()));
}

IXMLDocument NewXMLDocument(const QString& version) { return TXMLDocument::Create(version); }

QString TXMLDocument::Version() const { return m_hasDeclaration ? fromXml(m_doc->version) : QString(); }

QString TXMLDocument::Encoding() const { return fromXml(m_doc->encoding); }

void TXMLDocument::SetEncoding(const QString& encoding)
{
    if (m_doc->encoding)
        xmlFree(const_cast<xmlChar*>(m_doc->encoding));
    m_doc->encoding = encoding.isEmpty() ? nullptr : xmlStrdup(utf8(encoding.toUtf8()));
}

QString TXMLDocument::StandAlone() const
{
    if (m_doc->standalone == 1)
        return QStringLiteral("yes");
    if (m_doc->standalone == 0)
        return QStringLiteral("no");
    return {};
}

void TXMLDocument::SetStandAlone(const QString& standAlone)
{
    if (standAlone.isEmpty())
        m_doc->standalone = -1;
    else if (standAlone == QLatin1String("yes"))
        m_doc->standalone = 1;
    else if (standAlone == QLatin1String("no"))
        m_doc->standalone = 0;
    else
        throw XmlDocumentError(QStringLiteral("Invalid standalone value \"%1\"").arg(standAlone));
}

IXMLNode TXMLDocument::DocumentElement()
{
    xmlNode* root = xmlDocGetRootElement(m_doc);
    if (!root)
        return {};
    const ClassInfo& cls = m_rootClass ? *m_rootClass : TXMLNode::Info;
    return cls.create(shared_from_this(), root, &cls);
}

IXMLNode TXMLDocument::GetDocBinding(const QString& tag, const ClassInfo& cls)
{
    xmlNode* root = xmlDocGetRootElement(m_doc);
    if (!root) {
        root = xmlNewDocNode(m_doc, nullptr, utf8(tag.toUtf8()), nullptr);
        // Appended after the declaration, as the document's last child.
        xmlAddChild(reinterpret_cast<xmlNode*>(m_doc), root);
    }
    m_rootClass = &cls;
    return cls.create(shared_from_this(), root, &cls);
}

QByteArray TXMLDocument::SaveToXML() const
{
    int options = XML_SAVE_NO_EMPTY;
    if (!m_hasDeclaration)
        options |= XML_SAVE_NO_DECL;
    // Written straight into the result, without a buffer of libxml2's to copy from: a
    // document of many lines is large. Encoding null: the document's own (its
    // declaration item, or UTF-8 with character references when it has none).
    QByteArray result;
    xmlSaveCtxt* ctxt = xmlSaveToIO(&appendToByteArray, nullptr, &result, nullptr, options);
    if (!ctxt)
        throw XmlDocumentError(QStringLiteral("Unsupported encoding \"%1\"").arg(Encoding()));
    const long written = xmlSaveDoc(ctxt, m_doc);
    xmlSaveClose(ctxt);
    if (written < 0)
        throw XmlDocumentError(QStringLiteral("The document could not be written in encoding \"%1\"").arg(Encoding()));
    return result;
}

QString FileWriteFailureReason(QFileDevice::FileError error, int systemError, const QString& errorString)
{
    // Qt leaves errorString at "Unknown error" when a write stops short, and reports a
    // full disk in its own words: the cause is taken from the system's error number.
    if (systemError == ENOSPC || systemError == EDQUOT)
        return QStringLiteral("No hay espacio suficiente en el disco.");
    if (error != QFileDevice::NoError && !errorString.isEmpty() && errorString != QLatin1String("Unknown error"))
        return errorString;
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return errorString.isEmpty() ? QStringLiteral("Unknown error") : errorString;
}

void TXMLDocument::SaveToFile(const QString& path) const
{
    const QByteArray content = SaveToXML();
    const QString nativePath = QDir::toNativeSeparators(path);
    // Written beside the target and renamed over it: a failed save keeps the old file.
    QSaveFile file(path);
    auto fail = [&](int systemError) {
        const QString reason = FileWriteFailureReason(file.error(), systemError, file.errorString());
        file.cancelWriting();
        throw FileCreateError(nativePath, reason);
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        fail(errno);
    errno = 0;
    if (file.write(content) != content.size())
        fail(errno);
    // Flushed before the commit: the commit renames the file over the old one even when
    // its own final flush fails, and a full disk would leave an empty file.
    errno = 0;
    if (!file.flush())
        fail(errno);
    errno = 0;
    if (!file.commit())
        fail(errno);
}

}  // namespace quorbit::ecf_model
