#include "cash/ui/CashWindows.h"

#include "cash/ui/TFAutorizacionReImpresionTransacciones.h"
#include "cash/ui/TFProAbrircaja.h"
#include "cash/ui/TFProDesembolsosCaja.h"
#include "platform/ui/WindowRegistry.h"

namespace quorbit {

void RegisterCashWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    registry.add(QStringLiteral("TFProAbrircaja"),
                 [module](QWidget* parent) -> QWidget* { return new TFProAbrircaja(*module, parent); });
    registry.add(QStringLiteral("TFAutorizacionReImpresionTransacciones"), [module](QWidget* parent) -> QWidget* {
        return new TFAutorizacionReImpresionTransacciones(*module, parent);
    });
    registry.add(QStringLiteral("TFProDesembolsosCaja"),
                 [module](QWidget* parent) -> QWidget* { return new TFProDesembolsosCaja(*module, parent); });
}

}  // namespace quorbit
