/*
 * Builds file names and paths as text alone, without touching the disk; an empty folder gives back
 * the bare name.
 */
#include "ecf/EcfFiles.h"

#include <QDir>

namespace quorbit {

QString EcfFileName(const QString& issuerRnc, const QString& encf)
{
    return issuerRnc.trimmed() + encf.trimmed() + QStringLiteral(".xml");
}

QString EcfFilePath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return QDir(QDir::fromNativeSeparators(folder)).filePath(name);
}

}  // namespace quorbit
