/*
 * Recomputes the sale on screen in place, in an order that matters: stock and cost, then the
 * global discount on the lines, then the amounts and totals, which are worked out from the lines
 * already discounted.
 */
#include "pos/PosRecalculation.h"

#include "pos/PosStock.h"

namespace quorbit {

PosTaxRules PosTaxRulesOf(const Session& session, const PosSale& sale, const PosFormState& state)
{
    PosTaxRules rules;
    rules.transparentItbis = state.transparentItbis;
    rules.locationIssuesNcf = session.LocationIssuesNcf;
    rules.customerPaysItbis = state.customerPaysItbis;
    rules.receiptTypeDigits = sale.header.receiptTypeDigits;
    return rules;
}

QStringList Recalcular(SessionContext ctx, PosSale& sale, PosFormState& state)
{
    // Emptied even when the stock pass is skipped, so that shortages of an earlier pass do not
    // linger.
    state.shortStockArticles.clear();
    QStringList messages;
    if (state.docTypeAffectsStock && ctx.session.StockControlEnabled) {
        StockPass pass = RecalculateStockAndCost(ctx, state.warehouse, sale.lines);
        state.shortStockArticles = pass.shortStockArticles;
        messages = pass.messages;
    }
    ApplyGlobalDiscount(sale.lines, sale.header.globalDiscountPercent);
    const PosTotals before = sale.totals;
    sale.totals = RecomputePosAmounts(PosTaxRulesOf(ctx.session, sale, state), sale.lines);
    sale.totals.rowCount = before.rowCount;
    sale.totals.itemCount = before.itemCount;
    return messages;
}

}  // namespace quorbit
