#pragma once

#include "pos/PosSale.h"
#include "session/SessionContext.h"

#include <QByteArray>

namespace quorbit {

// Sends bytes untouched to a printer through the system's print queue.
class RawPrintQueue {
public:
    virtual ~RawPrintQueue() = default;
    // Throws UserError naming the printer when the queue does not take them.
    virtual void sendRaw(const QString& printer, const QByteArray& bytes) = 0;
};

// The system's queue: "lp -d <printer> -o raw", the bytes on its input.
class SystemRawPrintQueue : public RawPrintQueue {
public:
    void sendRaw(const QString& printer, const QByteArray& bytes) override;
};

// Opens the cash drawer whatever the sale holds (a sale saved by F6 pays into it).
// The kick goes to the ticket port; a port that is the default printer's name goes
// raw through the print queue, never to a file of that name.
void KickPosCashDrawer(const PosFormState& state, RawPrintQueue& queue);

// Text for the ticket port: raw through the print queue when the port is the default
// printer's name, else written to the port's device.
void WritePosTicket(const PosFormState& state, RawPrintQueue& queue, const QByteArray& bytes);

// F4 on a sale shown for viewing only: its text-mode invoice on the ticket port. The
// sale is not marked printed. False (after "Transacción no encontrada.!") when the
// sale is not there.
bool PrintPosViewOnlyInvoice(SessionContext ctx, const PosFormState& state, RawPrintQueue& queue,
                             const QString& documentType, qint64 number);

// F12: opens the cash drawer (KickPosCashDrawer) only while the sale has no item.
// True when the kick was sent.
bool OpenPosCashDrawer(const PosSale& sale, const PosFormState& state, RawPrintQueue& queue);

}  // namespace quorbit
