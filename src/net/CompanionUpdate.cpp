/*
 * Fetches a ZIP package and its published SHA-256 over HTTPS, compares them, and places the
 * program held in the package at a target path. DownloadVerifiedPackage runs DownloadFile twice
 * into one temporary folder and hands that folder over inside a VerifiedPackage, so the package's
 * path is good only while that object lives. InstallCompanionProgram takes a bare path and does
 * not look at the digest, so the check has to come first. ReadZipEntry gives it the program whole,
 * in memory, before the target is touched.
 */
#include "net/CompanionUpdate.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QTemporaryDir>

#include <zlib.h>

#include <memory>

namespace quorbit {

namespace {

// A ".sha256" file is a line or two; anything larger is not one.
constexpr qint64 kMaxDigestFileBytes = 4096;
// The companion program is a few megabytes; a larger entry is refused before any
// memory is taken for it.
constexpr quint32 kMaxProgramBytes = 256U * 1024 * 1024;

// State shared by the two curl callbacks of one DownloadFile call. It borrows the file and the
// progress function, and curl holds its address, so it must outlive the transfer.
struct Transfer {
    QFile* file = nullptr;
    qint64 written = 0;
    qint64 maxBytes = 0;
    const DownloadProgress* progress = nullptr;
    bool cancelled = false;
};

// curl calls this for each block of the body; returning anything but the block's size ends the
// transfer. The limit is tested before the write, so the file never grows past maxBytes: with a
// limit of 4096 and 4000 bytes written, a block of 96 is taken and one of 97 is refused.
size_t WriteToFile(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qint64 bytes = qint64(size * count);
    if (t->written + bytes > t->maxBytes || t->file->write(data, bytes) != bytes)
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    t->written += bytes;
    return size_t(bytes);
}

int ReportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // The pointer is always set by DownloadFile, but the function behind it may be empty, and
    // calling an empty std::function would throw through curl's C code.
    if (*t->progress && !(*t->progress)(qint64(received), qint64(total))) {
        t->cancelled = true;
        return 1;  // curl ends the transfer with CURLE_ABORTED_BY_CALLBACK
    }
    return 0;
}

void Check(CURLcode code)
{
    if (code != CURLE_OK)
        throw HttpConnectionError(QStringLiteral("No se pudo preparar la descarga: ")
                                  + QString::fromUtf8(curl_easy_strerror(code)));
}

// Little-endian fields of the ZIP format.
quint32 U16(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8; }
// The caller must have checked that four bytes are there. The bytes 50 4B 05 06 give 0x4b50 and
// 0x0605, joined as 0x06054b50.
quint32 U32(const uchar* p) { return U16(p) | U16(p + 2) << 16; }

[[noreturn]] void BadPackage(const QString& zipPath)
{
    throw PackageRefused(QStringLiteral("El paquete %1 no es un archivo ZIP válido.").arg(QFileInfo(zipPath).fileName()));
}

// Unpacks in a single call into a buffer of exactly the expected size. An empty array stands for
// failure, which ReadZipEntry notices by comparing the size.
QByteArray Inflate(const uchar* data, qint64 size, qint64 expected)
{
    QByteArray out;
    out.resize(expected);
    z_stream z{};
    // Negative window bits select raw deflate data: ZIP entries carry no zlib header or checksum,
    // and the default setting would reject them.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = const_cast<uchar*>(data);
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(expected);
    const int rc = inflate(&z, Z_FINISH);
    // Both tests are needed: data longer than expected runs out of room before Z_STREAM_END, while
    // shorter data reaches the end with a smaller total.
    const bool whole = rc == Z_STREAM_END && qint64(z.total_out) == expected;
    inflateEnd(&z);
    return whole ? out : QByteArray();
}

}  // namespace

