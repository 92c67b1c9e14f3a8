#pragma once

#include "returns/ReturnDocument.h"
#include "session/SessionContext.h"

namespace quorbit {

// The checks "Grabar" runs on a sales return (or a credit note, through its kind)
// before anything is written, in the order the user meets them; each is a Refusal
// carrying the control or grid field to focus. The document type's own exit is run
// by the window before; the caller recomputes the lines and totals first
// (RecomputeReturn), as the save does again on its own.
//
// In order: the e-CF monitor's resend and replace modes save nothing; a return
// already printed or holding an e-CF status row is not rewritten; type, date,
// reference type and invoice, customer, concept, warehouse and drawer of a type that
// counts in the drawer; at least one line, none with a zero quantity; the net not
// more than the kind's tolerance (a cent) beyond what its refund receipt and the
// invoice's instalments hold now (SplitOfReturn; types affecting receivables), the
// invoice not returned in full already, the amount returned with this one not above
// the invoice's net, the net not below the down payment and advance its refund would
// give back (an invoice with a financing breakdown); each line within what the invoice
// still has to return, in the line's unit (for a kind that checks it).
void CheckReturnForSave(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc,
                        const ReturnState& state);

// The net not beyond what its refund receipt and the invoice's instalments hold now
// (SplitOfReturn), for a type affecting receivables: run inside the save's transaction
// once the customer's row is locked, so that a receipt, a note or another return of
// the same invoice saved meanwhile is counted. Refused with what they hold now.
void CheckReturnWithinBalanceNow(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc,
                                 const ReturnState& state);

// A saved document of the type and number that is still pending but was printed
// (dev_impresa 'S') or has an Ecf_Estados row is refused with the kind's printedText:
// its e-CF is out, and rewriting it would leave the tax authority with another
// document than the one stored. Nothing is refused for a number not saved.
void CheckStoredReturnUnissued(SessionContext ctx, const ReturnDocumentKind& kind, const QString& type, qint64 number);

// Every line within what the reference invoice still has to return of its article:
// sold less returned by posted returns less held by the invoice's other pending
// returns, all lines of one article together, each in its own unit converted to the
// unit of the invoice's line (unidades_medidas_conversion, through the article's unit).
void CheckReturnQuantities(SessionContext ctx, const ReturnDocument& doc);

}  // namespace quorbit
