#pragma once

#include "cash/DisbursementEntry.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace quorbit {

class Notices;

// "Grabar" of the cash disbursement window, in one transaction of its own (refused
// while another one is open on the connection):
// - the checks of the document on screen, before anything is written: the type counts
//   in the drawer and is of one of the window's classes, the fields are filled, the
//   grid's own debit and credit sums (in cents) are equal, an administration location
//   takes no NCF;
// - the drawer is read again inside the transaction: it must be open ('A'), and its
//   shift code then is the document's and the movement's;
// - a new document takes its minor-expense NCF ("GM" sequence of the type's NCF type,
//   8 digits) and its number (the type's counter, passing over numbers already
//   stored for the drawer), both taken inside the transaction, so a cancelled save
//   gives them back; a pending one is rewritten by its key; a voided ('R') one is
//   refused, an applied ('A') one keeps its header and has only its lines rewritten,
//   while none of them has had its accounting entry generated;
// - the accounting lines are those of the rows whose account holds text, numbered by
//   their row; every other stored line of the document is removed;
// - a pending document of a type without NCF type writes its drawer movement (item 1).
// Refusals are thrown (the caller shows them after the rollback); the near-end NCF
// warning is added to `notices`, to be shown after the commit. The document is not
// changed: the number and NCF given come back in the result.
struct DisbursementSaveResult {
    qint64 number = 0;
    QString ncf;
    QString turno;
    bool inserted = false;
};

DisbursementSaveResult SaveDisbursement(SessionContext ctx, const DisbursementDocument& doc, Notices& notices,
                                        const QDate& today, const QTime& now);

// The next minor-expense NCF of the document type, inside the caller's transaction:
// empty unless the type has tdo_ind_ncf 'S' and an NCF type and the current location
// prints "NOFISCAL" or "FISCAL". Numbers already stored on a disbursement of a
// location sharing the RNC are passed over. Refusals: "Comprobante Fiscal no
// encontrado." (no such NCF type), "STOP!!! Secuencia de NCF AGOTADA." (focus on the
// type); 10 or fewer numbers left add the NCF warning to `notices`.
QString GetGastoMenor(SessionContext ctx, const QString& documentType, Notices& notices);

}  // namespace quorbit
