#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorbit {

// A result file of the card-terminal program: an INI file of "[section]" and
// "key=value" lines, read and rewritten in place. Keys and sections compare without
// regard to case; a value is the whole rest of its line, blanks at both ends dropped.
// The file is outside input: it is read as the settings files are (a regular file
// of bounded size), in UTF-8 when its bytes are UTF-8 and in Windows-1252 otherwise,
// and the lines this class does not change are written back byte for byte.
class CardResultFile {
public:
    // Largest result file read: the terminal writes a few dozen short keys.
    static constexpr qint64 kSizeLimit = 64 * 1024;

    // A missing file reads as empty. A folder, FIFO, device or a file larger than
    // kSizeLimit throws UserError naming it ("El archivo de resultado del verifón
    // <path> ..."), and is never read.
    static CardResultFile read(const QString& path);

    bool exists() const { return m_exists; }
    QString value(const QString& section, const QString& key) const;
    // Sets the key, adding it (and the section) when missing; a key that holds the
    // value already is left as it is.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Drops the keys from the section.
    void remove(const QString& section, const QStringList& keys);
    // Gives every line of the key, in every section, the value `change` makes of its
    // own; a line whose value stays is left as it is. True when a line changed.
    bool rewriteEvery(const QString& key, const std::function<QString(const QString&)>& change);
    // Writes the file; a file that cannot be written throws UserError.
    void write() const;

private:
    struct Line {
        QByteArray bytes;  // as read or as set, without its line end
        QByteArray end;    // "\r\n", "\n", "\r" or nothing (the last line)
    };
    QString text(int at) const;
    QString valueAt(int at) const;
    void setLine(int at, const QString& text);
    void insertLine(int at, const QString& text);
    int find(const QString& section, const QString& key) const;  // line index or -1
    int sectionEnd(const QString& section) const;                 // -1: no such section

    QString m_path;
    QList<Line> m_lines;
    bool m_exists = false;
    bool m_utf8 = true;                  // false: the file is in Windows-1252
    QByteArray m_lineEnd = "\r\n";       // of the lines this class adds
};

}  // namespace quorbit
