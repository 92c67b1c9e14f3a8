#pragma once

#include "output/InvoicePrintSettings.h"
#include "output/ReprintAuthorisation.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorbit {

// The first half of "Factura(F4)": what printing a saved invoice will do, read from
// the database and the request without printing, posting or issuing anything. The
// plan holds the refusals in the order the print meets them, the reprint decision,
// whether the fiscal printer or which layouts run, and the captions, visibility and
// fonts each layout gets. PrintInvoice (InvoicePrintFlow.h) carries it out.

// What the screen holds of the invoice to print.
struct InvoicePrintRequest {
    QString documentType;          // editTdo_codigo
    QString numberText;            // editfac_codigo
    QString documentDescription;   // editdocumento
    bool creditType = false;       // the type's tdo_afecta_cxc kept by the screen
    QString receiptType;           // editncf_codigo
    QString customerCode;
    QString customerName;
    QString typedRnc;              // editclt_rnc
    bool relatedCustomer = false;  // the customer group's cgr_indicador_relacionado
    QString sellerCode;
    QString sellerName;
    QString currency;
    QString dateText;              // editfac_fecha, dd/mm/yyyy
    QString copiesText;            // editcopias
    bool preview = false;          // chkVistaPrevia "V.P."
    bool lineWithoutStock = false; // a grid line marked without stock
    bool lineBelowMinimum = false; // a grid line priced below its minimum
    QString locationIssuesEcf;     // the location's par_loc_ecf as the screen keeps it
    QString sendEcfOnline;         // companias.gs_interfa
    bool fiscalPrinterReady = false;
    QString printType;             // the location's print type: "FISCAL" prints on the fiscal printer
    QString fiscalPrinterModel;    // the fiscal printer's model ("EPSON", "DASCOM", "STAR", ...)
    bool printPaymentForms = false;   // par_imprimir_fpaft
    QString groupByLine;              // par_agrupar_ft_linea
    QString customerTaxIdText;
    QString customerAddressText;
    QString customerDescriptionText;
    QString customerPhoneText;
    // The re-issue screen's print: a rejected e-CF stops it at once, a printed invoice
    // prints again without the reprint control, no delivery notes are made, and the
    // e-CF is never issued (the screen's own steps send it). Its payment sub-reports
    // and roll receipt logo are left as they are; a roll receipt prints once, with
    // the copies, whatever the preview box says; model "4" prints the screen's older
    // formato0004 (the location's logo always, the balance by age, NCF and seller in
    // its own labels, the page footer on the first page of an invoice of at most 23
    // lines), without the total captions and discount rows of the standard one.
    bool reissue = false;
    // The e-CF monitor's re-send or re-number of an invoice is under way (the screens
    // fill it from the hand-over): the delivery-note window is not opened after the print.
    bool ecfReissueMode = false;
    // The point of sale's print: posting at print time follows the type's
    // tdo_autorizar; the invoice screen's authorisation refusals and delivery notes do
    // not apply; the e-CF is issued at the sale's first print and a rejected one is
    // shown without the strip that offers another e-NCF; the roll receipt kicks the
    // cash drawer first unless it is previewed; model "4" prints the older formato0004
    // with the location's logo.
    bool pointOfSale = false;
    // The point of sale's reprint panel asked for the print: no reprint request is needed.
    bool reprintFromPanel = false;
};

// How a printed invoice may print again.
enum class ReprintDecision {
    FirstPrint,         // not printed yet, or the re-issue screen's print: no control
    Administrator,      // an administrator reprints it (audit row "reimpresion")
    AuthorisedRequest,  // an authorised reprint request is used up by this print
    RequestNeeded,      // the reprint request frame is shown instead of printing
};

// The rejection panel's content for an invoice whose e-CF the authority rejected.
struct EcfRejectionShown {
    QString message;
    bool offerNewNumber = false;  // the strip that offers another e-NCF
};

// One run of a layout ("ppReport1", "ppReport10", "ppReport11", "rPuntoVenta",
// "formato0001", "formato0004") with its settings.
struct PlannedLayout {
    QString layout;
    InvoicePrintSettings settings;
};

struct InvoicePrintPlan {
    InvoicePrintRequest request;
    QString documentType;  // trimmed
    qint64 number = 0;

    // The checks' refusal, shown instead of anything else (empty: none).
    QString refusal;
    // The re-issue print of an invoice whose e-CF was rejected: the panel is shown
    // instead of anything else.
    std::optional<EcfRejectionShown> rejection;

    Row invoice;         // the invoice with its type's, location's and company's columns
    int lineCount = 0;
    // A pending invoice whose type posts at print time: the print posts it first and
    // plans again, as the later steps see it posted.
    bool postFirst = false;
    bool printedBefore = false;
    ReprintDecision reprint = ReprintDecision::FirstPrint;
    ReprintRequest reprintRequest;  // the frame's content when a request is needed
    bool makeDeliveryNotes = false; // the first print makes the invoice's delivery notes
    bool issueEcf = false;          // the e-CF is issued unless sent already
    int copies = 1;

    // The fiscal printer prints the receipt and nothing else.
    bool fiscal = false;
    bool fiscalWithoutAmount = false;  // a receipt of no amount is not printed
    // The layouts, in order, and the refusal shown in their place (empty: none).
    QList<PlannedLayout> layouts;
    QString layoutRefusal;
    // After the layouts: the delivery-note window for the invoice.
    bool openDeliveryNotes = false;
    // Before the roll receipt: the cash drawer is kicked.
    bool kickDrawer = false;
};

// Plans the print of the request's invoice (at the session's company and location);
// writes nothing.
InvoicePrintPlan PlanInvoicePrint(SessionContext ctx, const InvoicePrintRequest& request);

// The rejection panel's content when the authority rejected the invoice's e-CF
// (its Ecf_Estados row says "Rechazado"); another e-NCF is offered for a pending
// invoice whose message has the code 1209 (number already used).
std::optional<EcfRejectionShown> EcfRejectionOf(SessionContext ctx, const QString& documentType, qint64 number,
                                                const Row& invoice);

// The customer's open balance by age at the invoice's date, as the customer formats
// print it: captions lblfactura, lbl30dias, lbl60dias, lbl90dias, lbl120dias,
// lblmas120dias, lblBalance ("###,###,##0.00").
QMap<QString, QString> CustomerBalanceByAge(SessionContext ctx, const QString& customer, const QDate& invoiceDate,
                                            const QString& documentType, qint64 number, const QString& invoiceState,
                                            Money gross);

}  // namespace quorbit
