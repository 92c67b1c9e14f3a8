#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace quorbit::test {

inline bool HaveLibreOffice() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

// A small executable shell script in `dir`, standing in for LibreOffice.
inline QString WriteScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A stand-in for LibreOffice that "converts" by copying `pdfPath` to where the real
// one writes its PDF: the output folder, under the document's name.
inline QString WriteCopyingConverter(const QTemporaryDir& dir, const QString& pdfPath)
{
    return WriteScript(dir, "convert-by-copy.sh",
                       "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                       "cp '" + pdfPath.toLocal8Bit() + "' \"$out/$(basename \"$1\" .rtf).pdf\"");
}

// A PDF of blank pages of these sizes (in points), with a correct cross-reference table.
inline QByteArray BlankPdf(const QList<QSizeF>& pagesPt)
{
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pagesPt.size(); ++i)
        kids += QByteArray::number(i + 3) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pagesPt.size()) + " >>";
    for (const QSizeF& size : pagesPt)
        objects << "<< /Type /Page /Parent 2 0 R /Resources << >> /MediaBox [0 0 " +
                       QByteArray::number(size.width()) + " " + QByteArray::number(size.height()) + "] >>";
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Points the process's temporary folder (TMPDIR) at a folder of its own for as long
// as it lives, so that a test sees whatever a conversion leaves behind.
class TemporaryFolderRedirect {
public:
    TemporaryFolderRedirect()
        : m_previous(qgetenv("TMPDIR")), m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    ~TemporaryFolderRedirect()
    {
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderRedirect(const TemporaryFolderRedirect&) = delete;
    TemporaryFolderRedirect& operator=(const TemporaryFolderRedirect&) = delete;

    QStringList leftBehind() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

}  // namespace quorbit::test
