/*
 * Registers the pre-invoice and delivery-note windows under their class names, with factories that
 * build a window when it is asked for. Two are added here directly and the rest through their own
 * register functions.
 */
#include "preinvoices/ui/PreInvoiceWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "preinvoices/ui/DeliveryNoteReportWindows.h"
#include "preinvoices/ui/TFFacProCotizaciones.h"
#include "preinvoices/ui/TFproGeneracionConduces.h"
#include "preinvoices/ui/TFproGeneracionFacturas.h"
#include "preinvoices/ui/TFproImprimirConduces.h"
#include "preinvoices/ui/TfproPrefacturas.h"

namespace quorbit {

void RegisterPreInvoiceWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factories run after this function has returned, so they keep copies of these pointers;
    // the data module must outlive them.
    Tfdatamodulo* module = &dm;
    const WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFproGeneracionConduces"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFproGeneracionConduces(*module, *windows, parent);
    });
    registry.add(QStringLiteral("TFproImprimirConduces"),
                 [module](QWidget* parent) -> QWidget* { return new TFproImprimirConduces(*module, parent); });
    RegisterDeliveryNoteReportWindows(registry, dm);
    RegisterQuotationWindow(registry, dm);
    RegisterPreInvoiceWindow(registry, dm);
    RegisterInvoiceGenerationWindow(registry, dm);
}

}  // namespace quorbit
