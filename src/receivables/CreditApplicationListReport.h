#pragma once

#include "output/ReportDocument.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quorbit {

// The two printouts of the credit-application query, Letter landscape, over the rows
// of ReadCreditApplications (one per application): the list "Reporte de Solicitudes
// de Creditos" (ppReport1) and the acknowledgement for the collection department
// "Relacion de Solicitudes de Creditos enviadas a Cobros" (repacuserecibo). Both group
// by application date, with a day's total and its count of applications, and close
// with the general total and count.

enum class CreditApplicationListKind { List, Acknowledgement };

struct CreditApplicationListCaptions {
    QString company;    // cia_descripcion
    QString slogan;     // cia_slogan
    QString dateRange;  // CreditApplicationDateRange
    QString state;      // "Filtradas por " and the state choice's word
    QString user;       // CurrentUser
    QDateTime printedAt;
};

// The captions of the current company's printouts: its description and slogan, the
// state choice's "Filtradas por <word>", the date range, the user and the server's time.
CreditApplicationListCaptions ReadCreditApplicationListCaptions(SessionContext ctx, const QString& stateWord,
                                                               const QString& dateRange);

ReportDocument RenderCreditApplicationList(const QList<Row>& rows, const CreditApplicationListCaptions& captions,
                                           CreditApplicationListKind kind);

}  // namespace quorbit
