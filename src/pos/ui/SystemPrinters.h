#pragma once

#include "pos/PosCashDrawer.h"

#include <QString>
#include <memory>

namespace quorbit {

class Prompt;

// The system's printers as the point of sale uses them: the default printer's name
// and the print queue that takes raw bytes for a named printer. Tests put a double
// in its place.
class SystemPrinters : public RawPrintQueue {
public:
    // The default printer's name; empty when the system has none. Throws UserError
    // with the system's text when the name cannot be read.
    virtual QString defaultPrinterName() = 0;
};

// The printers of this computer: QPrinterInfo for the default printer; the print
// queue (the spooler on Windows, "lp -o raw" elsewhere) for raw bytes.
std::unique_ptr<SystemPrinters> MakeSystemPrinters();

// Makes the default printer the ticket port when the settings file gave none. A name
// that cannot be read is shown; no default printer shows "No hay printer por
// defecto" as an error and returns false, the port left as it was. A port named by
// the file stays the port. The port taken here is a printer name, and the form state
// says so (ticketPortIsPrinter); ticketPortMissing is left as the file made it.
bool GetDefaultPrinter(SystemPrinters& printers, Prompt& prompt, PosFormState& state);

}  // namespace quorbit
