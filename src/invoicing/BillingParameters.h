#pragma once

#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

namespace quorbit {

// Reads the billing parameters (parametros_fac of the current company) that the
// invoice screen keeps for its grid, its printout, its delivery notes and the e-CF
// issue, into the settings; the ITBIS-shown-apart switch, the interest percent, the
// billing margin and the discount-over-price switch are refreshed with them. Without
// a parameters row the settings keep their values.
void LoadBillingParameters(SessionContext ctx, InvoiceSettings& settings);

// The settings that come from outside the database when the screen opens: the
// company's send-at-once switch and the settings folder's promissory-note and point
// of sale files. A file that cannot be read keeps its defaults (13, "LPT1", "0").
void LoadScreenFiles(SessionContext ctx, InvoiceSettings& settings);

// The item grid is 164 pixels high when it shows the other price, the cost or the
// stock of the line being entered, 189 otherwise.
int ItemGridHeight(const InvoiceSettings& settings);

}  // namespace quorbit
