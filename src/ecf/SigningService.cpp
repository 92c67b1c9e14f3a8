#include "ecf/SigningService.h"

#include "ecf/SigningKeyCache.h"
#include "ecf/XmlSignModule.h"
#include "platform/LazyLibrary.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>

namespace quorbit {

namespace {

// The names of an XML signature's elements.
const xmlChar* const kSignatureName = reinterpret_cast<const xmlChar*>("Signature");
const xmlChar* const kSignedInfoName = reinterpret_cast<const xmlChar*>("SignedInfo");
const xmlChar* const kDSigNamespace = reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/09/xmldsig#");

// The signature's module (xmlsec), loaded at the first signing.
const XmlSignModuleFunctions& XmlSign()
{
    static LazyLibrary library(QStringLiteral("el módulo de firma digital (quorbit_xmlsign)"),
                               ModuleCandidates(QStringLiteral("quorbit_xmlsign")));
    QFunctionPointer entry = nullptr;
    try {
        entry = library.resolve("quorbit_xmlsign_module");
    } catch (const UserError& e) {
        throw EcfSigningError(e.text());
    }
    const XmlSignModuleFunctions* functions = reinterpret_cast<decltype(&quorbit_xmlsign_module)>(entry)();
    if (!functions || functions->version != kXmlSignModuleVersion)
        throw EcfSigningError(QStringLiteral("No se pudo cargar el módulo de firma digital (quorbit_xmlsign): "
                                             "es de otra versión del programa."));
    return *functions;
}

struct Free {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// ---- The document -----------------------------------------------------------------

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw EcfSigningError(QStringLiteral("No se encontró el archivo a firmar \"%1\".").arg(native(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw EcfSigningError(
            QStringLiteral("No se pudo leer el archivo a firmar \"%1\": %2.").arg(native(path), file.errorString()));
    return file.readAll();
}

// Parses the file's bytes as they are: whitespace kept, no entity or network access.
Owned<xmlDoc> parse(const QByteArray& bytes, const QString& path, QString* error)
{
    Owned<xmlParserCtxt> context(xmlNewParserCtxt());
    if (!context) {
        *error = QStringLiteral("sin memoria");
        return {};
    }
    const QByteArray url = QFile::encodeName(path);
    Owned<xmlDoc> doc(xmlCtxtReadMemory(context.get(), bytes.constData(), static_cast<int>(bytes.size()),
                                        url.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        const xmlError* last = xmlCtxtGetLastError(context.get());
        *error = last && last->message ? QString::fromUtf8(last->message).trimmed() : QStringLiteral("no tiene elementos");
        if (last && last->line > 0)
            *error += QStringLiteral(" (línea %1)").arg(last->line);
        return {};
    }
    return doc;
}

bool isSignature(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, kSignatureName) && node->ns
           && xmlStrEqual(node->ns->href, kDSigNamespace);
}

// Removes earlier signatures standing directly under the root (a file signed again);
// true when there was one.
bool removeSignatures(xmlNode* root)
{
    bool removed = false;
    for (xmlNode* child = root->children; child;) {
        xmlNode* next = child->next;
        if (isSignature(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
            removed = true;
        }
        child = next;
    }
    return removed;
}

// xmlsec ends the Base64 text of the values it writes with a line break; the values
// outside SignedInfo (SignatureValue and the certificate in KeyInfo), which the
// signature does not cover, are trimmed so that the signature is one line.
void trimUnsignedValues(xmlNode* signature)
{
    std::function<void(xmlNode*)> trim = [&trim](xmlNode* node) {
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                trim(child);
            } else if (child->type == XML_TEXT_NODE && child->content) {
                const QByteArray text = QByteArray(reinterpret_cast<const char*>(child->content)).trimmed();
                xmlNodeSetContent(child, reinterpret_cast<const xmlChar*>(text.constData()));
            }
        }
    };
    for (xmlNode* child = signature->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && !xmlStrEqual(child->name, kSignedInfoName))
            trim(child);
    }
}

QByteArray serialised(xmlDoc* doc, xmlNode* node)
{
    xmlBuffer* buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    // A whole document in its own encoding with its declaration; a lone element (the
    // signature, ASCII only) without declaration.
    const int options = XML_SAVE_NO_EMPTY | (node ? XML_SAVE_NO_DECL : 0);
    xmlSaveCtxt* ctxt =
        xmlSaveToBuffer(buffer, node ? nullptr : reinterpret_cast<const char*>(doc->encoding), options);
    if (!ctxt) {
        xmlBufferFree(buffer);
        return {};
    }
    const long written = node ? xmlSaveTree(ctxt, node) : xmlSaveDoc(ctxt, doc);
    xmlSaveClose(ctxt);
    QByteArray result;
    if (written >= 0)
        result = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

// The file's own bytes with the signature written just before the root's end tag:
// everything else stays byte for byte as it was. Empty when the end tag cannot be
// found in the bytes (a root written as an empty-element tag, a file in UTF-16).
QByteArray spliced(const QByteArray& original, xmlNode* root, const QByteArray& signature)
{
    QByteArray qname = reinterpret_cast<const char*>(root->name);
    if (root->ns && root->ns->prefix)
        qname = reinterpret_cast<const char*>(root->ns->prefix) + QByteArray(":") + qname;
    const qsizetype endTag = original.lastIndexOf("</" + qname);
    if (endTag < 0)
        return {};
    const qsizetype close = original.indexOf('>', endTag);
    if (close < 0 || !original.mid(endTag + 2 + qname.size(), close - endTag - 2 - qname.size()).trimmed().isEmpty())
        return {};
    return original.left(endTag) + signature + original.mid(endTag);
}

void writeInPlace(const QString& path, const QByteArray& bytes)
{
    // A failure leaves the file as it was.
    if (const std::optional<QString> failure = WriteFileAtomically(path, bytes))
        throw EcfSigningError(QStringLiteral("No se pudo escribir el archivo firmado \"%1\": %2")
                                  .arg(native(path), *failure));
}

// Signs the tree, whose text as a file is `original`, with the key and certificate
// of the PKCS#12 file (decrypted once per process, see SigningKeyCache), and returns
// the signed file's bytes. The tree keeps the signature as its root's last child.
QByteArray signTree(xmlDoc* doc, const QByteArray& original, const QString& path, const QString& certificatePath,
                    const QString& password)
{
    const std::shared_ptr<const SigningCertificate> certificate =
        SigningKeyCache::ForProcess().certificate(certificatePath, password);

    xmlNode* root = xmlDocGetRootElement(doc);
    const bool signedBefore = removeSignatures(root);
    QString error;
    xmlNode* signature = XmlSign().sign(doc, root, certificate->key.get(), certificate->certificate.get(), &error);
    if (!signature)
        throw EcfSigningError(QStringLiteral("No se pudo firmar el archivo \"%1\": %2.").arg(native(path), error));
    trimUnsignedValues(signature);

    // The signature goes into the file's own bytes, just before the root's end tag:
    // the tree that was signed is what those bytes hold and the signature is its
    // root's last child, so the bytes read back as the signed tree. A file signed
    // before, or one whose root end tag is not found, is written whole from the tree.
    QByteArray signedBytes;
    if (!signedBefore)
        signedBytes = spliced(original, root, serialised(doc, signature));
    if (signedBytes.isEmpty())
        signedBytes = serialised(doc, nullptr);
    if (signedBytes.isEmpty())
        throw EcfSigningError(
            QStringLiteral("No se pudo firmar el archivo \"%1\": el documento firmado no se pudo escribir.").arg(native(path)));
    return signedBytes;
}

}  // namespace

void InitXmlSecurityLibrary()
{
    const XmlSignModuleFunctions& module = XmlSign();
    QString error;
    if (!module.start(&error))
        throw EcfSigningError(QStringLiteral("No se pudo iniciar la biblioteca de firma digital (xmlsec): %1.").arg(error));
}

QString ReciboDatosFirma(const QString& NombreyRutaXmlAfirmar, const QString& rutaCertificado,
                         const QString& claveCertificado)
{
    const QString& path = NombreyRutaXmlAfirmar;
    InitXmlSecurityLibrary();
    XmlSign().clearErrors();

    const QByteArray original = readFile(path);
    QString parseError;
    Owned<xmlDoc> doc = parse(original, path, &parseError);
    if (!doc)
        throw EcfSigningError(
            QStringLiteral("El archivo \"%1\" no es un documento XML que se pueda firmar: %2").arg(native(path), parseError));
    writeInPlace(path, signTree(doc.get(), original, path, rutaCertificado, claveCertificado));
    return {};
}

QByteArray SignedXml(xmlDoc* document, const QByteArray& documentXml, const QString& path,
                     const QString& certificatePath, const QString& password)
{
    InitXmlSecurityLibrary();
    XmlSign().clearErrors();
    if (!document || !xmlDocGetRootElement(document))
        throw EcfSigningError(
            QStringLiteral("El archivo \"%1\" no es un documento XML que se pueda firmar: no tiene elementos").arg(native(path)));
    return signTree(document, documentXml, path, certificatePath, password);
}

void WriteSignedXml(const QString& path, const QByteArray& signedXml) { writeInPlace(path, signedXml); }

}  // namespace quorbit
