#pragma once

#include "platform/Row.h"
#include "returns/ReturnLine.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// The checks the returns window's detail grid runs when the cursor leaves a cell, as
// plain routines over a line and the database. A refusal is thrown as Refusal (the
// grid shows it and keeps the cursor); a cell a refusal empties is emptied in the
// line before the throw.

// Leaving the warehouse cell with a code: the warehouse must exist, be one that
// invoices and belong to the current location; a warehouse refused for either of the
// last two is emptied.
void CheckReturnWarehouse(Tfdatamodulo& dm, QString& warehouse);

// The article of a code in the current company and inventory type.
std::optional<Row> FindReturnArticle(SessionContext ctx, const QString& code);

// The line takes the article: its description, its unit when the line has none, its
// stock flag, and (for an article that controls stock and has a row in the line's
// warehouse) its stock there. True when the stock was read.
bool FillReturnLineArticle(SessionContext ctx, ReturnLine& line, const Row& article);

// Leaving the unit cell with a unit: it must exist, and a unit other than the
// article's base unit needs a conversion to it (without one the unit is emptied).
void CheckReturnUnit(SessionContext ctx, ReturnLine& line);

// Leaving the quantity cell with a quantity above 0: the line's unit needs its
// conversion to the article's base unit.
void CheckReturnQuantityUnit(SessionContext ctx, const ReturnLine& line);

// Enter on the "%Des" cell: the line needs an article, a quantity and a price.
void CheckReturnLineComplete(const ReturnLine& line);

}  // namespace quorbit
