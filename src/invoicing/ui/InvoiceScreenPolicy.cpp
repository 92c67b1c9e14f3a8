/*
 * Builds the standard policy and the button that edits the buyer of a cash sale. The standard
 * policy fills in only the two dialogs and leaves the other fields at their declared defaults.
 */
#include "invoicing/ui/InvoiceScreenPolicy.h"

#include "invoicing/ui/TFProFacturas.h"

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

InvoiceScreenPolicy::ScreenButton WalkInCustomerButton(Tfdatamodulo& dm, TFDatosCliente::Variant variant)
{
    Tfdatamodulo* module = &dm;
    return {QStringLiteral("btnDatosCliente"), QStringLiteral("Datos del Cliente"),
            [module, variant](TFProFacturas& screen) {
                WalkInCustomer current = screen.document().walkIn;
                current.name = screen.document().customerName;
                const std::optional<WalkInCustomer> typed = TFDatosCliente::Edit(*module, current, &screen, variant);
                // Nothing back from the dialog leaves the document as it was.
                if (!typed)
                    return;
                // runExitRule reads the boxes, applies the change and shows the document again.
                // Written straight into the document, the new name would be overwritten by the old
                // box text at the next read.
                screen.runExitRule([&typed](SaleDocument& doc, InvoiceHeaderView&) {
                    doc.walkIn = *typed;
                    doc.customerName = typed->name;
                    doc.clt_rnc = typed->idNumber;
                });
            }};
}

}  // namespace quorbit
