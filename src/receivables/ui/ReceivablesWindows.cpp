#include "receivables/ui/ReceivablesWindows.h"

#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/TFConCuentasporCobrarAvanzada.h"
#include "receivables/ui/TFDefNotasClientes.h"
#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/TFconsultasolicitudcredito.h"
#include "receivables/ui/TFRepNotasClientes.h"
#include "receivables/ui/TFProreciboscola.h"
#include "receivables/ui/TFProimpresionreciboscola.h"
#include "receivables/ui/TFdefClientes.h"
#include "receivables/ui/TFdefsolicitudcredito.h"
#include "receivables/ui/TfCambioDatosClientes.h"
#include "receivables/ui/Tfproregistronotasdebitocredito.h"

namespace quorbit {

void RegisterReceivablesWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProTransacciones"),
                 [module](QWidget* parent) -> QWidget* { return new TFProTransacciones(*module, parent); });
    // The invoice screens' "Solicitudes" opens the credit-application query by class name.
    registry.add(QStringLiteral("TFconsultasolicitudcredito"),
                 [module](QWidget* parent) -> QWidget* { return new TFconsultasolicitudcredito(*module, parent); });
    registry.add(QStringLiteral("TFProreciboscola"),
                 [module](QWidget* parent) -> QWidget* { return new TFProreciboscola(*module, parent); });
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
    // The notes on account and the refund of a down payment; "Notas Activas" opens the
    // customer notes by class name.
    registry.add(QStringLiteral("Tfproregistronotasdebitocredito"), [module, windows](QWidget* parent) -> QWidget* {
        return new Tfproregistronotasdebitocredito(*module, windows, parent);
    });
    registry.add(QStringLiteral("Tfaprobacionsolicitudcambiodatoscliente"), [module, windows](QWidget* parent) -> QWidget* {
        return new Tfaprobacionsolicitudcambiodatoscliente(*module, windows->navigator(), windows, parent);
    });
    // The receivables inquiry opens the documents of its history by class name.
    registry.add(QStringLiteral("TFConCuentasporCobrarAvanzada"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFConCuentasporCobrarAvanzada(*module, windows, parent);
    });
    registry.add(QStringLiteral("Tfanulacionsolicitudcambiodatoscliente"), [module, windows](QWidget* parent) -> QWidget* {
        return new Tfanulacionsolicitudcambiodatoscliente(*module, windows->navigator(), windows, parent);
    });
    registry.add(QStringLiteral("TFdefsolicitudcredito"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFdefsolicitudcredito(*module, windows->navigator(), windows, parent);
    });
    registry.add(QStringLiteral("TFAprobacionsolicitudcredito"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFAprobacionsolicitudcredito(*module, windows->navigator(), windows, parent);
    });
    // The customer notes edit through the navigator too.
    registry.add(QStringLiteral("TFDefNotasClientes"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFDefNotasClientes(*module, windows->navigator(), parent);
    });
    registry.add(QStringLiteral("TFRepNotasClientes"),
                 [module](QWidget* parent) -> QWidget* { return new TFRepNotasClientes(*module, parent); });
    // The cash desk's queue opens the receipt window by class name.
    registry.add(QStringLiteral("TFProimpresionreciboscola"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFProimpresionreciboscola(*module, windows, parent);
    });
}

}  // namespace quorbit
