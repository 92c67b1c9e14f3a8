#pragma once

#include "platform/Money.h"
#include "sales/SaleDocument.h"

namespace quorbit {

// The payment plan of a pre-invoice recomputed ("Desglose de pago"), on the plan's
// initial, top-up, unpaid initial, their due dates and instalments:
//  - instalments of 0 or less become 1;
//  - with a net total of 0 or less nothing else changes (false);
//  - without an initial the top-up is emptied, with one the unpaid initial is; a
//    top-up of 0 or less empties its due date, an unpaid initial of 0 or less its own;
//  - then, with what is left: remainder := net - (top-up + initial + unpaid initial)
//    (FinancingRemainder) and the amount per instalment (InstalmentAmount).
// 1,000.00 with an initial of 200 in 4 instalments leaves 800.00, 200.00 each.
// `balanceFactor` multiplies what is left before it is spread over the instalments:
// a pre-invoice whose lines carry no interest though its plan does (external codes)
// finances the balance × (1 + percent / 100 × instalments).
bool GetTotalDesglose(FinancingBreakdown& plan, Money net, double balanceFactor = 1);

// Whether the plan's initial, top-up and unpaid initial add up to the initial amount
// of the header, compared in cents (10.10 + 20.20 + 69.70 is 100.00).
bool InitialBreakdownMatches(const FinancingBreakdown& plan, Money initialAmount);

}  // namespace quorbit
