#include "pos/PosGridOperations.h"

#include "pos/PosAmounts.h"

namespace quorbit {

void DeletePosRow(PosSale& sale, int row)
{
    if (row >= 0 && row < sale.lines.size())
        sale.lines.removeAt(row);
    sale.totals = PosTotalsOf(sale.lines);
}

void SetLineComment(PosSale& sale, int row, const QString& comment)
{
    if (row >= 0 && row < sale.lines.size())
        sale.lines[row].comment = comment;
}

bool PriceKeyRunsCheck(PosFormState& state)
{
    if (!state.priceKeyArmed) {
        state.priceKeyArmed = true;
        return false;
    }
    if (state.priceKeyChecked)
        return false;
    state.priceKeyChecked = true;
    return true;
}

}  // namespace quorbit
