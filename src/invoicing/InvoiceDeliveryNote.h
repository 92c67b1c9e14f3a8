#pragma once

#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

namespace quorbit {

// The delivery note of an invoice at its first print, when the billing parameters
// ask for one (par_sf_conduce): one note of the delivery-note document type
// (par_tdo_codigo_conduces) that covers every line of the invoice in full. Each line
// with an article becomes one row of `conduces`, its item the line's position in the
// grid counted from 1, so a blank row in between leaves a gap in the items.
//
// It runs in a transaction of its own and refuses (UserError) to start inside one
// that is open. In it the invoice's row is locked before the note is looked for, so
// that two workstations printing the invoice at once make one note: the second finds
// the first one's note and writes nothing. True when the invoice has its note (made
// now or before). False when it could not be made: the transaction is rolled back
// (the note's number goes back to its counter), then the reason is shown ("STOP!!! No
// se puede generar el conduce debido al siguiente mensaje: " and why; a missing
// counter row is shown first on its own).
bool Generaconduce(SessionContext ctx, const SaleDocument& doc);

}  // namespace quorbit
