/*
 * Generates RSA keys and X.509 certificates in memory through OpenSSL and writes them out as PEM
 * or PKCS#12 files. Both public functions get their key and certificate from makeCertificate,
 * encode them into memory BIOs, and copy the bytes out to put on disk and to return. A failed
 * check goes through require, which throws, so a caller that gets a result back has its files
 * written.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace quorbit::test {

namespace {

// One deleter with an overload per OpenSSL type, so that Owned<T> picks the matching free function
// by itself.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// The certificate holds its own reference to the public key, so the two members may be destroyed
// in either order.
struct KeyAndCertificate {
    Owned<EVP_PKEY> key;
    Owned<X509> certificate;
};

// A certificate for `commonName`, signed by `issuer` or, without one, by its own key.
KeyAndCertificate makeCertificate(const QString& commonName, const KeyAndCertificate* issuer)
{
    KeyAndCertificate made{Owned<EVP_PKEY>(EVP_RSA_gen(2048)), Owned<X509>(X509_new())};
    require(made.key && made.certificate, "no key");
    X509* x509 = made.certificate.get();
    // The version field counts from zero: 2 means X.509 v3, which the extension added below needs.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Starting a minute in the past keeps a check made in the same second, or by a slightly slower
    // clock, from finding the certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(x509), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509), 365L * 24 * 60 * 60);
    X509_set_pubkey(x509, made.key.get());
    X509_NAME* name = X509_get_subject_name(x509);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("DO"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1,
                               -1, 0);
    // Without an issuer the certificate names itself. The subject has to be complete by now,
    // because the issuer name is copied from it.
    X509* issuerCertificate = issuer ? issuer->certificate.get() : x509;
    X509_set_issuer_name(x509, X509_get_subject_name(issuerCertificate));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuerCertificate, x509, nullptr, nullptr, 0);
    const QByteArray altNames = "DNS:localhost,IP:127.0.0.1"
                                + (commonName == QLatin1String("localhost") ? QByteArray() : ",DNS:" + cn);
    Owned<X509_EXTENSION> san(X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, altNames.constData()));
    require(san != nullptr, "no subject alternative name");
    // The certificate takes a copy of the extension, so `san` still frees its own.
    X509_add_ext(x509, san.get(), -1);
    // Signing comes last because the signature covers everything set above; a field changed
    // afterwards would invalidate it. X509_sign returns the signature's size, or 0 on failure.
    require(X509_sign(x509, issuer ? issuer->key.get() : made.key.get(), EVP_sha256()) != 0, "not signed");
    return made;
}

KeyAndCertificate makeSelfSigned(const QString& commonName) { return makeCertificate(commonName, nullptr); }

// Replaces an existing file and treats a short write as a failure. The folder must already exist,
// since QFile creates none.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "file not written");
}

// BIO_get_mem_data hands out a pointer into the BIO's own buffer; the QByteArray copies it, so the
// result outlives the BIO.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

QByteArray certificatePem(X509* certificate)
{
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    require(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "no PEM");
    return bioBytes(bio.get());
}

}  // namespace

TestPemCertificate MakeTestPemCertificate(const QString& folder, const QString& commonName)
{
    QDir().mkpath(folder);
    const KeyAndCertificate made = makeSelfSigned(commonName);
    TestPemCertificate result;
    result.certificatePath = QDir(folder).filePath(QStringLiteral("certificate.pem"));
    result.keyPath = QDir(folder).filePath(QStringLiteral("key.pem"));
    result.certificatePem = certificatePem(made.certificate.get());
    Owned<BIO> key(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase: the key is written in the clear.
    require(key && PEM_write_bio_PrivateKey(key.get(), made.key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "no key PEM");
    writeFile(result.certificatePath, result.certificatePem);
    writeFile(result.keyPath, bioBytes(key.get()));
    return result;
}

TestPkcs12 MakeTestPkcs12(const QString& folder, const QString& password, const QString& commonName,
                          bool withIssuer)
{
    QDir().mkpath(folder);
    KeyAndCertificate issuer;
    if (withIssuer)
        issuer = makeSelfSigned(QStringLiteral("AUTORIDAD CERTIFICADORA DE PRUEBA"));
    const KeyAndCertificate made = makeCertificate(commonName, withIssuer ? &issuer : nullptr);
    STACK_OF(X509)* chain = nullptr;
    if (withIssuer) {
        chain = sk_X509_new_null();
        // The push stores the bare pointer without taking a reference, so `issuer` has to outlive
        // the chain. It returns the new number of entries, 0 on failure.
        require(chain && sk_X509_push(chain, issuer.certificate.get()) > 0, "no chain");
    }
    TestPkcs12 result;
    result.path = QDir(folder).filePath(QStringLiteral("certificado.p12"));
    result.password = password;
    result.certificatePath = QDir(folder).filePath(QStringLiteral("certificado.pem"));
    result.certificatePem = certificatePem(made.certificate.get());
    const QByteArray pass = password.toUtf8();
    // The five zeros leave the encryption algorithms, iteration counts and key type at OpenSSL's
    // defaults. A null chain puts in just the certificate itself.
    Owned<PKCS12> p12(PKCS12_create(pass.constData(), "certificado de prueba", made.key.get(), made.certificate.get(),
                                    chain, 0, 0, 0, 0, 0));
    // Freed before the check below, so that a failed PKCS12_create does not leak the list.
    sk_X509_free(chain);  // the certificates stay owned by `issuer`
    require(p12 != nullptr, "no PKCS#12");
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    require(bio && i2d_PKCS12_bio(bio.get(), p12.get()) == 1, "PKCS#12 not encoded");
    writeFile(result.path, bioBytes(bio.get()));
    writeFile(result.certificatePath, result.certificatePem);
    return result;
}

}  // namespace quorbit::test
