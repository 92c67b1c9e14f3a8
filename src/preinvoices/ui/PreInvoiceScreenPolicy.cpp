/*
 * Builds the two settings objects that make one pre-invoice window class behave as either of two
 * windows. Each function starts from the struct's defaults and sets what its window needs, so a
 * default changed in the header reaches both unless it is overridden here.
 */
#include "preinvoices/ui/PreInvoiceScreenPolicy.h"

#include "preinvoices/InterestTransparentPreInvoiceGrid.h"
#include "preinvoices/PreInvoiceGrid.h"

namespace quorbit {

PreInvoiceScreenPolicy StandardPreInvoiceScreenPolicy()
{
    PreInvoiceScreenPolicy policy;
    policy.objectName = QStringLiteral("TfproPrefacturas");
    policy.caption = QStringLiteral("Registro de Prefacturas.");
    policy.layout = &PreInvoiceItemGridLayout();
    policy.saveAndSecondCaption = QStringLiteral("Grabar e Imprimir");
    policy.printCaption = QStringLiteral("Imprimir");
    return policy;
}

PreInvoiceScreenPolicy InterestTransparentPreInvoiceScreenPolicy()
{
    PreInvoiceScreenPolicy policy;
    policy.objectName = QStringLiteral("TfproPrefacturasti");
    policy.caption = QStringLiteral("Registro de Prefacturas TI");
    policy.layout = &InterestTransparentPreInvoiceItemGridLayout();
    // The operator types the price before interest while the grid also shows the price with it, so
    // this setting and interestInPrices belong together.
    policy.typedPrice = LineField::PriceWithoutInterest;
    policy.interestInPrices = true;
    policy.fiscalReceiptType = false;
    policy.ticket = false;
    policy.saveAndSecondCaption = QStringLiteral("Grabar y Limpiar");
    policy.printCaption = QStringLiteral("Prefactura (F4)");
    policy.saveClears = false;
    policy.sellerSetsDocumentType = false;
    policy.customerOffersAndRelatedParty = false;
    policy.pickerLoadsChosen = true;
    policy.printsWithInterest = true;
    return policy;
}

}  // namespace quorbit
