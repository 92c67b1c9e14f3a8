#pragma once

#include "ecf/EcfIssueValues.h"
#include "sales/InvoicePrintPlan.h"
#include "output/ReportLayout.h"
#include "output/ReprintAuthorisation.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorbit {

// "Factura(F4)": prints a saved invoice. It refuses one that still needs an
// authorisation, posts a pending one whose document type posts at print time (in a
// transaction of its own), lets a printed one print again only for an administrator
// or with an authorised reprint request, issues its e-CF at an e-CF location and
// stops on a rejected one, then prints on the fiscal printer or through one of the
// layouts its document type chooses. PlanInvoicePrint (InvoicePrintPlan.h) decides
// all that from the database, the request and the screen's print policy
// (InvoicePrintPolicy.h); PrintInvoice carries the plan out. The screen hands over
// what its controls hold; the windows, printers and layouts it needs are hooks, so
// that the flow runs and is tested without them.

// The windows, devices and later steps the flow calls.
struct InvoicePrintHooks {
    // Shows the reprint request frame filled for the document.
    std::function<void(const ReprintRequest&)> showReprintFrame;
    // The delivery notes of the invoice at its first print; false when they could not be made.
    std::function<bool()> generateDeliveryNotes;
    // Issues the e-CF; by default the e-CF issue of the invoice. True when the
    // attempt ended issued (signed, its state record written), as GenerareNCF says.
    std::function<bool(EcfIssueValues&)> issueEcf;
    // Shows the rejection panel with the authority's message (and the strip that offers
    // another e-NCF when `offerNewNumber`).
    std::function<void(const QString& message, bool offerNewNumber)> showRejection;
    // Prints the fiscal receipt on the printer of `model`; false when it was not printed.
    std::function<bool(const QString& model)> printFiscal;
    // Whether a printer can take the layouts that print on paper; unset: one can.
    std::function<bool()> printerAvailable;
    // Runs a layout ("ppReport1", "ppReport10", "ppReport11", "rPuntoVenta",
    // "formato0001", "formato0004") with the settings.
    std::function<LayoutRun(const QString& layout, const InvoicePrintSettings& settings)> runLayout;
    // E-mails the invoice as PDF; true when it was sent.
    std::function<bool()> sendNotification;
    // Opens the delivery-note printing window for the invoice.
    std::function<void(const QString& documentType, qint64 number)> openDeliveryNotes;
    // Kicks the cash drawer open before the roll receipt prints.
    std::function<void()> kickDrawer;
};

enum class InvoicePrintEnd {
    Stopped,          // a refusal was shown
    ReprintRequested, // the reprint frame was shown
    Rejected,         // the rejection panel was shown
    NotIssued,        // the e-CF issue signed nothing: nothing was output or marked
    Fiscal,           // the fiscal printer printed (or had nothing to print)
    Printed,          // a layout ran
};

// "FT/RC": the receipt follows the invoice's print unless the print ended in the
// fiscal branch or at the reprint request frame (a print that stopped with a message
// or printed a layout is followed by the receipt).
bool ReceiptFollowsPrint(InvoicePrintEnd end);

struct InvoicePrintResult {
    InvoicePrintEnd end = InvoicePrintEnd::Stopped;
    bool posted = false;          // the invoice was posted by this run (the screen disables "Grabar")
    QStringList layouts;          // the layouts run, in order
    bool markedPrinted = false;
    EcfIssueValues ecf;           // what the e-CF issue of this run loaded and learnt
};

// What a print that issues no e-CF itself (the re-issue screen's) says of an invoice
// at an e-CF location whose e-CF was never signed: it has no security code to print.
QString UnsignedEcfPrintText(const QString& documentType, qint64 number);

// Carries out the plan: shows its refusal or rejection, stops a print of the
// re-issue's policy at an e-CF location whose e-CF holds no signed document
// (UnsignedEcfPrintText), stops before anything is
// posted or issued when it has no layout to run (the plan's layout refusal or the
// policy's layout check) or when a layout is to print on paper and no printer can
// take it, posts a pending invoice that posts at print time (and plans again),
// applies the reprint decision, makes the delivery notes, issues the e-CF and stops
// on one that the attempt did not issue (the issue showed why; the document would
// print an e-NCF with no security code or stamp, and a sale not marked printed is
// issued again at its next print) or on a rejected one, then prints on the fiscal printer or runs the layouts, marks the
// invoice printed once output reached a printer or a file, e-mails it, opens the
// delivery-note window and runs the policy's steps after a print. An output that
// fails after that is shown as a failure that says the invoice was recorded; the
// result still says what was posted. Must be called
// with no transaction open: the plan refuses otherwise (a transaction left open is
// never committed on someone else's behalf).
InvoicePrintResult PrintInvoice(SessionContext ctx, InvoicePrintPlan plan, const InvoicePrintHooks& hooks);


}  // namespace quorbit
