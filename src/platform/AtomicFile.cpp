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

AtomicFileWriter::AtomicFileWriter(const QString& path) : m_file(std::make_unique<QSaveFile>(path)) {}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_file->isOpen())
        m_file->cancelWriting();
}

std::optional<QString> AtomicFileWriter::failed()
{
    const int systemError = errno;
    const QString reason = FailureReason(*m_file, systemError);
    m_file->cancelWriting();
    return reason;
}

std::optional<QString> AtomicFileWriter::open()
{
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        return failed();
    return std::nullopt;
}

std::optional<QString> AtomicFileWriter::write(const QByteArray& bytes)
{
    errno = 0;
    if (m_file->write(bytes) != bytes.size())
        return failed();
    return std::nullopt;
}

std::optional<QString> AtomicFileWriter::commit()
{
    // Flushed before the commit: the commit renames the file over the old one even when
    // its own final flush fails, and a full disk would leave an empty file.
    errno = 0;
    if (!m_file->flush())
        return failed();
    errno = 0;
    if (!m_file->commit())
        return failed();
    return std::nullopt;
}

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFileWriter file(path);
    if (std::optional<QString> failure = file.open())
        return failure;
    if (std::optional<QString> failure = file.write(bytes))
        return failure;
    return file.commit();
}

}  // namespace quorbit
