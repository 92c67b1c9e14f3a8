#include "returns/ui/ReturnsWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "returns/ui/TFProDevoluciones.h"

namespace quorbit {

void RegisterReturnsWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProDevoluciones"),
                 [module](QWidget* parent) -> QWidget* { return new TFProDevoluciones(*module, parent); });
}

}  // namespace quorbit
