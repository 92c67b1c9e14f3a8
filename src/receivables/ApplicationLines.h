#pragma once

#include "platform/Row.h"
#include "receivables/Receipt.h"

#include <QDate>

namespace quorbit {

// A stored application line (a receipt's, a note on account's or a queued receipt's
// detail row) read back: the instalment it refers to, its due date and the amounts it
// applied. A column the table does not have reads as blank or 0.
ReceiptLine ReadApplicationLine(const Row& row);

// The columns every stored application line writes: the document's date, the
// instalment referred to with its due date, the pending balance, the capital applied,
// the charge collected, the capital's discount and the balance after the line.
Row ApplicationLineColumns(const QDate& documentDate, const ReceiptLine& line);

// The header columns a receipt and a queued receipt write alike: reference, customer,
// date, collector, seller, concept, drawer, currency and rate, the amounts (a class FT
// receipt collects nothing now: its whole amount stays owed) and the state.
Row ApplicationHeaderColumns(const Receipt& receipt, bool collects, const QString& state);

}  // namespace quorbit
