/*
 * Runs a table that puts cursor moves and typed keys to handlers that can refuse them. Keys enter
 * through event(), or from an open cell editor through Delegate, which may close the editor and
 * send the key on to the grid. Moves pass through GatedSelection to moveAllowed() and leaveCell,
 * and enterCell hears of those that succeed. m_moving lifts the leave rule for moves made by the
 * grid's own code; m_changing lifts it while rows are removed and silences enterCell too. Row
 * entry uses both paths to walk Enter through a row and on to the next.
 */
#include "platform/ui/RuleGrid.h"

#include "platform/ui/GridHelpers.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace quorbit {

namespace {

// A printable character typed without Ctrl, Alt or Meta.
bool IsTypedCharacter(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

// The cells' editor: some columns drawn right-aligned, no editor where typing is
// ignored, and the editor's keys handed to the grid's handlers before the editor acts
// on them.
class RuleGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(RuleGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // With no rule set, each column can be edited; a null editor makes the view open none.
        if (m_editable && !m_editable(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // Writes what the editor holds into its cell and closes it.
    void commitAndClose(QWidget* editor)
    {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    ColumnRule m_editable;
    ColumnRule m_rightAligned;
    Qt::Alignment m_vertical = Qt::AlignTop;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_rightAligned && m_rightAligned(index.column()))
            option->displayAlignment = Qt::AlignRight | m_vertical;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (auto* editor = qobject_cast<QWidget*>(object); editor && editorKey(editor, static_cast<QKeyEvent*>(event)))
                return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // True when the key was taken from the editor.
    bool editorKey(QWidget* editor, QKeyEvent* event)
    {
        const int key = event->key();
        // rowEntryActive() must come first, since m_rowEntry may be empty and is dereferenced
        // right after.
        const bool rowEntryKey = m_grid->rowEntryActive() && m_grid->m_rowEntry->editorHandsOverKeys &&
                                 m_grid->isRowEntryKey(key, event->modifiers());
        if (rowEntryKey || (m_grid->editorHandsOver && m_grid->editorHandsOver(key, event->modifiers()))) {
            // The editor is closed before the key is sent on, so the grid's handlers find the
            // typed text already in the cell. The copy carries the same key, modifiers and text
            // into RuleGrid::event().
            QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
            commitAndClose(editor);
            QCoreApplication::sendEvent(m_grid, &copy);
            return true;
        }
        // True swallows the character: keyPress has refused it. Without a keyPress handler the
        // editor takes all typing.
        return IsTypedCharacter(event) && m_grid->keyPress && !m_grid->keyPress(event->text());
    }

    RuleGrid* m_grid;
};

// Every move of the cursor, by key, mouse or code, asks the grid first; a refused
// move leaves the cursor (and the selection) where it is.
class RuleGrid::GatedSelection : public QItemSelectionModel {
public:
    GatedSelection(QAbstractItemModel* model, RuleGrid* grid) : QItemSelectionModel(model, grid), m_grid(grid) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        const QModelIndex from = currentIndex();
        // Only a move between two different valid cells is asked about; the first placing of the
        // cursor and its clearing go through unasked.
        if (from.isValid() && index.isValid() && index != from && !m_grid->moveAllowed(from.row(), from.column())) {
            // The selection change that follows the refused move is refused too.
            m_refused = true;
            // The view may call select() separately after the refused move, so the refusal holds
            // until control returns to the event loop and then lifts itself.
            QTimer::singleShot(0, this, [this] { m_refused = false; });
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (m_refused)
            return;
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;

private:
    RuleGrid* m_grid;
    bool m_refused = false;
};

RuleGrid::RuleGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent), m_delegate(new Delegate(this))
{
    setItemDelegate(m_delegate);
    QItemSelectionModel* original = selectionModel();
    // The view does not delete a selection model it is given a replacement for, so the original is
    // deleted here once the gated one is in place. The connection below has to be made to the new
    // model.
    auto* gated = new GatedSelection(model(), this);
    setSelectionModel(gated);
    delete original;
    connect(gated, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_changing && enterCell)
            enterCell(current.row(), current.column());
    });
    // Rows removed by the screen (showing a document, clearing) move the cursor
    // without rules.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_changing = true; });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { m_changing = false; });
}

// The vertical alignment reaches only the columns that `rightAligned` names; the others keep the
// default drawing.
void RuleGrid::setColumnRules(ColumnRule editable, ColumnRule rightAligned, Qt::Alignment verticalAlignment)
{
    m_delegate->m_editable = std::move(editable);
    m_delegate->m_rightAligned = std::move(rightAligned);
    m_delegate->m_vertical = verticalAlignment;
}

QString RuleGrid::cell(int row, int column) const
{
    const QTableWidgetItem* cellItem = item(row, column);
    return cellItem ? cellItem->text() : QString();
}

void RuleGrid::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cellItem = item(row, column))
        cellItem->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void RuleGrid::commitEditor()
{
    // An open editor is found as the index widget of the current cell; when there is none, nothing
    // happens.
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    if (QWidget* editor = indexWidget(current))
        m_delegate->commitAndClose(editor);
}

// Skips leaveCell, but enterCell still runs for the cell reached.
void RuleGrid::moveCursor(int row, int column)
{
    withoutRules([&] { setCurrentCell(row, column); });
}

// The move can be refused or sent elsewhere by leaveCell, so the result is read from where the
// cursor really ended.
bool RuleGrid::gotoCell(int row, int column)
{
    setCurrentCell(row, column);
    return currentRow() == row && currentColumn() == column;
}

int RuleGrid::deleteCurrentRow()
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    // The open editor has to write its text before the rows shift, or the text would land in the
    // row that moved up.
    commitEditor();
    withoutRules([&] { DeleteGridRow(*this, row, false); });
    return row;
}

