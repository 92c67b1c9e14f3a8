#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "sales/InvoiceGridRules.h"
#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"

#include <QStringList>
#include <QWidget>
#include <functional>

namespace quorbit {

class ItemTotalsBar;
class ItemValuesBar;
class RuleGrid;
class Tfdatamodulo;

// The item grid of a sale document ("pnlDetalle"): the grid sgDetalle, the values
// shown beside the line being entered (other price, cost, stock: ItemValuesBar) and
// the totals header under it (ItemTotalsBar). It shows the lines and totals of the document it is given and
// writes the edited lines back into it; the rules it runs on the cells are the sales
// engine's grid rules, or the document's own where its policy carries them
// (ItemGridRuleSet). The screen that places it gives it the grid's layout (which
// line field sits in which column) and the rules' policy, the standard invoice's
// unless it says otherwise. What belongs to that screen (reading its other controls,
// its header boxes, the supervisor's authorisation, its function keys) reaches the
// panel through the hooks below.
class ItemGridPanel : public QWidget {
    Q_OBJECT
public:
    ItemGridPanel(Tfdatamodulo& dm, SaleDocument& doc, QWidget* parent = nullptr);
    // Throws std::invalid_argument when the policy asks for interest columns the
    // layout does not show.
    ItemGridPanel(Tfdatamodulo& dm, SaleDocument& doc, ItemGridLayout columns, ItemGridPolicy policy,
                  QWidget* parent = nullptr);
    ~ItemGridPanel() override;

    RuleGrid* grid() const { return m_grid; }
    const ItemGridLayout& itemLayout() const { return m_layout; }
    const ItemGridPolicy& itemPolicy() const { return m_policy; }
    // The column of a line field, nothing when the layout does not show it.
    std::optional<int> columnOf(LineField field) const { return m_layout.columnOf(field); }

    // ---- The document in and out
    // The document's lines into the grid (at least one row).
    void showLines();
    // The grid's rows into the document's lines.
    void readLines();
    // The totals sections 1 to 6.
    void showTotals(const InvoiceTotals& totals);
    // The totals of every row but the last, without recomputing the lines.
    void showEntryTotals();
    // The net total as the totals header shows it (section 5), as text and as an amount.
    QString shownNetTotalText() const;
    Money shownNetTotal() const;
    // A new document: the cursor on the first warehouse cell, no values, zero totals.
    void reset();
    // Recomputes every line and the totals, checking the stock when asked.
    void recalculate(bool checkStock);
    // The articles the last recalculation found without stock.
    const QStringList& outOfStockArticles() const { return m_outOfStock; }

    // ---- The rules of the cells, the keys and the cursor entering and leaving
    // The leave rules of the cell (column, row); false when the cursor stays (or a
    // rule put it elsewhere).
    bool leaveCell(int column, int row);
    // The entering rules of the current cell (after every move).
    void enterCell();
    // Enter, Up and Down (the next-cell step) and Ctrl+Delete; true when consumed.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A character typed into the current cell; false when it is discarded.
    bool keyPress(const QString& text);
    // F6 looks up the current cell's field; other keys go to the screen's keyReleased.
    void keyUp(int key);
    // "RETIRO": N becomes S (a double-click, Space or Enter on it); true when it did.
    bool doubleClick();
    // The cursor entering and leaving the grid; the exit is false when it must stay.
    void enterGrid();
    bool exitGrid();
    // The cursor comes down from the screen's last header box: the article cell of
    // the current row.
    void enterFromHeader();
    // Whether every cell where a clerk types a number holds one. Else the first that
    // does not is refused with the reader's message and the cursor goes into it: a
    // save never takes a row whose typed text was not read. A line whose numbers give
    // figures beyond what it can hold is refused the same way, the cursor in its
    // quantity.
    bool typedCellsRead();
    // Whether every row that holds anything is whole, by the row-completion rule and
    // the grid's leave stops of zero figures (CheckLineWhole, or the document's own
    // rowComplete). Else the first that is not is refused with the rule's message and the
    // cursor goes into the row's cell to correct: a save never takes half a line. The
    // re-issue mode takes the lines as they are.
    bool rowsComplete();

