#pragma once

#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

class Notices;

// What a return or credit note needs to take its next e-NCF.
struct ReturnNcfRequest {
    QString location;      // where the document is saved (the current location)
    QString documentType;  // the return's or credit note's document type
    QString receiptType;   // its receipt type: the first three characters of its e-NCF field
    QString invoiceNcf;    // the referenced invoice's fiscal receipt number
};

// Takes the next free e-NCF of a return or credit note inside the caller's
// transaction (or one of its own): the next number of the document's sequence
// (AssignNextNcf, module "FAC", the reference being the invoice's receipt type), taken
// again while that number already stands in devoluciones_ventas.dev_ncf at a location
// that shares the current location's RNC (returns and credit notes share that
// column). A number found in use is consumed for good.
//
// Shows nothing: the sequence's warnings go into `notices` (each once); its refusals
// are thrown.
// When the document type or location issues no number, Refusal
// NoReturnNcfText() is thrown and nothing is written.
QString TakeNewReturnNcf(SessionContext ctx, Notices& notices, const ReturnNcfRequest& request);

// The refusal of a document that gets no e-NCF from its sequence settings.
QString NoReturnNcfText();

}  // namespace quorbit
