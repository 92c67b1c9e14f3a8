#include "platform/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace quorbit {

namespace {

// Qt leaves errorString at "Unknown error" when a write stops short, and reports a
// full disk in its own words: the cause is taken from the system's error number.
QString FailureReason(const QSaveFile& file, int systemError)
{
    if (systemError == ENOSPC || systemError == EDQUOT)
        return QStringLiteral("No hay espacio suficiente en el disco.");
    const QString errorString = file.errorString();
    if (file.error() != QFileDevice::NoError && !errorString.isEmpty() && errorString != QLatin1String("Unknown error"))
        return errorString;
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return errorString.isEmpty() ? QStringLiteral("Unknown error") : errorString;
}

}  // namespace

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    const auto failed = [&] {
        const int systemError = errno;
        const QString reason = FailureReason(file, systemError);
        file.cancelWriting();
        return reason;
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return failed();
    // Flushed before the commit: the commit renames the file over the old one even when
    // its own final flush fails, and a full disk would leave an empty file.
    errno = 0;
    if (!file.flush())
        return failed();
    errno = 0;
    if (!file.commit())
        return failed();
    return std::nullopt;
}

}  // namespace quorbit
