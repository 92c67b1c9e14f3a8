/*
 * Puts a factory for the report window in the registry; it captures the data module's address, so
 * `dm` must outlive every window made through it.
 */
#include "output/ui/OutputWindows.h"

#include "output/ui/TFRepFacturasComprobantesFiscales.h"
#include "platform/ui/WindowRegistry.h"

namespace quorbit {

void RegisterOutputWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFRepFacturasComprobantesFiscales"), [module](QWidget* parent) -> QWidget* {
        return new TFRepFacturasComprobantesFiscales(*module, parent);
    });
}

}  // namespace quorbit
