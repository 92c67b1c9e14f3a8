/*
 * Ties each report window's class name to a factory that builds the window under the parent given
 * at opening time.
 */
#include "preinvoices/ui/DeliveryNoteReportWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "preinvoices/ui/TFRepConduces.h"
#include "preinvoices/ui/TfReportefacturassinconduces.h"

namespace quorbit {

void RegisterDeliveryNoteReportWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factories run later and keep this pointer, so the data module must outlive them.
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFRepConduces"),
                 [module](QWidget* parent) -> QWidget* { return new TFRepConduces(*module, parent); });
    registry.add(QStringLiteral("TfReportefacturassinconduces"),
                 [module](QWidget* parent) -> QWidget* { return new TfReportefacturassinconduces(*module, parent); });
}

}  // namespace quorbit
