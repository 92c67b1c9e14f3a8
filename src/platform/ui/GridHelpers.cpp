/*
 * Edits the text of table grids and installs the key handling of two kinds of list. The grid
 * functions read and write through CellText and SetCellText, which treat a cell without an item as
 * empty text, so callers need not fill a grid with items first. The key functions attach an event
 * filter that the list itself owns, so it lives as long as the list and needs no removal.
 */
#include "platform/ui/GridHelpers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QTableWidget>
#include <QTextEdit>

namespace quorbit {

namespace {

QString CellText(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

// Creates an item only when there is text to hold; clearing a cell that has none leaves it without
// one.
void SetCellText(QTableWidget& grid, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = grid.item(row, column))
        item->setText(text);
    else if (!text.isEmpty())
        grid.setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

void DeleteGridRow(QTableWidget& grid, int row, bool renumber)
{
    const int rows = grid.rowCount();
    // Decided before the range check: with a single row the index is not looked at, and the row is
    // emptied rather than removed.
    if (rows == 1) {
        for (int c = 0; c < grid.columnCount(); ++c)
            SetCellText(grid, 0, c, QString());
        return;
    }
    if (row < 0 || row >= rows)
        return;
    // Only text moves up; the items stay in their places with their other properties. The last row
    // receives empty text and is then cut off by setRowCount.
    for (int r = row; r < rows; ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString incoming = r + 1 < rows ? CellText(grid, r + 1, c) : QString();
            // Example: deleting row 0 of three with renumber copies row 1 into row 0, and a number
            // "2" in column 0 becomes "1" (r + 1). An empty column 0 stays empty.
            if (c == 0 && renumber && !incoming.isEmpty())
                SetCellText(grid, r, c, QString::number(r + 1));
            else
                SetCellText(grid, r, c, incoming);
        }
    }
    grid.setRowCount(rows - 1);
}

void ClearGrid(QTableWidget& grid, int fixedColumns)
{
    grid.clearContents();
    // Also gives a row to a grid that had none; clearContents has left the column titles in place.
    grid.setRowCount(1);
    grid.setProperty("fixedColumns", fixedColumns);
}

bool GridColumnHasDuplicate(const QTableWidget& grid, int column, int row)
{
    const QString wanted = CellText(grid, row, column);
    const QTableWidgetItem* title = grid.horizontalHeaderItem(column);
    // A missing title reads as empty text, so under such a column an empty cell already counts as
    // a duplicate.
    if ((title ? title->text() : QString()) == wanted)
        return true;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (r != row && CellText(grid, r, column) == wanted)
            return true;
    return false;
}

void ClearFormInputs(QWidget& form)
{
    // The search goes through all nested children, so edits on tab pages and in group boxes are
    // emptied too, read-only ones included.
    for (QLineEdit* edit : form.findChildren<QLineEdit*>()) {
        // Line edits inside combo and spin boxes are parts of those controls.
        if (qobject_cast<QComboBox*>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        edit->clear();
    }
    for (QTextEdit* memo : form.findChildren<QTextEdit*>())
        memo->clear();
    for (QPlainTextEdit* memo : form.findChildren<QPlainTextEdit*>())
        memo->clear();
    for (QTableWidget* grid : form.findChildren<QTableWidget*>())
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                SetCellText(*grid, r, c, QString());
}

void MaximizePreview(QPrintPreviewDialog& preview)
{
    // Adds the maximised flag to the current state instead of replacing it, so the other state
    // flags are kept.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
}

namespace {

// Takes Escape and Enter before the list sees them; returning true ends the key there, so it
// triggers nothing else in the list or its window. `choose` is called unchecked and must hold a
// function, while `dismissed` may be empty.
class PickListKeys : public QObject {
public:
    PickListKeys(QTableWidget& list, std::function<void()> choose, std::function<void()> dismissed)
        : QObject(&list), m_list(list), m_choose(std::move(choose)), m_dismissed(std::move(dismissed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_list && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                m_list.hide();
                if (m_dismissed)
                    m_dismissed();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_choose();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget& m_list;
    std::function<void()> m_choose;
    std::function<void()> m_dismissed;
};

}  // namespace

void InstallPickListKeys(QTableWidget& list, std::function<void()> choose, std::function<void()> dismissed)
{
    list.installEventFilter(new PickListKeys(list, std::move(choose), std::move(dismissed)));
}

namespace {

// Sorts the list's key presses in order: an open editor's keys and Ctrl, Alt or Meta combinations
// pass through, Space and Enter mark, and printable text passes only where `typed` accepts the
// current column. Arrows and other keys without printable text reach the list as usual.
class MarkKeys : public QObject {
public:
    MarkKeys(QTableWidget& list, std::function<void()> mark, std::function<bool(int)> typed)
        : QObject(&list), m_list(list), m_mark(std::move(mark)), m_typed(std::move(typed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key that an open cell editor let through to the list is not the list's.
        if (watched != &m_list || event->type() != QEvent::KeyPress || m_list.indexWidget(m_list.currentIndex()))
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (command)
            return QObject::eventFilter(watched, event);
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A held key keeps sending presses; these are swallowed without marking, or the row
            // would flip back and forth for as long as the key is down.
            if (!key->isAutoRepeat())
                m_mark();
            return true;
        }
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (typing && !(m_typed && m_typed(m_list.currentColumn())))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget& m_list;
    std::function<void()> m_mark;
    std::function<bool(int)> m_typed;
};

}  // namespace

void InstallMarkKeys(QTableWidget& list, std::function<void()> mark, std::function<bool(int column)> typed)
{
    list.installEventFilter(new MarkKeys(list, std::move(mark), std::move(typed)));
}

}  // namespace quorbit
