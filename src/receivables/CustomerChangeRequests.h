#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorbit {

class Database;

// Customer data change requests (`solicitud_cambio_datos_cliente`): a user files the
// wanted values of a customer whose identity is locked, another user approves them
// into the customer or annuls the request. States: 'P' pending, 'A' approved, 'N'
// annulled; 'A' and 'N' are final.

// The customer columns a request carries, in the order they are copied from the
// customer and written back on approval (lower case).
const QStringList& ChangeRequestCustomerColumns();

// The word shown for a request state ("Aprobada", "Pendiente", "Nula"; blank otherwise).
QString ChangeRequestStateWord(const QString& state);

// A new request's row: the company, 'S' pays tax, 'P', rented home 'A', today's date,
// not invoiced, the current location and user, and as `clt_codigo` the number it will
// probably get (a preview; the number is taken when the request is stored). Refused
// when the company has no customer code mode or no 'cdc' counter.
Row NewChangeRequest(SessionContext ctx);

// Copies the customer `codigo_cliente` of the request into it (every carried column,
// blank amounts and counts as 0, a blank birth date staying blank), over whatever was
// typed. Refused (focus "DBEdit19") when the company has no such customer.
void CopyCustomerIntoRequest(SessionContext ctx, Row& request);

// Refuses to edit an approved or annulled request.
void CheckChangeRequestEditable(const Row& request);

// The checks a request passes before it is stored: a type, a collector and a seller.
void CheckChangeRequestBeforeStore(const Row& request);

// Another customer of the company than `codigo_cliente` holding the cédula or RNC
// (both compared without dashes); the refusal names that customer and focuses the
// field. Blank values pass.
void CheckRequestCedula(SessionContext ctx, const Row& request);
void CheckRequestRncTaken(SessionContext ctx, const Row& request);

// The cédula exit: 9 or 11 characters as typed (dashes count), then not taken.
void CheckRequestCedulaExit(SessionContext ctx, const Row& request);

// Stores a request (new: `isNew`) in one transaction (joined when one is open): the
// checks, for a new one the next 'cdc' number as `clt_codigo`, the remarks upper-cased
// and the current user as `usr_codigo`. A failed store gives the number back.
void StoreChangeRequest(SessionContext ctx, Row& request, bool isNew);

// Opens one request of the current company; none when it does not exist.
std::optional<Row> ReadChangeRequest(SessionContext ctx, const QString& number);

// The list of requests. Dates are typed dd/mm/yyyy, numbers must be whole numbers;
// state 0 all, 1 pending, 2 approved, 3 annulled. Bad bounds are refused with a message.
struct ChangeRequestFilter {
    QString fromDate;
    QString toDate;
    QString fromNumber;
    QString toNumber;
    int state = 0;
};
QList<Row> ListChangeRequests(SessionContext ctx, const ChangeRequestFilter& filter);

// The number of the customer's first pending request at the current company, in the
// order the list shows them (date, then number); none when he has no pending one.
std::optional<QString> PendingChangeRequestOfCustomer(SessionContext ctx, const QString& customer);

// The pending request an approval or annulment acts on: refused without a number,
// when not found ("Cliente no encontrado.") or when no longer pending.
Row PendingChangeRequest(SessionContext ctx, const QString& number);

// What the approval window may change on the request as it approves: the remarks and
// the verifier (blank: keep the stored values).
struct ApprovalEdits {
    std::optional<QString> remarks;
    std::optional<QString> verifier;
};

// Approves a pending request: another user than the one who filed it writes every
// requested column but the balance into the customer (cédula and RNC without dashes,
// the state letter from the status), and moves the request to 'A' with who and when;
// all in one transaction. Returns the success text for the message window.
QString ApproveChangeRequest(SessionContext ctx, const QString& number, const ApprovalEdits& edits = {});

// Annuls a pending request ('N', who and when) in one transaction; the customer is not
// touched. Returns the success text.
QString AnnulChangeRequest(SessionContext ctx, const QString& number, const std::optional<QString>& remarks = {});

}  // namespace quorbit
