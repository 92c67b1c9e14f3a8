#pragma once

#include <QString>

namespace quorbit {

// "puertopvta.txt" of the settings folder, one value a line: 1 ticket printer port,
// 2 and 3 not used here, 4 default number of copies, 5 fiscal printer id, 6 fiscal
// printer kind ("STAR", "DASCOM", otherwise Epson), 7 fiscal printer port, 8 the
// point of sale's window border switch. Missing lines leave their values empty.
struct PointOfSalePorts {
    bool fileFound = false;
    QString ticketPort = QStringLiteral("LPT1");
    QString copies = QStringLiteral("0");
    QString fiscalPrinterId;
    QString fiscalPrinterModel;
    QString fiscalPrinterPort;
    QString borderSwitch;
};

// Every reader here reads through ReadSettingsFile: a file that is there but is not
// a regular file, is too large or cannot be read throws UserError naming it, and the
// caller keeps the defaults (ticket port "LPT1", page height 13).

// Reads the file; without it the ticket port is "LPT1".
PointOfSalePorts ReadPointOfSalePorts(const QString& settingsFolder);

// Tallest promissory-note page taken from the file, in inches.
inline constexpr int kPromissoryNoteMaxHeight = 100;

// The promissory-note page height in inches: the first line of
// "pagarenotarialconfig.txt" when it is a whole number from 1 to
// kPromissoryNoteMaxHeight, written with digits only; otherwise (0, negative,
// decimals, text, no file) the caller's default: 13 for the invoice screens, 14 for
// the credit applications.
int ReadPromissoryNoteNumber(const QString& settingsFolder, int defaultHeight = 13);

// The presence of "cambiarprecio.txt" (a regular file) allows price changes where
// it is consulted.
bool PriceChangeAllowed(const QString& settingsFolder);

}  // namespace quorbit
