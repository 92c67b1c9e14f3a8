/*
 * Hands one registry and one data module to the registration function of each screen library in
 * turn.
 */
#include "app/ScreenCatalogue.h"

#include "cash/ui/CashWindows.h"
#include "ecf/ui/TFConsultaEstadosECF_Estados.h"
#include "invoicing/ui/InvoicingWindows.h"
#include "output/ui/OutputWindows.h"
#include "pos/ui/PosWindows.h"
#include "preinvoices/ui/PreInvoiceWindows.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "returns/ui/ReturnsWindows.h"
#include "session/ui/ChildWindows.h"
#include "variants/ui/VariantWindows.h"

namespace quorbit {

// The start calls this once the data module is ready and before it creates the shared dialogs,
// which it asks the registry for by class name and passes over when it gets null.
void RegisterScreens(WindowRegistry& registry, Tfdatamodulo& dm)
{
    RegisterSessionWindows(registry, dm);
    RegisterEcfWindows(registry, dm);
    RegisterOutputWindows(registry, dm);
    RegisterCashWindows(registry, dm);
    RegisterInvoicingWindows(registry, dm);
    RegisterPointOfSaleWindows(registry, dm);
    RegisterReceivablesWindows(registry, dm);
    RegisterReturnsWindows(registry, dm);
    RegisterPreInvoiceWindows(registry, dm);
    RegisterVariantWindows(registry, dm);
}

}  // namespace quorbit
