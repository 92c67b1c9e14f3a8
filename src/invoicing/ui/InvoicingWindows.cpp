/*
 * Puts factories for the invoicing windows into the registry. The standard invoice screen takes
 * the same path as its variants, differing only in the policy maker handed over.
 */
#include "invoicing/ui/InvoicingWindows.h"

#include "invoicing/ui/InvoiceScreenPolicy.h"
#include "invoicing/ui/TFProFacturas.h"
#include "invoicing/ui/TFProFacturasBatch.h"
#include "platform/ui/WindowRegistry.h"

namespace quorbit {

void RegisterInvoicingWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    RegisterInvoiceScreen(registry, dm, QStringLiteral("TFProFacturas"), &StandardInvoiceScreenPolicy);
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProFacturasBatch"),
                 [module](QWidget* parent) -> QWidget* { return new TFProFacturasBatch(*module, parent); });
}

void RegisterInvoiceScreen(WindowRegistry& registry, Tfdatamodulo& dm, const QString& className,
                           std::function<InvoiceScreenPolicy()> policy)
{
    Tfdatamodulo* module = &dm;
    // The maker is kept, not its result, and is called at each opening, so each window gets its
    // own policy object.
    registry.add(className, [module, policy = std::move(policy)](QWidget* parent) -> QWidget* {
        return new TFProFacturas(*module, policy(), parent);
    });
}

}  // namespace quorbit
