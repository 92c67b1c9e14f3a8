#include "receivables/ui/ReceivablesWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/TFProimpresionreciboscola.h"
#include "receivables/ui/TFdefClientes.h"
#include "receivables/ui/TfCambioDatosClientes.h"

namespace quorbit {

void RegisterReceivablesWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProTransacciones"),
                 [module](QWidget* parent) -> QWidget* { return new TFProTransacciones(*module, parent); });
    // The customer and change-request windows edit through the main window's navigator,
    // as the registry holds it when the window opens; the customer window opens the
    // credit application by class name.
    WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFdefClientes"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFdefClientes(*module, windows, windows->navigator(), parent);
    });
    registry.add(QStringLiteral("TfCambioDatosClientes"), [module, windows](QWidget* parent) -> QWidget* {
        return new TfCambioDatosClientes(*module, windows->navigator(), windows, parent);
    });
    registry.add(QStringLiteral("Tfaprobacionsolicitudcambiodatoscliente"), [module, windows](QWidget* parent) -> QWidget* {
        return new Tfaprobacionsolicitudcambiodatoscliente(*module, windows->navigator(), windows, parent);
    });
    registry.add(QStringLiteral("Tfanulacionsolicitudcambiodatoscliente"), [module, windows](QWidget* parent) -> QWidget* {
        return new Tfanulacionsolicitudcambiodatoscliente(*module, windows->navigator(), windows, parent);
    });
    // The cash desk's queue opens the receipt window by class name.
    registry.add(QStringLiteral("TFProimpresionreciboscola"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFProimpresionreciboscola(*module, windows, parent);
    });
}

}  // namespace quorbit
