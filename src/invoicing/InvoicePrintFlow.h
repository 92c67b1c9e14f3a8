#pragma once

#include "ecf/EcfIssueValues.h"
#include "output/ReportLayout.h"
#include "output/ReprintAuthorisation.h"
#include "platform/Database.h"
#include "session/DataModule.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorbit {

// "Factura(F4)": prints a saved invoice. It refuses one that still needs an
// authorisation, posts a pending one whose document type posts at print time (in a
// transaction of its own), lets a printed one print again only for an administrator
// or with an authorised reprint request, issues its e-CF at an e-CF location and
// stops on a rejected one, then prints on the fiscal printer or through one of the
// layouts its document type chooses. The screen hands over what its controls hold;
// the windows, printers and layouts it needs are hooks, so that the flow runs and is
// tested without them.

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
};

// What the flow sets on the layouts before it runs one: captions, visibility and
// font styles by component name, the payment memo, the device, copies and page height.
struct InvoicePrintSettings {
    QMap<QString, QString> captions;
    QMap<QString, bool> visible;
    QMap<QString, QString> fontStyle;  // "bold", "bold underline", "underline", "" (none)
    QStringList paymentMemo;           // memfpaft
    bool toScreen = false;             // a preview instead of the printer
    int copies = 1;
    double pageHeightInches = 11;
    QString logoFile;                  // the location's logo when the type shows it
    QDate invoiceDate;
};

// What running a layout did: whether output reached a printer or a file (a preview
// that was only looked at did not print the invoice).
struct LayoutRun {
    bool printed = false;
};

// The windows, devices and later steps the flow calls.
struct InvoicePrintHooks {
    // Shows the reprint request frame filled for the document.
    std::function<void(const ReprintRequest&)> showReprintFrame;
    // The delivery notes of the invoice at its first print; false when they could not be made.
    std::function<bool()> generateDeliveryNotes;
    // Issues the e-CF; by default the e-CF issue of the invoice.
    std::function<void(EcfIssueValues&)> issueEcf;
    // Shows the rejection panel with the authority's message (and the strip that offers
    // another e-NCF when `offerNewNumber`).
    std::function<void(const QString& message, bool offerNewNumber)> showRejection;
    // Prints the fiscal receipt on the printer of `model`; false when it was not printed.
    std::function<bool(const QString& model)> printFiscal;
    // Runs a layout ("ppReport1", "ppReport10", "ppReport11", "rPuntoVenta",
    // "formato0001", "formato0004") with the settings.
    std::function<LayoutRun(const QString& layout, const InvoicePrintSettings& settings)> runLayout;
    // E-mails the invoice as PDF; true when it was sent.
    std::function<bool()> sendNotification;
    // Opens the delivery-note printing window for the invoice.
    std::function<void(const QString& documentType, qint64 number)> openDeliveryNotes;
};

enum class InvoicePrintEnd {
    Stopped,          // a refusal was shown
    ReprintRequested, // the reprint frame was shown
    Rejected,         // the rejection panel was shown
    Fiscal,           // the fiscal printer printed (or had nothing to print)
    Printed,          // a layout ran
};

struct InvoicePrintResult {
    InvoicePrintEnd end = InvoicePrintEnd::Stopped;
    bool posted = false;          // the invoice was posted by this run (the screen disables "Grabar")
    QStringList layouts;          // the layouts run, in order
    bool markedPrinted = false;
    EcfIssueValues ecf;           // what the e-CF issue of this run loaded and learnt
};

// The print flow. Must be called with no transaction open: it refuses otherwise (a
// transaction left open is never committed on someone else's behalf).
InvoicePrintResult btnImprimirClick(Tfdatamodulo& dm, const InvoicePrintRequest& request,
                                    const InvoicePrintHooks& hooks);

// Sets the flow's captions, visibility (of components and bands) and font styles on
// a layout, for the names the layout has; other names belong to other layouts.
void ApplyPrintSettings(ReportLayout& layout, const InvoicePrintSettings& settings);

// The customer's open balance by age at the invoice's date, as the customer formats
// print it: captions lblfactura, lbl30dias, lbl60dias, lbl90dias, lbl120dias,
// lblmas120dias, lblBalance ("###,###,##0.00").
QMap<QString, QString> CustomerBalanceByAge(SessionContext ctx, const QString& customer, const QDate& invoiceDate,
                                            const QString& documentType, qint64 number, const QString& invoiceState,
                                            Money gross);

}  // namespace quorbit
