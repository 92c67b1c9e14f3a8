/*
 * Checks test XML with libxml2: a document is parsed from memory, optionally given an empty
 * signature element, and validated against a schema taken from the e-CF library. Parser and
 * validator report through one callback, which adds to a list the caller owns, so an empty list
 * means no errors. The parser's callback is installed only while a parse runs, whereas the
 * validator gets its own. The remaining functions find a schema file on disk and pull out tags or
 * text for comparisons.
 */
#include "support/EcfTestSupport.h"

#include "ecf/EcfSchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <memory>
#include <stdexcept>

namespace quorbit::ecf_model::test {

namespace {

const char* fileNameOf(DgiiSchema schema)
{
    switch (schema) {
    case DgiiSchema::ECF31: return "e-CF 31 v.1.0.xsd";
    case DgiiSchema::ECF32: return "e-CF 32 v.1.0.xsd";
    case DgiiSchema::ECF34: return "e-CF 34 v.1.0.xsd";
    case DgiiSchema::ECF44: return "e-CF 44 v.1.0.xsd";
    case DgiiSchema::ECF45: return "e-CF 45 v.1.0.xsd";
    case DgiiSchema::ECF46: return "e-CF 46 v.1.0.xsd";
    case DgiiSchema::RFCE: return "RFCE 32 v.1.0.xsd";
    }
    return "";
}

#if LIBXML_VERSION >= 21200
using ErrorArgument = const xmlError*;
#else
using ErrorArgument = xmlError*;
#endif

// The parameter type has to match libxml2's structured error callback, whose error is const from
// 2.12 on. The context is the QStringList given at registration.
void collectError(void* context, ErrorArgument error)
{
    if (error->level == XML_ERR_WARNING || error->level == XML_ERR_NONE)
        return;
    auto* errors = static_cast<QStringList*>(context);
    errors->append(QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

// Structured errors of the parser go to the list while the guard lives.
class ErrorCapture {
public:
    // The list must outlive the guard, because libxml2 keeps the bare pointer until the destructor
    // clears the handler.
    explicit ErrorCapture(QStringList* errors)
    {
        xmlSetStructuredErrorFunc(errors, &collectError);
    }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
};

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

DocPtr parse(const QByteArray& xml, QStringList* errors)
{
    ErrorCapture capture(errors);
    return DocPtr(xmlReadMemory(xml.constData(), int(xml.size()), "document.xml", nullptr, XML_PARSE_NONET));
}

// The schema as the program loads it: the copy built into the e-CF library, compiled
// once per process.
xmlSchema* loadedSchema(DgiiSchema schema)
{
    switch (schema) {
    case DgiiSchema::ECF31: return LoadedEcfSchema(31, false);
    case DgiiSchema::ECF32: return LoadedEcfSchema(32, false);
    case DgiiSchema::ECF34: return LoadedEcfSchema(34, false);
    case DgiiSchema::ECF44: return LoadedEcfSchema(44, false);
    case DgiiSchema::ECF45: return LoadedEcfSchema(45, false);
    case DgiiSchema::ECF46: return LoadedEcfSchema(46, false);
    // RFCE has the same number as ECF32; only the flag tells the two schemas apart.
    case DgiiSchema::RFCE: return LoadedEcfSchema(32, true);
    }
    throw std::runtime_error("unknown schema");
}

}  // namespace

QString schemaPath(DgiiSchema schema)
{
    const QString path = QDir(QStringLiteral(QUORBIT_DGII_XSD_DIR)).filePath(QString::fromUtf8(fileNameOf(schema)));
    if (!QFileInfo::exists(path))
        throw std::runtime_error(("the tax authority's schema is missing: " + path).toStdString());
    return path;
}

QStringList wellFormednessErrors(const QByteArray& xml)
{
    QStringList errors;
    DocPtr doc = parse(xml, &errors);
    // A failed parse that reported nothing still yields a message, so an empty list cannot hide
    // it.
    if (!doc && errors.isEmpty())
        errors << QStringLiteral("not parsed");
    return errors;
}

QStringList schemaErrors(const QByteArray& xml, DgiiSchema schema, bool signaturePlaceholder)
{
    QStringList errors;
    DocPtr doc = parse(xml, &errors);
    // A document can parse and still leave errors here, such as an undeclared namespace prefix;
    // they stay in the list beside the validator's.
    if (!doc)
        return errors.isEmpty() ? QStringList{QStringLiteral("not well-formed")} : errors;
    if (signaturePlaceholder) {
        xmlNode* root = xmlDocGetRootElement(doc.get());
        xmlNode* signature = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "Signature", nullptr);
        // Declared without a prefix on the element itself, so the namespace covers the signature
        // and leaves the root's other children as they were. Once added to the root, the node is
        // freed with the document.
        xmlNewNs(signature, BAD_CAST "http://www.w3.org/2000/09/xmldsig#", nullptr);
        xmlSetNs(signature, signature->nsDef);
        xmlAddChild(root, signature);
    }
    xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(loadedSchema(schema));
    xmlSchemaSetValidStructuredErrors(validator, &collectError, &errors);
    const int result = xmlSchemaValidateDoc(validator, doc.get());
    xmlSchemaFreeValidCtxt(validator);
    // libxml2 returns 0 for valid, a positive code for invalid and -1 for an internal error, which
    // may come without a message.
    if (result != 0 && errors.isEmpty())
        errors << QStringLiteral("validation failed (%1)").arg(result);
    return errors;
}

QStringList childTags(const IXMLNode& node)
{
    QStringList tags;
    for (xmlNode* child = node->xmlElement()->children; child; child = child->next) {
        // Skips text and comments, such as the line breaks of indented XML; the name comes without
        // its namespace prefix.
        if (child->type == XML_ELEMENT_NODE)
            tags << QString::fromUtf8(reinterpret_cast<const char*>(child->name));
    }
    return tags;
}

QString bodyOf(const QByteArray& xml)
{
    const QString text = QString::fromUtf8(xml);
    const int end = text.indexOf(QStringLiteral("?>"));
    // With `<?xml version="1.0"?>`, a line break and `<ECF/>`, the result is `<ECF/>`; text
    // without a "?>" comes back whole and untrimmed.
    return end < 0 ? text : text.mid(end + 2).trimmed();
}

}  // namespace quorbit::ecf_model::test
