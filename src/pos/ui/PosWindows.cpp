/*
 * Gives the registry two factories, each of which builds its window when called, with the shared
 * data module and the parent it is handed.
 */
#include "pos/ui/PosWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/Tffondopuntoventa.h"

namespace quorbit {

void RegisterPointOfSaleWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factories keep this address, so the module has to outlive them.
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProPuntoVenta"), [module](QWidget* parent) -> QWidget* {
        auto* w = new TFProPuntoVenta(*module, parent);
        // One sale window at a time, released when it closes.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    registry.add(QStringLiteral("Tffondopuntoventa"),
                 [module](QWidget* parent) -> QWidget* { return new Tffondopuntoventa(*module, parent); });
}

}  // namespace quorbit
