/*
 * Drives a RuleGrid in a real, active window by key clicks and by calls, and checks where the
 * cursor ends and which rules ran. The base fixture gives the grid a leave rule that refuses an
 * empty column 0 and logs each cell it is asked about. One derived fixture sets the key and column
 * callbacks one by one; the other hands the grid a RowEntry that walks the columns, completes rows
 * and deletes them. The logs are emptied once the window is up, so a test sees just what its own
 * steps caused.
 */
#include "platform/ui/RuleGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

using namespace quorbit;

namespace {

// A bare window with a grid of three columns whose first column may not be left
// empty; the leave rule records the cells it is asked about.
class GridWindowTest : public testing::Test {
protected:
    // Call it once for a fixture, since it also gives the window its layout. The window is the
    // grid's parent and deletes it, so the fixture keeps a plain pointer. The leave rule passes
    // for columns 1 and 2 whatever they hold; in column 0 it passes only with text in the cell, so
    // on a fresh grid a ruled move out of column 0 is refused.
    void makeGrid(int rows)
    {
        grid = new RuleGrid(rows, 3, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        grid->leaveCell = [this](int row, int column) {
            leaves << QStringLiteral("%1,%2").arg(row).arg(column);
            return column != 0 || !grid->cell(row, 0).isEmpty();
        };
    }
    // Shows the window with the cursor on the first cell and the focus in the grid.
    void showWindow()
    {
        grid->moveCursor(0, 0);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        // Forgets what placing the cursor and showing the window may have logged, so that the
        // exact lists compared in the tests start empty.
        leaves.clear();
    }

    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    // Opens an editor on the current cell as code would, without a key. A cell nothing was written
    // to has no item, and editItem needs one, so it is made first. The result is nullptr when no
    // editor opened, which is how a test sees that a column takes none.
    QLineEdit* openEditor()
    {
        if (!grid->currentItem())
            grid->setItem(grid->currentRow(), grid->currentColumn(), new QTableWidgetItem);
        grid->editItem(grid->currentItem());
        return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    }

    QWidget window;
    RuleGrid* grid = nullptr;
    QStringList leaves;
};

// The grid with three rows and the rules of a small entry screen: Enter walks to the
// next column, typing into column 2 is refused and column 1 takes no editor.
class RuleGridTest : public GridWindowTest {
protected:
    void SetUp() override
    {
        makeGrid(3);
        // The first predicate is false for column 1 alone; there openEditor gets nullptr.
        grid->setColumnRules([](int column) { return column != 1; }, [](int column) { return column == 2; });
        grid->enterCell = [this](int row, int column) { entered = {row, column}; };
        // Answering true tells the grid the key is dealt with; false leaves it to the grid's own
        // handling. Return goes one column right and stops at the last: 0 to 1, 1 to 2, 2 to 2. It
        // answers true even when gotoCell was refused, so a refused Return has no second effect.
        grid->keyDown = [this](int key, Qt::KeyboardModifiers) {
            keysDown << key;
            if (key != Qt::Key_Return)
                return false;
            grid->gotoCell(grid->currentRow(), std::min(grid->currentColumn() + 1, 2));
            return true;
        };
        grid->keyPress = [this](const QString&) { return grid->currentColumn() != 2; };
        grid->keyUp = [this](int key) { keysUp << key; };
        grid->editorHandsOver = [](int key, Qt::KeyboardModifiers) { return key == Qt::Key_Return; };
        showWindow();
        keysDown.clear();
    }

