/*
 * Fills the save and payment-dialog hooks of an invoice screen policy with this variant's own.
 */
#include "variants/ui/TransportVehicleSaving.h"

#include "sales/PaymentTerms.h"
#include "sales/ui/TFDesgloseFormasPagosMTR.h"
#include "variants/TransportVehicleSave.h"

namespace quorbit {

void AddTransportVehicleSave(InvoiceScreenPolicy& policy, std::function<QString()> vehicleCode)
{
    policy.save = TransportVehicleSavePolicy(std::move(vehicleCode));
    policy.paymentDialog = [](Tfdatamodulo& dm, const SaleDocument& doc, const InvoiceTotals& totals,
                              QWidget* parent) {
        // The dialog gets the net total and the document's payment terms, not the document itself.
        return TFDesgloseFormasPagosMTR::Run(dm, PaymentTermsOf(doc), totals.net, parent);
    };
}

}  // namespace quorbit
