#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/InvoicePricing.h"
#include "session/SessionContext.h"

namespace quorbit {

// The session library's assembled-article routines in the shape the pricing and
// totals rules take them: the cost of one assembled unit (company currency) and the
// check of its components' stock. The context must outlive the returned functions.
AssembledCost AssembledCostOf(SessionContext ctx);
AssemblyStockCheck AssemblyStockCheckOf(SessionContext ctx);

}  // namespace quorbit
