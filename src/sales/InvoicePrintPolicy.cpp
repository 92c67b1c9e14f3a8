/*
 * Each named constructor starts from the header's defaults, or from the standard set, and
 * overrides only what its screen does differently. A rule not assigned here keeps its default, so
 * changing a default in the header changes the sets that do not assign it. The sets are plain
 * values, and the screen captions and callbacks are left empty for the caller to fill before the
 * plan and the flow read them.
 */
#include "sales/InvoicePrintPolicy.h"

namespace quorbit {

InvoicePrintPolicy InvoicePrintPolicy::StandardInvoice(bool ecfReissueUnderWay)
{
    InvoicePrintPolicy policy;
    policy.opensDeliveryNoteWindow = !ecfReissueUnderWay;
    return policy;
}

InvoicePrintPolicy InvoicePrintPolicy::Reissue(bool ecfReissueUnderWay)
{
    InvoicePrintPolicy policy;
    policy.asksReprintAuthorisation = false;
    policy.makesDeliveryNotes = false;
    policy.ecfIssue = EcfIssue::Never;
    policy.stopsAtRejectedEcfFirst = true;
    policy.setsPaymentSubReports = false;
    policy.setsRollReceiptLogo = false;
    policy.rollReceiptOnceWithCopies = true;
    policy.olderCustomerFormat = true;
    policy.customerFormatNeedsLogo = true;
    policy.opensDeliveryNoteWindow = !ecfReissueUnderWay;
    return policy;
}

InvoicePrintPolicy InvoicePrintPolicy::PointOfSale(bool reprintFromPanel)
{
    InvoicePrintPolicy policy;
    policy.postingAtPrint = PostingAtPrint::TypeAuthoriseFlag;
    policy.downPaymentNeedsAuthorisation = false;
    // A print asked for by the panel drops the reprint control altogether, for administrators and
    // other users alike.
    policy.asksReprintAuthorisation = !reprintFromPanel;
    policy.makesDeliveryNotes = false;
    policy.ecfIssue = EcfIssue::AtFirstPrint;
    policy.offersNewEcfNumber = false;
    policy.kicksDrawer = true;
    policy.olderCustomerFormat = true;
    policy.buyerTaxIdOnReport10 = true;
    policy.unprintedReceiptStops = true;
    policy.opensDeliveryNoteWindow = false;
    return policy;
}

InvoicePrintPolicy InvoicePrintPolicy::InterestTransparent(bool ecfReissueUnderWay)
{
    // The delivery-note window rule comes from the standard set, so an override added there
    // reaches this set too.
    InvoicePrintPolicy policy = StandardInvoice(ecfReissueUnderWay);
    policy.stockRefusalNeedsStockControl = true;
    policy.relatedCustomerPriceExemption = false;
    policy.printsOnFiscalPrinter = false;
    policy.emailsInvoice = false;
    policy.olderCustomerFormat = true;
    policy.creditReport10FullPage = false;
    policy.copiesOnReport1Only = true;
    policy.logsPrint = true;
    return policy;
}

InvoicePrintPolicy InvoicePrintPolicy::TransportVehicle(bool ecfReissueUnderWay)
{
    InvoicePrintPolicy policy = StandardInvoice(ecfReissueUnderWay);
    policy.checksAuthorisationAtPrint = false;
    policy.downPaymentNeedsAuthorisation = false;
    // This only widens the reprint control, which stays on here through its default.
    policy.administratorsNeedReprintRequest = true;
    policy.vehicleFiscalReceipt = true;
    policy.emailsInvoice = false;
    policy.olderCustomerFormat = true;
    policy.creditReport10FullPage = false;
    policy.copiesOnReport1Only = true;
    return policy;
}

int TextTicketCopies(int copies)
{
    // Typing 2 gives 3 tickets, 0 gives 1 and -1 gives none.
    if (copies == 0)
        return 1;
    return copies > 0 ? copies + 1 : 0;
}

}  // namespace quorbit