    // ---- Hooks of the placing screen
    // Copies the screen's controls into the document before a rule runs (the lines
    // through readLines); readLines alone when unset.
    std::function<void()> readScreen;
    // A refusal names a box of the screen: the cursor goes into it; false when the
    // screen has no such box.
    std::function<bool(const QString& field)> focusField;
    // The comment of the row the cursor entered.
    std::function<void(const QString& comment)> showComment;
    // Whether the document may be saved now (the recalculation's stock messages ask).
    std::function<bool()> saveEnabled;
    // A key released in the grid that the panel does not handle (the screen's F4, F9).
    std::function<void(int key)> keyReleased;
    // Runs the action (the focus going back into the grid) without the exits of the
    // box the focus leaves; the action alone when unset.
    std::function<void(const std::function<void()>& action)> withoutBoxExits;
    // The supervisor's authorisation and the field lookup of the grid's current cell
    // (the article or unit search, by default).
    void setSupervisorAuthorisation(SupervisorAuthorisation authorise) { m_supervisorAuthorisation = std::move(authorise); }
    void setLookup(std::function<void(const QString& fieldCode)> lookup) { m_lookup = std::move(lookup); }

private:
    void buildGrid();
    void runReadScreen();
    // The leave rule of a document with its own line rules; the column the cursor
    // goes to instead, when the rule names one.
    std::optional<int> documentCellLeave(int row, int column);
    // The price check of the price cell (column, row) being left: a price changed
    // without approval goes back to the entry's first price and is refused.
    void checkPriceEntryLeave(int row, int column);
    QString lookupArticle(int row, const QString& typed);
    void articleLeave(int row);
    void discountLeave(int row);
    void recalculateDocument(bool checkStock);
    void deleteCurrentRow();
    void checkGridFocus();
    // The cursor back into the grid after a stop, without the exit of the box it went to.
    void returnIntoGrid();
    // Whether the cell (row, column), where a clerk types a number, holds one; else its
    // text is refused with the reader's message, the cursor staying in the cell and the
    // row keeping its line. True for any other cell.
    bool typedNumberReads(int row, int column);
    // Refuses, with the cell (row, column) as its focus, a figure of that number cell
    // that leaves the row's line beyond what its amounts can hold.
    void lineFiguresInRange(int row, int column) const;
    // The text of a field's cell in a row (empty when the layout does not show it),
    // and writing it (nothing when not shown).
    QString fieldCell(int row, LineField field) const;
    void setFieldCell(int row, LineField field, const QString& text);
    bool isPriceColumn(int column) const;
    // A row of the grid read into a line.
    SaleLine readRow(int row) const;
    // The rows' cells changed outside showLines: those rows are read again.
    void rowsEdited(int first, int last);
    void forgetRows();

    Tfdatamodulo& m_dm;
    SaleDocument& m_doc;
    const ItemGridLayout m_layout;
    const ItemGridPolicy m_policy;
    RuleGrid* m_grid = nullptr;
    ItemValuesBar* m_values = nullptr;  // lblotroprecio, lblCosto, lblExistencia
    ItemTotalsBar* m_totals = nullptr;  // HeaderControl2, HeaderControl3
    // The article of the current row when the cursor entered its article cell, and
    // the unit when it entered the unit cell; empty on any other cell.
    QString m_handoffArticle;
    QString m_rememberedUnit;
    SalePriceCheck m_priceCheck;
    QStringList m_outOfStock;
    bool m_gridEntered = false;  // the cursor is in the grid (its entering rule ran)
    bool m_focusCheckPending = false;
    bool m_focusByRule = false;  // a rule sent the cursor to a box of the screen
    SupervisorAuthorisation m_supervisorAuthorisation;
    std::function<void(const QString& fieldCode)> m_lookup;
    // What each row last gave (readLines) and last showed (showLines), so that only
    // the rows whose cells changed since are read or written again: a line entered
    // costs the same on a long document as on a short one. A row without an entry
    // is read or written anew.
    QList<std::optional<SaleLine>> m_readRows;
    QList<std::optional<SaleLine>> m_shownRows;
    bool m_showing = false;
};

}  // namespace quorbit
