#pragma once

#include <QStyledItemDelegate>

namespace quorbit {

// Draws the point of sale's item grid: the quantity, price, discount, ITBIS and net
// columns (2, 3, 4, 8 and 9) right-aligned, the text 2 pixels inside the cell's right
// edge and 2 pixels below its top; the other columns keep the default drawing.
class PosGridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorbit
