#include "invoicing/ui/InvoicingWindows.h"

#include "invoicing/ui/TFProFacturas.h"
#include "invoicing/ui/TFProFacturasBatch.h"
#include "platform/ui/WindowRegistry.h"

namespace quorbit {

void RegisterInvoicingWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProFacturas"),
                 [module](QWidget* parent) -> QWidget* { return new TFProFacturas(*module, parent); });
    registry.add(QStringLiteral("TFProFacturasBatch"),
                 [module](QWidget* parent) -> QWidget* { return new TFProFacturasBatch(*module, parent); });
}

}  // namespace quorbit
