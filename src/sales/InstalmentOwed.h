#pragma once

#include "platform/Money.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace quorbit {

// The first statement of a save that applies money to a customer's instalments: the
// customer's row stays locked until the commit, so that a receipt or a note of the
// same customer saved at the same moment on another workstation waits here, and what
// the instalments owe is read after it.
void LockCustomerForApplication(SessionContext ctx, const QString& customer);

// What other documents not yet posted do to an instalment or an advance (an AN
// document), as what to add to its stored balance:
// - the pending ('P') receivable transactions' lines (receipts, notes on account with
//   the down-payment refund, sales-agreement notes: dcc_monto + dcc_descuento; a
//   note's line with a charge counts dcc_monto alone, as NoteLineSettles) and the
//   pending collectors' receipts' lines (crd_monto + crd_descuento, by the receipt's
//   cre_estado); lines of a credit-side type lower it, the others raise it;
// - what the pending returns and credit notes on the invoice would credit the
//   instalment at their posting (their split, SplitReturnNet: their net less what
//   their refund receipt gives back, from the last instalment back, each instalment no
//   more than it holds with the other pending documents and the returns numbered
//   before, never the down payment "INI");
// - what the pending invoices and counter sales that take the document as an advance
//   apply of it (anticipo_aplicado, read at its loc_codigo);
// all at the current company and location, the document being saved (its type and
// number, when it has a number) left out. A blank instalment reads the whole
// document.
Money UnpostedApplications(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                           const QString& noteType, qint64 noteNumber);

// The same sums for every instalment of a document at once, keyed by instalment code
// (trimmed); with `instalment`, only that one (keyed by an empty code). The At form
// reads a document of another location (an advance applied there).
QHash<QString, Money> UnpostedByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                           const std::optional<QString>& instalment, const QString& noteType,
                                           qint64 noteNumber);
QHash<QString, Money> UnpostedByInstalmentAt(SessionContext ctx, const QString& location, const QString& documentType,
                                             qint64 number, const std::optional<QString>& instalment,
                                             const QString& savingType, qint64 savingNumber);

// The same sums for several documents of the current location at once (every
// instalment of each, as UnpostedByInstalment without an instalment reads them), keyed
// by document (its type trimmed, and number): read in the few statements
// InstalmentsOwedNow takes, however many documents.
QHash<QPair<QString, qint64>, QHash<QString, Money>> UnpostedByDocuments(SessionContext ctx,
                                                                         const QList<QPair<QString, qint64>>& documents,
                                                                         const QString& savingType,
                                                                         qint64 savingNumber);

// What the pending documents do to one instalment, taken from its document's sums by
// instalment code (as UnpostedByInstalment or UnpostedByDocuments read them); a blank
// instalment: the whole document.
Money UnpostedOnInstalment(const QHash<QString, Money>& byInstalment, const QString& instalment);

// The first part of those sums alone (pending receipts, notes and collectors'
// receipts), keyed by instalment code.
QHash<QString, Money> PendingApplicationsByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                                      const QString& savingType, qint64 savingNumber);

// The net of the pending credit returns and credit notes on an invoice, the one being
// saved left out.
Money PendingReturnsNet(SessionContext ctx, const QString& invoiceType, qint64 invoice, const QString& savingType,
                        qint64 savingNumber);

// What an instalment or an advance holds now, as a save that takes from it reads it
// inside its transaction (after the customer's row is locked): the stored balance
// (cxc_balance at the current company and location, or at `location`; a blank
// instalment: the whole document) with what every other pending document does to it
// (UnpostedApplications), the document being saved (`savingType`, `savingNumber`; 0:
// not yet numbered) left out.
Money InstalmentOwedNow(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                        const QString& savingType, qint64 savingNumber);
Money InstalmentOwedNowAt(SessionContext ctx, const QString& location, const QString& documentType, qint64 number,
                          const QString& instalment, const QString& savingType, qint64 savingNumber);

// What one line of a save takes off its instalment: a receipt's capital plus capital
// discount, a credit note's NoteLineSettles.
struct InstalmentTake {
    QString tdo_codigo;
    QString cxc_codigo;
    QString pag_codigo;
    Money amount;
};

// What each of the instalments (a blank instalment: the whole document) owes now, as
// InstalmentOwedNow reads it, in the order given; read together, in a few statements
// whatever their number: for each few hundred documents of a type, one for each kind
// of pending document that refers to them (found from the documents, never by walking
// the location's pending work) and one for their stored rows. The amounts are not
// read.
QList<Money> InstalmentsOwedNow(SessionContext ctx, const QList<InstalmentTake>& instalments,
                                const QString& savingType, qint64 savingNumber);

// The lines of a save checked against what their instalments owe now: lines on the
// same instalment count together, and a take beyond what the instalment owes by more
// than a cent refuses the save, naming the document, the instalment, what it owes now
// and what `applier` ("el recibo", "la nota", ...) applies to it. Lines that take
// nothing are not read.
void CheckTakesWithinOwed(SessionContext ctx, const QList<InstalmentTake>& takes, const QString& savingType,
                          qint64 savingNumber, const QString& applier);

// The advances a sale applies checked against what each holds now (InstalmentOwedNowAt
// at the advance's location, the sale's own rows left out): rows on one advance count
// together, and more than a cent beyond what it holds refuses the save, naming the
// advance, what it holds now and the sale. An advance of another currency than the
// sale's (`saleCurrency`, the company's when blank) is refused first
// (AdvanceOfAnotherCurrency). Run under the customer's lock, before the sale's
// advances are written.
void CheckAdvancesWithinHeld(SessionContext ctx, const QString& saleType, qint64 saleNumber,
                             const QList<AppliedAdvance>& advances, const QString& saleCurrency = QString());

}  // namespace quorbit
