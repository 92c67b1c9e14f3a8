#pragma once

#include "net/CurlSupport.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace quorbit {

// The e-CF companion program and the package it comes in.
inline constexpr char kCompanionPackageName[] = "korveleCF.zip";
inline constexpr char kCompanionProgramName[] = "korveleCF.exe";

// Bounds of a download. Only HTTPS, the server's certificate and host name always
// verified; redirects are followed to HTTPS addresses only.
struct DownloadLimits {
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 600000;   // the whole transfer, redirects included
    qint64 maxBytes = 512LL * 1024 * 1024;
    QString caFile;                // trusted certificates (PEM) in place of the system's; tests
};

// Called while a download runs: bytes received and expected (0 when not known yet).
// Returning false cancels the download.
using DownloadProgress = std::function<bool(qint64 received, qint64 total)>;

// The user cancelled the download.
class DownloadCancelled : public UserError {
public:
    DownloadCancelled() : UserError(QStringLiteral("Descarga cancelada.")) {}
};

// The package was refused: its published SHA-256 is missing or does not match, or it
// does not hold the program. Nothing was installed.
class PackageRefused : public UserError {
public:
    using UserError::UserError;
};

// Downloads `url` into the file `path` (created or truncated). Throws
// HttpConnectionError when no answer came (time-out included), DownloadCancelled,
// and UserError for an answer other than 200 (the text names the status) or a file
// that cannot be written. A failed download removes the file.
void DownloadFile(const QString& url, const QString& path, const DownloadLimits& limits,
                  const DownloadProgress& progress = {});

// The digest published in a ".sha256" file: its first token, 64 hexadecimal digits,
// in lower case; empty when the file holds no such token.
QString PublishedSha256(const QByteArray& content);
// The SHA-256 of a file in lower-case hexadecimal; throws UserError when unreadable.
QString FileSha256(const QString& path);

// A downloaded package whose SHA-256 matched the published one, in a private
// temporary folder that is removed with the object.
class VerifiedPackage {
public:
    VerifiedPackage(std::unique_ptr<QTemporaryDir> folder, QString path);
    VerifiedPackage(VerifiedPackage&&) noexcept;
    ~VerifiedPackage();
    const QString& path() const { return m_path; }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

// Downloads the package at `url` and its digest at `url` + ".sha256" into a new
// private temporary folder and checks one against the other. Throws PackageRefused
// when the digest is missing (not found, empty or not a digest) or differs, and what
// DownloadFile throws; the temporary folder is removed on every failure.
VerifiedPackage DownloadVerifiedPackage(const QString& url, const DownloadLimits& limits,
                                        const DownloadProgress& progress = {});

// The bytes of the file `entryName` at the top of a ZIP archive (name compared
// without regard to case), stored or deflated; its CRC is checked. Throws
// PackageRefused when the archive is not readable or lacks the entry.
QByteArray ReadZipEntry(const QString& zipPath, const QString& entryName);

// Installs the companion program from a verified package at `targetPath`: the new
// program is written to a temporary file in the target's folder and renamed over the
// target, so the target is either the old program or the whole new one. Throws
// PackageRefused (package) or UserError (folder or file not writable).
void InstallCompanionProgram(const QString& packagePath, const QString& targetPath);

// Where the companion program lives: "korveleCF.exe" in the fixed folder.
QString CompanionProgramPath();
// The companion program is a Windows program: it is installed only there.
bool CompanionInstallAvailable();

}  // namespace quorbit
