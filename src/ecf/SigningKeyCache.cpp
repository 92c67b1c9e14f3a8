#include "ecf/SigningKeyCache.h"

#include "platform/Errors.h"
#include "schema/SampleData.h"

#include "ecf/SigningService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quorbit {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString openSslError()
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("causa desconocida");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Certificates exported by older systems protect the key with algorithms that
// OpenSSL 3 keeps in its legacy provider; it is loaded (with the default one, which an
// explicit load would otherwise leave out) only when a file needs it.
// The two providers stay loaded for the process and are unloaded at its end.
class LegacyProviders {
public:
    LegacyProviders()
        : m_default(OSSL_PROVIDER_load(nullptr, "default")), m_legacy(OSSL_PROVIDER_load(nullptr, "legacy"))
    {
    }
    ~LegacyProviders()
    {
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
    }
    LegacyProviders(const LegacyProviders&) = delete;
    LegacyProviders& operator=(const LegacyProviders&) = delete;
    bool loaded() const { return m_default && m_legacy; }

private:
    OSSL_PROVIDER* m_default;
    OSSL_PROVIDER* m_legacy;
};

bool loadLegacyAlgorithms()
{
    static const LegacyProviders providers;
    return providers.loaded();
}

struct FreePkcs12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};

// Reads and decrypts the PKCS#12 file.
SigningCertificate loadCertificate(const QString& path, const QString& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EcfSigningError(
            QStringLiteral("No se pudo leer el archivo del certificado \"%1\": %2.").arg(native(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::unique_ptr<PKCS12, FreePkcs12> p12(d2i_PKCS12(nullptr, &cursor, bytes.size()));
    if (!p12) {
        ERR_clear_error();
        throw EcfSigningError(
            QStringLiteral("El archivo del certificado \"%1\" no es un certificado PKCS#12.").arg(native(path)));
    }
    // An empty password may stand for no password at all: PKCS#12 tells them apart.
    const QByteArray pass = password.toUtf8();
    const char* passText = pass.constData();
    if (PKCS12_mac_present(p12.get())) {
        if (PKCS12_verify_mac(p12.get(), passText, static_cast<int>(pass.size())) != 1) {
            if (pass.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1) {
                passText = nullptr;
            } else {
                ERR_clear_error();
                throw EcfSigningError(
                    QStringLiteral("La clave del certificado \"%1\" no es correcta.").arg(native(path)));
            }
        }
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    bool parsed = PKCS12_parse(p12.get(), passText, &key, &certificate, nullptr) == 1;
    if (!parsed && loadLegacyAlgorithms()) {
        ERR_clear_error();
        parsed = PKCS12_parse(p12.get(), passText, &key, &certificate, nullptr) == 1;
    }
    SigningCertificate result{std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free),
                              std::shared_ptr<X509>(certificate, X509_free)};
    if (!parsed)
        throw EcfSigningError(
            QStringLiteral("No se pudo abrir el certificado \"%1\": %2.").arg(native(path), openSslError()));
    if (!result.key || !result.certificate)
        throw EcfSigningError(QStringLiteral("El certificado \"%1\" no trae la clave privada y el certificado que "
                                             "firma.")
                                  .arg(native(path)));
    if (X509_check_private_key(result.certificate.get(), result.key.get()) != 1) {
        ERR_clear_error();
        throw EcfSigningError(
            QStringLiteral("La clave privada del certificado \"%1\" no corresponde a su certificado.").arg(native(path)));
    }
    return result;
}

QByteArray randomSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

}  // namespace

SigningKeyCache::SigningKeyCache() : m_salt(randomSalt())
{
    // OpenSSL is started first, so that it is shut down after the keys kept here are
    // freed at the end of the process.
    OPENSSL_init_crypto(0, nullptr);
}

std::optional<SigningKeyCache::FileStamp> SigningKeyCache::stampOf(const QString& path)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    const std::filesystem::path file(path.toStdU16String());
    std::error_code error;
    if (!std::filesystem::exists(file, error) || error)
        return std::nullopt;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(file, error);
    if (error)
        stamp.size = 0;
    const auto modified = std::filesystem::last_write_time(file, error);
    stamp.modified =
        error ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return stamp;
}

QByteArray SigningKeyCache::digest(const QString& password) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

std::shared_ptr<const SigningCertificate> SigningKeyCache::certificate(const QString& path, const QString& password)
{
    // A new embedded database's sample certificate is made at its first use, unless
    // the program has made it already after its first window.
    try {
        MakePendingSampleCertificate(path, password);
    } catch (const UserError& e) {
        throw EcfSigningError(e.text());
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A file that is not there is said so, also when it was read before.
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        throw EcfSigningError(QStringLiteral("No se encontró el archivo del certificado \"%1\".").arg(native(path)));
    const QByteArray passwordDigest = digest(password);
    const auto found = m_entries.find(path);
    if (found != m_entries.end() && found->second.stamp == *stamp && found->second.passwordDigest == passwordDigest)
        return found->second.certificate;

    ++m_fileReads;
    auto read = std::make_shared<const SigningCertificate>(loadCertificate(path, password));
    m_entries[path] = Entry{*stamp, passwordDigest, read};
    return read;
}

int SigningKeyCache::fileReads() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileReads;
}

SigningKeyCache& SigningKeyCache::ForProcess()
{
    static SigningKeyCache cache;
    return cache;
}

}  // namespace quorbit
