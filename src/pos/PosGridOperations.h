#pragma once

#include "pos/PosSale.h"

namespace quorbit {

// Deletes the item row (a row of sale.lines; the window's empty entry row is not
// one) and recomputes the totals by the rule the entry uses: rounded amounts with
// the total forced to the sum of the line net amounts, which is what the save
// writes line by line.
void DeletePosRow(PosSale& sale, int row);

// The line comment typed for a row.
void SetLineComment(PosSale& sale, int row, const QString& comment);

// The price column drops typed keys, but the second key typed into it since the
// sale was cleared runs the price check once: true when the check is to run now.
bool PriceKeyRunsCheck(PosFormState& state);

}  // namespace quorbit
