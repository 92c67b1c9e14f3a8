#pragma once

#include "pos/PosSale.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// The advances applied to a counter sale (the grid sgAnticipo): credit documents of
// the customer with a pending balance, at the current location. The routines work on
// sale.advances, the grid's rows in order; the cell checks are the invoice's
// (InvoiceAdvances), so the amounts applied never pass the sale's net total and no
// amount passes its document's balance. A refusal's focus names the column the
// cursor goes to (PosAdvanceColumnOfFocus); a refused check changes nothing.

// The grid's columns: the last shows the most that may be applied from the document.
enum PosAdvanceColumn { PosAdvType = 0, PosAdvNumber = 1, PosAdvAmount = 2, PosAdvPending = 3 };

std::optional<PosAdvanceColumn> PosAdvanceColumnOfFocus(const QString& focus);

// The proposal, made only while the grid is empty: the customer's posted credit-side
// invoice-class documents with a balance, oldest first, each applying the smaller of
// what it holds now (InstalmentOwedNowAt, the figure the save checks; one that holds
// nothing is left out) and what the documents before it leave of the net total, until the
// total is covered. True when something was applied (the panel is then shown).
bool ProposeCustomerAdvances(SessionContext ctx, PosSale& sale);

// Leaving a cell of row `row` with the text it holds: the type must be an advance
// type; the number a posted document of the customer with a balance (its balance,
// capped at what the other rows leave of the net total, is proposed); the amount
// above 0 and not above the document's balance, lowered to what the other rows
// leave of the net total.
void LeavePosAdvanceCell(SessionContext ctx, PosSale& sale, int row, PosAdvanceColumn column,
                         const QString& typed);

// Enter on the amount: the row needs a type, a number and an amount. Returns the row
// to go to; a new row after the last takes the type of the row above.
int EnterOnPosAdvanceRow(PosSale& sale, int row);

// Ctrl+Del: the row goes.
void DeletePosAdvanceRow(PosSale& sale, int row);

// "Total Aplicado": the sum of the amounts applied.
Money PosAdvancesTotal(const PosSale& sale);

// The advances as the save writes them: capped, row by row, at the sale's net total
// (a total lowered after the advances were applied lowers them with it).
QList<AppliedAdvance> PosAdvancesForSave(const PosSale& sale);

}  // namespace quorbit
