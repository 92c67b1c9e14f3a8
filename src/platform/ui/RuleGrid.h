#pragma once

#include <QTableWidget>
#include <functional>
#include <optional>

namespace quorbit {

// A grid typed into cell by cell whose cursor obeys the screen's rules. Every move of
// the cursor, by key, mouse or code, first runs the rule of the cell being left, which
// may refuse (the cursor and the selection stay); a move made by a rule itself, or
// while the screen replaces rows, runs no rule. The screen sets the rules and the key
// handlers below; the grid keeps the plumbing: the gated selection, the cell editor
// and the guards.
class RuleGrid : public QTableWidget {
    Q_OBJECT
public:
    RuleGrid(int rows, int columns, QWidget* parent = nullptr);

    using ColumnRule = std::function<bool(int column)>;
    // Columns that take an editor (typing elsewhere is ignored) and columns drawn
    // right-aligned, with the vertical alignment of those; every column takes an
    // editor and none is right-aligned until set.
    void setColumnRules(ColumnRule editable, ColumnRule rightAligned,
                        Qt::Alignment verticalAlignment = Qt::AlignTop);

    // ---- The screen's rules and key handlers (each may stay unset)
    // Leaving the cell (row, column): false keeps the cursor there.
    std::function<bool(int row, int column)> leaveCell;
    // The cursor is on a new cell (after every move, but not while rows are removed);
    // -1 when it left every cell.
    std::function<void(int row, int column)> enterCell;
    // A key pressed in the grid, or handed over by the editor; true when it was taken.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    // A character typed into the current cell, in the grid or in its editor; false
    // when it is discarded.
    std::function<bool(const QString& text)> keyPress;
    // A key released in the grid.
    std::function<void(int key)> keyUp;
    // The keys an open editor hands over: the cell takes what was typed, the editor
    // closes and the grid handles the key as it would without an editor.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> editorHandsOver;

    // ---- Row entry: the keys of a grid typed row by row. Enter takes what the open
    // editor holds and moves one cell to the right (the leave rule runs); on the last
    // column it completes the row and puts the cursor on the row it names, adding rows
    // when that row is past the grid's last. Ctrl+Delete deletes the current row. The
    // screen's keyDown sees every key first.
    struct RowEntry {
        // Enter on a column before this one moves to the next column; on this one or
        // after it, it completes the row.
        int lastColumn = 0;
        // The column the cursor takes after a deletion and, unless nextRowColumn says
        // otherwise, on the row that a completion opens.
        int firstColumn = 0;
        std::optional<int> nextRowColumn;
        // Completes the row (row, column) on Enter: the row the cursor goes to (no rule
        // runs), or none when the cursor stays where the completion left it (it
        // refused and showed why, or moved the cursor itself). Unset: the next row.
        std::function<std::optional<int>(int row, int column)> complete;
        // Runs on every Enter, once the editor's text is in the cell and before the
        // cursor moves (amounts written in their format); false stops that Enter.
        std::function<bool(int row, int column)> beforeEnter;
        // Deletes the current row and places the cursor. Unset: deleteCurrentRow(),
        // the cursor on the first column of the row that took its place.
        std::function<void(int row)> deleteRow;
        // Runs after each key that the row entry took (the totals under the grid).
        std::function<void()> after;
        // Whether the row entry's keys count now (a grid shown only for reading
        // leaves them to the grid's defaults); unset: always.
        std::function<bool()> active;
        // True: an open editor hands Enter and Ctrl+Delete to the grid, so one Enter
        // takes the typed text and moves on. False: Enter only closes the editor and
        // the keys count only while the grid itself holds the focus.
        bool editorHandsOverKeys = true;
    };
    void setRowEntry(RowEntry entry);

    // ---- Cells and the cursor
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // Writes what the open editor of the current cell holds into the cell and closes it.
    void commitEditor();
    // Moves the cursor without running any rule (where a rule puts it).
    void moveCursor(int row, int column);
    // Moves the cursor as the user would: the leave rule runs first and may refuse;
    // true when the cursor is on the cell.
    bool gotoCell(int row, int column);
    // Removes the current row without running any rule, the rows below moving up (the
    // only row is emptied instead). The row removed, or -1 when there is no cursor.
    int deleteCurrentRow();
    // Runs `change` (rows rewritten, cells filled) with no rule run by the moves it makes.
    void withoutRules(const std::function<void()>& change);
    // The answer of the leave rule of (row, column): when the rule named a column, the
    // cursor goes there on the same row (no rule runs) and the move it was asked for is
    // refused; otherwise whether the rule passed.
    bool endLeaveRule(int row, int column, std::optional<int> namedColumn, bool passed);

    // Marks a rule of the screen as running while it lives: the moves the rule makes
    // run no leave rule.
    class RuleScope {
    public:
        explicit RuleScope(RuleGrid& grid) : m_grid(grid), m_was(grid.m_inRule) { grid.m_inRule = true; }
        ~RuleScope() { m_grid.m_inRule = m_was; }
        RuleScope(const RuleScope&) = delete;
        RuleScope& operator=(const RuleScope&) = delete;

    private:
        RuleGrid& m_grid;
        bool m_was;
    };

protected:
    bool event(QEvent* event) override;

private:
    class Delegate;
    class GatedSelection;
    bool moveAllowed(int row, int column);
    bool rowEntryActive() const;
    bool isRowEntryKey(int key, Qt::KeyboardModifiers modifiers) const;
    // True when the row entry took the key.
    bool rowEntryKey(int key, Qt::KeyboardModifiers modifiers);
    void enterKey(const RowEntry& entry, int row, int column);

    Delegate* m_delegate;
    std::optional<RowEntry> m_rowEntry;
    bool m_moving = false;    // a move by code
    bool m_changing = false;  // rows are being removed
    bool m_inRule = false;    // a rule of the screen is running
};

}  // namespace quorbit