    std::pair<int, int> entered{-1, -1};
    QList<int> keysDown;
    QList<int> keysUp;
};

// Column 0 is still empty, so the rule refuses the key, the direct setCurrentCell and gotoCell
// alike. gotoCell also reports the refusal by its result.
TEST_F(RuleGridTest, ARefusingLeaveRuleKeepsTheCursor)
{
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cursor(), std::pair(0, 0));
    EXPECT_EQ(leaves, QStringList({"0,0"}));
    // The mouse is refused the same way.
    grid->setCurrentCell(1, 1);
    EXPECT_EQ(cursor(), std::pair(0, 0));
    EXPECT_FALSE(grid->gotoCell(2, 2));
}

TEST_F(RuleGridTest, EnterMovesOnOnceTheRulePasses)
{
    grid->setCell(0, 0, "A");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cursor(), std::pair(0, 1));
    EXPECT_EQ(entered, std::pair(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cursor(), std::pair(0, 2));
    // The rule is asked about the cell being left, not the one being entered, and once for a move.
    EXPECT_EQ(leaves, QStringList({"0,0", "0,1"}));
    EXPECT_EQ(keysDown, QList<int>({Qt::Key_Return, Qt::Key_Return}));
    EXPECT_EQ(keysUp, QList<int>({Qt::Key_Return, Qt::Key_Return}));
}

TEST_F(RuleGridTest, MovesByCodeAndInsideARuleRunNoRule)
{
    grid->moveCursor(1, 2);
    EXPECT_EQ(cursor(), std::pair(1, 2));
    EXPECT_EQ(entered, std::pair(1, 2)) << "entering still runs";
    grid->moveCursor(0, 0);
    {
        // While this object lives the grid takes itself to be inside a rule, so a plain
        // setCurrentCell moves without asking. The inner braces end that before the checks.
        RuleGrid::RuleScope rule(*grid);
        grid->setCurrentCell(2, 1);
    }
    EXPECT_EQ(cursor(), std::pair(2, 1));
    grid->withoutRules([&] { grid->setCurrentCell(0, 0); });
    // This move leaves the empty cell (0, 0), which the leave rule would refuse, so reaching (1,
    // 0) shows that the rule was not asked.
    grid->withoutRules([&] { grid->setCurrentCell(1, 0); });
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_TRUE(leaves.isEmpty()) << leaves.join(" | ").toStdString();
}

// endLeaveRule turns a rule's outcome into the answer for the pending move. With no column named,
// the answer is what the rule said. With a column named, the cursor is put there and the answer is
// false, even if the rule passed, because the original move would otherwise carry the cursor away
// again.
TEST_F(RuleGridTest, ALeaveRuleNamingAColumnSendsTheCursorThere)
{
    struct Case {
        const char* name;
        std::optional<int> named;
        bool passed;
        bool answer;
        std::pair<int, int> cursor;
    };
    const Case cases[] = {
        {"nothing named: the rule's answer", std::nullopt, true, true, {1, 1}},
        {"nothing named, refused", std::nullopt, false, false, {1, 1}},
        {"another column named", 2, false, false, {1, 2}},
        {"the same column named", 1, true, false, {1, 1}},
    };
    for (const Case& c : cases) {
        grid->moveCursor(1, 1);
        EXPECT_EQ(grid->endLeaveRule(1, 1, c.named, c.passed), c.answer) << c.name;
        EXPECT_EQ(cursor(), c.cursor) << c.name;
    }
    EXPECT_TRUE(leaves.isEmpty());
}

// Column 0 is empty in all three rows, so a cursor move that asked the rule would be logged and
// refused. Column 1 holds 0, 1, 2; deleting row 1 leaves 0, 2. The last remaining row is blanked
// and kept, so the grid does not end up without a row.
TEST_F(RuleGridTest, DeleteCurrentRowMovesTheRowsBelowUpWithoutRules)
{
    for (int r = 0; r < 3; ++r)
        grid->setCell(r, 1, QString::number(r));
    grid->moveCursor(1, 0);
    EXPECT_EQ(grid->deleteCurrentRow(), 1);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(0, 1), "0");
    EXPECT_EQ(grid->cell(1, 1), "2");
    grid->moveCursor(0, 0);
    grid->deleteCurrentRow();
    EXPECT_EQ(grid->rowCount(), 1);
    grid->deleteCurrentRow();
    EXPECT_EQ(grid->rowCount(), 1) << "the only row is emptied";
    EXPECT_EQ(grid->cell(0, 1), "");
    EXPECT_TRUE(leaves.isEmpty()) << leaves.join(" | ").toStdString();
}

TEST_F(RuleGridTest, TheEditorHandsItsKeysToTheGrid)
{
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "AB");
    // The order matters: the text must be in the cell before the grid handles Return, since the
    // move then asks the leave rule, which would refuse a still empty (0, 0).
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->cell(0, 0), "AB") << "the cell takes what was typed";
    EXPECT_EQ(grid->indexWidget(grid->model()->index(0, 0)), nullptr) << "the editor closed";
    EXPECT_EQ(cursor(), std::pair(0, 1)) << "then the grid handled Enter";

    // No editor where typing is ignored; a character refused never reaches the cell.
    EXPECT_EQ(openEditor(), nullptr);
    grid->moveCursor(0, 2);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // Column 2 does open an editor, but keyPress answers false there, so the character is dropped
    // before it reaches the editor's text.
    QTest::keyClicks(editor, "9");
    EXPECT_EQ(editor->text(), "");
    grid->commitEditor();
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
}

// The grid with one row, typed row by row: the completion refuses a row without a
// second cell and records what it saw.
class RowEntryTest : public GridWindowTest {
protected:
    void SetUp() override
    {
        makeGrid(1);
        grid->setRowEntry(entry());
        showWindow();
    }

    // Returned by value, so a test can change one field and pass the entry to setRowEntry again,
    // replacing the one from SetUp.
    RuleGrid::RowEntry entry()
    {
        RuleGrid::RowEntry e;
        e.lastColumn = 2;
        // The result is the index of the row to go to next, or nullopt to refuse and stay. Column
        // 1 is the cell that must be filled; row 0 complete gives 1.
        e.complete = [this](int row, int column) -> std::optional<int> {
            completed << QStringLiteral("%1,%2").arg(row).arg(column);
            if (grid->cell(row, 1).isEmpty())
                return std::nullopt;
            return row + 1;
        };
        e.after = [this] { ++afterKeys; };
        return e;
    }

