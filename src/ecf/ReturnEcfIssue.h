#pragma once

#include "ecf/CreditNoteEcfFiller.h"
#include "ecf/EcfIssueValues.h"
#include "ecf/EcfStateRecord.h"
#include "session/SessionContext.h"

#include <QString>

#include <optional>

namespace quorbit {

// Issuing the e-CF (type 34) of a sales return or a credit note against the invoice
// it modifies: filled from the saved rows, signed and given its security code and
// stamp URL, then sent by the invoice's send (SendSignedEcf): left in the send queue
// when the company does not send at once or the tax authority cannot be reached (the
// e-CF monitor sends it later), otherwise sent and its status asked for, uploaded to
// the hosting service in production. Its state record and datosurl.txt are written
// whenever it ended signed and stored.
// Nothing here runs inside a database transaction: messages go through the prompt and
// the state record is written in a short transaction of its own.

// The fixed pauses of the issue (1000 ms before the status query, 1000 ms after
// showing the state, 2500 ms after a hosting upload). Tests put a recorder in place.
class EcfSleeper {
public:
    virtual ~EcfSleeper() = default;
    virtual void pause(int milliseconds) = 0;
};
// The one that blocks the calling thread.
EcfSleeper& ThreadSleeper();

// The texts of one of the two documents: the return's and the credit note's.
struct CreditDocumentEcfTexts {
    QString alreadySent;     // the refusal of a document the authority accepted
    QString resendQuestion;  // the question of " R eNCF"
};
const CreditDocumentEcfTexts& CreditDocumentEcfTextsOf(CreditDocumentKind kind);

// What the user is told of a document that could not reach the tax authority and
// stays queued for the e-CF monitor.
QString NotSentQueuedText(CreditDocumentKind kind, const QString& encf);

// The question of "C eNCF", the same for both documents.
QString ReplaceEcfNumberQuestion();
// What the two re-issue buttons put before an error's text.
QString ReissueCancelledText();

// What the window shows of the document to issue.
struct ReturnEcfRequest {
    QString locationIssuesEcf;   // the location's par_loc_ecf, upper-cased when the window was made
    QString documentType;        // editTdo_codigo
    QString numberText;          // editdev_codigo
    CreditNoteShownValues shown; // customer name, the referenced invoice and the document's e-NCF
    CreditDocumentKind kind = CreditDocumentKind::SalesReturn;
};

// What one attempt loaded and learnt: the values it shares with the invoice's issue
// (settings, addresses, token, track id, state, security code, stamp URL) and what the
// fill found.
struct ReturnEcfAttempt {
    EcfIssueValues v;
    CreditNoteEcfResult document;
    QDate invoiceDate;           // fac_fecha of the referenced invoice
    QString referenceType;       // its document type
    qint64 referenceNumber = 0;  // its number
    bool reusedSignature = false; // the signed file of an earlier attempt was sent again
};

// The document's state record at the current company and location (none when it has
// none). A number that is not a whole number is refused.
std::optional<Row> openecfEstado(SessionContext ctx, const QString& documentType, const QString& numberText);

// The entry. Does nothing (false) unless the location issues e-CF (`locationIssuesEcf`
// "S"). A blank number is refused with "Debe especificar un numero de Factura. Por
// favor Verifíque.!" (focus on the concept), and so is one that is not a whole
// number. A document the authority accepted (state record fac_estado "1") is refused
// with the kind's text, shown, unless the session is in the monitor's re-send or
// replace mode. Otherwise runs the procedure and, when it ended issued, writes the
// state record in a short transaction of its own and hides the panel; returns whether
// it did. Refused while a transaction is open: the exchange with the tax authority and
// its messages never hold rows locked.
bool generareNCFDV(SessionContext ctx, const ReturnEcfRequest& request, ReturnEcfAttempt& attempt,
                   const EcfStatusPanel& panel = {}, EcfSleeper& sleeper = ThreadSleeper());

// The procedure, in the order the type-34 issue takes: the document and its invoice
// loaded ("Transacción no encontrada.!" shown for a missing document; a missing
// invoice is refused with "Transacción no encontrada. Por favor verifíque.!"), three
// settings checks, the fill, the signing and the stamp URL, then the send of the
// company's switch (companias.gs_interfa; the monitor's re-send and replace modes
// always send): queued, or seed, token and reception, a
// pause, the status, the hosting upload in production; datosurl.txt. Returns whether
// the document ended signed and stored, queued or sent (EcfIssued); a reception that
// refused it ends false. A received document is kept whatever its status query
// answers (AskReceivedEcfStatus): pending with its track id when no state could be
// read. Errors of the other steps it calls pass to the caller.
// A document signed before keeps its signature: while its state record holds its
// security code and stamp URL and its signed file still holds the same document
// (apart from the signing time), that file is sent again unchanged.
bool CrearFacturaElectronica(SessionContext ctx, const ReturnEcfRequest& request, qint64 number,
                             ReturnEcfAttempt& attempt, const EcfStatusPanel& panel, EcfSleeper& sleeper);

}  // namespace quorbit
