#include "pos/CardResultFile.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"

#include <QFile>

namespace quorbit {

namespace {

// The section a "[name]" line opens, or a null string for any other line.
QString SectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

}  // namespace

CardResultFile CardResultFile::read(const QString& path)
{
    CardResultFile file;
    file.m_path = path;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        file.m_exists = true;
        QString text = QString::fromUtf8(f.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        file.m_lines = text.split(QLatin1Char('\n'));
        if (!file.m_lines.isEmpty() && file.m_lines.last().isEmpty())
            file.m_lines.removeLast();
    }
    return file;
}

int CardResultFile::find(const QString& section, const QString& key) const
{
    bool inside = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = SectionOf(m_lines.at(i));
        if (!name.isNull()) {
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inside)
            continue;
        const qsizetype eq = m_lines.at(i).indexOf(QLatin1Char('='));
        if (eq > 0 && m_lines.at(i).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int CardResultFile::sectionEnd(const QString& section) const
{
    int end = -1;
    bool inside = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = SectionOf(m_lines.at(i));
        if (!name.isNull())
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
        if (inside)
            end = i + 1;
    }
    return end;
}

QString CardResultFile::value(const QString& section, const QString& key) const
{
    const int at = find(section, key);
    if (at < 0)
        return {};
    const QString& line = m_lines.at(at);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void CardResultFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + value;
    const int at = find(section, key);
    if (at >= 0) {
        m_lines[at] = line;
        return;
    }
    const int end = sectionEnd(section);
    if (end < 0) {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    m_lines.insert(end, line);
}

void CardResultFile::remove(const QString& section, const QStringList& keys)
{
    for (const QString& key : keys)
        for (int at = find(section, key); at >= 0; at = find(section, key))
            m_lines.removeAt(at);
}

void CardResultFile::write() const
{
    const QByteArray bytes = m_lines.isEmpty() ? QByteArray() : (m_lines.join(QLatin1String("\r\n")) + "\r\n").toUtf8();
    if (const std::optional<QString> failure = WriteFileAtomically(m_path, bytes))
        throw UserError(QStringLiteral("No se pudo escribir el archivo del verifón %1: %2").arg(m_path, *failure));
}

}  // namespace quorbit
