/*
 * Paints the item grid's cells, placing the text of the numeric columns itself and leaving the
 * rest to QStyledItemDelegate. The style first draws the cell without its text, then the text goes
 * on top.
 */
#include "pos/ui/PosGridCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace quorbit {

namespace {

bool RightAligned(int column)
{
    return column == 2 || column == 3 || column == 4 || column == 8 || column == 9;
}

}  // namespace

void PosGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!RightAligned(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The cell's background and selection as the style draws them, then the text.
    cell.text.clear();
    // The style is asked for the cell only after its text is emptied; otherwise the text would
    // appear twice, once in the style's own position.
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    painter->save();
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    // The Normal group is used whatever the cell's state, so the text colour stays the same when
    // the window loses focus.
    painter->setPen(cell.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(cell.font);
    painter->drawText(cell.rect.adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignTop, text);
    painter->restore();
}

}  // namespace quorbit
