/*
 * Shows the advances applied to the current sale and lets the cashier edit them in a grid. The
 * grid is only a view of m_sale.advances: text typed in a cell goes to the advance rules when the
 * cell is left, and showAdvances then rewrites the cells and the total from the sale. Enter on a
 * row runs that same check first and then asks whether the row is complete. A refusal from either
 * step may name the column to correct. The panel must be built before the other methods run, since
 * they use its widgets without testing them.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/ui/RuleGrid.h"
#include "pos/PosAdvances.h"
#include "sales/InvoiceAdvances.h"
#include "session/DataModule.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// This counts the hidden column too. CellsOf has to return as many texts, in column order, because
// showAdvances fetches them by index.
constexpr int kAdvanceColumns = 4;

// The cell texts of an applied advance: nothing for an empty number or amount.
QStringList CellsOf(const AppliedAdvance& advance)
{
    // An advance number of 0 means none and gives an empty cell, while 1520 gives "1520".
    return {advance.tdo_codigo, advance.cxc_codigo != 0 ? QString::number(advance.cxc_codigo) : QString(),
            advance.amount.isZero() ? QString() : AdvanceAmountText(advance.amount),
            advance.maximum.isZero() ? QString() : AdvanceAmountText(advance.maximum)};
}

// The grid's column a refusal of the advance rules names, if any.
std::optional<int> ColumnOfRefusal(const QString& focus)
{
    // The enum value is also the grid's column index, so a plain cast is enough.
    if (const std::optional<PosAdvanceColumn> column = PosAdvanceColumnOfFocus(focus))
        return int(*column);
    return std::nullopt;
}

}  // namespace

// The widgets are parented to the panel and the panel to this window, so Qt deletes them together
// and the callbacks that capture this do not outlive it.
void TFProPuntoVenta::buildAdvancesPanel()
{
    pnlanticipo = new QFrame(this);
    pnlanticipo->setObjectName(QStringLiteral("pnlanticipo"));
    pnlanticipo->setFrameShape(QFrame::Box);
    pnlanticipo->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(pnlanticipo);
    auto* title = new QLabel(QStringLiteral("Anticipos/Apartados"), pnlanticipo);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* caption = new QLabel(QStringLiteral("Aplicar Anticipo(s) a factura"), pnlanticipo);
    caption->setObjectName(QStringLiteral("hcAnticipoC"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    sgAnticipo = new RuleGrid(1, kAdvanceColumns, pnlanticipo);
    sgAnticipo->setObjectName(QStringLiteral("sgAnticipo"));
    sgAnticipo->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Numero"), QStringLiteral("Monto"),
                                           QString()});
    sgAnticipo->verticalHeader()->hide();
    sgAnticipo->setColumnHidden(PosAdvPending, true);
    sgAnticipo->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::DoubleClicked);
    sgAnticipo->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first rule leaves out just the pending column; the second holds for number and amount
    // alone.
    sgAnticipo->setColumnRules([](int c) { return c != PosAdvPending; },
                               [](int c) { return c == PosAdvNumber || c == PosAdvAmount; });
    sgAnticipo->leaveCell = [this](int row, int c) { return leaveAdvanceCell(row, c); };
    sgAnticipo->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return advanceKeyDown(key, modifiers); };
    sgAnticipo->editorHandsOver = [](int key, Qt::KeyboardModifiers) { return key == Qt::Key_Escape; };
    // Enter walks a row to the amount, which is taken in, then the row must be
    // complete; the next row starts at the number.
    RuleGrid::RowEntry entry;
    entry.lastColumn = PosAdvAmount;
    entry.firstColumn = PosAdvType;
    entry.nextRowColumn = PosAdvNumber;
    entry.complete = [this](int row, int c) { return completeAdvanceRow(row, c); };
    // The sale is changed first and the grid redrawn from it. The cursor is then clamped: if row 2
    // was last and two rows remain, it goes to row 1. Deleting the only row leaves it on the blank
    // row 0 that showAdvances keeps.
    entry.deleteRow = [this](int row) {
        DeletePosAdvanceRow(m_sale, row);
        showAdvances();
        sgAnticipo->moveCursor(std::min(row, sgAnticipo->rowCount() - 1), PosAdvType);
    };
    sgAnticipo->setRowEntry(entry);
    sgAnticipo->setColumnWidth(PosAdvType, 70);
    sgAnticipo->setColumnWidth(PosAdvNumber, 110);
    sgAnticipo->setColumnWidth(PosAdvAmount, 130);
    column->addWidget(sgAnticipo, 1);

    auto* totalRow = new QHBoxLayout();
    totalRow->addWidget(new QLabel(QStringLiteral("ESC (Salir)"), pnlanticipo));
    totalRow->addStretch(1);
    totalRow->addWidget(new QLabel(QStringLiteral("Total Aplicado"), pnlanticipo));
    hcanticipot = new QLineEdit(pnlanticipo);
    hcanticipot->setObjectName(QStringLiteral("hcanticipot"));
    hcanticipot->setReadOnly(true);
    hcanticipot->setFocusPolicy(Qt::NoFocus);
    hcanticipot->setAlignment(Qt::AlignRight);
    hcanticipot->setText(QStringLiteral("0"));
    totalRow->addWidget(hcanticipot);
    column->addLayout(totalRow);

    // The panel has a fixed place and belongs to no layout, so it floats over its neighbours and
    // showAdvancesPanel has to raise it.
    pnlanticipo->setGeometry(560, 330, 400, 230);
    pnlanticipo->hide();
}

// Copies one way, from the sale to the grid, so typed text that the sale has not taken in is
// overwritten.
void TFProPuntoVenta::showAdvances()
{
    const QList<AppliedAdvance>& advances = m_sale.advances;
    // Cells written by the program are not the cashier's typing, so the entry rules are suspended
    // while the rows are filled.
    sgAnticipo->withoutRules([&] {
        // With no advances there is still one row to type in; value(r) then yields a default
        // advance instead of reading past the list.
        sgAnticipo->setRowCount(std::max<int>(1, int(advances.size())));
        for (int r = 0; r < sgAnticipo->rowCount(); ++r) {
            const QStringList cells = CellsOf(advances.value(r));
            for (int c = 0; c < kAdvanceColumns; ++c)
                sgAnticipo->setCell(r, c, cells.at(c));
        }
    });
    hcanticipot->setText(AdvanceAmountText(PosAdvancesTotal(m_sale)));
}

void TFProPuntoVenta::clearAdvances()
{
    m_sale.advances.clear();
    showAdvances();
    sgAnticipo->moveCursor(0, PosAdvType);
    // Restores the text the box was built with, whatever AdvanceAmountText makes of zero.
    hcanticipot->setText(QStringLiteral("0"));
}

void TFProPuntoVenta::showAdvancesPanel()
{
    pnlanticipo->show();
    pnlanticipo->raise();
}

// If the proposal fails, proposed stays false and the panel is not opened, but the grid is redrawn
// either way.
void TFProPuntoVenta::getAnticipoCliente()
{
    readHeader();
    bool proposed = false;
    RunAction(m_dm.prompt(), [&] { proposed = ProposeCustomerAdvances(m_dm.context(), m_sale); });
    showAdvances();
    if (proposed)
        showAdvancesPanel();
}

void TFProPuntoVenta::btnAnticipoClick()
{
    showAdvancesPanel();
    sgAnticipo->setFocus();
}

// Checks one cell against the sale's rules and tells the grid whether the cursor may go on. Cells
// outside the grid and the pending column have nothing to check and pass.
bool TFProPuntoVenta::leaveAdvanceCell(int row, int column)
{
    if (row < 0 || row >= sgAnticipo->rowCount() || column == PosAdvPending)
        return true;
    // The open editor is committed first; otherwise the text read next would be the one from
    // before the edit.
    sgAnticipo->commitEditor();
    const QString typed = sgAnticipo->cell(row, column);
    // This guard lasts until the method returns, so it also covers any message shown, the redraw
    // and the closing call to the grid.
    RuleGrid::RuleScope rule(*sgAnticipo);
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        LeavePosAdvanceCell(m_dm.context(), m_sale, row, PosAdvanceColumn(column), typed);
    });
    // A refused text stays in its cell to be corrected; an accepted one shows what the
    // check made of it and the new total.
    if (passed)
        showAdvances();
    return sgAnticipo->endLeaveRule(row, column, ColumnOfRefusal(passed.focus), passed);
}

bool TFProPuntoVenta::advanceKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape)
        return false;
    // Typed text is put in its cell before the panel disappears with the editor still open.
    sgAnticipo->commitEditor();
    pnlanticipo->hide();
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    // A disabled box cannot take the focus, so it is enabled first.
    article->setEnabled(true);
    article->setFocus();
    return true;
}

// Gives the row where entry continues, or nothing when the cursor must not advance.
std::optional<int> TFProPuntoVenta::completeAdvanceRow(int row, int column)
{
    // The amount typed is taken in first, then the row must be complete.
    if (!leaveAdvanceCell(row, column))
        return std::nullopt;
    int next = row;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { next = EnterOnPosAdvanceRow(m_sale, row); });
    if (!done) {
        if (const std::optional<int> named = ColumnOfRefusal(done.focus))
            sgAnticipo->moveCursor(row, *named);
        return std::nullopt;
    }
    // The redraw comes before the return so that the grid already matches the sale when the caller
    // moves to the next row.
    showAdvances();
    return next;
}

}  // namespace quorbit
