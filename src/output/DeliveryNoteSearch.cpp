/*
 * Decides ticket printing from a line's format code; the other functions return empty values
 * whatever they receive.
 */
#include "output/DeliveryNoteSearch.h"

#include "platform/Errors.h"

namespace quorbit {

// Outer blanks and case are ignored: " p " passes, while an empty code or "PP" does not.
bool DeliveryNoteLine::printsOnTicket() const { return tdo_formato_impresion.trimmed().toUpper() == QStringLiteral("P"); }

DeliveryNoteQuery BuildDeliveryNoteQuery(const Session&, const DeliveryNoteCriteria&) { return {}; }

QList<DeliveryNoteLine> SearchDeliveryNotes(SessionContext, const DeliveryNoteCriteria&) { return {}; }

QList<DeliveryNoteKey> DeliveryNotesOf(const QList<DeliveryNoteLine>&) { return {}; }

QList<DeliveryNoteLine> LinesOfDeliveryNote(const QList<DeliveryNoteLine>&, const DeliveryNoteKey&) { return {}; }

}  // namespace quorbit
