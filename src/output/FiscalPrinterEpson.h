#pragma once

#include "output/FiscalPrinter.h"

#include <QString>
#include <QStringList>

namespace quorbit {

// How long a routine waits for the Epson printer to report ready before it gives up
// with "La impresora fiscal no responde." (UserError).
inline constexpr int kEpsonReadyTimeoutMs = 30000;

// Reads the control's State until it is 1; a negative time-out is the printer's own
// (readyTimeoutMs).
void WaitEpsonReady(EpsonFiscalPrinter& epson, int timeoutMs = -1);

// One command: field 1 the character 0x0A or 0x0E followed by the command code,
// field 2 the two extension characters, then the data fields, each as its printable
// text (PrintableText); sent at once.
void SendEpsonCommand(EpsonFiscalPrinter& epson, char16_t word, char16_t code, char16_t ext1, char16_t ext2,
                      const QStringList& fields = {});

// The non-fiscal document: open (0E 01), one line (0E 02 with the text), close
// (0E 06, extension 0x00 0x01); each waits for the ready state first.
void openDNV(EpsonFiscalPrinter& epson);
void SendItemDNV(EpsonFiscalPrinter& epson, const QString& line);
void closeDNV(EpsonFiscalPrinter& epson);

// The printer's number of its last fiscal document: command 0A 30, then field 1 of
// the answer once the printer is ready again.
QString GetUltimoNIF(EpsonFiscalPrinter& epson);

}  // namespace quorbit
