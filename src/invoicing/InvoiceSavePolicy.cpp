/*
 * Builds the standard policy from SavePolicy's member defaults, filling in only the check list.
 */
#include "invoicing/InvoiceSavePolicy.h"

#include "invoicing/InvoiceSaveChecks.h"

namespace quorbit {

SavePolicy StandardInvoiceSavePolicy()
{
    SavePolicy policy;
    policy.checks = StandardInvoiceSaveChecks();
    return policy;
}

}  // namespace quorbit
