/*
 * Turns a RuleGrid and two labels into an editor for accounting lines. The grid's cells are the
 * only store of the lines: show() writes them, and lineAt() and lines() read them back whenever a
 * rule or a total needs them. The constructor hangs the callbacks on the grid, so leaving a cell
 * arrives at leaveCell() and Enter at the row entry. Both run the journal rules inside RunAction,
 * whose result decides whether the cursor may move on. Code that writes cells itself does so with
 * the grid's rules off or within a rule scope.
 */
#include "receivables/ui/ReceivableJournalGrid.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/TypedNumber.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceiptJournal.h"
#include "receivables/ReceiptJournalEditing.h"
#include "session/DataModule.h"

#include <QHeaderView>
#include <QLabel>

namespace quorbit {

namespace {

// An amount of the grid, read strictly: a text that is no number is refused (its
// cell's leave rule keeps the cursor there).
Money JournalAmount(const QString& text)
{
    // A refusal leaves through this call, so a caller here either runs inside RunAction or tests
    // the text with PlainTypedNumber first.
    return TypedAmount(text);
}

}  // namespace

// The grid must arrive with its columns made, since only their captions are set here. `readOnly`
// must hold a callable: it is asked again on each use, so a window can switch between editing and
// reading without building this object again. The callbacks capture `this`, so the object has to
// live as long as the grid can call them.
ReceivableJournalGrid::ReceivableJournalGrid(Tfdatamodulo& dm, RuleGrid* grid, QLabel* debit, QLabel* credit,
                                             std::function<bool()> readOnly, QObject* parent)
    : QObject(parent)
    , m_dm(dm)
    , m_grid(grid)
    , m_debit(debit)
    , m_credit(credit)
    , m_readOnly(std::move(readOnly))
{
    m_grid->setObjectName(QStringLiteral("sgDetalleContable"));
    m_grid->setProperty("tag", 99);  // F5 looks the account or cost centre up
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Cuenta"), QStringLiteral("Descripción"),
                                       QStringLiteral("C. Costo"), QStringLiteral("Débito"),
                                       QStringLiteral("Crédito")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::DoubleClicked);
    m_grid->setColumnRules([this](int column) { return !m_readOnly() && column != JournalColDescription; },
                           [](int column) { return column == JournalColDebit || column == JournalColCredit; },
                           Qt::AlignVCenter);
    m_grid->horizontalHeader()->setSectionResizeMode(JournalColDescription, QHeaderView::Stretch);
    m_grid->leaveCell = [this](int row, int column) { return leaveCell(row, column); };
    m_grid->keyUp = [this](int) { refreshTotals(); };
    // Enter walks the line to its credit, checks it there and opens the next line;
    // Ctrl+Delete removes the line. A journal shown for reading leaves both keys to
    // the grid.
    RuleGrid::RowEntry entry;
    entry.lastColumn = JournalColCredit;
    entry.firstColumn = JournalColAccount;
    entry.active = [this] { return !m_readOnly(); };
    entry.beforeEnter = [this](int row, int) {
        m_grid->withoutRules([&] { formatAmounts(row); });
        return true;
    };
    entry.complete = [this](int row, int) -> std::optional<int> {
        // lineAt() is called inside the action so that an unreadable amount is refused there like
        // a line that fails its check; either way no next row is given.
        if (!RunAction(m_dm.prompt(), [&] { JournalLineEntered(lineAt(row)); }))
            return std::nullopt;
        m_grid->withoutRules([&] {
            // Only the last row grows the grid: Enter on row 2 of 3 sets 4 rows, making row 3,
            // while Enter on row 0 moves to the existing row 1.
            if (row == m_grid->rowCount() - 1)
                m_grid->setRowCount(row + 2);
            formatAmounts(row + 1);
        });
        return row + 1;
    };
    entry.after = [this] { refreshTotals(); };
    m_grid->setRowEntry(entry);
    m_grid->setCurrentCell(0, JournalColAccount);
    QObject::connect(m_grid, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column == JournalColAccount)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("CAT_CODIGO");
        else if (column == JournalColCostCentre)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("CCO_CODIGO");
    });
    m_debit->setObjectName(QStringLiteral("lblDebito"));
    m_credit->setObjectName(QStringLiteral("lblCredito"));
    for (QLabel* label : {m_debit, m_credit}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(110);
    }
}

