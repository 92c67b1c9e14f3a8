#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// A printed document is printed again by an administrator, or by a user whose
// request to print it again was authorised (autorizacion_reimpresion): one request
// serves one reprint.

// What the request frame shows of the document.
struct ReprintRequest {
    QString documentType;
    QString documentDescription;
    qint64 number = 0;
    QString dateText;     // as the screen shows it
    QString customer;     // "(" code ") " name
    Money amount;
    QString cause;
};

// Whether the current user has an authorised request for the document at the current
// company and location that was not used yet.
bool GetSolicitudPendiente(SessionContext ctx, const QString& documentType, qint64 number);

// Marks the current user's authorised request for the document used, inside the
// caller's transaction or one of its own. Throws Refusal when no unused authorised
// request was there to mark.
void UpdateAutorizacionReImpresion(SessionContext ctx, const QString& documentType, qint64 number);

// "Enviar" of the request frame: records the current user's request to print the
// document again (not authorised, not printed, with its cause, date, amount and
// customer) and the audit row "solicitudreimpresion", in one transaction. A request
// used before is asked again on the same row. A blank cause throws Refusal "STOP!!!
// Debe especificar una causa!!!".
void SendReprintRequest(SessionContext ctx, const ReprintRequest& request);

}  // namespace quorbit
