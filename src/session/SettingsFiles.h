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

// Reads the file; without it (or when it cannot be read) the ticket port is "LPT1".
PointOfSalePorts ReadPointOfSalePorts(const QString& settingsFolder);

// First line of "pagarenotarialconfig.txt" as a whole number; 13 without the file.
int ReadPromissoryNoteNumber(const QString& settingsFolder);

// The presence of "cambiarprecio.txt" allows price changes where it is consulted.
bool PriceChangeAllowed(const QString& settingsFolder);

}  // namespace quorbit
