#include "ecf/SigningService.h"

#include "ecf/SigningKeyCache.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/strings.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <functional>
#include <memory>

namespace quorbit {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// ---- The xmlsec library -----------------------------------------------------------

// What xmlsec reported since the last reset: it reports a chain of errors, innermost
// first, and the first one names the cause. Kept instead of printed on stderr.
QStringList& xmlSecErrors()
{
    static QStringList errors;
    return errors;
}

void recordXmlSecError(const char*, int, const char* func, const char* errorObject, const char* errorSubject,
                       int reason, const char* msg)
{
    // The text of the reason code, from xmlsec's table of them.
    QString text = QStringLiteral("error %1").arg(reason);
    for (xmlSecSize i = 0; xmlSecErrorsGetMsg(i); ++i) {
        if (xmlSecErrorsGetCode(i) == reason) {
            text = QString::fromUtf8(xmlSecErrorsGetMsg(i));
            break;
        }
    }
    if (msg && *msg)
        text += QStringLiteral(": ") + QString::fromUtf8(msg);
    if (errorSubject && *errorSubject)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(errorSubject));
    else if (errorObject && *errorObject)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(errorObject));
    else if (func)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(func));
    xmlSecErrors().append(text);
}

QString firstXmlSecError()
{
    return xmlSecErrors().isEmpty() ? QStringLiteral("causa desconocida") : xmlSecErrors().first();
}

// xmlsec and its OpenSSL engine, started once per process and shut down at its end.
class XmlSecLibrary {
public:
    static const XmlSecLibrary& instance()
    {
        static XmlSecLibrary library;
        return library;
    }
    bool ready() const { return m_ready; }

    ~XmlSecLibrary()
    {
        if (!m_ready)
            return;
        xmlSecCryptoShutdown();
        xmlSecCryptoAppShutdown();
        xmlSecShutdown();
    }
    XmlSecLibrary(const XmlSecLibrary&) = delete;
    XmlSecLibrary& operator=(const XmlSecLibrary&) = delete;

private:
    XmlSecLibrary()
    {
        // The error list is made first, so that it outlives the shutdown at exit.
        xmlSecErrors().clear();
        xmlInitParser();
        m_ready = xmlSecInit() >= 0;
        // Set after xmlSecInit, which puts back the default (printing) callback.
        xmlSecErrorsSetCallback(recordXmlSecError);
        if (m_ready && xmlSecCheckVersion() != 1) {
            xmlSecShutdown();
            m_ready = false;
        }
        if (m_ready && (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)) {
            xmlSecShutdown();
            m_ready = false;
        }
        // Base64 values on one line (xmlsec needs some line length: one no value
        // reaches): the tax authority takes the security code from the first
        // characters of the signature value.
        xmlSecBase64SetDefaultLineSize(1 << 24);
    }
    bool m_ready = false;
};

// ---- Owners of the C objects ------------------------------------------------------

struct Free {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
    void operator()(xmlSecKey* p) const { xmlSecKeyDestroy(p); }
    void operator()(xmlSecDSigCtx* p) const { xmlSecDSigCtxDestroy(p); }
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// ---- The key ----------------------------------------------------------------------

// The signing key for xmlsec: the private key with the certificate that KeyInfo
// carries (only the signer's, not the issuers' chain).
Owned<xmlSecKey> signingKey(const SigningCertificate& certificate)
{
    Owned<xmlSecKey> key(xmlSecKeyCreate());
    if (!key)
        return {};
    EVP_PKEY_up_ref(certificate.key.get());
    xmlSecKeyDataPtr value = xmlSecOpenSSLEvpKeyAdopt(certificate.key.get());
    if (!value) {
        EVP_PKEY_free(certificate.key.get());
        return {};
    }
    if (xmlSecKeySetValue(key.get(), value) < 0) {
        xmlSecKeyDataDestroy(value);
        return {};
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    if (!x509)
        return {};
    // The certificate is shared, not copied: a copy decodes it again, which costs as
    // much as the signature of a small document. xmlsec only reads it.
    X509* keyCert = certificate.certificate.get();
    X509* carried = certificate.certificate.get();
    X509_up_ref(keyCert);
    X509_up_ref(carried);
    if (xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, keyCert) < 0) {
        X509_free(keyCert);
        X509_free(carried);
        xmlSecKeyDataDestroy(x509);
        return {};
    }
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, carried) < 0) {
        X509_free(carried);
        xmlSecKeyDataDestroy(x509);
        return {};
    }
    if (xmlSecKeyAdoptData(key.get(), x509) < 0) {
        xmlSecKeyDataDestroy(x509);
        return {};
    }
    return key;
}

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
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xmlSecNodeSignature) && node->ns
           && xmlStrEqual(node->ns->href, xmlSecDSigNs);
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

// The template's line breaks between elements are dropped: the signature is written
// on one line, as the rest of the document is.
void removeBlankText(xmlNode* node)
{
    for (xmlNode* child = node->children; child;) {
        xmlNode* next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            removeBlankText(child);
        }
        child = next;
    }
}

// The signature template: inclusive C14N, RSA-SHA256, one reference to the whole
// document with the enveloped-signature transform and a SHA-256 digest, and the
// signer's certificate in KeyInfo/X509Data. Added as the root's last child.
xmlNode* addSignatureTemplate(xmlDoc* doc, xmlNode* root)
{
    xmlNode* signature = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    if (!signature)
        return nullptr;
    xmlAddChild(root, signature);
    xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr,
                                                         reinterpret_cast<const xmlChar*>(""), nullptr);
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId))
        return nullptr;
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNode* x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509Data || !xmlSecTmplX509DataAddCertificate(x509Data))
        return nullptr;
    removeBlankText(signature);
    return signature;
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
        if (child->type == XML_ELEMENT_NODE && !xmlStrEqual(child->name, xmlSecNodeSignedInfo))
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

    auto signingFailed = [&] {
        return EcfSigningError(
            QStringLiteral("No se pudo firmar el archivo \"%1\": %2.").arg(native(path), firstXmlSecError()));
    };
    xmlNode* root = xmlDocGetRootElement(doc);
    const bool signedBefore = removeSignatures(root);
    xmlNode* signature = addSignatureTemplate(doc, root);
    if (!signature)
        throw signingFailed();
    Owned<xmlSecDSigCtx> context(xmlSecDSigCtxCreate(nullptr));
    if (!context)
        throw signingFailed();
    context->signKey = signingKey(*certificate).release();
    if (!context->signKey || xmlSecDSigCtxSign(context.get(), signature) < 0)
        throw signingFailed();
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
    if (!XmlSecLibrary::instance().ready())
        throw EcfSigningError(QStringLiteral("No se pudo iniciar la biblioteca de firma digital (xmlsec): %1.")
                                  .arg(firstXmlSecError()));
}

QString ReciboDatosFirma(const QString& NombreyRutaXmlAfirmar, const QString& rutaCertificado,
                         const QString& claveCertificado)
{
    const QString& path = NombreyRutaXmlAfirmar;
    InitXmlSecurityLibrary();
    xmlSecErrors().clear();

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
    xmlSecErrors().clear();
    if (!document || !xmlDocGetRootElement(document))
        throw EcfSigningError(
            QStringLiteral("El archivo \"%1\" no es un documento XML que se pueda firmar: no tiene elementos").arg(native(path)));
    return signTree(document, documentXml, path, certificatePath, password);
}

void WriteSignedXml(const QString& path, const QByteArray& signedXml) { writeInPlace(path, signedXml); }

}  // namespace quorbit
