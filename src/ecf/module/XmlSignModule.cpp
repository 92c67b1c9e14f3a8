// The module quorbit_xmlsign: xmlsec1, its OpenSSL engine and libxslt are loaded with
// it, at the first signing.

#include "ecf/XmlSignModule.h"

#include <QStringList>

#include <libxml/tree.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>

namespace quorbit {

namespace {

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
    void operator()(xmlSecKey* p) const { xmlSecKeyDestroy(p); }
    void operator()(xmlSecDSigCtx* p) const { xmlSecDSigCtxDestroy(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// ---- The key ----------------------------------------------------------------------

// The signing key for xmlsec: the private key with the certificate that KeyInfo
// carries (only the signer's, not the issuers' chain).
Owned<xmlSecKey> signingKey(EVP_PKEY* privateKey, X509* certificate)
{
    Owned<xmlSecKey> key(xmlSecKeyCreate());
    if (!key)
        return {};
    EVP_PKEY_up_ref(privateKey);
    xmlSecKeyDataPtr value = xmlSecOpenSSLEvpKeyAdopt(privateKey);
    if (!value) {
        EVP_PKEY_free(privateKey);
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
    X509* keyCert = certificate;
    X509* carried = certificate;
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

// ---- The signature ----------------------------------------------------------------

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

bool start(QString* error)
{
    if (XmlSecLibrary::instance().ready())
        return true;
    *error = firstXmlSecError();
    return false;
}

void clearErrors() { xmlSecErrors().clear(); }

xmlNode* sign(xmlDoc* doc, xmlNode* root, EVP_PKEY* key, X509* certificate, QString* error)
{
    auto failed = [error]() -> xmlNode* {
        *error = firstXmlSecError();
        return nullptr;
    };
    xmlNode* signature = addSignatureTemplate(doc, root);
    if (!signature)
        return failed();
    Owned<xmlSecDSigCtx> context(xmlSecDSigCtxCreate(nullptr));
    if (!context)
        return failed();
    context->signKey = signingKey(key, certificate).release();
    if (!context->signKey || xmlSecDSigCtxSign(context.get(), signature) < 0)
        return failed();
    return signature;
}

const XmlSignModuleFunctions kFunctions{kXmlSignModuleVersion, &start, &clearErrors, &sign};

}  // namespace

}  // namespace quorbit

extern "C" Q_DECL_EXPORT const quorbit::XmlSignModuleFunctions* quorbit_xmlsign_module()
{
    return &quorbit::kFunctions;
}
