#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The outside programs the printing tests read their PDFs and pictures with
// (pdftotext, pdftoppm, pdfinfo, zbarimg): a test that needs one skips where it is missing.

namespace quorbit::test {

inline bool HaveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Runs `program` to its end (a minute at most) and returns what it wrote to its output.
inline QString RunProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace quorbit::test
