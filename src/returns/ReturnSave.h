#pragma once

#include "returns/ReturnDocument.h"
#include "returns/ReturnJournal.h"
#include "returns/ReturnLines.h"
#include "returns/ReturnSaveChecks.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QTime>
#include <functional>

namespace quorbit {

class Notices;

// The points of a return save, in the order it passes them (a test may stop it at
// any of them to see the save leave the whole return or nothing).
enum class ReturnSaveStage { Number, Header, Lines, DrawerOrReceivable, Ncf, Journal, Audit };
using ReturnSaveHook = std::function<void(ReturnSaveStage)>;

struct ReturnSaveResult {
    qint64 number = 0;                 // the return's number (taken when it was new)
    bool inserted = false;             // the return was new
    QString ncf;                       // its e-NCF (the one taken now, or the one it kept)
    qint64 refundNumber = 0;           // the number of its refund receivable, 0 without one
    QList<ReturnJournalLine> journal;  // the accounting lines written
};

// How the save recomputes the lines: the customer's, location's and type's tax
// settings, and for a kind whose save leaves no tax on an invoice of NCF type 44
// (characters 2 and 3 of its NCF), that rule.
ReturnTaxSettings ReturnSaveTaxSettings(const ReturnDocumentKind& kind, const ReturnState& state,
                                        const QString& invoiceNcf);

// The lines and totals as the save stores them: recomputed with ReturnSaveTaxSettings,
// and without unit costs for a kind whose lines carry none.
void RecomputeForSave(const ReturnDocumentKind& kind, const ReturnState& state, ReturnDocument& doc);

// "Grabar" of the returns window (and of the credit-note window, under its kind), in
// one transaction of its own (refused while another is open). Under the customer's
// lock (a return that credits its invoice) and then the invoice's, the lines and
// totals are recomputed from the invoice's lines as they stand now (RecomputeForSave)
// and checked again (CheckReturnForSave, CheckReturnWithinBalanceNow), so that what
// is stored is what was checked against what other workstations saved; it takes a
// new return's number
// (never one a saved return holds), refuses a stored return no longer pending with
// the kind's state text, writes the header (the invoice's NCF, currency and rate
// always, the creating user on insert), the lines (removing those left over), the
// drawer movement of a cash return (a re-save keeps the shift of the stored movement)
// or the refund receivable of a credit return whose invoice had an advance (numbered
// once) for a kind that writes them, both in the company's currency (converted at
// the return's rate) (a credit note writes neither), a new e-NCF
// when the NCF field holds only its type, the accounting lines of a type that asks
// for them and the audit row, then commits.
// Any refusal rolls everything back and is thrown for the caller to show; the
// e-NCF's warnings go into `notices`, to be shown after the commit.
ReturnSaveResult SaveReturn(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc,
                            const ReturnState& state, const QTime& workstationTime, Notices& notices,
                            const ReturnSaveHook& hook = {});

}  // namespace quorbit
