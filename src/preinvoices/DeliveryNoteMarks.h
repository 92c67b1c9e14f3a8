#pragma once

#include "preinvoices/DeliveryNoteSearch.h"
#include "output/ReprintAuthorisation.h"
#include "session/SessionContext.h"

#include <QList>
#include <optional>

namespace quorbit {

// What the reprint control found for a search result.
struct DeliveryNoteReprintCheck {
    // The print may go on.
    bool allowed = true;
    // Not allowed: the request frame's values for the first printed note that has no
    // authorised, unused request of the current user (empty amount and cause).
    std::optional<ReprintRequest> missingRequest;
    // Allowed: the printed notes whose requests the marks use up (none for an
    // administrator or a first print).
    QList<DeliveryNoteKey> requestsToUse;
};

// The reprint control over every note of the result that was printed before. An
// administrator may print them again: one audit row "reimpresion" per printed note
// is written (in a transaction of its own) and the print goes on. Anyone else needs,
// for each printed note, an authorised request not yet used; the first note without
// one is answered with the frame's values and the print must not go on. Notes never
// printed need nothing.
DeliveryNoteReprintCheck CheckDeliveryNoteReprint(SessionContext ctx, const QList<DeliveryNoteLine>& lines);

// After the output reached a printer or the ticket device: marks every note printed
// (con_ind_impreso 'S'), uses up the requests the control found and, for a ticket,
// writes one audit row "impresion" per note, all in one transaction of its own. A
// transaction already open on the connection is refused (UserError) and left as it
// is. A failure rolls the marks back and throws Refusal "Proceso cancelado debido al
// siguiente mensaje: " followed by its text; the paper stays printed.
void MarkDeliveryNotesPrinted(SessionContext ctx, const QList<DeliveryNoteKey>& notes,
                              const QList<DeliveryNoteKey>& requestsToUse, bool logPrint);

}  // namespace quorbit
