#include "receivables/ui/ReceivablesWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/TFProTransacciones.h"

namespace quorbit {

void RegisterReceivablesWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProTransacciones"),
                 [module](QWidget* parent) -> QWidget* { return new TFProTransacciones(*module, parent); });
}

}  // namespace quorbit
