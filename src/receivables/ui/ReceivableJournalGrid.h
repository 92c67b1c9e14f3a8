#pragma once

#include "receivables/Receipt.h"

#include <QList>
#include <QObject>
#include <functional>

class QLabel;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;

// The accounting-lines grid of the receivables windows (receipts and notes on
// account), "Detalle Contable": account, description, cost centre, debit and credit,
// with the debit and credit totals in two labels under it. It gives the grid its
// rules: F5 looks up the account or the cost centre of the clicked column; leaving an
// account writes its description (a missing or summary account keeps the cursor);
// leaving a cost centre checks it; Enter walks the line to its credit, checks the
// line there and opens the next one; Ctrl+Delete removes the line; every key
// recomputes the totals.
class ReceivableJournalGrid : public QObject {
public:
    // `readOnly`: the lines are shown for reading only (no editing, no row keys).
    ReceivableJournalGrid(Tfdatamodulo& dm, RuleGrid* grid, QLabel* debit, QLabel* credit,
                          std::function<bool()> readOnly, QObject* parent);

    ReceiptJournalLine lineAt(int row) const;
    QList<ReceiptJournalLine> lines() const;
    // The lines from row 0, an empty row after them, and their totals.
    void show(const QList<ReceiptJournalLine>& lines);
    void refreshTotals();

private:
    void formatAmounts(int row);
    bool leaveCell(int row, int column);

    Tfdatamodulo& m_dm;
    RuleGrid* m_grid;
    QLabel* m_debit;
    QLabel* m_credit;
    std::function<bool()> m_readOnly;
};

}  // namespace quorbit
