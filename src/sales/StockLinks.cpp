/*
 * Wraps two session-bound routines as callables, so the calling rules pass only warehouse, article
 * and, for the stock check, a quantity.
 */
#include "sales/StockLinks.h"

#include "posting/WarehouseStock.h"

namespace quorbit {

AssembledCost AssembledCostOf(SessionContext ctx)
{
    return [ctx](const QString& warehouse, const QString& article) {
        // The cost leaves this function as a double.
        return AssembledArticleCost(ctx, warehouse, article).toDouble();
    };
}

AssemblyStockCheck AssemblyStockCheckOf(SessionContext ctx)
{
    return [ctx](const QString& warehouse, const QString& article, double baseQuantity) {
        CheckAssemblyStock(ctx, warehouse, article, baseQuantity);
    };
}

}  // namespace quorbit
