/*
 * Hooks the screen's load and import events to the rules that fill its header and grid state. Each
 * of the four load hooks applies its own rule first and then runs the shared closing step, which
 * copies the header into the grid. The hooks share ownership of both states but hold the data
 * module by plain pointer, so it must outlive the policy.
 */
#include "variants/ui/InterestTransparentLoading.h"

#include "session/DataModule.h"
#include "variants/InterestTransparentLoad.h"

namespace quorbit {

void AddInterestTransparentLoading(InvoiceScreenPolicy& policy, Tfdatamodulo& dm,
                                   std::shared_ptr<InterestTransparentHeader> header,
                                   std::shared_ptr<InterestTransparentGridState> grid,
                                   std::function<void()> headerToGrid)
{
    Tfdatamodulo* module = &dm;
    // The grid reads the header as the hook left it; lines priced with the header's
    // terms count as priced with exactly what the grid now reads.
    const auto then = [grid, headerToGrid] {
        // The copy must come first, since terms() is read from the grid. An empty pricedTerms
        // stays empty: lines not yet priced are not marked as priced.
        headerToGrid();
        if (grid->pricedTerms)
            grid->pricedTerms = grid->terms();
    };
    policy.invoiceLoaded = [module, header, grid, then](SaleDocument& doc) {
        ApplyInterestTransparentInvoiceLoad(module->context(), doc, *header, *grid);
        then();
    };
    policy.referenceImported = [module, header, grid, then](SaleDocument& doc, const ReferenceDocument& ref) {
        ApplyInterestTransparentReference(module->context(), ref, doc, *header, *grid);
        then();
    };
    // Merging takes no header, yet the closing step still brings the grid in line with it.
    policy.preInvoicesMerged = [module, grid, then](SaleDocument& doc) {
        ApplyInterestTransparentMergedPreInvoices(module->context(), doc, *grid);
        then();
    };
    policy.creditApplicationImported = [module, header, grid, then](SaleDocument& doc) {
        ApplyInterestTransparentCreditApplication(module->context(), doc, *header, *grid);
        then();
    };
    policy.importEndsInGrid = true;
    policy.recalculatesCreditApplication = false;
    policy.advancesChecks = [header](const SaleDocument& doc) { CheckInterestTransparentAdvancesMayOpen(doc, *header); };
    policy.advancesIgnoreCustomerCase = true;
}

}  // namespace quorbit
