#pragma once

#include "output/FiscalPrinter.h"

#include <QString>
#include <memory>

namespace quorbit {

class Prompt;
struct Session;

// What an invoice screen keeps of its fiscal printer from its creation to its
// closing: whether the printer answered (FiscalPrinterReady), the printer id of line
// 5 of puertopvta.txt (FiscalPrinterId, the key of ultimo_nif and nif_factura), the
// kind and the opened printer object of that kind.
struct FiscalPrinterSetup {
    bool FiscalPrinterReady = false;
    QString FiscalPrinterId;
    FiscalPrinterKind kind = FiscalPrinterKind::Epson;
    std::shared_ptr<EpsonFiscalPrinter> epson;
    std::shared_ptr<VmaxFiscalPrinter> vmax;
    std::shared_ptr<DascomFiscalPrinter> dascom;
};

// The printer opening of an invoice screen's creation, after puertopvta.txt has been
// read into the session (FiscalPrinterModel, FiscalPrinterPort) and the screen's
// printer id. Only at a location whose print type, trimmed and in upper case, is
// "FISCAL": "STAR" opens the VMAX port 1 and closes it again at once (every VMAX
// print opens its own); "DASCOM" loads the library and opens its port
// (CargarDLLDascom); any other kind opens the Epson port with CommPort 0, BaudRate 3,
// ProtocolType 1, which stays open for the screen's lifetime. Elsewhere nothing is
// opened and the printer is not ready.
FiscalPrinterSetup OpenFiscalPrinter(const Session& session, Prompt& prompt, const QString& fiscalPrinterId,
                                     FiscalPrinterMaker& maker);

// Loads the DASCOM library and opens the session's FiscalPrinterPort on it; ready
// when the port opened. A port that did not open: "Puerto fiscal DASCOM NO
// ABIERTO!!!". A library or an "OpenFpctrl" that is missing: not ready, no message.
// A failure while loading or opening is shown and the screen goes on.
void CargarDLLDascom(FiscalPrinterSetup& setup, const Session& session, Prompt& prompt,
                     FiscalPrinterMaker& maker);

// The printer closing of the screen: closes the DASCOM port ("Puerto Fiscal DASCOM
// NO CERRADO" when it does not close) and releases the library; the Epson and VMAX
// ports are left as they are.
void CloseFiscalPrinter(FiscalPrinterSetup& setup, const Session& session, Prompt& prompt);

// The hidden test prints on the VMAX control, whatever the configured kind: a fixed
// sample fiscal receipt whose fiscal number is returned (the screen shows it in its
// concept field), and a fixed sample non-fiscal document. Answers are not looked at.
QString VmaxTestReceipt(VmaxFiscalPrinter& vmax, const QString& companyName, const QString& companyRnc);
void VmaxTestNonFiscalDocument(VmaxFiscalPrinter& vmax);

}  // namespace quorbit
