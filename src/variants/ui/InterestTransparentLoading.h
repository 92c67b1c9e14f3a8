#pragma once

#include "invoicing/ui/InvoiceScreenPolicy.h"
#include "variants/InterestTransparentGrid.h"
#include "variants/InterestTransparentHeader.h"

#include <functional>
#include <memory>

namespace quorbit {

class Tfdatamodulo;

// The interest-transparent screen's part of the load of a saved invoice, of the
// quotation, pre-invoice and credit-application imports and of "Anticipo", as hooks of
// its screen policy (variants/InterestTransparentLoad). `header` and `grid` are what
// the screen keeps beside the document; `headerToGrid` copies the header's values into
// the grid's state after a hook changed them.
void AddInterestTransparentLoading(InvoiceScreenPolicy& policy, Tfdatamodulo& dm,
                                   std::shared_ptr<InterestTransparentHeader> header,
                                   std::shared_ptr<InterestTransparentGridState> grid,
                                   std::function<void()> headerToGrid);

}  // namespace quorbit
