#pragma once

#include "sales/ItemGridLayout.h"

#include <QString>

namespace quorbit {

// The kinds of column an item-grid layout is built from.

// A column the user types into, at least `width` pixels wide.
ItemGridColumn ShownColumn(LineField field, const QString& caption, int width);
// A column the rules write and the user only reads.
ItemGridColumn WrittenColumn(LineField field, const QString& caption, int width);
// A column of figures: right-aligned and as wide as its widest figure.
ItemGridColumn FigureColumn(ItemGridColumn column, const QString& widest);
// A hidden column that carries a field of the line.
ItemGridColumn HiddenColumn(LineField field);

// The widest figure a column of quantities and one of discounts show.
QString WidestQuantityFigure();
QString WidestPercentFigure();

}  // namespace quorbit
