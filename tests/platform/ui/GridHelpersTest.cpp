/*
 * Checks the free functions that delete a row, empty a grid, look for repeated values and empty a
 * form. The tests build a small table in memory, call one function, then read the cells back as
 * string lists through Column. No window is shown. Fill sets both size and contents, so one grid
 * can serve several steps in a row.
 */
#include "platform/ui/GridHelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// A cell without an item reads as an empty string, so a blank item and a missing one compare equal
// here.
QStringList Column(const QTableWidget& grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid.rowCount(); ++r)
        values << (grid.item(r, column) ? grid.item(r, column)->text() : QString());
    return values;
}

void Fill(QTableWidget& grid, const QList<QStringList>& rows)
{
    grid.setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

TEST(GridHelpers, DeleteGridRow)
{
    QTableWidget grid(0, 2);
    Fill(grid, {{"1", "A"}});
    DeleteGridRow(grid, 0, true);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(Column(grid, 0), QStringList({""}));
    EXPECT_EQ(Column(grid, 1), QStringList({""}));

    Fill(grid, {{"1", "A"}, {"2", "B"}, {"3", "C"}});
    // With true, column 0 stays a running number: deleting "2 B" leaves "1 A" and "2 C", not "3
    // C". With false, column 0 moves along with its row.
    DeleteGridRow(grid, 1, true);
    EXPECT_EQ(Column(grid, 0), QStringList({"1", "2"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"A", "C"}));

    Fill(grid, {{"x", "A"}, {"y", "B"}, {"z", "C"}});
    DeleteGridRow(grid, 0, false);
    EXPECT_EQ(Column(grid, 0), QStringList({"y", "z"}));

    DeleteGridRow(grid, 5, false);  // past the last row
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(GridHelpers, ClearGridAndDuplicates)
{
    QTableWidget grid(0, 2);
    grid.setHorizontalHeaderLabels({"Codigo", "Desc"});
    Fill(grid, {{"A", ""}, {"B", ""}, {"A", "x"}});
    // The arguments are column, then row: the "A" of row 0 is found again in row 2.
    EXPECT_TRUE(GridColumnHasDuplicate(grid, 0, 0));
    EXPECT_FALSE(GridColumnHasDuplicate(grid, 0, 1));
    EXPECT_TRUE(GridColumnHasDuplicate(grid, 1, 0));  // blank against another blank
    EXPECT_FALSE(GridColumnHasDuplicate(grid, 1, 2));
    grid.item(1, 0)->setText("Codigo");  // the title row counts
    EXPECT_TRUE(GridColumnHasDuplicate(grid, 0, 1));

    // The grid keeps one blank row instead of none, and the number passed in is left in the
    // property read below.
    ClearGrid(grid, 1);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(Column(grid, 0), QStringList({""}));
    EXPECT_EQ(grid.property("fixedColumns").toInt(), 1);
}

TEST(GridHelpers, ClearFormInputsEmptiesEditsMemosAndCells)
{
    QWidget form;
    auto* edit = new QLineEdit("abc", &form);
    auto* memo = new QPlainTextEdit("text", &form);
    auto* grid = new QTableWidget(2, 1, &form);
    Fill(*grid, {{"a"}, {"b"}});
    ClearFormInputs(form);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(Column(*grid, 0), QStringList({"", ""}));
}

}  // namespace
