#pragma once

#include "output/PrintedDocumentNames.h"

#include "ecf/ReturnEcfIssue.h"
#include "output/FiscalPrinter.h"
#include "output/ReportDocument.h"
#include "returns/ReturnDocument.h"
#include "returns/ReturnPrintData.h"
#include "returns/ReturnPrintLayouts.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace quorbit {

// "Imprimir" of the returns and credit-note windows. In order: a document whose e-CF
// the tax authority rejected shows the rejection panel and stops; the document is read
// (qryDatos); a pending one whose type must be authorised before printing is refused;
// a pending one whose type posts at print is posted with its audit row
// "actualizacion" in one transaction; the first print issues its e-CF; then it goes
// to the fiscal printer of its kind at a "FISCAL" location whose printer answered, or
// to the report, which marks it printed; last, the audit row "impresion".
//
// Transactions: the print refuses to start inside one (work left open is not its to
// commit); posting and its audit row share one it begins and ends; the e-CF issue runs
// with none open; the printed mark and the audit row each take a short one of their
// own. Nothing is shown while one is open.

// What differs between the print of a return and of a credit note.
struct ReturnPrintKind {
    QString pendingRefusal;        // a pending document of a type to be authorised first
    QString affectedNcfPrefix;     // before the invoice's NCF in lblncfafectado
    ReturnReportKind report = ReturnReportKind::SalesReturn;
    CreditDocumentKind ecfKind = CreditDocumentKind::SalesReturn;
    PrintedDocumentKind printed;   // how the document is named: "Devolución DV-1"
};
// The print policy of a document kind (by its class: "NC" prints as a credit note).
const ReturnPrintKind& ReturnPrintKindOf(const ReturnDocumentKind& kind);

// What the window shows of the document to print, and its printer.
struct ReturnPrintRequest {
    QString documentType;        // editTdo_codigo
    QString numberText;          // editdev_codigo
    QString customerName;        // editcliente (the walk-in name included)
    QString invoiceNcf;          // editfac_ncf
    // editcaj_codigo: the drawer the user typed, which a type outside the drawer does
    // not store on the header although its save asks for it.
    QString drawer;
    // The e-CF issue of the first print: the location's flag and the shown values.
    ReturnEcfRequest ecf;
    // False for the print that follows the e-CF monitor's re-send and re-number
    // buttons, which have just issued the document themselves.
    bool issueEcf = true;
    bool fiscalPrinterReady = false;  // the fiscal printer answered when the window was made
    QString printType;                // the location's print type ("FISCAL")
    QString fiscalPrinterModel;       // "DASCOM", "STAR", anything else: Epson
    QDateTime printedAt;              // the print's date and time; invalid: now
};

// What a fiscal output did with the document: its fiscal credit note (or, on a
// printer that prints one, its non-fiscal copy) went out; or the document had its
// fiscal credit note already and the report is to print instead.
enum class ReturnFiscalEnd { Printed, ReportInstead };

// The fiscal-printer receipt of a return or credit note on one printer kind.
class ReturnFiscalOutput {
public:
    virtual ~ReturnFiscalOutput() = default;
    virtual ReturnFiscalEnd print(SessionContext ctx, const ReturnPrintData& data,
                                  const ReturnPrintRequest& request) = 0;
};

// What only the window does.
struct ReturnPrintHooks {
    // Shows the rejection panel with the authority's message.
    std::function<void(const QString& message)> showRejection;
    // Issues the e-CF (no transaction open); unset: generareNCFDV. True when it ended
    // issued and recorded.
    std::function<bool(SessionContext, const ReturnEcfRequest&)> issueEcf;
    // The fiscal output of a printer kind (PuntoVenta_if for Epson, puntoventa_ifstar
    // for VMAX, PuntoVenta_ifdascom for DASCOM); null or unset: that output is not
    // there, and the report prints as for a printer that did not answer.
    std::function<ReturnFiscalOutput*(FiscalPrinterKind)> fiscalOutput;
    // Shows the report (preview first) and prints it from there.
    std::function<void(const ReportDocument&)> outputReport;
};

enum class ReturnPrintEnd {
    Rejected,   // the rejection panel was shown
    NotIssued,  // the e-CF issue ended without sending: nothing output or marked
    NotPrinted, // posted by this print, then its output failed (and said so)
    Fiscal,     // the fiscal printer's output ran
    Printed,    // the report was output
};

struct ReturnPrintResult {
    ReturnPrintEnd end = ReturnPrintEnd::Rejected;
    bool posted = false;         // this print posted the document
    bool issued = false;         // this print issued the e-CF
    bool markedPrinted = false;  // dev_impresa set by this print
    FiscalPrinterKind fiscalKind = FiscalPrinterKind::Epson;
    ReportDocument report;       // the report output (empty after a fiscal output)
};

// The print of the document of the current company and location. Refusals are thrown
// as Refusal ("No se encontraron registros. Verifique!", the kind's pending refusal,
// one for a transaction open) and errors of posting pass on after its rollback. Once
// this print has posted the document, an output that fails or an e-CF that was not
// sent is shown as a failure that says the document was recorded ("La devolución
// DV-1 fue registrada, pero no se pudo imprimir: " and why), and the result says what
// was posted.
ReturnPrintResult PrintReturn(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnPrintRequest& request,
                              const ReturnPrintHooks& hooks);

// The drawer a fiscal output prints: the window's, or the stored header's when the
// window gave none.
QString ReturnPrintedDrawer(const ReturnPrintRequest& request, const ReturnPrintData& data);

// The fiscal printer chosen for a request: true and its kind when the printer
// answered and the location's print type, trimmed and upper-cased, is "FISCAL".
bool PrintsOnFiscalPrinter(const ReturnPrintRequest& request, FiscalPrinterKind& kind);

// The refusal of a print, or of a fiscal output, asked for while a transaction is
// open: nothing may go to a printer before the work in course ends.
QString PrintInOpenTransactionMessage();

// Why a document posted by its print was not printed when its e-CF did not reach the
// tax authority.
QString NotIssuedText();

}  // namespace quorbit
