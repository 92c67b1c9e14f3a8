#pragma once

#include <QString>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// What the module quorbit_xmlsign (xmlsec1 with its OpenSSL engine, and libxslt, which
// xmlsec brings) gives the signing service: the XML signature itself. Loaded at the
// first signing (SigningService), so that a start does not load xmlsec.
namespace quorbit {

struct XmlSignModuleFunctions {
    int version;
    // Starts xmlsec and its OpenSSL engine once per process (shut down at its end);
    // false, with the first error xmlsec reported, when it cannot start.
    bool (*start)(QString* error);
    // Forgets the errors xmlsec reported so far.
    void (*clearErrors)();
    // Adds the signature template as the root's last child (inclusive C14N, RSA-SHA256,
    // one reference to the whole document with the enveloped-signature transform and a
    // SHA-256 digest, the signer's certificate in KeyInfo/X509Data, no line breaks
    // between its elements) and signs it with the key; the signature element, or null
    // with the first error xmlsec reported.
    xmlNode* (*sign)(xmlDoc* doc, xmlNode* root, EVP_PKEY* key, X509* certificate, QString* error);
};

constexpr int kXmlSignModuleVersion = 1;

}  // namespace quorbit

extern "C" const quorbit::XmlSignModuleFunctions* quorbit_xmlsign_module();
