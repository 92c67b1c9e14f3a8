#pragma once

#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// The stored accounting lines of a receipt (transacciones_cxc_contable) of the
// current company and location.

// Before the save's transaction: the lines the save will store (those with an
// account) must balance, else Refusal "Debitos y Creditos no Balanceados en el
// detalle contable.".
void CheckReceiptJournalBalanced(const QList<ReceiptJournalLine>& lines);

// Inside the save's transaction (joined, or one of its own when none is open): each
// line with an account becomes the row of the next item from 1 (edited or
// inserted), dated the receipt's date, pending ('P'); the receipt's stored lines
// above the last item are deleted. Returns the number of rows written.
int WriteReceiptJournal(SessionContext ctx, const Receipt& receipt, qint64 number);

// A saved receipt's lines in item order, each with its account's description from
// the catalogue (empty when the account is no longer there: the line still shows,
// so that saving again keeps it).
QList<ReceiptJournalLine> LoadReceiptJournal(SessionContext ctx, const QString& type, qint64 number);

}  // namespace quorbit
