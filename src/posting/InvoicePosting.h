#pragma once

#include "posting/InvoicePostingSteps.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// Posts a saved, pending ('P') invoice of the current company and location: moves
// its goods out of stock (inventory transaction), books its receivables and
// installments, settles down payments and advances, records the bank transactions
// of its payments and marks the invoice, its lines and its accounting lines 'A'.
//
// Runs inside the caller's open transaction and neither begins nor commits one;
// without an open transaction it refuses before reading anything. Shows nothing:
// every refusal is thrown (Refusal, shown by the caller after its rollback;
// UserError for "No se puede actualizar el registro porque no fue encontrado" and
// other failures) and the caller's rollback undoes what was written.
void PostInvoice(SessionContext ctx, const QString& documentType, qint64 number);

// The inventory transaction of the invoice (transacciones_inv and its lines) and
// the stock it moves; only when the type moves stock and the invoice was not made
// from a document that moved it already (pc.moveStock). Its costs are in the
// company's currency: those of the invoice, kept in the invoice's currency, are
// converted back by the invoice's rate. What authorised pre-invoices merged into
// the invoice took out already does not move again; what they took beyond what the
// invoice sells comes back in as lines of negative quantity at the cost it left at.
void PostInventoryTransaction(SessionContext ctx, const PostingContext& pc);

}  // namespace quorbit
