#pragma once

#include "output/FiscalPrinter.h"

#include <QByteArray>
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
// A reply line holds the answer, its fields separated by TAB; a call that answers
// waits up to `replyTimeoutMs` for its whole line. With a reply channel, a call left
// without an answer is a printer that does not answer: the Epson reads "not ready"
// (so the wait for ready gives up) and "not opened", a VMAX or DASCOM call throws
// UserError "La impresora fiscal no responde.". Without a reply channel (none given)
// every call answers success: result code 0, "opened", status 1 (ready), no text.
// A DASCOM "SendCmd" answers its status and error, two whole numbers; any other
// answer throws UserError.
class FiscalPrinterLine {
public:
    FiscalPrinterLine(const QString& port, const QString& replies, int replyTimeoutMs = kReplyTimeoutMs);

    static constexpr int kReplyTimeoutMs = 2000;
    // The widest reply field: the columns that keep them hold 100 characters.
    static constexpr int kReplyFieldLimit = 100;
    // The longest reply line: an answer holds a few fields of kReplyFieldLimit.
    static constexpr int kReplyLineLimit = 4096;

    // Writes the call's line; with `answers` reads and returns the reply's fields
    // (empty when no answer came, or with no reply channel), each without control
    // characters. A port that cannot be opened or written, a reply line longer than
    // kReplyLineLimit bytes (never read whole) or a field wider than
    // kReplyFieldLimit throws UserError.
    QStringList call(const QString& name, const QStringList& args = {}, bool answers = true);

    // True when answers are read from a reply channel.
    bool hasReplies() const { return !m_replies.fileName().isEmpty(); }

    // The line a call writes, without its line end.
    static QString encode(const QString& name, const QStringList& args);

private:
    QFile m_port;
    QFile m_replies;
    QByteArray m_pending;  // read from the reply channel, not yet answered
    int m_replyTimeoutMs;
};

// The reply channel of a fiscal printer's port: the file beside it named as the port
// followed by "-reply" ("/dev/ttyS0" answers in "/dev/ttyS0-reply", "COM1" in
// "COM1-reply"), where whatever drives the printer writes one line per answer.
QString FiscalPrinterReplyPath(const QString& portPath);

// Makes the three kinds of printer over one text link.
class LineFiscalPrinterMaker : public FiscalPrinterMaker {
public:
    LineFiscalPrinterMaker(const QString& port, const QString& replies,
                           int replyTimeoutMs = FiscalPrinterLine::kReplyTimeoutMs);
    std::shared_ptr<EpsonFiscalPrinter> makeEpson() override;
    std::shared_ptr<VmaxFiscalPrinter> makeVmax() override;
    std::shared_ptr<DascomFiscalPrinter> loadDascom() override;

private:
    std::shared_ptr<FiscalPrinterLine> m_line;
};

}  // namespace quorbit
