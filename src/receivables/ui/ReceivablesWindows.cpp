#include "receivables/ui/ReceivablesWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/TFdefClientes.h"

namespace quorbit {

void RegisterReceivablesWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProTransacciones"),
                 [module](QWidget* parent) -> QWidget* { return new TFProTransacciones(*module, parent); });
    // The customer window edits through the main window's navigator, as the registry
    // holds it when the window opens, and opens the credit application by class name.
    WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFdefClientes"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFdefClientes(*module, windows, windows->navigator(), parent);
    });
}

}  // namespace quorbit
