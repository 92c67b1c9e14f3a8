#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace quorbit {

// How a rich-text document is turned into PDF: LibreOffice in headless mode.
struct RtfConversion {
    QString program;  // empty: "soffice" as found on PATH
    std::chrono::milliseconds timeout{120000};
};

// Converts an RTF document to PDF and returns the PDF's bytes. The document is written
// into a private temporary folder and converted there with a private LibreOffice
// profile (so the conversion never meets the user's running office nor another
// conversion), and the folder is removed afterwards, whatever happened. A conversion
// that outlives the time-out is killed with everything it started. `documentName`
// only names the document in messages. Throws UserError naming the document when the
// program is missing or cannot start, fails, times out, or writes no PDF.
QByteArray ConvertRtfToPdf(const QByteArray& rtf, const QString& documentName, const RtfConversion& how = {});

}  // namespace quorbit
