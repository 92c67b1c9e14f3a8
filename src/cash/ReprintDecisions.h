#pragma once

#include "session/SearchWindowsQueries.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace quorbit {

// A supervisor's side of the reprint requests (autorizacion_reimpresion): the pending
// requests of a location, the history of the requests sent over a range of dates, and
// the decision on one pending request. A request is pending while both of its flags
// are 'N'; authorising sets indicador_autorizada 'S' (its sender may then reprint
// once); refusing sets both flags 'X' (its sender has nothing open any more).

// What the window's fields narrow the list to.
struct ReprintRequestFilter {
    QString location;               // loc_codigo; required by the pending list
    QString documentType;           // tdo_codigo; empty: every type
    std::optional<qint64> number;   // numero_transaccion; none: every number
};

// The columns the list shows, in order (lower case). The rows also carry the rest of
// the request's key and its two flags.
QStringList ReprintRequestListColumns();

// The pending requests of the current company at the filter's location, ordered by
// request date, document date, document type and number. An empty location is
// refused ("Debe especificar una localidad.", focus editloc_codigo).
SearchResult PendingReprintRequests(SessionContext ctx, const ReprintRequestFilter& filter);

// Every request of the current company at the filter's location (an empty location
// matches none) sent from `from` to `to`, in any state, in the same order.
SearchResult ReprintRequestHistory(SessionContext ctx, const ReprintRequestFilter& filter, const QDate& from,
                                   const QDate& to);

// The whole key of one request.
struct ReprintRequestKey {
    QString cia_codigo;
    QString loc_codigo;
    QString tdo_codigo;
    qint64 numero_transaccion = 0;
    QString solicitado_por;
};

// The key of a row of either list.
ReprintRequestKey ReprintRequestKeyOf(const Row& row);
// Whether a row of either list is still waiting for a decision ('N', 'N').
bool IsPendingReprintRequest(const Row& row);

enum class ReprintRequestDecision { Authorise, Refuse };

// "Autorizar" / "Cancelar" on one request: the two questions (either No decides
// nothing and gives false), then a transaction of its own (refused while another one
// is open on the connection) that changes the request only while it is still pending,
// recording the logged-in user and `now` (the workstation's date and time, "hh:mm:ss").
// A request that is no longer pending, before the questions or by the time it is
// written, is refused and left as it is.
bool DecideReprintRequest(SessionContext ctx, const ReprintRequestKey& key, ReprintRequestDecision decision,
                          const QDateTime& now);

}  // namespace quorbit
