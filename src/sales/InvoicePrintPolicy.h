#pragma once

#include "session/SessionContext.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace quorbit {

struct InvoicePrintPlan;

// What a screen's print of a saved invoice does differently from another's: the plan
// (PlanInvoicePrint) and the flow (PrintInvoice) read these fields, never who the
// caller is. Each screen fills one with a named constructor; a screen that composes
// the sale pieces in its own way starts from the one closest to it and changes fields.
struct InvoicePrintPolicy {
    // Which of the document type's flags makes a pending invoice post at print time.
    enum class PostingAtPrint {
        TypePrintFlag,      // tdo_autorizar_imprimir
        TypeAuthoriseFlag,  // tdo_autorizar
    };
    // When the print issues the invoice's e-CF (at a location that issues them).
    enum class EcfIssue {
        UnlessSent,    // unless its state row says it was sent
        AtFirstPrint,  // at the invoice's first print only
        Never,         // the screen sends it by steps of its own
    };

    // --- Before printing
    PostingAtPrint postingAtPrint = PostingAtPrint::TypePrintFlag;
    // A pending invoice is refused when a line has no stock, a price below its minimum
    // or (below) a down payment still unpaid; without these checks it prints as it is.
    bool checksAuthorisationAtPrint = true;
    // A pending invoice with a down payment still unpaid (or its complement) needs an
    // authorisation before it prints, when the session asks for one.
    bool downPaymentNeedsAuthorisation = true;
    // A printed invoice prints again only for an administrator or with an authorised
    // reprint request; without it, it prints again with no control.
    bool asksReprintAuthorisation = true;
    // An administrator reprints with an authorised request like any other user.
    bool administratorsNeedReprintRequest = false;
    // The invoice's first print makes its delivery notes (when the session makes them
    // with the invoice).
    bool makesDeliveryNotes = true;
    EcfIssue ecfIssue = EcfIssue::UnlessSent;
    // An invoice whose e-CF the authority rejected stops the print before anything
    // else, whatever the location's e-CF flag.
    bool stopsAtRejectedEcfFirst = false;
    // The rejection panel may offer another e-NCF for a number already used.
    bool offersNewEcfNumber = true;
    // A line sold without stock refuses a pending invoice only while the session also
    // controls stock (otherwise allowing back orders is enough).
    bool stockRefusalNeedsStockControl = false;
    // A related customer's invoice prints with prices below the minimum.
    bool relatedCustomerPriceExemption = true;
    // A "FISCAL" location prints the receipt on its fiscal printer; without it the
    // layouts print whatever the location's print type says.
    bool printsOnFiscalPrinter = true;
    // The fiscal receipt is the transport-vehicle screen's (FiscalReceiptRequest::
    // transportVehicle: the company's RNC, DASCOM items at the price without tax),
    // and the roll receipt's issuer RNC (lblrnc2) is the company's too.
    bool vehicleFiscalReceipt = false;

    // --- The layouts
    // The payment sub-reports are shown for a cash type and hidden for a credit type;
    // otherwise they are left as the layouts have them.
    bool setsPaymentSubReports = true;
    // The roll receipt's logo band follows the document type's logo flag; otherwise it
    // is left as the layout has it.
    bool setsRollReceiptLogo = true;
    // The roll receipt prints once, with the copies, whatever the preview box says
    // (otherwise once per copy, and the preview goes to the cash or credit model).
    bool rollReceiptOnceWithCopies = false;
    // The cash drawer is kicked open before a roll receipt that goes to the printer.
    bool kicksDrawer = false;
    // Model "4" prints the older formato0004: the location's logo always, the balance
    // by age, NCF and seller in its own labels, the page footer on the first page of
    // an invoice of at most 23 lines, without the total captions and discount rows.
    bool olderCustomerFormat = false;
    // The older formato0004 is refused when the location's logo is missing.
    bool customerFormatNeedsLogo = false;
    // ppReport10 prints the buyer's RNC or cédula where the location's would go.
    bool buyerTaxIdOnReport10 = false;
    // A credit invoice of model "10" prints ppReport10 on a whole letter page whatever
    // the document type's print format (otherwise the half-letter format applies).
    bool creditReport10FullPage = true;
    // The copies go to the roll receipt and ppReport1 only; ppReport10 and ppReport11
    // print one copy.
    bool copiesOnReport1Only = false;

