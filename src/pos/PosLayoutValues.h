#pragma once

#include "output/LetterInvoiceLayouts.h"
#include "pos/PosSale.h"
#include "session/SessionContext.h"

namespace quorbit {

// What the point of sale's layouts print from the window rather than from the saved
// sale: the name in the customer box, the walk-in customer's data, and the display
// parameters of the company (the quantity and pieces captions, whether quantities are
// broken down by unit), with the session's location indicator.
LetterScreenValues PosLayoutValues(SessionContext ctx, const PosHeader& header, const PosFormState& form);

}  // namespace quorbit
