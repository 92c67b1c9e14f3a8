/*
 * Fills the window registry with one factory for each cash window, stored under the window's class
 * name as text. Registering builds nothing: a window is created when its factory is run, with the
 * parent widget given at that moment. Two of the shift reports also receive the registry itself.
 */
#include "cash/ui/CashWindows.h"

#include "cash/ui/TFAutorizacionReImpresionTransacciones.h"
#include "cash/ui/TFProAbrircaja.h"
#include "cash/ui/TFProCerrarcaja.h"
#include "cash/ui/TFProDesembolsosCaja.h"
#include "cash/ui/TFRepCuadreCajaTipoDocumento.h"
#include "cash/ui/TFRepCuadreCajaTurno.h"
#include "cash/ui/TFRepCuadreCajaTurno2.h"
#include "platform/ui/WindowRegistry.h"

namespace quorbit {

void RegisterCashWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factories keep this pointer rather than a copy, so the data module must outlive any use
    // of them.
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProAbrircaja"),
                 [module](QWidget* parent) -> QWidget* { return new TFProAbrircaja(*module, parent); });
    registry.add(QStringLiteral("TFAutorizacionReImpresionTransacciones"), [module](QWidget* parent) -> QWidget* {
        return new TFAutorizacionReImpresionTransacciones(*module, parent);
    });
    registry.add(QStringLiteral("TFProCerrarcaja"),
                 [module](QWidget* parent) -> QWidget* { return new TFProCerrarcaja(*module, parent); });
    // Read-only access for the two reports that take the registry. The pointer stays inside the
    // registry's own factories, so the registry must not move to another address after this call.
    const WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFRepCuadreCajaTurno2"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFRepCuadreCajaTurno2(*module, *windows, parent);
    });
    registry.add(QStringLiteral("TFProDesembolsosCaja"),
                 [module](QWidget* parent) -> QWidget* { return new TFProDesembolsosCaja(*module, parent); });
    registry.add(QStringLiteral("TFRepCuadreCajaTurno"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFRepCuadreCajaTurno(*module, *windows, parent);
    });
    registry.add(QStringLiteral("TFRepCuadreCajaTipoDocumento"), [module](QWidget* parent) -> QWidget* {
        return new TFRepCuadreCajaTipoDocumento(*module, parent);
    });
}

}  // namespace quorbit
