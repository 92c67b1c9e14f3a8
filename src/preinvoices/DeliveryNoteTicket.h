#pragma once

#include "preinvoices/DeliveryNoteMarks.h"
#include "preinvoices/DeliveryNoteSearch.h"
#include "session/SessionContext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorbit {

// The 40-column delivery-note ticket for a roll printer: one ticket per note, each
// with its own header, lines and signature block.

// The text lines of one note's ticket (no line ends, no control sequences), from the
// note's lines in their order. The customer comes from the master (its lookup shows
// "Cliente no encontrado. Por favor verifique." when missing), replaced by the
// invoice's walk-in customer row when there is one; the seller's lookup shows its
// message too. A quantity wider than its column widens it.
QStringList DeliveryNoteTicketLines(SessionContext ctx, const QList<DeliveryNoteLine>& noteLines);

// The bytes of the tickets of every note of a search result, one after the other,
// each in Windows-1252 with CR LF line ends and ending with the cut and feed lines.
QByteArray DeliveryNoteTicketBytes(SessionContext ctx, const QList<DeliveryNoteLine>& lines);

// Prints the tickets of the result on the ticket device (TicketDevicePath resolves
// the configured port), then marks every note printed, uses up the requests and logs
// one "impresion" per note (MarkDeliveryNotesPrinted). A device that cannot be opened
// or written throws UserError before anything is marked.
void puntoventa(SessionContext ctx, const QString& ticketDevice, const QList<DeliveryNoteLine>& lines,
                const QList<DeliveryNoteKey>& requestsToUse);

}  // namespace quorbit
