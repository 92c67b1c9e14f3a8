#pragma once

#include <functional>

class QPrintPreviewDialog;
class QTableWidget;
class QWidget;

namespace quorbit {

// String grids are QTableWidgets whose column titles are the horizontal header; data
// rows start at row 0, and the item number of a row is its index + 1.

// Removes a data row, moving the rows below it up. The only data row is emptied and
// kept. With renumber, column 0 of each moved row that is not empty gets its item
// number. A row index past the last row does nothing.
void DeleteGridRow(QTableWidget& grid, int row, bool renumber);

// Empties every cell and leaves one row. The number of columns that the grid's own
// code treats as fixed is kept in the grid's "fixedColumns" property.
void ClearGrid(QTableWidget& grid, int fixedColumns);

// True when another row of the column (the title included) holds exactly the same
// text as the given row; an empty cell counts as the empty text.
bool GridColumnHasDuplicate(const QTableWidget& grid, int column, int row);

// Empties every line edit, text edit and grid cell of the window (row counts kept).
void ClearFormInputs(QWidget& form);

// The keys of a pick list shown over a window (a pending list): Escape hides it and
// then runs `dismissed` (where the cursor goes back), Enter takes its current row as a
// double-click does (`choose`).
void InstallPickListKeys(QTableWidget& list, std::function<void()> choose, std::function<void()> dismissed = {});

// The keys of a list whose rows are marked or opened one at a time (a picker, a list
// of requests): Space and Enter run `mark` on the current row as a double-click does,
// once per press; any other typing is discarded, but in the columns `typed` names,
// whose cells take it. Keys typed into an open cell editor stay the editor's.
void InstallMarkKeys(QTableWidget& list, std::function<void()> mark, std::function<bool(int column)> typed = {});

// Shows a report preview maximised.
void MaximizePreview(QPrintPreviewDialog& preview);

}  // namespace quorbit
