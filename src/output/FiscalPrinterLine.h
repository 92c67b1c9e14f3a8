#pragma once

#include "output/FiscalPrinter.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace quorbit {

// A fiscal printer reached as text, in place of the makers' controls and library:
// every call is written as one line to the printer's port (a device path such as
// /dev/ttyS0 or COM1, or a plain file), and a call that answers reads one line from
// the reply channel (a device path or a file).
//
// A line is the call's name and its arguments separated by TAB, ended by CR LF, in
// Windows-1252; inside an argument a backslash, TAB, CR and LF are written "\\",
// "\t", "\r", "\n" and any other control character "\xHH" (so the Epson command
// word 0x0A travels as "\n", 0x0E and the extension bytes as "\x0E", "\x00").
// A reply line holds the answer, its fields separated by TAB. When the reply channel
// has ended, or none is given, every call answers success: result code 0, "opened",
// status 1 (ready), no text.
class FiscalPrinterLine {
public:
    FiscalPrinterLine(const QString& port, const QString& replies);

    // Writes the call's line; with `answers` reads and returns the reply's fields
    // (empty when the channel has ended). A port that cannot be opened or written
    // throws UserError.
    QStringList call(const QString& name, const QStringList& args = {}, bool answers = true);

    // The line a call writes, without its line end.
    static QString encode(const QString& name, const QStringList& args);

private:
    QFile m_port;
    QFile m_replies;
    bool m_repliesOpen = false;
};

// Makes the three kinds of printer over one text link.
class LineFiscalPrinterMaker : public FiscalPrinterMaker {
public:
    LineFiscalPrinterMaker(const QString& port, const QString& replies);
    std::shared_ptr<EpsonFiscalPrinter> makeEpson() override;
    std::shared_ptr<VmaxFiscalPrinter> makeVmax() override;
    std::shared_ptr<DascomFiscalPrinter> loadDascom() override;

private:
    std::shared_ptr<FiscalPrinterLine> m_line;
};

}  // namespace quorbit
