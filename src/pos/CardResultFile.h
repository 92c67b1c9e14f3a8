#pragma once

#include <QString>
#include <QStringList>

namespace quorbit {

// A result file of the card-terminal program: an INI file of "[section]" and
// "key=value" lines, read and rewritten in place. Keys and sections compare without
// regard to case; a value is the whole rest of its line, blanks at both ends dropped.
// Lines this class does not change are written back as they were.
class CardResultFile {
public:
    // A missing file reads as empty.
    static CardResultFile read(const QString& path);

    bool exists() const { return m_exists; }
    QString value(const QString& section, const QString& key) const;
    // Sets the key, adding it (and the section) when missing.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Drops the keys from the section.
    void remove(const QString& section, const QStringList& keys);
    // Writes the file; a file that cannot be written throws UserError.
    void write() const;

private:
    int find(const QString& section, const QString& key) const;  // line index or -1
    int sectionEnd(const QString& section) const;                 // -1: no such section

    QString m_path;
    QStringList m_lines;
    bool m_exists = false;
};

}  // namespace quorbit
