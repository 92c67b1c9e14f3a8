#include "output/ui/OutputWindows.h"

#include "output/ui/TFproImprimirConduces.h"
#include "platform/ui/WindowRegistry.h"

namespace quorbit {

void RegisterOutputWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFproImprimirConduces"),
                 [module](QWidget* parent) -> QWidget* { return new TFproImprimirConduces(*module, parent); });
}

}  // namespace quorbit
