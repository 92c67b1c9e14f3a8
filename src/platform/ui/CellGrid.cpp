/*
 * Lets a screen step in before a grid edits a cell, handles an editor's key or moves its cursor.
 * The delegate, the selection model and the event hook each hold functions given by the screen and
 * call them from the Qt overrides, going on to the base class unless the screen's answer stops
 * them. The selection gate and the event hook call their function without testing it, so it must
 * be set.
 */
#include "platform/ui/CellGrid.h"

#include <QKeyEvent>
#include <QTimer>

namespace quorbit {

CellDelegate::CellDelegate(QObject* parent, ColumnRule editable, ColumnRule rightAligned,
                           Qt::Alignment verticalAlignment)
    : QStyledItemDelegate(parent)
    , m_editable(std::move(editable))
    , m_rightAligned(std::move(rightAligned))
    , m_vertical(verticalAlignment)
{
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // An unset rule leaves all columns editable.
    if (m_editable && !m_editable(index.column()))
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CellDelegate::commitAndClose(QWidget* editor)
{
    // The value is committed first, while the editor is still open; NoHint then closes it without
    // moving to another cell.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_rightAligned && m_rightAligned(index.column()))
        option->displayAlignment = Qt::AlignRight | m_vertical;
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && editorKey)
        if (auto* editor = qobject_cast<QWidget*>(object); editor && editorKey(editor, static_cast<QKeyEvent*>(event)))
            return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

GatedSelectionModel::GatedSelectionModel(QAbstractItemModel* model, QObject* parent, Gate gate)
    : QItemSelectionModel(model, parent), m_gate(std::move(gate))
{
}

void GatedSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex from = currentIndex();
    // The first placing of the cursor, its clearing and a move to the same cell pass without
    // asking the gate.
    if (from.isValid() && index.isValid() && index != from && !m_gate(from, index)) {
        // The selection change that follows the refused move is refused too.
        m_refused = true;
        // The view may call select after setCurrentIndex within the same event, so the flag is
        // cleared only once control is back in the event loop.
        QTimer::singleShot(0, this, [this] { m_refused = false; });
        return;
    }
    QItemSelectionModel::setCurrentIndex(index, command);
}

void GatedSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (m_refused)
        return;
    QItemSelectionModel::select(selection, command);
}

EventHook::EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> hook)
    : QObject(parent), m_hook(std::move(hook))
{
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) { return m_hook(watched, event); }

bool IsTypedCharacter(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Arrow and function keys carry no text, and Enter, Tab and Escape carry control characters,
    // so neither kind counts.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace quorbit
