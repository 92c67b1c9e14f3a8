// The locations' signing keys, decrypted once and read again when the file or the
// password changes.

#include "ecf/SigningKeyCache.h"
#include "ecf/SigningService.h"

#include "support/SignatureVerifiers.h"
#include "support/TestCertificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The subject's common name of the certificate read.
QString commonName(const SigningCertificate& c)
{
    char text[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(c.certificate.get()), NID_commonName, text, sizeof text);
    return QString::fromUtf8(text);
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EcfSigningError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

struct ChangeCase {
    const char* name;
    // What happens to the file (in `folder`, first made with the password "Primera 1"
    // and the name "PRIMERA") between two reads; returns the password of the second.
    std::function<QString(const QString& folder)> change;
    int reads;           // files read and decrypted by the two reads
    const char* signer;  // the certificate's name that the second read gives
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class SigningKeyCacheChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(SigningKeyCacheChange, ReadsTheFileAgainOnlyWhenItOrThePasswordChanged)
{
    const ChangeCase& c = GetParam();
    QTemporaryDir folder;
    const TestPkcs12 first = MakeTestPkcs12(folder.path(), QStringLiteral("Primera 1"), QStringLiteral("PRIMERA"));
    SigningKeyCache cache;
    const auto before = cache.certificate(first.path, first.password);
    const QString password = c.change(folder.path());
    const auto after = cache.certificate(first.path, password);
    EXPECT_EQ(cache.fileReads(), c.reads);
    EXPECT_EQ(commonName(*after), QString::fromUtf8(c.signer));
    EXPECT_EQ(before == after, c.reads == 1) << "a key read once is the same key";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SigningKeyCacheChange,
    testing::Values(
        ChangeCase{"Nothing", [](const QString&) { return QStringLiteral("Primera 1"); }, 1, "PRIMERA"},
        ChangeCase{"ReplacedWithTheSamePassword",
                   [](const QString& folder) {
                       MakeTestPkcs12(folder, QStringLiteral("Primera 1"), QStringLiteral("SEGUNDA"));
                       return QStringLiteral("Primera 1");
                   },
                   2, "SEGUNDA"},
        ChangeCase{"ReplacedWithAnotherPassword",
                   [](const QString& folder) {
                       MakeTestPkcs12(folder, QStringLiteral("Segunda 2"), QStringLiteral("SEGUNDA"));
                       return QStringLiteral("Segunda 2");
                   },
                   2, "SEGUNDA"},
        ChangeCase{"Touched",
                   [](const QString& folder) {
                       QFile file(QDir(folder).filePath(QStringLiteral("certificado.p12")));
                       file.open(QIODevice::ReadWrite);
                       file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
                       return QStringLiteral("Primera 1");
                   },
                   2, "PRIMERA"}),
    [](const auto& info) { return std::string(info.param.name); });

// A password that does not open the file is refused, also after the right one opened
// it; the key read with the right one stays.
TEST(SigningKeyCache, AWrongPasswordIsRefusedAfterTheRightOne)
{
    QTemporaryDir folder;
    const TestPkcs12 certificate = MakeTestPkcs12(folder.path(), QStringLiteral("Correcta 1"));
    SigningKeyCache cache;
    const auto right = cache.certificate(certificate.path, certificate.password);
    EXPECT_EQ(errorOf([&] { cache.certificate(certificate.path, QStringLiteral("Equivocada 1")); }),
              QStringLiteral("La clave del certificado \"%1\" no es correcta.").arg(QDir::toNativeSeparators(certificate.path)));
    EXPECT_EQ(errorOf([&] { cache.certificate(certificate.path, QString()); }),
              QStringLiteral("La clave del certificado \"%1\" no es correcta.").arg(QDir::toNativeSeparators(certificate.path)));
    EXPECT_EQ(cache.certificate(certificate.path, certificate.password), right);
    EXPECT_EQ(cache.fileReads(), 3);
}

// A file removed after it was read is said to be missing, not signed with.
TEST(SigningKeyCache, AFileRemovedAfterItWasReadIsMissing)
{
    QTemporaryDir folder;
    const TestPkcs12 certificate = MakeTestPkcs12(folder.path());
    SigningKeyCache cache;
    cache.certificate(certificate.path, certificate.password);
    ASSERT_TRUE(QFile::remove(certificate.path));
    EXPECT_EQ(errorOf([&] { cache.certificate(certificate.path, certificate.password); }),
              QStringLiteral("No se encontró el archivo del certificado \"%1\".")
                  .arg(QDir::toNativeSeparators(certificate.path)));
}

const QByteArray kDocument = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ECF><Encabezado><Version>1.0</Version>"
                             "</Encabezado><FechaHoraFirma>01-02-2025 10:20:30</FechaHoraFirma></ECF>\n";

// The signing decrypts the location's file once for the documents it signs, and
// signs with the file that is there now.
TEST(SigningKeyCache, TheSigningReadsTheLocationsFileOnceForManyDocuments)
{
    QTemporaryDir folder;
    const TestPkcs12 first = MakeTestPkcs12(folder.filePath(QStringLiteral("cert")), QStringLiteral("Primera 1"));
    const int reads = SigningKeyCache::ForProcess().fileReads();
    for (const char* name : {"uno.xml", "dos.xml", "tres.xml"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDocument);
        file.close();
        ReciboDatosFirma(path, first.path, first.password);
        QFile signedFile(path);
        ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(verifiesWithLibrary(signedFile.readAll(), first.certificatePath)) << name;
    }
    EXPECT_EQ(SigningKeyCache::ForProcess().fileReads(), reads + 1);

    const TestPkcs12 second = MakeTestPkcs12(folder.filePath(QStringLiteral("cert")), QStringLiteral("Segunda 2"));
    const QString path = folder.filePath(QStringLiteral("cuatro.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kDocument);
    file.close();
    EXPECT_EQ(errorOf([&] { ReciboDatosFirma(path, first.path, first.password); }),
              QStringLiteral("La clave del certificado \"%1\" no es correcta.").arg(QDir::toNativeSeparators(first.path)));
    ReciboDatosFirma(path, second.path, second.password);
    QFile signedFile(path);
    ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(verifiesWithLibrary(signedFile.readAll(), second.certificatePath));
    EXPECT_EQ(SigningKeyCache::ForProcess().fileReads(), reads + 3);
}

}  // namespace
