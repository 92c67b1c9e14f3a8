#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quorbit {

// A location's private key and the certificate that signs with it, decrypted from its
// PKCS#12 file. Shared by the signatures that use it; never changed once read.
struct SigningCertificate {
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> certificate;
};

// The locations' signing keys, each decrypted once and kept in memory: decrypting a
// PKCS#12 file costs more than signing a document with it. An entry is kept per file
// path with what identifies the file as it was read (its size and modification time)
// and a salted digest of the password that opened it; the password itself is not
// kept. A file replaced or touched, or another password, reads the file again.
class SigningKeyCache {
public:
    SigningKeyCache();
    SigningKeyCache(const SigningKeyCache&) = delete;
    SigningKeyCache& operator=(const SigningKeyCache&) = delete;

    // The key and certificate of the PKCS#12 file at `path` opened with `password`.
    // Throws EcfSigningError naming the file (never the password) when it is missing,
    // unreadable, no PKCS#12 file, the password is wrong or it carries no key and
    // certificate that belong together; an entry read before stays as it was.
    std::shared_ptr<const SigningCertificate> certificate(const QString& path, const QString& password);

    // How many times a file was read and decrypted (refused ones included).
    int fileReads() const;

    // The cache the signing uses, for the life of the process.
    static SigningKeyCache& ForProcess();

private:
    struct FileStamp {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;  // nanoseconds of the file clock
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        FileStamp stamp;
        QByteArray passwordDigest;
        std::shared_ptr<const SigningCertificate> certificate;
    };
    // The file's size and modification time; none when it is not a file that exists.
    static std::optional<FileStamp> stampOf(const QString& path);
    QByteArray digest(const QString& password) const;

    mutable std::mutex m_mutex;
    const QByteArray m_salt;
    std::map<QString, Entry> m_entries;
    int m_fileReads = 0;
};

}  // namespace quorbit
