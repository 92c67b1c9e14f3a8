#pragma once

#include "output/ReportDocument.h"
#include "output/ReprintAuthorisation.h"
#include "session/SessionContext.h"
#include "session/Settings.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace quorbit {

// "Imprimir" of the receipt window. A pending receipt is posted first, in a
// transaction of its own; then the receipt prints: classes FT, RE and OI on the
// summary report ("ppReport2", shown on screen), every other class on the detailed
// report ("ppReport1") or, for a type whose print format is 'P', as the text receipt
// on the ticket port. The first print marks it printed; a printed one prints again
// for an administrator, or with the user's authorised reprint request, and otherwise
// the reprint-request frame is shown. A PDF of what was printed is e-mailed to a
// customer who takes notifications; after an income receipt a met sales agreement
// is offered for closing with a credit note. Then the window is emptied.

// The print options of the window and the receivable parameters it keeps.
struct ReceiptPrintOptions {
    bool preview = false;              // "Vista previa"
    bool printTotalBalance = true;     // "Imprimir Balance total"
    bool printInvoiceBalance = false;  // "Imprimir balance FT"
    bool presentLateFee = false;       // the detailed report shows the pending late fee
    bool agreementFollowUp = false;    // a met sales agreement is offered for closing
    // Where "puertopvta.txt" names the ticket port (its first line); empty: the
    // program's fixed folder.
    QString portsFolder;
    // The workstation's date and time printed on the receipt; null: the clock's.
    QDateTime printedAt;
    // The receipt is only shown (handed over to be looked at): a pending one is not
    // printed, as its first print would post it; a posted one prints as usual.
    bool viewOnly = false;
};

// What only the window can do.
struct ReceiptPrintHooks {
    // Shows the reprint-request frame filled for the receipt.
    std::function<void(const ReprintRequest&)> showReprintFrame;
    // Prints the report on the printer (toPrinter) or shows it in the preview,
    // maximised. True when it reached a printer: printing from the preview counts.
    std::function<bool(const ReportDocument&, bool toPrinter)> outputReport;
    // Whether a printer can take a report that prints on paper; unset: one can. Asked
    // before the receipt is posted.
    std::function<bool()> printerAvailable;
    // Writes a report as a PDF file; unset: WriteReportPdf.
    std::function<void(const ReportDocument&, const QString& path)> writePdf;
    // Empties the window as "Limpiar" does.
    std::function<void()> clearWindow;
};

enum class ReceiptPrintEnd {
    Refused,           // a refusal was shown (no printer for a receipt due on paper among them); nothing changed
    NotPosted,         // the posting failed or over-applied: shown, rolled back, nothing printed
    ReprintRequested,  // the reprint-request frame was shown; nothing printed
    OutputFailed,      // the printer or the ticket port failed: shown as recorded but not printed, nothing marked
    Printed,           // the receipt was output
};

struct ReceiptPrintResult {
    ReceiptPrintEnd end = ReceiptPrintEnd::Refused;
    bool summary = false;         // the summary report's path
    bool posted = false;          // this print posted the receipt (the window disables "Grabar")
    bool textReceipt = false;     // written to the ticket port
    bool reachedPrinter = false;  // the report reached a printer, or the text the port
    bool markedPrinted = false;   // cxc_ind_impresa set by this print
    QString logged;               // the audit row written: "impresion", "reimpresion" or none
    QString pdfPath;              // the PDF written for the e-mail; empty when none
    bool mailed = false;          // the server took the customer's e-mail
    qint64 agreementNote = 0;     // the sales-agreement credit note written (0: none)
};

// The print of the receipt of the current company and location. A receipt due on
// paper (not the preview, not the ticket port) when no printer can take it is refused
// before anything is posted, naming "Vista previa"; an output that fails once the
// receipt is recorded says so ("El recibo RI-1 fue registrado, pero no se pudo
// imprimir: ..."). The report is named after the receipt ("Recibo RI-1"). Shows its refusals
// and failures through the prompt, each once everything is rolled back; asks its
// one question (the sales agreement) outside any transaction, and mails only after
// every transaction has ended and only when something was output. A transaction
// left open is refused with a Refusal thrown (nothing shown, nothing committed).
// `account` is the mail account the e-mails go through.
ReceiptPrintResult PrintReceipt(SessionContext ctx, const QString& documentType, const QString& numberText,
                                const ReceiptPrintOptions& options, const SmtpAccount& account,
                                const ReceiptPrintHooks& hooks);

// Posts the pending receipt for its print, in a transaction of its own (refused when
// one is open): the receipt's row is locked while it is still pending, and one that
// is no longer pending is refused ("STOP!!! Esta transacción ya fue aplicada. ...").
// When the posting leaves instalments over-applied it is rolled back and the text
// that names them comes back; otherwise it is committed and the text is empty.
// Refusals and errors are thrown after the rollback.
QString PostReceiptForPrint(SessionContext ctx, const QString& documentType, qint64 number);

}  // namespace quorbit
