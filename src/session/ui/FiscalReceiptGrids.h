#pragma once

class QTableWidget;

namespace quorbit {

struct Session;

// The receipt-type column of a fiscal receipt grid is not typed into: F5 (or the
// main window's search) in it lists the company's electronic receipt types and writes
// the chosen code into it. The grid becomes searchable, and while its current cell is
// in that column the main window's lookup is the one of NCF_CODIGO.
void MakeNcfColumnSearchable(Session& session, QTableWidget* grid, int ncfColumn);

}  // namespace quorbit
