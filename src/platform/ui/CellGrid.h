#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QStyledItemDelegate>
#include <functional>

class QKeyEvent;

namespace quorbit {

// The cells of a grid typed into cell by cell: some columns drawn right-aligned, no
// editor where typing is ignored, and the editor's keys handed to the screen before
// the editor acts on them.
class CellDelegate : public QStyledItemDelegate {
public:
    using ColumnRule = std::function<bool(int column)>;
    CellDelegate(QObject* parent, ColumnRule editable, ColumnRule rightAligned,
                 Qt::Alignment verticalAlignment = Qt::AlignTop);

    // The screen's handling of a key pressed in an editor; true when it took the key.
    std::function<bool(QWidget* editor, QKeyEvent* event)> editorKey;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Writes what the editor holds into its cell and closes it.
    void commitAndClose(QWidget* editor);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    ColumnRule m_editable;
    ColumnRule m_rightAligned;
    Qt::Alignment m_vertical;
};

// Every move of a grid's cursor, by key, mouse or code, asks the gate first; a
// refused move leaves the cursor (and the selection) where it is.
class GatedSelectionModel : public QItemSelectionModel {
public:
    using Gate = std::function<bool(const QModelIndex& from, const QModelIndex& to)>;
    GatedSelectionModel(QAbstractItemModel* model, QObject* parent, Gate gate);

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    using QItemSelectionModel::select;

private:
    Gate m_gate;
    bool m_refused = false;
};

// Hands a watched object's events to a function.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QObject*, QEvent*)> m_hook;
};

// A printable character typed without Ctrl, Alt or Meta.
bool IsTypedCharacter(const QKeyEvent* event);

}  // namespace quorbit