void RuleGrid::withoutRules(const std::function<void()>& change)
{
    // Restoring the earlier value, not false, keeps the rules lifted for an outer call when calls
    // are nested.
    const bool was = m_moving;
    m_moving = true;
    change();
    m_moving = was;
}

// Turns a leave check into leaveCell's answer. Without a named column `passed` decides. With one,
// the answer is false so that the original move is dropped: leaving column 3 with column 5 named
// puts the cursor in column 5 of the same row, and with column 3 named it stays.
bool RuleGrid::endLeaveRule(int row, int column, std::optional<int> namedColumn, bool passed)
{
    if (!namedColumn)
        return passed;
    if (*namedColumn != column)
        moveCursor(row, *namedColumn);
    return false;
}

void RuleGrid::setRowEntry(RowEntry entry) { m_rowEntry = std::move(entry); }

bool RuleGrid::rowEntryActive() const
{
    return m_rowEntry && (!m_rowEntry->active || m_rowEntry->active());
}

bool RuleGrid::isRowEntryKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Enter counts with any modifiers, Delete only with Ctrl alone; plain Delete and
    // Ctrl+Shift+Delete are left to the table.
    return key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Delete && modifiers == Qt::ControlModifier);
}

bool RuleGrid::rowEntryKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!rowEntryActive() || !isRowEntryKey(key, modifiers))
        return false;
    // Without the hand-over, a key that an open editor let through belongs to it.
    if (!m_rowEntry->editorHandsOverKeys && QApplication::focusWidget() != this)
        return false;
    const int row = currentRow();
    const int column = currentColumn();
    if (row < 0 || column < 0)
        return false;
    // Copied: a handler may set the row entry anew while it runs.
    const RowEntry entry = *m_rowEntry;
    if (key == Qt::Key_Delete) {
        // A deleteRow handler replaces the whole default, including where the cursor goes
        // afterwards.
        if (entry.deleteRow) {
            entry.deleteRow(row);
        } else {
            deleteCurrentRow();
            // Example: deleting row 4 of five leaves four rows, so the cursor goes to min(4, 3) =
            // 3.
            moveCursor(std::min(row, rowCount() - 1), entry.firstColumn);
        }
    } else {
        enterKey(entry, row, column);
    }
    // Runs after either key, even when beforeEnter or `complete` stopped the move, because
    // enterKey does not report it.
    if (entry.after)
        entry.after();
    return true;
}

void RuleGrid::enterKey(const RowEntry& entry, int row, int column)
{
    // Written first so that beforeEnter and `complete` read the text just typed.
    commitEditor();
    if (entry.beforeEnter && !entry.beforeEnter(row, column))
        return;
    if (column < entry.lastColumn) {
        // An ordinary move, so leaveCell can still refuse it.
        gotoCell(row, column + 1);
        return;
    }
    // `complete` names the row to go to, or nothing to stay. Example: Enter in the last column of
    // row 2 of three, without `complete`, gives 3; the grid grows to four rows and the cursor goes
    // to row 3.
    const std::optional<int> next = entry.complete ? entry.complete(row, column) : row + 1;
    if (!next)
        return;
    if (*next >= rowCount())
        withoutRules([&] { setRowCount(*next + 1); });
    moveCursor(*next, entry.nextRowColumn.value_or(entry.firstColumn));
}

bool RuleGrid::moveAllowed(int row, int column)
{
    // The flags come before the handler so that a cursor move made through withoutRules() inside
    // leaveCell does not ask leaveCell again.
    if (m_moving || m_changing || m_inRule || !leaveCell)
        return true;
    return leaveCell(row, column);
}

bool RuleGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handlers are asked in a fixed order: keyDown, row entry, then keyPress for typed
        // characters. The first to take the key ends it, and only what is left reaches the table,
        // where typing can open an editor.
        if (keyDown && keyDown(key->key(), key->modifiers()))
            return true;
        if (rowEntryKey(key->key(), key->modifiers()))
            return true;
        if (IsTypedCharacter(key) && keyPress && !keyPress(key->text()))
            return true;
    } else if (event->type() == QEvent::KeyRelease && keyUp) {
        // keyUp only listens; the release still goes on to the table.
        keyUp(static_cast<QKeyEvent*>(event)->key());
    }
    return QTableWidget::event(event);
}

}  // namespace quorbit
