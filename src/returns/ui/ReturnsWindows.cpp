/*
 * Adds one creator per returns window to the registry under its class name; each creator keeps a
 * pointer to the data module, which must outlive every window creation.
 */
#include "returns/ui/ReturnsWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "returns/ui/TFProDevoluciones.h"
#include "returns/ui/Tfnotasdecreditos.h"

namespace quorbit {

void RegisterReturnsWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProDevoluciones"),
                 [module](QWidget* parent) -> QWidget* { return new TFProDevoluciones(*module, parent); });
    registry.add(QStringLiteral("Tfnotasdecreditos"),
                 [module](QWidget* parent) -> QWidget* { return new Tfnotasdecreditos(*module, parent); });
}

}  // namespace quorbit
