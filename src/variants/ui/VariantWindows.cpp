#include "variants/ui/VariantWindows.h"

#include "invoicing/ui/InvoicingWindows.h"
#include "variants/ui/InterestTransparentScreenPolicy.h"

namespace quorbit {

void RegisterVariantWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    RegisterInvoiceScreen(registry, dm, QStringLiteral("TFProFacturasTI"),
                          [module] { return InterestTransparentScreenPolicy(*module); });
}

}  // namespace quorbit
