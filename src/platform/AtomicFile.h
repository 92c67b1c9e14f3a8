#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

namespace quorbit {

// Writes `bytes` as the whole content of the file at `path`, or leaves it as it was:
// the bytes go into a temporary file beside it, are flushed, and the temporary file
// is then renamed over it. A failure removes the temporary file and keeps the old
// one. Returns the reason of a failure (a full disk says so, otherwise Qt's text of
// the error or the system's text of its error number); nothing when the file was
// written.
[[nodiscard]] std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same for a file written in pieces: the pieces go into the temporary file and
// commit() puts it in place whole; a writer destroyed uncommitted, or any failure,
// leaves the old file as it was. Each step returns the reason of its failure.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    [[nodiscard]] std::optional<QString> open();
    [[nodiscard]] std::optional<QString> write(const QByteArray& bytes);
    [[nodiscard]] std::optional<QString> commit();

private:
    std::optional<QString> failed();
    std::unique_ptr<QSaveFile> m_file;
};

}  // namespace quorbit
