#pragma once

#include "sales/SaleDocument.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// Columns of the item grid, for the screen to put the cursor where a rule says.
enum class GridColumn {
    Warehouse = 0,
    Article = 1,
    Unit = 5,
    Quantity = 6,
    Price = 7,
    Discount = 8,
};

// A line rule refuses with a Refusal whose focus is the field of the cell the
// cursor goes to (none: the cell being left); the line keeps what the rule wrote
// into it before refusing (a price or discount set to 0.00). The field of a column
// is its column of detalle_facturas; a focus that names no column of the grid
// gives none.
QString GridColumnFocus(GridColumn column);
std::optional<GridColumn> GridColumnOfFocus(const QString& focus);

// The article of that code in the current company and inventory type.
std::optional<Row> ArticleRow(SessionContext ctx, const QString& article);

// The article's stock row (articulos_almacen) in a warehouse of the current company
// and inventory type.
std::optional<Row> WarehouseArticleRow(SessionContext ctx, const QString& warehouse, const QString& article);

// Base units in one unit of the line: 1 for a blank unit or the article's base unit,
// else unm_cantidad of the conversion from the line's unit to the base unit; nothing
// when that conversion is not defined.
std::optional<double> UnitFactor(SessionContext ctx, const SaleLine& line, const Row& article);

// A price or percentage as the grid writes it: with two decimals ("#,0.00").
double TwoDecimals(double value);

}  // namespace quorbit
