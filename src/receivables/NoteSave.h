#pragma once

#include "platform/Notices.h"
#include "receivables/NoteOnAccount.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QTime>
#include <functional>

namespace quorbit {

// The points of a note's save, in the order it passes them (a test may stop it at any
// of them to see the save leave the whole note or nothing).
enum class NoteSaveStage { Number, Header, FiscalNumber, Lines, DrawerMovement, Journal, Posting, Audit };
using NoteSaveHook = std::function<void(NoteSaveStage)>;

struct NoteSaveResult {
    qint64 number = 0;
    bool inserted = false;
    bool posted = false;       // posted in this save (types with tdo_autorizar 'N')
    QString ncf;               // the fiscal receipt number taken (a new note of a numbered type)
    QString state;             // the note's cxc_estado after the save
    QList<ReceiptJournalLine> journal;  // the accounting lines stored
    Notices notices;           // the fiscal numbering's warnings, to show after the commit
};

// "Grabar" of the note window. First the checks, in order, before anything is written
// (each a Refusal with the field to focus): type, due date of a class "FT" note,
// date, customer, collector, concept, seller, the drawer of a type that counts in the
// drawer, the fiscal receipt type when the field is enabled at a location that issues
// numbers (an electronic type, "E…", at a location that issues e-CF is refused: a note
// on account carries no e-CF), something applied, then "Neto Aplicar" above 0 and
// equal to the applied total taken again from the lines (NoteAppliedTotal; a class
// that applies its whole amount applies "Neto Aplicar"): above it "El monto aplicado
// es mayor al neto a aplicar.", below it "Verifique el balance pendiente en el neto a
// aplicar.", currency and rate, a number for a type numbered by hand (a whole number),
// no line repeated (hayDuplicado), each written line's charge and discount
// (CheckNoteLineChargeAndDiscount). The accounting lines are built when the note has
// none (DetalleContable) and must balance.
//
// Then one transaction of its own (refused while another is open), whose first
// statement locks the customer's row: a new note takes the type's next unused number;
// a credit note not yet posted (a down payment's refund too) is refused when a line's
// NoteLineSettles passes, beyond a cent, what its instalment owes now
// (CheckTakesWithinOwed, the note itself left out), nothing written; the header ('P') is written, a new one taking its
// fiscal receipt number once (ncf_codigo the receipt type, cxc_ncf the number); the
// lines whose "Cargo" + "Aplicado" is positive are numbered from 1 and the note's other
// lines removed; a type that counts in the drawer rewrites its movement (a new note's
// into the drawer's open shift, a stored one's into the shift it was written in while
// that stays open; a closed one refuses the save); the accounting lines are written;
// a type with tdo_autorizar 'N' is posted (PostReceivableTransaction; an over-applied
// instalment refuses it) and its audit row written. A note already posted ('A') keeps
// header, lines and movement: only its accounting lines and audit row are written.
// Refusals met inside are thrown after the rollback.
// `today` and `now` are the server's date and time, `workstationTime` the movement's.
NoteSaveResult SaveNoteOnAccount(SessionContext ctx, const NoteOnAccount& note, const QDate& today, const QTime& now,
                                 const QTime& workstationTime, const NoteSaveHook& hook = {});

// The electronic fiscal receipt types ("E…") are refused for notes on account at a
// location that issues e-CF.
bool NoteNcfTypeRefused(SessionContext ctx, const QString& receiptType);

}  // namespace quorbit
