// The receipt window's accounting grid: the lines a save built or a loaded receipt
// keeps, edited through the receivables windows' journal grid.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ui/RuleGrid.h"
#include "receivables/ui/ReceivableJournalGrid.h"

namespace quorbit {

ReceiptJournalLine TFProTransacciones::journalLineAt(int row) const { return m_journal->lineAt(row); }

QList<ReceiptJournalLine> TFProTransacciones::journalLines() const { return m_journal->lines(); }

void TFProTransacciones::showJournal(const QList<ReceiptJournalLine>& lines) { m_journal->show(lines); }

void TFProTransacciones::refreshJournalTotals() { m_journal->refreshTotals(); }

}  // namespace quorbit
