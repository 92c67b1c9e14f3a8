#pragma once

#include "pos/PosSale.h"
#include "platform/Row.h"
#include "posting/WarehouseStock.h"
#include "session/SessionContext.h"

#include <QList>

namespace quorbit {

// The article's stock row in the warehouse (articulos_almacen), current company and
// inventory type.
std::optional<Row> PosWarehouseRow(SessionContext ctx, const QString& warehouse, const QString& article);

// A warehouse row's cost by the session's cost method: 'P' average, 'U' last, 'E'
// standard; any other method gives none (0).
double CostByMethod(const Row& warehouseRow, const QString& costMethod);

// Stock and cost of a line being posted: the stock of the article (of the last
// component of an assembled one) and the cost of one unit (the components' costs
// times their quantities), both in the sale's warehouse, the cost divided by the
// sale's exchange rate. With checkStock, an item whose stock is below the quantity
// is refused ("STOP!!! Cantidad mayor que la existencia."); an assembled article
// without components is refused as well.
struct LineStock {
    double stock = 0;
    double unitCost = 0;
};
LineStock ReadPosLineStock(SessionContext ctx, const QString& warehouse, const Row& article, double quantity,
                           double exchangeRate, bool checkStock);

// The recalculation's pass over the rows: each row's cost refreshed from the
// warehouse (an assembled article through its components' average costs, times the
// unit's conversion factor) and the articles or components short of stock for the
// demand of the whole sale. Messages to show afterwards are added to `messages`.
struct StockPass {
    QStringList shortStockArticles;
    QStringList messages;
};
StockPass RecalculateStockAndCost(SessionContext ctx, const QString& warehouse, QList<PosLine>& lines);

}  // namespace quorbit
