/*
 * Packs zip archives in memory, serves them with their SHA-256 text from a local HTTPS double, and
 * checks the way from download to installed program. A test publishes a package,
 * DownloadVerifiedPackage fetches and checks it into a temporary folder, and
 * InstallCompanionProgram takes the program out of it and replaces the old one. Refusals,
 * time-outs and cancelling must leave the temporary folder as it was, and a refused installation
 * must leave the old program alone. TMPDIR is changed for the whole process while a test runs, so
 * these tests cannot share a process with others running at the same time.
 */
#include "net/CompanionUpdate.h"

#include "support/TaxAuthorityDouble.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quorbit;
using quorbit::test::DgiiAnswer;
using quorbit::test::TaxAuthorityDouble;

namespace {

const QString kPackagePath = QStringLiteral("/helpdesk/descargas/korveleCF.zip");

// Low byte first, as ZIP fields require: 0x5821 is written as 21 58. Bits above the sixteenth are
// dropped.
void Put16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Put32(QByteArray& out, quint32 v)
{
    // Low half first, so the signature 0x04034b50 comes out as 50 4B 03 04, the letters PK and two
    // numbers.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

QByteArray RawDeflate(const QByteArray& data)
{
    z_stream z{};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, which is the form a ZIP entry holds.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream, so a single Z_FINISH call has room to
    // complete; the surplus is cut off afterwards by total_out.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A ZIP archive of the files given (name, bytes), each deflated or stored.
QByteArray MakeZip(const QList<std::pair<QByteArray, QByteArray>>& files, bool deflated = true)
{
    // Local entries and directory records grow side by side and are joined after the loop, because
    // the directory follows the file data and the end record needs its size and offset.
    QByteArray zip, directory;
    for (const auto& [name, data] : files) {
        // The checksum covers the unpacked bytes, so it is the same for a stored and a deflated
        // entry.
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const QByteArray packed = deflated ? RawDeflate(data) : data;
        // Taken before the local header is appended: the first entry gets 0, the next one the size
        // of everything written so far.
        const quint32 offset = quint32(zip.size());
        // The run of fields that a local header and a directory record have in common, from the
        // version needed (20 stands for 2.0) to the length of the extra field. Method 8 is deflate
        // and 0 is stored.
        auto common = [&](QByteArray& out) {
            Put16(out, 20);
            Put16(out, 0);
            Put16(out, deflated ? 8 : 0);
            Put16(out, 0);
            Put16(out, 0x5821);
            Put32(out, crc);
            Put32(out, quint32(packed.size()));
            Put32(out, quint32(data.size()));
            Put16(out, quint32(name.size()));
            Put16(out, 0);
        };
        Put32(zip, 0x04034b50);
        common(zip);
        zip += name + packed;
        Put32(directory, 0x02014b50);
        // A directory record has one more version field, that of the writer, ahead of the common
        // run.
        Put16(directory, 20);
        common(directory);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    // The entry count goes in twice, for this disk and for the whole archive, which are the same
    // in a one-disk file.
    Put16(zip, quint32(files.size()));
    Put16(zip, quint32(files.size()));
    Put32(zip, quint32(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

QByteArray Sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so comparing with non-empty contents also fails
    // when the file is absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // On failure ASSERT_TRUE returns from this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList Entries(const QString& folder)
{
    // Hidden and system entries are listed too, so that a left-over dot file is noticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The vendor's download site on 127.0.0.1; temporary folders go into a folder of the
// test's own, so that what a download leaves behind can be seen.
class CompanionUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.listening());
        m_oldTmp = qgetenv("TMPDIR");
        // The site already exists at this point, so its certificate folder lies outside tmp.
        // Servers made inside a test put theirs in tmp, which is why those tests compare with a
        // listing taken beforehand.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        limits.caFile = site.caFile();
        limits.totalTimeoutMs = 10000;
        // The closing words give the damage test a place to alter that it can find by text.
        program = "MZ" + QByteArray(5000, 'p') + "fin del programa";
        package = MakeZip({{"LEAME.txt", "Instrucciones"}, {"korveleCF.exe", program}});
    }
    void TearDown() override { qputenv("TMPDIR", m_oldTmp); }

    QString url() const { return site.baseUrl() + kPackagePath; }
    // Without a digest the .sha256 path gets no answer of its own; an empty digest is an answer
    // with an empty body.
    void publish(const QByteArray& zip, const std::optional<QByteArray>& digestFile)
    {
        site.setPathAnswer(kPackagePath, DgiiAnswer::text(zip, 200, "application/zip"));
        if (digestFile)
            site.setPathAnswer(kPackagePath + ".sha256", DgiiAnswer::text(*digestFile, 200));
    }

    TaxAuthorityDouble site;
    QTemporaryDir tmp;
    QTemporaryDir target;
    DownloadLimits limits;
    QByteArray program;
    QByteArray package;

private:
    QByteArray m_oldTmp;
};

TEST_F(CompanionUpdate, AMatchingDigestGivesAPrivateCopyThatInstallsOverTheOldProgram)
{
    // The form that sha256sum writes, but in capitals: the comparison must ignore case and the
    // file name behind the digest.
    publish(package, Sha256Hex(package).toUpper() + "  korveleCF.zip\n");
    const QString installed = target.filePath("quorbit/korveleCF.exe");
    ASSERT_TRUE(QDir().mkpath(target.filePath("quorbit")));
    WriteAll(installed, "programa anterior");
    qint64 lastReceived = -1;
    {
        // The returned object keeps the temporary folder alive, so the installation has to happen
        // inside this block; the folder is gone once the block ends. Returning true from the
        // callback lets the download continue.
        const VerifiedPackage verified = DownloadVerifiedPackage(url(), limits, [&](qint64 received, qint64) {
            lastReceived = received;
            return true;
        });
        EXPECT_EQ(ReadAll(verified.path()), package);
        const QFileInfo folder(QFileInfo(verified.path()).absolutePath());
        EXPECT_TRUE(folder.absoluteFilePath().startsWith(tmp.path()));
        EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), QFile::Permissions());

        InstallCompanionProgram(verified.path(), installed);
    }
    EXPECT_GT(lastReceived, 0);
    EXPECT_EQ(ReadAll(installed), program);
    // Nothing but the program may remain, so any working file used during the replacement must be
    // gone as well.
    EXPECT_EQ(Entries(target.filePath("quorbit")), QStringList{"korveleCF.exe"});
    // The downloaded package and its digest went with their folder.
    EXPECT_TRUE(Entries(tmp.path()).isEmpty());
}

TEST_F(CompanionUpdate, AMissingOrDifferentDigestRefusesAndLeavesNothingBehind)
{
    const QByteArray other = Sha256Hex("otro paquete");
    const struct {
        const char* name;
        std::optional<QByteArray> digestFile;
    } cases[] = {
        {"not published (404)", std::nullopt},
        {"empty", QByteArray()},
        {"not a digest", "no disponible"},
        {"digest cut short", Sha256Hex(package).left(63)},
        {"another package's digest", other + "  korveleCF.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that a digest published for one case cannot answer for
        // the next. It has its own certificate, hence the changed caFile.
        TaxAuthorityDouble server;
        server.setPathAnswer(kPackagePath, DgiiAnswer::text(package, 200, "application/zip"));
        if (c.digestFile)
            server.setPathAnswer(kPackagePath + ".sha256", DgiiAnswer::text(*c.digestFile, 200));
        DownloadLimits l = limits;
        l.caFile = server.caFile();
        const QStringList before = Entries(tmp.path());  // the server's own certificate folder
        EXPECT_THROW(DownloadVerifiedPackage(server.baseUrl() + kPackagePath, l), PackageRefused);
        EXPECT_EQ(Entries(tmp.path()), before);
    }
}

TEST_F(CompanionUpdate, TheDownloadIsBoundedInTimeAndCanBeCancelled)
{
    site.setPathAnswer(kPackagePath, DgiiAnswer::text(package, 200, "application/zip").after(4000));

    QElapsedTimer clock;
    clock.start();
    DownloadLimits shortBound = limits;
    shortBound.totalTimeoutMs = 500;
    try {
        DownloadVerifiedPackage(url(), shortBound);
        // Reached only if nothing was thrown. The try block is used because the text of the
        // exception is checked too.
        ADD_FAILURE() << "no time-out";
    } catch (const HttpConnectionError& e) {
        EXPECT_TRUE(e.text().contains("no respondió a tiempo")) << e.text().toStdString();
    }
    // The answer comes after 4000 ms, so returning within 3000 shows that the 500 ms bound ended
    // the wait.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(Entries(tmp.path()).isEmpty());

    TaxAuthorityDouble slow;
    slow.setPathAnswer(kPackagePath, DgiiAnswer::text(package, 200, "application/zip").after(4000));
    DownloadLimits l = limits;
    l.caFile = slow.caFile();
    const QStringList before = Entries(tmp.path());  // the server's own certificate folder
    // The user cancels while the server keeps the download waiting.
    clock.restart();
    EXPECT_THROW(DownloadVerifiedPackage(slow.baseUrl() + kPackagePath, l,
                                         [&clock](qint64, qint64) { return clock.elapsed() < 300; }),
                 DownloadCancelled);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(Entries(tmp.path()), before);
}

TEST_F(CompanionUpdate, OnlyVerifiedHttpsIsAccepted)
{
    // Package and digest are both good, which leaves the connection as the only reason to refuse.
    publish(package, Sha256Hex(package));
    DownloadLimits untrusted = limits;
    untrusted.caFile.clear();  // the system's authorities do not know the test site
    EXPECT_THROW(DownloadVerifiedPackage(url(), untrusted), HttpConnectionError);
    QString plain = url();
    plain.replace("https://", "http://");
    EXPECT_THROW(DownloadVerifiedPackage(plain, limits), HttpConnectionError);
    // Neither attempt got as far as an HTTP request.
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_TRUE(Entries(tmp.path()).isEmpty());
}

TEST_F(CompanionUpdate, ThePackageMustHoldTheProgramIntact)
{
    const QString zip = target.filePath("korveleCF.zip");
    const QString installed = target.filePath("korveleCF.exe");

    for (bool deflated : {true, false}) {
        // The entry is named in capitals and asked for in mixed case, so the lookup must ignore
        // case for both packing methods.
        WriteAll(zip, MakeZip({{"KORVELECF.EXE", program}}, deflated));
        EXPECT_EQ(ReadZipEntry(zip, "korveleCF.exe"), program) << deflated;
    }

    WriteAll(installed, "programa anterior");
    // Stored rather than deflated, so the words can be found in the archive and changing one
    // letter leaves its structure readable.
    QByteArray damaged = MakeZip({{"korveleCF.exe", program}}, false);
    damaged[damaged.indexOf("fin del programa")] = 'F';  // the CRC no longer matches
    const struct {
        const char* name;
        QByteArray zip;
    } refused[] = {
        {"no program", MakeZip({{"LEAME.txt", "x"}})},
        {"program in a subfolder", MakeZip({{"otra/korveleCF.exe", program}})},
        {"damaged", damaged},
        {"not a zip", "MZ esto no es un zip"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        WriteAll(zip, r.zip);
        EXPECT_THROW(InstallCompanionProgram(zip, installed), PackageRefused);
        EXPECT_EQ(ReadAll(installed), "programa anterior");
    }
    EXPECT_EQ(Entries(target.path()), (QStringList{"korveleCF.exe", "korveleCF.zip"}));
}

TEST(PublishedSha256, TakesTheFirstTokenWhenItIsADigest)
{
    const QByteArray digest = Sha256Hex("x");
    EXPECT_EQ(PublishedSha256(digest), QString::fromLatin1(digest));
    // Leading blanks are skipped, capitals become lower case, and the asterisk that marks binary
    // mode belongs to the next token.
    EXPECT_EQ(PublishedSha256("\n  " + digest.toUpper() + " *korveleCF.zip\r\n"), QString::fromLatin1(digest));
    EXPECT_TRUE(PublishedSha256("").isEmpty());
    EXPECT_TRUE(PublishedSha256("korveleCF.zip " + digest).isEmpty());
    // The right length of 64, but g is not a hex digit.
    EXPECT_TRUE(PublishedSha256(digest.left(63) + "g").isEmpty());
}

}  // namespace
