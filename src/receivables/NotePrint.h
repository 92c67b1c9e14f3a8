#pragma once

#include "output/ReportDocument.h"
#include "output/ReprintAuthorisation.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

// "Imprimir" of the note window: the note prints on the detailed report ("ppReport1",
// its application lines) or, for classes "FT", "RE" and "OI", on the summary report
// ("ppReport2"). Printing never posts. The first print that reaches a printer marks
// the note printed; later ones are reprints: the detailed report's with the user's
// authorised reprint request (used up with the mark, once the output reached a
// printer), the summary report's for a user with usr_reimprimir_cxc or with a
// supervisor who has it.

struct NotePrintOptions {
    bool printBalance = true;  // "Imprimir Balance": the customer's pending balance on the detailed report
    QDateTime printedAt;       // the workstation's date and time; null: the clock's
};

// What only the window can do.
struct NotePrintHooks {
    // Shows the reprint-request frame filled for the note.
    std::function<void(const ReprintRequest&)> showReprintFrame;
    // Prints the report or shows it in the preview, maximised. True when it reached a
    // printer: printing from the preview counts.
    std::function<bool(const ReportDocument&)> outputReport;
    // Asks a supervisor to log in (TFPassWord); the approving user's usuarios row, none
    // when cancelled.
    std::function<std::optional<Row>()> askSupervisor;
};

enum class NotePrintEnd {
    Refused,           // a refusal was shown
    RequestOffered,    // the note must be posted first: the update request was offered
    ReprintRequested,  // the reprint-request frame was shown
    Output,            // the report went to the preview or the printer
};

struct NotePrintResult {
    NotePrintEnd end = NotePrintEnd::Refused;
    bool summary = false;
    bool reachedPrinter = false;
    bool markedPrinted = false;   // cxc_ind_impresa set by this print (the window disables "Grabar")
    bool requestUsed = false;     // the reprint request was used up
    bool requestSent = false;     // the update request was written
    QString reprintedBy;          // "ReImpresa por: " + who, on a reprint
};

// The customer's pending balance at the current company and location as the note
// prints it: the open balances of his posted debit-side documents of class "FT" or
// "CD", adjusted by the lines of his transactions of classes "RI", "NC", "ND" and "DV"
// neither posted nor rejected (a debit-side type adds what it applies, another
// subtracts it and its discount). Above 0 and below 500 it prints as 0.
Money NotePendingBalance(SessionContext ctx, const QString& customer);

// The print. Shows its messages and its one question through the prompt, outside any
// transaction (a transaction left open is refused). Refusals: "Debe especificar un
// tipo de documento.", "Debe especificar un número de documento.", "Documento no
// encontrado. Por favor verifique.", "Este usuario no puede reimprimir documentos.".
NotePrintResult PrintNoteOnAccount(SessionContext ctx, const QString& documentType, const QString& numberText,
                                   const NotePrintOptions& options, const NotePrintHooks& hooks);

// The report the print shows (exposed for tests): the note's detailed or summary
// report, without any mark or request.
ReportDocument NoteReport(SessionContext ctx, const QString& documentType, qint64 number, const NotePrintOptions& options,
                          const QString& reprintedBy = {});

}  // namespace quorbit
