#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace quorbit {

class Prompt;
struct PosFormState;

// The system's printers as the point of sale uses them: the default printer's name
// and raw bytes handed to a named printer's print queue. Tests put a double in its
// place.
class SystemPrinters {
public:
    virtual ~SystemPrinters() = default;
    // The default printer's name; empty when the system has none. Throws UserError
    // with the system's text when the name cannot be read.
    virtual QString defaultPrinterName() = 0;
    // Hands the bytes unchanged (no driver formatting) to the printer's queue. Throws
    // UserError naming the printer when the queue refuses them.
    virtual void sendRaw(const QString& printer, const QByteArray& bytes) = 0;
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

// Writes bytes to the ticket port: a printer name taken from the default printer
// goes through its print queue; a configured port is a device path or a file
// (TicketDevicePath), as every ticket of the program. Failures throw UserError
// naming the port.
void WriteTicketPort(const PosFormState& state, SystemPrinters& printers, const QByteArray& bytes);

// The drawer kick (CashDrawerKick) on the ticket port, as WriteTicketPort writes.
void OpenPosCashDrawer(const PosFormState& state, SystemPrinters& printers);

}  // namespace quorbit
