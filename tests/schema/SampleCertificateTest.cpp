#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace quorbit::test {
namespace {

// What a sample certificate file holds, read with the location's password.
struct CertificateContents {
    bool opens = false;
    QString subject;
    QString issuer;
    long serial = 0;
    int keyBits = 0;
    qint64 notAfter = 0;  // seconds since the epoch
    bool keyMatches = false;
};

CertificateContents ReadCertificate(const QString& path, const QString& password)
{
    CertificateContents c;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return c;
    const QByteArray der = file.readAll();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, der.size());
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    if (p12 && PKCS12_parse(p12, password.toUtf8().constData(), &key, &cert, nullptr) == 1 && key && cert) {
        c.opens = true;
        char line[512];
        c.subject = QString::fromUtf8(X509_NAME_oneline(X509_get_subject_name(cert), line, sizeof line));
        c.issuer = QString::fromUtf8(X509_NAME_oneline(X509_get_issuer_name(cert), line, sizeof line));
        c.serial = ASN1_INTEGER_get(X509_get_serialNumber(cert));
        c.keyBits = EVP_PKEY_get_bits(key);
        c.keyMatches = X509_check_private_key(cert, key) == 1;
        tm t{};
        ASN1_TIME_to_tm(X509_get0_notAfter(cert), &t);
        c.notAfter = qint64(timegm(&t));
    }
    EVP_PKEY_free(key);
    X509_free(cert);
    PKCS12_free(p12);
    return c;
}

struct SampleLocation {
    QString path;
    QString password;
    QDateTime expires;
};

SampleLocation MakeSample(Database& db, const QString& folder, bool deferCertificate)
{
    CreateBaseSchema(db);
    SampleOptions options;
    options.certificateFolder = folder;
    options.deferCertificate = deferCertificate;
    CreateSampleData(db, options);
    const auto row = db.row("SELECT rutaynombrecertificado, clavecertificado, certificado_fecha_vence FROM localidades");
    if (!row)
        return {};
    return {row->text("rutaynombrecertificado"), row->text("clavecertificado"),
            row->value("certificado_fecha_vence").toDateTime()};
}

class SampleCertificate : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
};

// A certificate left for later ends as the sample has always made it at once: the
// same row (path, password, expiry) and a file of the same contents, owner-only.
TEST_P(SampleCertificate, LeftForLaterEndsAsMadeAtOnce)
{
    QTemporaryDir atOnceFolder, laterFolder;
    TestDatabase atOnceDb(GetParam(), Contents::Empty);
    const SampleLocation atOnce = MakeSample(atOnceDb.db(), atOnceFolder.path() + '/', false);
    const SampleLocation later = MakeSample(db(), laterFolder.path() + '/', true);

    EXPECT_FALSE(SampleCertificatePending(atOnce.path));
    // Before it is made: the row is whole, the file is not there yet.
    ASSERT_TRUE(SampleCertificatePending(later.path));
    EXPECT_FALSE(QFileInfo::exists(later.path));
    EXPECT_EQ(QFileInfo(later.path).fileName(), QFileInfo(atOnce.path).fileName());
    EXPECT_EQ(QFileInfo(later.path).absolutePath(), QDir(laterFolder.path()).absolutePath());
    EXPECT_EQ(later.password.size(), atOnce.password.size());
    EXPECT_NE(later.password, atOnce.password);
    EXPECT_LE(qAbs(later.expires.secsTo(atOnce.expires)), 60);

    EXPECT_TRUE(MakePendingSampleCertificate(later.path, later.password));
    EXPECT_FALSE(SampleCertificatePending(later.path));
    // Made once: a second call and a certificate made at once are left alone.
    const QDateTime written = QFileInfo(later.path).lastModified();
    EXPECT_FALSE(MakePendingSampleCertificate(later.path, later.password));
    EXPECT_FALSE(MakePendingSampleCertificate(atOnce.path, atOnce.password));
    EXPECT_EQ(QFileInfo(later.path).lastModified(), written);

    const CertificateContents a = ReadCertificate(atOnce.path, atOnce.password);
    const CertificateContents l = ReadCertificate(later.path, later.password);
    ASSERT_TRUE(a.opens);
    ASSERT_TRUE(l.opens);
    EXPECT_EQ(l.subject, a.subject);
    EXPECT_EQ(l.issuer, a.issuer);
    EXPECT_EQ(l.serial, a.serial);
    EXPECT_EQ(l.keyBits, 2048);
    EXPECT_EQ(a.keyBits, 2048);
    EXPECT_TRUE(l.keyMatches);
    // The certificate runs out when its row says.
    EXPECT_EQ(a.notAfter, atOnce.expires.toSecsSinceEpoch());
    EXPECT_EQ(l.notAfter, later.expires.toSecsSinceEpoch());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(QFileInfo(atOnce.path).permissions() & 0x7077, ownerOnly);
    EXPECT_EQ(QFileInfo(later.path).permissions() & 0x7077, ownerOnly);
    // Nothing of the making is left beside the file.
    EXPECT_EQ(QDir(laterFolder.path()).entryList(QDir::Files), QStringList({"certificado_ejemplo.p12"}));
}

QUORBIT_ON_ALL_ENGINES(SampleCertificate);

// Threads that need the certificate at once (the start's own thread and a signing)
// make it once between them.
TEST(PendingSampleCertificate, MadeOnceByThreadsAtOnce)
{
    QTemporaryDir folder;
    TestDatabase test(Engine::SQLite, Contents::Empty);
    const SampleLocation sample = MakeSample(test.db(), folder.path() + '/', true);
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            if (MakePendingSampleCertificate(sample.path, sample.password))
                ++made;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(ReadCertificate(sample.path, sample.password).opens);
}

// A start that stopped after writing the file but before clearing its marker: the
// certificate is made again, whole, with the row's password.
TEST(PendingSampleCertificate, MadeAgainOverWhatAStoppedStartLeft)
{
    QTemporaryDir folder;
    TestDatabase test(Engine::SQLite, Contents::Empty);
    const SampleLocation sample = MakeSample(test.db(), folder.path() + '/', true);
    QFile left(sample.path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("half");
    left.close();
    EXPECT_TRUE(MakePendingSampleCertificate(sample.path, sample.password));
    EXPECT_TRUE(ReadCertificate(sample.path, sample.password).opens);
}

}  // namespace
}  // namespace quorbit::test