void DownloadFile(const QString& url, const QString& path, const DownloadLimits& limits,
                  const DownloadProgress& progress)
{
    // Done before the file is opened, so that a library that cannot start leaves an existing file
    // untouched.
    InitCurlOnce();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, file.errorString()));
    Transfer transfer{&file, 0, limits.maxBytes, &progress, false};
    long status = 0;
    CURLcode code = CURLE_OK;
    char error[CURL_ERROR_SIZE] = {};
    {
        // The inner block destroys the handle before the file is closed, so no callback can run on
        // a closed file.
        std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
        if (!handle)
            throw HttpConnectionError(QStringLiteral("No se pudo preparar la descarga."));
        CURL* h = handle.get();
        const QByteArray address = url.toUtf8();
        Check(curl_easy_setopt(h, CURLOPT_URL, address.constData()));
        // A download site may send the package on to another (HTTPS) address.
        Check(SetSecureTransfer(h, limits.caFile, limits.connectTimeoutMs, limits.totalTimeoutMs, true));
        Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
        Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile));
        Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer));
        // curl's progress reports are off by default; without this line ReportProgress would not
        // be called and the user could not cancel.
        Check(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
        Check(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ReportProgress));
        Check(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer));
        Check(curl_easy_setopt(h, CURLOPT_USERAGENT, "Quorbit"));
        code = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    }
    file.close();
    // An answer such as 404 is still CURLE_OK for curl, and its error page has been written to the
    // file, so the status has to be tested as well.
    if (code != CURLE_OK || status != 200)
        file.remove();
    // Tested before the curl code, because a cancelled transfer also ends with an error code and
    // would otherwise be reported as a connection failure.
    if (transfer.cancelled)
        throw DownloadCancelled();
    if (code != CURLE_OK)
        throw HttpConnectionError(CurlErrorText(code, url, error));
    if (status != 200)
        throw UserError(QStringLiteral("El servidor %1 respondió con el estado %2 al descargar %3.")
                            .arg(HostOfUrl(url))
                            .arg(status)
                            .arg(QUrl(url).fileName()));
}

QString PublishedSha256(const QByteArray& content)
{
    // simplified() turns tabs and line breaks into single spaces, so a line of digest, blanks and
    // file name yields the digest alone. Empty content gives an empty token, refused by the length
    // test: 32 bytes are 64 hexadecimal digits.
    const QByteArray token = content.simplified().split(' ').value(0).toLower();
    if (token.size() != 64)
        return {};
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    return QString::fromLatin1(token);
}

QString FileSha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the device in blocks up to its end, so a large package is not loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw UserError(QStringLiteral("No se pudo leer el archivo %1.").arg(path));
    return QString::fromLatin1(hash.result().toHex());
}

VerifiedPackage::VerifiedPackage(std::unique_ptr<QTemporaryDir> folder, QString path)
    : m_folder(std::move(folder))
    , m_path(std::move(path))
{
}

// Defaulted here and not in the header, where QTemporaryDir is only declared: unique_ptr needs the
// complete type to delete it. A move passes the folder on, so the emptied object removes nothing.
VerifiedPackage::VerifiedPackage(VerifiedPackage&&) noexcept = default;
VerifiedPackage::~VerifiedPackage() = default;

VerifiedPackage DownloadVerifiedPackage(const QString& url, const DownloadLimits& limits,
                                        const DownloadProgress& progress)
{
    const QString name = QString::fromLatin1(kCompanionPackageName);
    // A folder of this process's own (mode 0700), removed with the package or on any
    // failure: the user's downloads folder is never written or cleaned.
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        throw UserError(QStringLiteral("No se pudo crear la carpeta temporal de la descarga: ") + folder->errorString());
    const QString package = folder->filePath(name);
    const QString digestFile = folder->filePath(name + QStringLiteral(".sha256"));

    DownloadFile(url, package, limits, progress);
    // The digest is fetched with the same time-outs and certificates as the package; only the size
    // limit is lowered.
    DownloadLimits digestLimits = limits;
    digestLimits.maxBytes = kMaxDigestFileBytes;
    QString published;
    try {
        DownloadFile(url + QStringLiteral(".sha256"), digestFile, digestLimits, progress);
        QFile file(digestFile);
        if (file.open(QIODevice::ReadOnly))
            published = PublishedSha256(file.read(kMaxDigestFileBytes));
    } catch (const HttpConnectionError&) {
        // HttpConnectionError and DownloadCancelled both derive from UserError, so their handlers
        // must stay ahead of the last one. Otherwise a lost connection or a cancellation would be
        // reported as a missing digest.
        throw;
    } catch (const DownloadCancelled&) {
        throw;
    } catch (const UserError&) {
        // Not found or not readable: no digest to check against.
    }
    if (published.isEmpty())
        throw PackageRefused(QStringLiteral("No se encontró la suma SHA-256 publicada de %1: no se instala.").arg(name));
    // Both texts are lower-case hexadecimal by now, so a plain comparison is enough.
    if (FileSha256(package) != published)
        throw PackageRefused(
            QStringLiteral("La suma SHA-256 de %1 no coincide con la publicada: no se instala.").arg(name));
    return VerifiedPackage(std::move(folder), package);
}

