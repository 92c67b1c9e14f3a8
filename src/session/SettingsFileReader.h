#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

// Largest settings file that is read. The real ones hold a few lines (a few hundred
// bytes); anything larger is not a settings file.
inline constexpr qint64 kSettingsFileLimit = 64 * 1024;

// The bytes of a settings file, or std::nullopt when nothing is at that path.
// Only a regular file (or a link to one) is read, and at most `limit` bytes of it: a
// folder, a FIFO, a device such as /dev/zero, a larger file or one that cannot be
// read throws UserError naming the file, as `what` says what it is ("archivo de
// configuración" unless given: "El archivo de configuración <path> es demasiado
// grande ..."). Opening never waits on a FIFO.
std::optional<QByteArray> ReadSettingsFile(const QString& path, qint64 limit = kSettingsFileLimit,
                                           const QString& what = QString());

// The text of a settings file (UTF-8, a leading byte-order mark dropped) cut into
// lines without their line ends ("\n", "\r\n" or a "\r" of its own); a last line end
// adds no line.
QStringList SettingsLines(const QByteArray& content);

// True when a regular file (or a link to one) of at most kSettingsFileLimit bytes is
// at the path; false when nothing is there. Anything else at the path throws
// UserError naming it, as ReadSettingsFile would.
bool SettingsFilePresent(const QString& path);

// The program's own INI files ("quorbit.ini", "files/verifon.ini"), read by a
// reader of our own so that a value is kept whole as written: a connection string
// holds ';', ',', '=' and quotes. The rules:
// - "[name]" starts a section; lines before the first section are in section "".
// - "key=value": the key is the text before the first '='; the value is the whole
//   rest of the line, blanks at both ends dropped. Nothing in it is a comment or a
//   separator. A value that starts and ends with '"' loses those two quotes and
//   keeps everything between them as it is (to keep blanks at its ends); there are
//   no escapes.
// - A line whose first non-blank character is ';' or '#' is a comment; a line
//   without '=' is ignored.
// - Section and key names are compared without regard to case; when a key is
//   written twice in a section the last one counts.
class SettingsIni {
public:
    // A missing file reads as empty; a refused one throws (ReadSettingsFile).
    static SettingsIni read(const QString& path);
    static SettingsIni parse(const QString& text, const QString& path = QString());

    QString path() const { return m_path; }
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;
    // The line (from 1) the value was read from; 0 when the key is not there.
    int line(const QString& section, const QString& key) const;

private:
    struct Entry {
        QString value;
        int line = 0;
    };
    static QString id(const QString& section, const QString& key);
    QString m_path;
    QHash<QString, Entry> m_entries;
};

}  // namespace quorbit
