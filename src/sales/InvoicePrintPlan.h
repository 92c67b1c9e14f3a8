#pragma once

#include "output/InvoicePrintSettings.h"
#include "output/ReprintAuthorisation.h"
#include "sales/InvoicePrintPolicy.h"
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
// fonts each layout gets. What differs between the screens that print comes from
// their print policy (InvoicePrintPolicy.h). PrintInvoice (InvoicePrintFlow.h)
// carries the plan out.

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
    int copies = 0;                // editcopias, read as a count (TypedCount)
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
};

// How a printed invoice may print again.
enum class ReprintDecision {
    FirstPrint,         // not printed yet, or a policy that asks no reprint authorisation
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
    InvoicePrintPolicy policy;
    QString documentType;  // trimmed
    qint64 number = 0;

    // The checks' refusal, shown instead of anything else (empty: none).
    QString refusal;
    // An invoice whose e-CF was rejected, under a policy that stops at it first: the
    // panel is shown instead of anything else.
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
    // The layouts, in order, and the refusal shown in their place (empty: none); the
    // flow shows that refusal before anything is posted or issued.
    QList<PlannedLayout> layouts;
    QString layoutRefusal;
    // After the layouts: plain-text tickets written (the policy's printsTextTicket).
    int tickets = 0;
    // After the layouts: the delivery-note window for the invoice.
    bool openDeliveryNotes = false;
    // Before the roll receipt: the cash drawer is kicked.
    bool kickDrawer = false;
};

// Plans the print of the request's invoice (at the session's company and location)
// as the policy's screen prints it; writes nothing.
InvoicePrintPlan PlanInvoicePrint(SessionContext ctx, const InvoicePrintRequest& request,
                                  const InvoicePrintPolicy& policy);

// The refusal that the print of a sale of the request's document type would show in
// place of a layout (PlanInvoicePrint's layoutRefusal: the type's print model has no
// layout for a cash sale), read from the type alone, so that a screen whose save
// posts the sale refuses it before anything is written; empty when a layout, the
// fiscal printer or a ticket prints it.
QString SaleLayoutRefusal(SessionContext ctx, const InvoicePrintRequest& request, const InvoicePrintPolicy& policy);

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
