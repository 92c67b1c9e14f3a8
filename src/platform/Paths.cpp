/*
 * Builds folder names that end in a separator, so that a relative path can be appended directly,
 * as FixedFolderPath does.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace quorbit {

static QString withSeparator(QString folder)
{
    // The root folder "/" already ends in one and must not become "//".
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString FixedFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:/quorbit/");
#else
    const QString home = qEnvironmentVariable("QUORBIT_HOME");
    // A variable that is set but empty counts as not set.
    if (!home.isEmpty())
        return withSeparator(QDir::cleanPath(home));
    return withSeparator(QDir::homePath() + QStringLiteral("/quorbit"));
#endif
}

QString FixedFolderPath(const QString& relative)
{
    return FixedFolder() + relative;
}

QString ProgramFolder()
{
    return withSeparator(QCoreApplication::applicationDirPath());
}

}  // namespace quorbit
