#pragma once

#include "sales/ItemGridLayout.h"
#include "sales/SaleDocument.h"

#include <QStringList>

namespace quorbit {

// One line of the document in the text cells of an item-grid row, as the layout
// places its fields: the screen shows a line in a row and reads the row back into
// the line. A field the layout does not show keeps its default when read back (a
// column of no field is always empty). Amounts are read leniently: an empty or
// unreadable cell counts as 0.
QStringList CellsFromLine(const ItemGridLayout& layout, const SaleLine& line);
SaleLine LineFromCells(const ItemGridLayout& layout, const QStringList& cells);

}  // namespace quorbit