// Codes are trimmed but the description is taken as it stands. An unreadable debit or credit
// refuses the whole line.
ReceiptJournalLine ReceivableJournalGrid::lineAt(int row) const
{
    ReceiptJournalLine line;
    line.cat_codigo = m_grid->cell(row, JournalColAccount).trimmed();
    line.cat_descripcion = m_grid->cell(row, JournalColDescription);
    line.cco_codigo = m_grid->cell(row, JournalColCostCentre).trimmed();
    line.debit = JournalAmount(m_grid->cell(row, JournalColDebit));
    line.credit = JournalAmount(m_grid->cell(row, JournalColCredit));
    return line;
}

// Makes one entry for each grid row, blank ones included, so a caller that wants only filled lines
// must drop the others.
QList<ReceiptJournalLine> ReceivableJournalGrid::lines() const
{
    QList<ReceiptJournalLine> out;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        out << lineAt(row);
    return out;
}

void ReceivableJournalGrid::show(const QList<ReceiptJournalLine>& lines)
{
    m_grid->withoutRules([&] {
        ClearGrid(*m_grid, 0);
        // Three lines give four rows, and an empty list still gives one row to type in.
        m_grid->setRowCount(int(lines.size()) + 1);
        for (int r = 0; r < lines.size(); ++r) {
            const ReceiptJournalLine& line = lines[r];
            m_grid->setCell(r, JournalColAccount, line.cat_codigo);
            m_grid->setCell(r, JournalColDescription, line.cat_descripcion);
            m_grid->setCell(r, JournalColCostCentre, line.cco_codigo);
            m_grid->setCell(r, JournalColDebit, line.debit.toText());
            m_grid->setCell(r, JournalColCredit, line.credit.toText());
        }
        // Moved while the rules are off, so the cell the cursor was in is not checked against the
        // new contents.
        m_grid->moveCursor(0, JournalColAccount);
    });
    refreshTotals();
}

void ReceivableJournalGrid::refreshTotals()
{
    // While a cell holds a text that is no number the totals stay as they were: the
    // cell's leave rule refuses it.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int column : {JournalColDebit, JournalColCredit})
            if (!PlainTypedNumber(m_grid->cell(row, column)))
                return;
    // lines() runs here outside any action, which is why the loop above must first rule out
    // amounts that would be refused.
    const ReceiptJournalTotals totals = JournalTotals(lines());
    m_debit->setText(totals.debit.toText());
    m_credit->setText(totals.credit.toText());
}

void ReceivableJournalGrid::formatAmounts(int row)
{
    // A cell that holds no number keeps what was typed: its leave rule refuses it.
    for (int column : {JournalColDebit, JournalColCredit})
        if (PlainTypedNumber(m_grid->cell(row, column)))
            m_grid->setCell(row, column, JournalAmount(m_grid->cell(row, column)).toText());
}

// Leaving the account or the cost centre: a refusal keeps the cursor in the cell.
bool ReceivableJournalGrid::leaveCell(int row, int column)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    if (column != JournalColAccount && column != JournalColCostCentre && column != JournalColDebit &&
        column != JournalColCredit)
        return true;
    // Text still in the open editor has to reach the cell before the rules below read it.
    m_grid->commitEditor();
    RuleGrid::RuleScope rule(*m_grid);
    if (column == JournalColDebit || column == JournalColCredit) {
        // The amount read is discarded; only whether it can be read matters here.
        const ActionResult read = RunAction(m_dm.prompt(), [&] { JournalAmount(m_grid->cell(row, column)); });
        // The optional column is where the cursor must stay: none when the amount was read, the
        // debit column itself when the debit was refused.
        return m_grid->endLeaveRule(row, column, read ? std::nullopt : std::optional<int>(column), read);
    }
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // The whole row is read, so an unreadable amount in it refuses the account or cost centre
        // too.
        ReceiptJournalLine line = lineAt(row);
        if (column == JournalColAccount) {
            JournalAccountLeft(m_dm.context(), line);
            // With no account the description cell keeps its text. Only the description is written
            // back to the grid.
            if (!line.cat_codigo.isEmpty())
                m_grid->setCell(row, JournalColDescription, line.cat_descripcion);
        } else {
            JournalCostCentreLeft(m_dm.context(), line);
        }
    });
    return m_grid->endLeaveRule(row, column, done ? std::nullopt : std::optional<int>(column), done);
}

}  // namespace quorbit
