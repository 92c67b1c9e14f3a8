#pragma once

#include "sales/ItemGridLayout.h"
#include "sales/SaleDocument.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace quorbit {

// The article of that code in the current company and inventory type.
std::optional<Row> ArticleRow(SessionContext ctx, const QString& article);

// The articulos rows of several codes of the current company and inventory type,
// by trimmed code (codes without an article are not in it): one statement per 500
// codes, for a rule that reads every line's article.
QHash<QString, Row> ArticleRows(SessionContext ctx, const QStringList& articles);

// The article's stock row (articulos_almacen) in a warehouse of the current company
// and inventory type.
std::optional<Row> WarehouseArticleRow(SessionContext ctx, const QString& warehouse, const QString& article);

// Base units in one unit of the line: 1 for a blank unit or the article's base unit,
// else unm_cantidad of the conversion from the line's unit to the base unit; nothing
// when that conversion is not defined.
std::optional<double> UnitFactor(SessionContext ctx, const SaleLine& line, const Row& article);

// A price or percentage as the grid writes it: with two decimals ("#,0.00").
double TwoDecimals(double value);
// A net price or a value of the interest rule as the grid writes it: with six
// decimals ("#0.000000"), halves away from zero.
double SixDecimals(double value);

}  // namespace quorbit
