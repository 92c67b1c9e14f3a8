#pragma once

#include "ecf/EcfIssueValues.h"
#include "session/SessionContext.h"

namespace quorbit {

// Issuing one saved invoice's e-CF: filled from the saved rows, signed with the
// location's certificate, given its security code and stamp URL, then left in the
// send queue or sent at once to the tax authority, and its state record written.
// Nothing here runs inside a database transaction: messages go through the prompt,
// the state record is written in a short transaction of its own, and the invoice's
// own rows are never changed.

// The company's send-at-once switch (companias.gs_interfa, trimmed): "S" sends each
// e-CF at issue, anything else leaves it in the send queue.
QString ReadSendEcfOnline(SessionContext ctx);

// The location's e-CF settings (localidades of the current company and location).
EcfLocationSettings ReadEcfLocationSettings(SessionContext ctx);

// The entry: at a location that issues e-CF (`locationIssuesEcf` exactly "S"), issues
// the invoice `documentType` / `numberText` of the current company and location,
// unless its state record says it was sent already ("Esta Factura ya fue enviada a
// DGII"; the monitor's re-send and replace modes of the session allow it). A blank
// number throws UserError "Debe especificar un numero de Factura. Por favor
// Verifíque.!". Writes the state record when the attempt ended issued and returns
// whether it did. `v` keeps what the attempt loaded and learnt.
// `rule`: outside those modes, the re-issue screen issues again anything the authority
// has not accepted (state record fac_estado "1").
// `screen` PointOfSale: the counter sale is issued again whenever the authority has
// not accepted it, whatever `rule` and the monitor's modes say; a blank number throws
// Refusal with the focus on "editdfa_comentario"; the buyer and the items follow the
// point of sale (CrearFacturaElectronica, FillInvoiceEcf). A true result means the
// state record was written: the point of sale then disables its "btn_ecf".
enum class EcfIssueAgain { UnlessSent, UnlessAccepted };
bool GenerareNCF(SessionContext ctx, const QString& locationIssuesEcf, const QString& sendOnline,
                 const QString& documentType, const QString& numberText, EcfIssueValues& v,
                 const EcfStatusPanel& panel = {}, EcfIssueAgain rule = EcfIssueAgain::UnlessSent,
                 EcfIssuingScreen screen = EcfIssuingScreen::Invoice);

// The procedure: loads the invoice (throws UserError "Transacción no encontrada. Por
// favor verifíque.!" when missing), checks the location's settings and the
// document's data (shows the first failure and returns false), fills, signs and
// stamps the e-CF (and the summary of a consumer invoice under 250,000), then queues
// or sends it. Returns v.issued.
// Each document is filled, checked against its schema and signed in memory, and
// written once, signed, with the location's key kept for the process: one that does
// not validate is not signed and no file is written for it (a file an earlier attempt
// left under its name is removed), the message names the element and its problem, and
// the attempt returns false; one that cannot be signed leaves no file either. A document signed before
// is signed once only: while its state record holds its security code and stamp URL,
// its signed files are in the folders under the invoice's current e-NCF and the
// invoice still fills the same document (apart from the signing time), a reprint or
// re-send uses that file, code and URL again. A new e-NCF or changed lines or amounts
// give a new signature.
// The buyer: the customer of a credit document (an RNC wins over a cédula), the
// walk-in record of a cash one. From the point of sale (`screen`), the walk-in record
// when the sale's customer is the default cash customer of the invoicing parameters
// (parametros_fac.par_clt_codigo), otherwise the customer master, with "Cliente no
// encontrado. Por favor verifique." for a customer that is not there (once per
// attempt; the issue goes on without a buyer).
bool CrearFacturaElectronica(SessionContext ctx, const QString& sendOnline, const QString& documentType,
                             qint64 number, EcfIssueValues& v, const EcfStatusPanel& panel = {},
                             EcfIssuingScreen screen = EcfIssuingScreen::Invoice);

// How the send of a document signed and stored ended: left in the send queue (the
// company does not send at once), not sent because the tax authority could not be
// reached or gave no token (the document stays queued for the e-CF monitor), refused
// by the reception service, or received (v.received, v.trackId).
enum class EcfSendEnd { Queued, NotReached, Refused, Received };

// The send of an e-CF already signed and stored under v.settings.folder: queued unless
// `sendOnline` is "S"; otherwise seed, token and reception, each step told on the
// panel. A seed that fails shows why; a refused token or reception is shown too.
// `answer`, when given, receives the reception service's answer.
EcfSendEnd SendSignedEcf(SessionContext ctx, const QString& sendOnline, EcfIssueValues& v,
                         const EcfStatusPanel& panel, QStringList* answer = nullptr);

// The status query of a full e-CF the reception service received (v.trackId, with
// v.authToken). True when the authority answered 200 with the document's state:
// v.stateText, v.message and v.stateCode hold it, shown on the panel. Otherwise the
// document stays received and pending with its track id, for the e-CF monitor to ask
// again: no answer and an answer other than 200 leave why in v.message, and an answer
// 200 that cannot be read (a proxy's page in place of the service's JSON) is logged.
// No error of the query passes to the caller.
bool AskReceivedEcfStatus(EcfIssueValues& v, const EcfStatusPanel& panel);

// Signs the file in place with the location's certificate (v.settings).
void FirmarXml(const EcfIssueValues& v, const QString& path, const EcfStatusPanel& panel = {});

}  // namespace quorbit
