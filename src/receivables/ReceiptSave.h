#pragma once

#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QTime>
#include <functional>

namespace quorbit {

// The points of a receipt save, in the order it passes them (a test may stop it at
// any of them to see the save leave the whole receipt or nothing).
enum class ReceiptSaveStage { Drawer, Number, Header, Lines, UncollectedFee, DrawerMovement, Audit };
using ReceiptSaveHook = std::function<void(ReceiptSaveStage)>;

struct ReceiptSaveResult {
    qint64 number = 0;
    bool inserted = false;
    bool authorisationRequested = false;
    QString turno;  // the drawer's shift the movement went into
    QList<ReceiptJournalLine> journal;  // the accounting lines stored (types with their own journal)
};

// "Grabar" of the receipt window. First the checks of the receipt on screen, before
// anything is written (each a Refusal with the field to focus): type, date, customer,
// collector, seller, drawer of a type that counts in the drawer, nothing left to apply,
// something applied, currency and rate, a number for a type numbered by hand, the
// required fields of every line carrying money. A type that presents the payment
// breakdown needs its lines (CheckReceiptPaymentsForSave); a type with its own journal
// gets its accounting lines built (DetalleContable), which must balance. A discount
// awaiting authorisation asks whether to send the request (No: SilentAbort).
// Then one transaction of its own (refused while another one is open), whose first
// statement locks the customer's row, so that two workstations saving receipts of one
// customer go one after the other: the drawer must still be open and gives its shift;
// a receipt collecting a queued one moves that one from 'P' to 'A' (refused with its
// state when it is no longer 'P'), checks again that each instalment still owes what
// it applies (CheckQueuedReceiptStillOwed) and that the customer has no other pending
// work, and takes its creator as usr_codigo_add; a receipt typed here, of a credit-side
// type that writes lines, is refused when a line's capital and discount pass, beyond a
// cent, what its instalment owes now (CheckTakesWithinOwed, the receipt itself left
// out); a new receipt takes the type's next unused
// number; the header is written 'P' (one no longer 'P' is refused with "STOP!!! Esta
// transacción ha cambiado de Status: " and its state); the lines carrying money are
// numbered from 1 (capital paid := capital + discount, interest paid 0) and the
// receipt's other lines removed; an income receipt records the late fee each overdue
// instalment keeps after it; a type counting in the drawer writes its cash movement,
// or, when it presents the breakdown, a payment row and a movement per line
// (WriteReceiptPayments); the accounting lines are written (WriteReceiptJournal) and
// come back in the result; the audit row closes. Refusals met inside are thrown after
// the rollback, for the caller to show; the receipt is not changed: its number comes back in the result.
// `today` and `now` are the server's date and time, `workstationTime` the movement's.
ReceiptSaveResult SaveReceipt(SessionContext ctx, const Receipt& receipt, const ReceivableRuleSettings& settings,
                              const QDate& today, const QTime& now, const QTime& workstationTime,
                              const ReceiptSaveHook& hook = {});

}  // namespace quorbit