    // Captions the screen's own boxes give the layouts by component name (the
    // vehicle's plate and description), set after the plan's own.
    QMap<QString, QString> screenCaptions;
    // Writes one plain-text ticket of the plan's invoice on the ticket device (an
    // error of the device or of a look-up is thrown as UserError). When set, a
    // document of print format 'P' whose type's tdo_formato is not 'P' prints this
    // ticket once per copy (TextTicketCopies) instead of the roll receipt.
    std::function<void(SessionContext ctx, const InvoicePrintPlan& plan)> printsTextTicket;

    // --- After printing
    // A fiscal receipt that did not print stops the print (the sale stays on screen).
    bool unprintedReceiptStops = false;
    // Opens the delivery-note window after the print (when the session makes delivery
    // notes with the invoice).
    bool opensDeliveryNoteWindow = true;
    // Writes the audit row "impresion" with the mark that the invoice was printed.
    bool logsPrint = false;
    // E-mails the invoice after the layouts (when the screen gives a way to).
    bool emailsInvoice = true;

    // A check of the layouts the screen prints besides the plan's own, made before
    // anything is posted or issued (and not when the reprint request frame is shown
    // instead of printing): a text refuses the print with it.
    std::function<QString(SessionContext ctx, const InvoicePrintPlan& plan)> layoutCheck;
    // Steps run in order after a successful print (the layouts ran, or the fiscal
    // receipt printed): a contract, clearing the screen. The invoice is recorded and
    // marked printed by then; a step that fails reports its own failure.
    QList<std::function<void(SessionContext ctx, const InvoicePrintPlan& plan)>> afterPrint;

    // "Factura(F4)" of the invoice screen. `ecfReissueUnderWay`: the e-CF monitor's
    // re-send or re-number of the invoice is under way (the session's hand-over), so
    // the delivery-note window is not opened.
    static InvoicePrintPolicy StandardInvoice(bool ecfReissueUnderWay = false);
    // The re-issue screen's print: a rejected e-CF stops it at once, a printed invoice
    // prints again without the reprint control, no delivery notes are made and the
    // e-CF is never issued (the screen's own steps send it); the payment sub-reports
    // and the roll receipt's logo are left as they are, the roll receipt prints once
    // with the copies, and model "4" prints the older formato0004, refused without
    // the location's logo.
    static InvoicePrintPolicy Reissue(bool ecfReissueUnderWay);
    // The point of sale's print: posting at print time follows the type's
    // tdo_autorizar; the down-payment authorisation and the delivery notes do not
    // apply; the e-CF is issued at the sale's first print and a rejected one is shown
    // without the offer of another e-NCF; the roll receipt kicks the cash drawer
    // first; model "4" prints the older formato0004; a fiscal receipt that did not
    // print keeps the sale on screen. `reprintFromPanel`: the reprint panel asked for
    // the print, so no reprint request is needed.
    static InvoicePrintPolicy PointOfSale(bool reprintFromPanel);
    // The interest-transparent invoice screen's print: never on the fiscal printer and
    // never e-mailed; the stock refusal needs both back orders and stock control, the
    // price refusal has no related-customer exemption; the roll receipt and ppReport1
    // take the copies; a credit invoice of model "10" follows the half-letter format;
    // model "4" prints the older formato0004 (without asking for the logo); the print
    // writes the audit row "impresion". The contract and the clearing of the screen
    // are the screen's steps after a print (`afterPrint`).
    static InvoicePrintPolicy InterestTransparent(bool ecfReissueUnderWay);
    // The transport-vehicle invoice screen's print: no authorisation checks before
    // printing, every reprint (an administrator's too) needs an authorised request,
    // the fiscal receipt in the screen's form, no e-mail, the plain-text ticket once
    // per copy (the screen gives its writer, `printsTextTicket`), the roll receipt and
    // ppReport1 with the copies, model "4" the older formato0004.
    static InvoicePrintPolicy TransportVehicle(bool ecfReissueUnderWay);
};

// How many plain-text tickets the copies typed ask for: one for 0, else the copies plus
// one (none for a negative count).
int TextTicketCopies(int copies);

}  // namespace quorbit
