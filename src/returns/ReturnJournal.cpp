#include "returns/ReturnJournal.h"

namespace quorbit {

QList<ReturnJournalLine> WriteReturnJournal(SessionContext, const ReturnJournalKey&) { return {}; }

}  // namespace quorbit
