#include "invoicing/ui/InvoiceScreenPolicy.h"

#include "sales/PaymentTerms.h"
#include "sales/ui/TFDesgloseFormasPagos.h"

namespace quorbit {

InvoiceScreenPolicy StandardInvoiceScreenPolicy()
{
    InvoiceScreenPolicy policy;
    policy.paymentDialog = [](Tfdatamodulo& dm, const SaleDocument& doc, const InvoiceTotals& totals, QWidget* parent) {
        return TFDesgloseFormasPagos::Run(dm, PaymentTermsOf(doc), totals.net, parent);
    };
    policy.financingDialog = [](Tfdatamodulo& dm, TFProFacturasDesglose::Accepted accepted, QWidget* parent) {
        return new TFProFacturasDesglose(dm, std::move(accepted), parent);
    };
    return policy;
}

}  // namespace quorbit
