#pragma once

#include "platform/Money.h"
#include "returns/ReturnLine.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// Takes the next number of a return's document type at the current location (the
// return's own number, or its refund receipt's): one statement increments
// secuencia_documentos_loc.tdo_secuencia and reads it back inside the caller's
// transaction, so two workstations never get the same number and a rolled-back save
// gives it back. No counter row: Refusal "Secuencia de documento no encontrada.".
int TakeReturnNumber(SessionContext ctx, const QString& documentType);

// What the invoice already had returned: the sum of dev_neto of the pending ('P') and
// posted ('A') returns and credit notes of the current company and location that
// refer to the invoice, whatever their document type; 0 when there are none.
Money ReturnedAmount(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber);

// The subtotal, tax and net of those same documents (each taken back to cents), but
// for the document `exceptType` / `exceptNumber`: the one being saved again.
ReturnTotals ReturnedTotals(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                            const QString& exceptType = {}, qint64 exceptNumber = 0);

}  // namespace quorbit
