#pragma once

#include "pos/PosAmounts.h"
#include "session/SessionContext.h"

namespace quorbit {

// The tax rules of the sale on screen.
PosTaxRules PosTaxRulesOf(const Session& session, const PosSale& sale, const PosFormState& state);

// Recomputes the whole sale ("Recalcular"): when the document type affects stock
// and stock is controlled, each row's cost and the articles short of stock
// (state.shortStockArticles); the global discount on every row that allows one;
// every line's amounts and the totals (the row and item counts stay as they
// were). Returns the messages to show afterwards. Writes nothing.
QStringList Recalcular(SessionContext ctx, PosSale& sale, PosFormState& state);

}  // namespace quorbit
