/*
 * Ties two window class names to factories, each call of which builds a new screen policy.
 */
#include "variants/ui/VariantWindows.h"

#include "invoicing/ui/InvoicingWindows.h"
#include "variants/ui/InterestTransparentScreenPolicy.h"
#include "variants/ui/TransportVehicleScreenPolicy.h"

namespace quorbit {

void RegisterVariantWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factories are kept past this call, so they hold a pointer to the module, which must
    // outlive them.
    Tfdatamodulo* module = &dm;
    RegisterInvoiceScreen(registry, dm, QStringLiteral("TFProFacturasTI"),
                          [module] { return InterestTransparentScreenPolicy(*module); });
    RegisterInvoiceScreen(registry, dm, QStringLiteral("TFProFacturasMTR"),
                          [module] { return TransportVehicleScreenPolicy(*module); });
}

}  // namespace quorbit
