/*
 * Holds an INI file as raw lines, each with its own line end, so that a change touches only its
 * line and write() joins the others back unchanged. read() settles the encoding once; text() and
 * setLine() then convert between bytes and QString, and the searches run on the decoded text.
 * Nothing reaches the disk until write() is called, and line indexes hold only until the next
 * insert or removal.
 */
#include "pos/CardResultFile.h"

#include "output/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "session/SettingsFileReader.h"

#include <QStringDecoder>

namespace quorbit {

namespace {

// text() hides the mark and setLine() puts it back, so callers never see it while the file keeps
// it.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// The section a "[name]" line opens, or a null string for any other line.
QString SectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool IsUtf8(const QByteArray& bytes)
{
    // decode() only returns a proxy; building the QString from it does the conversion. The unused
    // text is therefore needed, or hasError() would have nothing to report. Plain ASCII passes as
    // UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// The key of a "key=value" line, or a null string for any other line.
QString KeyOf(const QString& line)
{
    // The test is > 0 and not >= 0, so a line starting with '=' has no key.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

}  // namespace

CardResultFile CardResultFile::read(const QString& path)
{
    CardResultFile file;
    file.m_path = path;
    const std::optional<QByteArray> content =
        ReadSettingsFile(path, kSizeLimit, QStringLiteral("archivo de resultado del verifón"));
    if (!content)
        return file;
    file.m_exists = true;
    file.m_utf8 = IsUtf8(*content);
    const QByteArray& bytes = *content;
    // "\r\n" is taken as one end and a lone "\r" or "\n" as another. For "a\r\nb" the end is found
    // at i = 1 with length 2, i moves on to 2 and start to 3, and "b" is left for the step after
    // the loop.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '\n' && bytes.at(i) != '\r')
            continue;
        const qsizetype endLength = bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? 2 : 1;
        file.m_lines.append({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < bytes.size())
        file.m_lines.append({bytes.mid(start), QByteArray()});
    // Lines added later end as the first line does. An empty file, or a single line without an
    // end, keeps the default "\r\n".
    if (!file.m_lines.isEmpty() && !file.m_lines.first().end.isEmpty())
        file.m_lineEnd = file.m_lines.first().end;
    return file;
}

QString CardResultFile::text(int at) const
{
    // With the mark left in place, a "[section]" on the first line would not start with '[' and
    // its keys would not be found.
    QByteArray bytes = m_lines.at(at).bytes;
    if (at == 0 && m_utf8 && bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    return m_utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
}

void CardResultFile::setLine(int at, const QString& text)
{
    QByteArray bytes = m_utf8 ? text.toUtf8() : ToWindows1252(text);
    if (at == 0 && m_utf8 && m_lines.at(0).bytes.startsWith(kByteOrderMark))
        bytes.prepend(kByteOrderMark);
    m_lines[at].bytes = bytes;
}

void CardResultFile::insertLine(int at, const QString& text)
{
    // The line before it ends as the file's lines end, should it have been the last.
    if (at > 0 && m_lines.at(at - 1).end.isEmpty())
        m_lines[at - 1].end = m_lineEnd;
    m_lines.insert(at, {m_utf8 ? text.toUtf8() : ToWindows1252(text), m_lineEnd});
}

int CardResultFile::find(const QString& section, const QString& key) const
{
    // Each header sets the flag anew, so a second section of the same name is searched too, and
    // the first match wins. Keys above the first header are never found.
    bool inside = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString line = text(i);
        const QString name = SectionOf(line);
        if (!name.isNull()) {
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const QString lineKey = KeyOf(line);
        if (inside && !lineKey.isEmpty() && lineKey.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int CardResultFile::sectionEnd(const QString& section) const
{
    // Gives the index after the section's last line, blank lines included, and for a repeated
    // section that of its last occurrence. With "[A]", "x=1", "" and "[B]" the end of A is 3,
    // where "[B]" stands now.
    int end = -1;
    bool inside = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = SectionOf(text(i));
        if (!name.isNull())
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
        if (inside)
            end = i + 1;
    }
    return end;
}

QString CardResultFile::valueAt(int at) const
{
    const QString line = text(at);
    // Cuts at the first '=', so "a=b=c" has the value "b=c".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

QString CardResultFile::value(const QString& section, const QString& key) const
{
    const int at = find(section, key);
    return at < 0 ? QString() : valueAt(at);
}

void CardResultFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + value;
    const int at = find(section, key);
    if (at >= 0) {
        // A replaced line takes the caller's spelling of the key and loses the blanks around '=',
        // unlike in rewriteEvery().
        if (valueAt(at) != value)
            setLine(at, line);
        return;
    }
    const int end = sectionEnd(section);
    if (end < 0) {
        insertLine(int(m_lines.size()), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(int(m_lines.size()), line);
        return;
    }
    insertLine(end, line);
}

void CardResultFile::remove(const QString& section, const QStringList& keys)
{
    // Searches again after each removal because the indexes shift, and goes on until duplicates of
    // the key are gone as well.
    for (const QString& key : keys)
        for (int at = find(section, key); at >= 0; at = find(section, key))
            m_lines.removeAt(at);
}

bool CardResultFile::rewriteEvery(const QString& key, const std::function<QString(const QString&)>& change)
{
    bool changed = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString line = text(i);
        const QString lineKey = KeyOf(line);
        if (lineKey.isEmpty() || lineKey.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString now = valueAt(i);
        const QString then = change(now);
        if (then == now)
            continue;
        // The key and the blanks around '=' stay as written.
        qsizetype start = line.indexOf(QLatin1Char('=')) + 1;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        setLine(i, line.left(start) + then);
        changed = true;
    }
    return changed;
}

void CardResultFile::write() const
{
    // Does not look at m_exists, so callers that must not create a file check exists() first or
    // write only after a change.
    QByteArray bytes;
    for (const Line& line : m_lines)
        bytes += line.bytes + line.end;
    if (const std::optional<QString> failure = WriteFileAtomically(m_path, bytes))
        throw UserError(QStringLiteral("No se pudo escribir el archivo del verifón %1: %2").arg(m_path, *failure));
}

}  // namespace quorbit
