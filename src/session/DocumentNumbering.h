#pragma once

#include "platform/Database.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// Every counter is incremented and read back by one statement, inside the caller's
// transaction (or one of its own when none is open): the increment locks the row
// until that transaction ends, so no two workstations get the same number, and a
// rolled-back save gives its number back to the counter.
//
// These routines run inside the caller's transaction, so they show nothing: a
// refusal is thrown as a Refusal (the caller rolls back, then shows its text).

// Takes the next number of the document type at the current location
// (secuencia_documentos_loc.tdo_secuencia). Blank type: UserError "Tipo de documento
// no valido."; no counter row: Refusal "Secuencia de documento no encontrada.!"
// followed by the error "Secuencia de documento no encontrada." (the caller puts the
// focus back on the document-type field).
int TakeNextDocumentNumber(SessionContext ctx, const QString& documentType);

// Takes the next number of the document type at the current location that no
// invoice holds yet: a number already stored (typed by hand on an earlier invoice)
// is consumed and passed over. Refuses as TakeNextDocumentNumber does.
int TakeNextFreeInvoiceNumber(SessionContext ctx, const QString& documentType);

// The counter row of the document type at the location (blank: the current one).
// With take, the number is consumed first and the row returned holds it as
// tdo_secuencia. No row: Refusal "STOP!!! Secuencia de documento no encontrada en
// esta localidad".
Row AdvanceDocumentSequence(SessionContext ctx, const QString& documentType, const QString& location, bool take);

// Proposes the next number that no invoice of the type holds yet at the current
// location, without consuming it; numbers found in use are consumed for good. No
// counter row: UserError "Secuencia de documento no encontrada.".
int NextFreeInvoiceNumber(SessionContext ctx, const QString& documentType);

// Next value of a per-company counter of `secuencias` ("CRM" ...). A missing counter
// is created (its first value is 1) with create, otherwise refused with Refusal
// "Error buscando la secuencia: " + code.
int NextSequenceValue(SessionContext ctx, const QString& code, bool create);

// Next value of a global counter of `id` ("clienteid"); a missing counter is created
// and gives 1.
int NextIdValue(SessionContext ctx, const QString& campoid);

}  // namespace quorbit
