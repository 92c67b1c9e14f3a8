#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace quorbit {

class Database;

// An index of a table's pending rows alone: the rows its condition (the pending state,
// written as a constant) takes. A statement uses it only where it asks that very
// state, so the reads of posted rows keep the indexes they had (SQLite plans without
// statistics and would otherwise take any index of more equal columns).
struct PendingStateIndex {
    QString name;
    QString table;
    QStringList columns;
    QString where;
    // The index of the pending state over every row that an older version made in its
    // place, under a name of the base schema's numbering.
    QString replaces;
};

// The indexes of the pending documents: a location's pending receivable transactions
// and collectors' receipts, the pending credit returns on an invoice, and the pending
// sales by their number.
const std::vector<PendingStateIndex>& PendingStateIndexes();

// The statement that makes the index on this engine (the three write it alike).
QString CreatePendingStateIndexStatement(const PendingStateIndex& index);

// Makes each of them that the database lacks, and drops the one it replaces where the
// database has it and the base schema no longer declares that name (one read of the
// catalogue for each). True when anything was made or dropped; running it again
// changes nothing.
bool EnsurePendingStateIndexes(Database& db);

}  // namespace quorbit
