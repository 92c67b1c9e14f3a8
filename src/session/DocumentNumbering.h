#pragma once

#include "platform/Database.h"

#include <QString>

namespace quorbit {

class Prompt;
class Tfdatamodulo;
struct Session;

// What the numbering routines use: the main connection, the session's company and
// location, and the prompt for their refusals. A workstation that has no data
// module at hand (a worker with a connection of its own) builds one directly.
struct NumberingContext {
    Database& db;
    const Session& session;
    Prompt& prompt;
};
NumberingContext NumberingOf(Tfdatamodulo& dm);

// Every counter is incremented first and read back afterwards, inside the caller's
// transaction (or one of its own when none is open): the increment locks the row
// until that transaction ends, so no two workstations get the same number, and a
// rolled-back save gives its number back to the counter.

// Takes the next number of the document type at the current location
// (secuencia_documentos_loc.tdo_secuencia). Blank type: UserError "Tipo de documento
// no valido."; no counter row: message "Secuencia de documento no encontrada.!" and
// UserError "Secuencia de documento no encontrada." (the caller puts the focus back
// on the document-type field).
int TakeNextDocumentNumber(NumberingContext ctx, const QString& documentType);
int TakeNextDocumentNumber(Tfdatamodulo& dm, const QString& documentType);

// The counter row of the document type at the location (blank: the current one).
// With take, the number is consumed first and the row returned holds it as
// tdo_secuencia. No row: "STOP!!! Secuencia de documento no encontrada en esta
// localidad" and SilentAbort.
Row AdvanceDocumentSequence(NumberingContext ctx, const QString& documentType, const QString& location, bool take);
Row AdvanceDocumentSequence(Tfdatamodulo& dm, const QString& documentType, const QString& location, bool take);

// Proposes the next number that no invoice of the type holds yet at the current
// location, without consuming it; numbers found in use are consumed for good.
int NextFreeInvoiceNumber(NumberingContext ctx, const QString& documentType);
int NextFreeInvoiceNumber(Tfdatamodulo& dm, const QString& documentType);

// Next value of a per-company counter of `secuencias` ("CRM" ...). A missing counter
// is created (its first value is 1) with create, otherwise refused with "Error
// buscando la secuencia: " + code and SilentAbort.
int NextSequenceValue(NumberingContext ctx, const QString& code, bool create);
int NextSequenceValue(Tfdatamodulo& dm, const QString& code, bool create);

// Next value of a global counter of `id` ("clienteid"); a missing counter is created
// and gives 1.
int NextIdValue(NumberingContext ctx, const QString& campoid);
int NextIdValue(Tfdatamodulo& dm, const QString& campoid);

}  // namespace quorbit
