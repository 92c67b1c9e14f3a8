/*
 * Reads the security code and signature date out of a signed XML document, builds the two stamp
 * query addresses and writes the URL data file. extraerCodigoSeguridad parses a file and passes
 * the tree to SignedDocumentStampOf, which callers holding a tree can use directly. The caller
 * carries the two values over into StampFields, from which FullStampUrl or SummaryStampUrl makes
 * the address that WriteEcfUrlFile can store. The functions share no state. A missing signature or
 * date gives empty text, while unreadable input or a failed write throws UserError.
 */
#include "ecf/StampUrl.h"

#include "ecf/EcfFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "session/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace quorbit {

namespace {

constexpr const char* kXmlSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

struct FreeDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool named(const xmlNode* node, const char* name, const xmlChar* namespaceUri)
{
    if (node->type != XML_ELEMENT_NODE || !xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)))
        return false;
    // A null namespace asks for an element in no namespace, so one with an empty href matches too;
    // it does not mean that any namespace will do.
    if (!namespaceUri)
        return node->ns == nullptr || node->ns->href == nullptr || *node->ns->href == 0;
    return node->ns && xmlStrEqual(node->ns->href, namespaceUri);
}

// The first direct child element of `parent` with that name and namespace.
xmlNode* child(const xmlNode* parent, const char* name, const xmlChar* namespaceUri)
{
    // A null parent gives null, so lookups can be nested without a check between them. Deeper
    // descendants are not searched.
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next) {
        if (named(node, name, namespaceUri))
            return node;
    }
    return nullptr;
}

QString textOf(const xmlNode* node)
{
    // libxml2 allocates this text, so it is copied into the QString before xmlFree releases it.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

// A value of the stamp query: trimmed where the table says so, percent-encoded.
QString value(const QString& text) { return UrlEncode(text); }

// Dashes go first, so that blanks they shielded are trimmed as well: "1-01-12345-6 -" becomes
// "101123456".
QString rnc(const QString& text) { return UrlEncode(StripDashes(text).trimmed()); }

// One line of datosurl.txt: a line break inside a value would add a line.
QString oneLine(const QString& text)
{
    QString line = text;
    // The pair is replaced before the single characters, so CR LF gives one blank and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

}  // namespace

SignedDocumentStamp extraerCodigoSeguridad(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se pudo leer el archivo firmado \"%1\": %2.").arg(native(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    xmlInitParser();
    std::unique_ptr<xmlDoc, FreeDoc> doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()),
                                                       QFile::encodeName(path).constData(), nullptr,
                                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        throw UserError(QStringLiteral("El archivo \"%1\" no es un documento XML.").arg(native(path)));

    // The root was checked above because SignedDocumentStampOf answers a rootless tree with an
    // empty stamp, which would look like an unsigned document.
    return SignedDocumentStampOf(doc.get());
}

SignedDocumentStamp SignedDocumentStampOf(xmlDoc* document)
{
    xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
    SignedDocumentStamp stamp;
    if (!root)
        return stamp;
    const xmlChar* dsig = reinterpret_cast<const xmlChar*>(kXmlSignatureNamespace);
    // The cut counts from the raw, untrimmed text. It relies on the signing module writing Base64
    // values without line breaks, so the six characters all belong to the value.
    if (xmlNode* value = child(child(root, "Signature", dsig), "SignatureValue", dsig))
        stamp.securityCode = textOf(value).left(6);
    // The date must be in the root's own namespace; null here means the root has none, and the
    // child must then have none either.
    const xmlChar* rootNamespace = root->ns ? root->ns->href : nullptr;
    if (xmlNode* date = child(root, "FechaHoraFirma", rootNamespace))
        stamp.signatureDate = textOf(date);
    return stamp;
}

QString FullStampUrl(const QString& stampQueryUrl, const StampFields& fields, bool keepEmptyBuyer)
{
    // No separator is added, so the query address must already end in "?", as ComposeServiceUrls
    // makes it.
    QString url = stampQueryUrl + QStringLiteral("RncEmisor=") + rnc(fields.issuerRnc);
    // The test cleans the text as rnc does, so an identification of only dashes and blanks counts
    // as empty.
    if (keepEmptyBuyer || !StripDashes(fields.buyerTaxId).trimmed().isEmpty())
        url += QStringLiteral("&RncComprador=") + rnc(fields.buyerTaxId);
    url += QStringLiteral("&ENCF=") + value(fields.encf.trimmed());
    url += QStringLiteral("&FechaEmision=") + value(fields.issueDate);
    url += QStringLiteral("&MontoTotal=") + value(fields.totalAmountText);
    url += QStringLiteral("&FechaFirma=") + value(fields.signatureDate);
    url += QStringLiteral("&CodigoSeguridad=") + value(fields.securityCode);
    return url;
}

QString SummaryStampUrl(const QString& summaryStampQueryUrl, const StampFields& fields)
{
    return summaryStampQueryUrl + QStringLiteral("RncEmisor=") + rnc(fields.issuerRnc) + QStringLiteral("&ENCF=")
           + value(fields.encf.trimmed()) + QStringLiteral("&MontoTotal=") + value(fields.totalAmountText)
           + QStringLiteral("&CodigoSeguridad=") + value(fields.securityCode);
}

void WriteEcfUrlFile(const QString& folder, const QString& stampUrl, const QString& trackId, const QString& message)
{
    const QString path = EcfFilePath(folder, kUrlDataFileName);
    // An 8-bit code page, as the programs that read the file expect: Latin-1 agrees
    // with the Windows code page of Spanish text on every letter the messages use.
    QStringEncoder encoder(QStringConverter::Latin1);
    // An empty value still writes its CR LF, so the track id stays on line two and the message on
    // line three.
    const QString text = oneLine(stampUrl) + QStringLiteral("\r\n") + oneLine(trackId) + QStringLiteral("\r\n")
                         + oneLine(message) + QStringLiteral("\r\n");
    const QByteArray bytes = encoder.encode(text);

    // Rewritten whole, or left as it was.
    if (const std::optional<QString> failure = WriteFileAtomically(path, bytes))
        throw UserError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2").arg(native(path), *failure));
}

}  // namespace quorbit
