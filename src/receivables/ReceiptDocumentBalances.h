#pragma once

#include "platform/Money.h"
#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QList>

namespace quorbit {

// The balance of each line's document after the receipt (the save stores it per
// line): the first line of a document starts from the customer's stored balance of
// that document (the sum over its instalments at the current company and location), a
// following line of the same document from the line before; each takes off its own
// capital and capital discount. A line without type or number gets 0.
QList<Money> DocumentBalancesAfterLines(SessionContext ctx, const Receipt& receipt);

}  // namespace quorbit
