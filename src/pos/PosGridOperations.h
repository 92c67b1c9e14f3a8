#pragma once

#include "pos/PosSale.h"
#include "pos/PosSupervisorRules.h"
#include "session/SessionContext.h"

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

// "Borra Item" (and Ctrl+Del in the grid): deletes the row as DeletePosRow does once
// the user holds usr_borra_item or a supervisor holding it approves. A cancelled
// prompt deletes nothing and says nothing (false); a supervisor without the right is
// refused with "Usted no puede borrar item.". A row outside sale.lines (the grid's
// empty entry row) has nothing to lose: only the totals are recomputed.
bool DeletePosRowAuthorised(PosSale& sale, const PosFormState& state, int row, const SupervisorRow& supervisor);

// A key typed into the price column of a row: when it is the key that runs the
// check (PriceKeyRunsCheck), the price may be changed only by a user with
// usr_modifica_precio, for a generic article, or on the approval of a supervisor
// holding that right; "Usted no puede modificar este precio." otherwise, a cancelled
// prompt included. The row's article is read by its code, bound as it stands.
void CheckPriceColumnKey(SessionContext ctx, const PosSale& sale, PosFormState& state, int row,
                         const SupervisorRow& supervisor);

}  // namespace quorbit
