#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The first statement of a save that applies money to a customer's instalments: the
// customer's row stays locked until the commit, so that a receipt or a note of the
// same customer saved at the same moment on another workstation waits here, and what
// the instalments owe is read after it.
void LockCustomerForApplication(SessionContext ctx, const QString& customer);

// What other transactions not yet posted apply to an instalment: the pending ('P')
// receivable transactions' lines (dcc_monto + dcc_descuento; a note's line with a
// charge counts dcc_monto alone, as NoteLineSettles) and the pending collector
// receipts' lines (crd_monto + crd_descuento, by the receipt's cre_estado), both at
// the current company and location, the note itself (type and number, when it has a
// number) left out. Lines of a credit-side type lower the balance, the others raise
// it: the result is what to add to the instalment's stored balance. A blank
// instalment reads every line of the document.
Money UnpostedApplications(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                           const QString& noteType, qint64 noteNumber);

// The same sums for every instalment of a document at once, keyed by instalment code
// (trimmed); with `instalment`, only that one (keyed by an empty code).
QHash<QString, Money> UnpostedByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                           const std::optional<QString>& instalment, const QString& noteType,
                                           qint64 noteNumber);

// What an instalment owes now, as a save that applies money to it reads it inside its
// transaction (after the customer's row is locked): the stored balance (cxc_balance at
// the current company and location; a blank instalment: the whole document) with the
// unposted applications of every other document on it (UnpostedApplications), the
// document being saved (`savingType`, `savingNumber`; 0: not yet numbered) left out.
Money InstalmentOwedNow(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                        const QString& savingType, qint64 savingNumber);

// What one line of a save takes off its instalment: a receipt's capital plus capital
// discount, a credit note's NoteLineSettles.
struct InstalmentTake {
    QString tdo_codigo;
    QString cxc_codigo;
    QString pag_codigo;
    Money amount;
};

// The lines of a save checked against what their instalments owe now: lines on the
// same instalment count together, and a take beyond what the instalment owes by more
// than a cent refuses the save, naming the document, the instalment, what it owes now
// and what `applier` ("el recibo", "la nota", ...) applies to it. Lines that take
// nothing are not read.
void CheckTakesWithinOwed(SessionContext ctx, const QList<InstalmentTake>& takes, const QString& savingType,
                          qint64 savingNumber, const QString& applier);

}  // namespace quorbit
