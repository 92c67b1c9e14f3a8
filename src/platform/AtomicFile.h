#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorbit {

// Writes `bytes` as the whole content of the file at `path`, or leaves it as it was:
// the bytes go into a temporary file beside it, are flushed, and the temporary file
// is then renamed over it. A failure removes the temporary file and keeps the old
// one. Returns the reason of a failure (a full disk says so, otherwise Qt's text of
// the error or the system's text of its error number); nothing when the file was
// written.
[[nodiscard]] std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace quorbit
