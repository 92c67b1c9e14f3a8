#pragma once

#include "sales/SaleDocument.h"
#include "platform/Money.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHeaderView;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;

// The advances of a sale document ("pnlAnticipos"): the grid sgAnticipo (location,
// type, number, amount applied and, hidden, the most that may be applied from the
// document), its captions above and its total below, hidden until "Anticipo" opens
// it. It shows the advances of the document it is given and writes the edited rows
// back into it; the rules of its cells are the sales engine's advance rules.
class AdvancesPanel : public QWidget {
    Q_OBJECT
public:
    AdvancesPanel(Tfdatamodulo& dm, SaleDocument& doc, QWidget* parent = nullptr);

    RuleGrid* grid() const { return m_grid; }

    // ---- The document in and out
    // The document's advances into the grid, when they differ from what it shows.
    void showAdvances();
    // The grid's rows into the document's advances.
    void readAdvances();
    // The amounts applied, by row as the grid shows them.
    QList<Money> appliedAmounts() const;
    // Whether every row of the grid reads as its cells' leaves read it: the number
    // names an advance of the customer that holds a balance, the amount is a number
    // above 0 and not above what that advance holds. Else the first row that does not
    // is refused with the cell's message, the grid shown and the cursor in the cell:
    // a save never takes an advance whose typed amount was not read.
    bool typedCellsRead();

    // "Anticipo": shows the grid and its captions and proposes the first row; refused
    // while the invoice total is 0 or less.
    void open();
    void setGridVisible(bool visible);

    // ---- The rules of the cells and the keys
    // The leave rules of the cell (column, row); false when the cursor stays (or a
    // rule put it elsewhere).
    bool leaveCell(int column, int row);
    // Esc hides the grid; true when consumed. Enter and Ctrl+Delete are the grid's
    // row entry.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    // Enter on the amount: the row is completed and the row the cursor goes to (a new
    // one carries the location and type above) returned; none when it is refused.
    std::optional<int> completeRow(int row, int column);
    // A character typed into the current cell; false when it is discarded.
    bool keyPress(const QString& text);

    // ---- Hooks of the placing screen
    // Copies the screen's controls into the document before a rule runs (the
    // advances through readAdvances); readAdvances alone when unset.
    std::function<void()> readScreen;
    // The invoice total the advances may cover, as the screen shows it.
    std::function<Money()> invoiceTotal;
    // How an advance document's customer is compared with the document's (trimmed).
    Qt::CaseSensitivity customerCodeCase = Qt::CaseSensitive;
    // Runs `action` (the cursor put back into the grid) without the exits of the
    // screen's boxes; `action` alone when unset.
    std::function<void(const std::function<void()>& action)> withoutBoxExits;

private:
    QList<AppliedAdvance> advancesOnGrid() const;
    void runReadScreen();
    void showTotal();
    Money total() const;
    void deleteCurrentRow();

    Tfdatamodulo& m_dm;
    SaleDocument& m_doc;
    RuleGrid* m_grid = nullptr;
    QHeaderView* m_caption = nullptr;  // hcAnticipoC
    QHeaderView* m_header = nullptr;   // hcAnticipo
    QHeaderView* m_totals = nullptr;   // hcanticipot
    bool m_totalShown = false;  // a total replaced the caption "Total Aplicado"
};

}  // namespace quorbit
