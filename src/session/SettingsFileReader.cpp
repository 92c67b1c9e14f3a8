/*
 * Reads small settings files whole, with checks on kind and size, and turns their bytes into lines
 * or into values looked up by section and key. The two platform variants of ReadSettingsFile keep
 * one contract: nothing at the path gives nullopt, a refusal throws UserError, anything else gives
 * the bytes. SettingsLines decodes and cuts those bytes, and SettingsIni::read hands the lines to
 * parse, which fills a hash that the lookups then query without touching the file again.
 */
#include "session/SettingsFileReader.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorbit {

namespace {

// What a refused file is called in its message.
QString fileKind(const QString& what)
{
    // The result follows "El" in each message, so a caller's own text must be a masculine singular
    // noun.
    return what.isEmpty() ? QStringLiteral("archivo de configuración") : what;
}

[[noreturn]] void refuseKind(const QString& path, const QString& what)
{
    throw UserError(QStringLiteral("El %1 %2 no es un archivo normal (es una carpeta, "
                                   "un dispositivo o una tubería); no se lee.")
                        .arg(fileKind(what), path));
}

[[noreturn]] void refuseSize(const QString& path, qint64 limit, const QString& what)
{
    throw UserError(QStringLiteral("El %1 %2 es demasiado grande (más de %3 KB); no se lee.")
                        .arg(fileKind(what), path)
                        .arg(limit / 1024));
}

[[noreturn]] void refuseRead(const QString& path, const QString& reason, const QString& what)
{
    // All three texts go in through one arg call, so a path that happens to hold "%3" is not taken
    // as the place for the reason.
    throw UserError(QStringLiteral("No se puede leer el %1 %2: %3").arg(fileKind(what), path, reason));
}

}  // namespace

#ifdef Q_OS_UNIX

std::optional<QByteArray> ReadSettingsFile(const QString& path, qint64 limit, const QString& what)
{
    // The kind is looked at before opening, so that a device is never even opened,
    // and again on the opened descriptor, so that what is read is what was checked;
    // the open does not wait should a FIFO have taken the file's place meanwhile.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        // errno is copied at once, because later calls may overwrite it. ENOTDIR means that a
        // parent in the path is not a folder, which counts as an absent file just like ENOENT;
        // other errors, such as a denied permission, throw.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return std::nullopt;
        refuseRead(path, QString::fromLocal8Bit(std::strerror(error)), what);
    }
    if (!S_ISREG(info.st_mode))
        refuseKind(path, what);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A file removed between stat and open still reads as absent.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return std::nullopt;
        refuseRead(path, QString::fromLocal8Bit(std::strerror(error)), what);
    }
    // Closes the descriptor on every way out, including the exceptions thrown by the refuse
    // functions below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0)
        refuseRead(path, QString::fromLocal8Bit(std::strerror(errno)), what);
    if (!S_ISREG(info.st_mode))
        refuseKind(path, what);
    if (info.st_size > limit)
        refuseSize(path, limit, what);
    // Read one byte past the limit to notice a file that grew since fstat.
    QByteArray content(limit + 1, Qt::Uninitialized);
    qint64 done = 0;
    // One read may deliver less than was asked for, so it repeats until the end of the file or
    // until the buffer of limit + 1 bytes is full.
    while (done < content.size()) {
        const ssize_t n = ::read(fd, content.data() + done, size_t(content.size() - done));
        if (n < 0) {
            // A signal interrupted the call before it delivered anything; the same read is tried
            // again.
            if (errno == EINTR)
                continue;
            refuseRead(path, QString::fromLocal8Bit(std::strerror(errno)), what);
        }
        if (n == 0)
            break;
        done += n;
    }
    // With the default limit of 65536 the buffer holds 65537 bytes: a file of exactly 65536
    // passes, and one more byte is refused.
    if (done > limit)
        refuseSize(path, limit, what);
    // The buffer was allocated uninitialised at full size, so the part that was never filled must
    // be cut off.
    content.truncate(done);
    return content;
}

#else

std::optional<QByteArray> ReadSettingsFile(const QString& path, qint64 limit, const QString& what)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        refuseKind(path, what);
    if (info.size() > limit)
        refuseSize(path, limit, what);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuseRead(path, file.errorString(), what);
    // Asks for one byte more than the limit, so a file that grew after the size check is still
    // noticed.
    QByteArray content = file.read(limit + 1);
    if (content.size() > limit)
        refuseSize(path, limit, what);
    return content;
}

#endif

namespace {

// A line ends at CR LF, LF or a CR of its own, as text readers take it.
const QRegularExpression& settingsLineEnd()
{
    // "\r\n" has to come first among the alternatives; otherwise a CR LF would count as two ends
    // and add an empty line, shifting the line numbers.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    return lineEnd;
}

}  // namespace

QStringList SettingsLines(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return {};
    // A CR of its own ends a line too, so that it never stays inside a value.
    QStringList lines = text.split(settingsLineEnd());
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped. Only one is removed, so
    // "a\n\n" keeps its blank second line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Looks only at the file's attributes and never opens it, so a file without read permission still
// counts as present.
bool SettingsFilePresent(const QString& path)
{
    const QFileInfo info(path);  // follows links; a dangling link is "not there"
    if (!info.exists())
        return false;
    if (!info.isFile())
        refuseKind(path, QString());
    if (info.size() > kSettingsFileLimit)
        refuseSize(path, kSettingsFileLimit, QString());
    return true;
}

QString SettingsIni::id(const QString& section, const QString& key)
{
    // Parsed names cannot contain a line feed, so it separates the two parts without ambiguity.
    // Section " Mail " with key "Host" gives "mail\nhost".
    return section.trimmed().toLower() + QChar('\n') + key.trimmed().toLower();
}

SettingsIni SettingsIni::read(const QString& path)
{
    const auto content = ReadSettingsFile(path);
    if (!content)
        return parse(QString(), path);
    // Joining with '\n' keeps one line per original line, so the numbers parse counts match the
    // file.
    return parse(SettingsLines(*content).join('\n'), path);
}

SettingsIni SettingsIni::parse(const QString& text, const QString& path)
{
    SettingsIni ini;
    ini.m_path = path;
    QString section;
    const QStringList lines = text.split(settingsLineEnd());
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        // Both brackets are required: "[mail] ; note" does not end in ']' and so leaves the
        // current section unchanged.
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        // Only the first '=' divides: "c=Server=a;Db=b" gives key "c" and value "Server=a;Db=b".
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // The length check keeps a value that is a lone '"', which both starts and ends with the
        // same character.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        // insert replaces an earlier entry, value and line number together, so the origin reported
        // belongs to the value in force.
        ini.m_entries.insert(id(section, line.left(eq)), Entry{value, i + 1});
    }
    return ini;
}

bool SettingsIni::contains(const QString& section, const QString& key) const
{
    return m_entries.contains(id(section, key));
}

QString SettingsIni::value(const QString& section, const QString& key, const QString& fallback) const
{
    const auto it = m_entries.constFind(id(section, key));
    // The fallback serves only a missing key; "key=" with nothing after it returns the empty text.
    return it == m_entries.constEnd() ? fallback : it->value;
}

int SettingsIni::line(const QString& section, const QString& key) const
{
    const auto it = m_entries.constFind(id(section, key));
    return it == m_entries.constEnd() ? 0 : it->line;
}

}  // namespace quorbit
