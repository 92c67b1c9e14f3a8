/*
 * Recomputes a pre-invoice's payment plan in place, clearing the amounts and dates that no longer
 * apply before it derives the remainder and the instalment from what is left, and checks the
 * plan's initial parts against the header.
 */
#include "preinvoices/PreInvoicePaymentPlan.h"

#include "sales/InvoiceFinancing.h"

namespace quorbit {

bool GetTotalDesglose(FinancingBreakdown& plan, Money net, double balanceFactor)
{
    if (plan.instalments <= 0)
        plan.instalments = 1;
    if (net <= Money())
        return false;
    // The amounts the plan empties go first, so that the remainder is computed with
    // what the plan keeps.
    if (plan.initialPayment <= Money())
        plan.initialTopUp = Money();
    else
        plan.unpaidInitial = Money();
    // Tested after the top-up may just have been emptied, so a plan without an initial loses this
    // date too.
    if (plan.initialTopUp <= Money())
        plan.topUpDue = QDate();
    if (plan.unpaidInitial <= Money())
        plan.unpaidInitialDue = QDate();
    plan.remainder = FinancingRemainder(net, plan.initialPayment, Money(), plan.initialTopUp, plan.unpaidInitial);
    // With 800.00 left, a factor of 1.2 makes it 960.00, and the instalments are computed from
    // that.
    if (balanceFactor != 1)
        plan.remainder = plan.remainder.times(balanceFactor, Rounding::RoundTo2Decimals()).roundTo2Decimals();
    plan.instalmentAmount = InstalmentAmount(plan.remainder, plan.instalments);
    return true;
}

bool InitialBreakdownMatches(const FinancingBreakdown& plan, Money initialAmount)
{
    const Money parts = plan.initialPayment.roundTo2Decimals() + plan.initialTopUp.roundTo2Decimals() +
                        plan.unpaidInitial.roundTo2Decimals();
    return parts == initialAmount.roundTo2Decimals();
}

}  // namespace quorbit
