#pragma once

#include "sales/ItemGridLayout.h"
#include "sales/SaleDocument.h"

#include <QStringList>

namespace quorbit {

// One line of the document in the text cells of an item-grid row, as the layout
// places its fields: the screen shows a line in a row and reads the row back into
// the line. A field the layout does not show keeps its default when read back (a
// column of no field is always empty). A number a clerk types (a shown column that
// takes an editor: the quantity, the price, the discount) is read with the one reader
// of typed numbers, so a row holding a text that is no number there is refused
// (Refusal with the field's focus and the reader's message); the cells the program
// writes itself (the ITBIS, the total, the hidden columns) are read as written, an
// empty one counting as 0.
QStringList CellsFromLine(const ItemGridLayout& layout, const SaleLine& line);
SaleLine LineFromCells(const ItemGridLayout& layout, const QStringList& cells);

// Whether the column is one where a clerk types a number.
bool TakesTypedNumber(const ItemGridLayout& layout, int column);
// The number typed into a cell of the field, read the one strict way: a blank is 0,
// a text that is no number is refused naming the field as its focus.
double TypedCellNumber(LineField field, const QString& cell);

}  // namespace quorbit