    // Gives each cell its own text, row then column: row 0 becomes "00", "01", "02".
    void fillRow(int row)
    {
        for (int c = 0; c < 3; ++c)
            grid->setCell(row, c, QStringLiteral("%1%2").arg(row).arg(c));
    }
    QStringList completed;
    int afterKeys = 0;
};

TEST_F(RowEntryTest, EnterWalksTheCellsThenCompletesTheRowAndOpensTheNext)
{
    fillRow(0);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(cursor(), std::pair(0, 2));
    EXPECT_EQ(leaves, QStringList({"0,0", "0,1"})) << "each move runs the leave rule";
    EXPECT_TRUE(completed.isEmpty());

    leaves.clear();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(completed, QStringList({"0,2"}));
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_TRUE(leaves.isEmpty()) << "the completion is the last cell's check";
    // The callback ran after each of the three keys, the two moves and the completion.
    EXPECT_EQ(afterKeys, 3);

    // Completing a row above the last opens none: the cursor goes down.
    grid->moveCursor(0, 2);
    // The completion again answers row 1, which exists by now, so nothing is appended.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cursor(), std::pair(1, 0));
}

TEST_F(RowEntryTest, ARefusedMoveOrCompletionKeepsTheCursorAndOpensNothing)
{
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cursor(), std::pair(0, 0)) << "the first cell's rule refuses an empty cell";

    grid->setCell(0, 0, "A");
    // Placed by code, the cursor skips the empty column 1, so the completion at the last column is
    // what refuses.
    grid->moveCursor(0, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(completed, QStringList({"0,2"}));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cursor(), std::pair(0, 2));
}

TEST_F(RowEntryTest, TheRowOpenedAndItsColumnAreTheCompletionsAndTheCallers)
{
    RuleGrid::RowEntry e = entry();
    e.nextRowColumn = 1;
    // The completion decides how far the grid grows: from row 0 it answers 3, so the grid is
    // extended to four rows, and nextRowColumn puts the cursor in column 1 of the last.
    e.complete = [](int row, int) -> std::optional<int> { return row + 3; };
    grid->setRowEntry(e);
    grid->moveCursor(0, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(cursor(), std::pair(3, 1));
}

TEST_F(RowEntryTest, CtrlDeleteDeletesTheRowOrRunsTheCallersDeletion)
{
    grid->setRowCount(3);
    for (int r = 0; r < 3; ++r)
        fillRow(r);
    grid->moveCursor(2, 2);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cursor(), std::pair(1, 0)) << "the last row gone, the cursor on the row above";
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), 2) << "Delete alone deletes nothing";
    EXPECT_TRUE(leaves.isEmpty());

    RuleGrid::RowEntry e = entry();
    QList<int> asked;
    // A deletion set here takes the place of the grid's own: it gets the current row's index, and
    // the row count stays as it is unless the callback changes it.
    e.deleteRow = [&](int row) { asked << row; };
    grid->setRowEntry(e);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, QList<int>({1}));
    EXPECT_EQ(grid->rowCount(), 2) << "the caller's deletion decides";
}

TEST_F(RowEntryTest, TheEditorsEnterMovesOnOrOnlyClosesTheEditor)
{
    fillRow(0);
    // Emptied so that the cell ends up with just the typed "AB".
    grid->setCell(0, 0, QString());
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "AB");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->cell(0, 0), "AB");
    EXPECT_EQ(cursor(), std::pair(0, 1)) << "handed over: one Enter takes the text and moves on";

    RuleGrid::RowEntry e = entry();
    e.editorHandsOverKeys = false;
    grid->setRowEntry(e);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("CD");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits the text and closes the editor through a queued call after
    // Return, so the cell has the new text only once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->cell(0, 1), "CD");
    EXPECT_EQ(cursor(), std::pair(0, 1)) << "kept: Enter only closed the editor";
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cursor(), std::pair(0, 2)) << "the next Enter moves on";
}

// With active answering false, neither Return nor Ctrl+Delete is taken by the row entry: the
// cursor stays, the row keeps its text, and the after callback is not run either.
TEST_F(RowEntryTest, AnInactiveRowEntryLeavesTheKeysToTheGrid)
{
    fillRow(0);
    RuleGrid::RowEntry e = entry();
    e.active = [] { return false; };
    grid->setRowEntry(e);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cursor(), std::pair(0, 0));
    EXPECT_EQ(grid->cell(0, 2), "02");
    EXPECT_EQ(afterKeys, 0);
}

}  // namespace