// Works from the back of the file: end record, central directory, then the local header of the
// first entry whose name matches. Each offset and length comes from the file, so it is checked
// against the bounds before the data it leads to is read.
QByteArray ReadZipEntry(const QString& zipPath, const QString& entryName)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        BadPackage(zipPath);
    const qint64 size = file.size();
    // 22 bytes is the end record without a comment, the least a ZIP file can hold. The mapping
    // lasts only while the file object does.
    const uchar* data = size >= 22 ? file.map(0, size) : nullptr;
    if (!data)
        BadPackage(zipPath);

    // The end-of-central-directory record: the last one, within the last 64 KiB.
    qint64 end = -1;
    // A comment of up to 0xFFFF bytes may follow the record, hence the backward search. In a file
    // of 100 bytes it starts at 78 and goes down to 0.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 0xFFFF; --at) {
        if (U32(data + at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        BadPackage(zipPath);
    const quint32 entries = U16(data + end + 10);
    const quint32 directorySize = U32(data + end + 12);
    const quint32 directoryOffset = U32(data + end + 16);
    // Added in 64 bits, since two large 32-bit values could wrap round and pass the test.
    if (qint64(directoryOffset) + directorySize > end)
        BadPackage(zipPath);

    qint64 at = directoryOffset;
    for (quint32 i = 0; i < entries; ++i) {
        if (at + 46 > end || U32(data + at) != 0x02014b50)
            BadPackage(zipPath);
        const quint32 flags = U16(data + at + 8);
        const quint32 method = U16(data + at + 10);
        const quint32 crc = U32(data + at + 16);
        const quint32 packed = U32(data + at + 20);
        const quint32 unpacked = U32(data + at + 24);
        const quint32 nameLength = U16(data + at + 28);
        const quint32 extraLength = U16(data + at + 30);
        const quint32 commentLength = U16(data + at + 32);
        const quint32 localOffset = U32(data + at + 42);
        if (at + 46 + nameLength > end)
            BadPackage(zipPath);
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data + at + 46), nameLength);
        // Moves on to the next entry before the name is compared, so that the continue below needs
        // no step of its own. The fields of this entry must be read above this line.
        at += 46 + nameLength + extraLength + commentLength;
        if (name.compare(entryName, Qt::CaseInsensitive) != 0)
            continue;
        // Encrypted entries and ZIP64 sizes are not what the vendor publishes.
        if ((flags & 1) || packed == 0xFFFFFFFF || unpacked > kMaxProgramBytes || (method != 0 && method != 8))
            BadPackage(zipPath);
        if (qint64(localOffset) + 30 > size || U32(data + localOffset) != 0x04034b50)
            BadPackage(zipPath);
        // The name and extra lengths are taken from the local header, as its extra field may
        // differ from the directory's. With offset 0, a name of 13 bytes and no extra field, the
        // data starts at 30 + 13 = 43.
        const qint64 start = qint64(localOffset) + 30 + U16(data + localOffset + 26) + U16(data + localOffset + 28);
        if (start + packed > size)
            BadPackage(zipPath);
        // The stored case makes a copy, so the result outlives the mapping. The sizes come from
        // the central directory, because a local header may leave them at zero.
        QByteArray bytes = method == 0 ? QByteArray(reinterpret_cast<const char*>(data + start), packed)
                                       : Inflate(data + start, packed, unpacked);
        // Also catches a stored entry whose two sizes differ and the empty array of a failed
        // Inflate.
        if (bytes.size() != qsizetype(unpacked)
            || crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())) != crc)
            BadPackage(zipPath);
        return bytes;
    }
    throw PackageRefused(
        QStringLiteral("El paquete %1 no contiene %2.").arg(QFileInfo(zipPath).fileName(), entryName));
}

void InstallCompanionProgram(const QString& packagePath, const QString& targetPath)
{
    // Read and checked first, so a refused package creates no folder and leaves the target alone.
    const QByteArray program = ReadZipEntry(packagePath, QString::fromLatin1(kCompanionProgramName));
    const QFileInfo target(targetPath);
    if (!QDir().mkpath(target.absolutePath()))
        throw UserError(QStringLiteral("No se pudo crear la carpeta %1.").arg(target.absolutePath()));
    // A failure leaves the old program in place.
    if (const std::optional<QString> failure = WriteFileAtomically(target.absoluteFilePath(), program))
        throw UserError(QStringLiteral("No se pudo instalar %1: %2").arg(target.absoluteFilePath(), *failure));
}

QString CompanionProgramPath()
{
    return FixedFolderPath(QString::fromLatin1(kCompanionProgramName));
}

bool CompanionInstallAvailable()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

}  // namespace quorbit
