// The receipt window's accounting grid: the lines a save built or a loaded receipt
// keeps, their editing by hand and the totals under the grid.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceiptJournal.h"
#include "receivables/ReceiptJournalEditing.h"
#include "session/DataModule.h"

#include <QHeaderView>
#include <QLabel>
#include <algorithm>

namespace quorbit {

namespace {

// An amount of the grid; what is no number counts as 0.
Money JournalAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Money();
    try {
        return Money::fromText(trimmed).value_or(Money());
    } catch (const UserError&) {
        return Money();
    }
}

}  // namespace

void TFProTransacciones::buildJournalGrid()
{
    sgDetalleContable->setObjectName(QStringLiteral("sgDetalleContable"));
    sgDetalleContable->setProperty("tag", 99);  // F5 looks the account or cost centre up
    sgDetalleContable->setHorizontalHeaderLabels({QStringLiteral("Cuenta"), QStringLiteral("Descripción"),
                                                  QStringLiteral("C. Costo"), QStringLiteral("Débito"),
                                                  QStringLiteral("Crédito")});
    sgDetalleContable->verticalHeader()->hide();
    sgDetalleContable->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDetalleContable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                       QAbstractItemView::DoubleClicked);
    sgDetalleContable->setColumnRules(
        [this](int column) { return !m_viewOnly && column != JournalColDescription; },
        [](int column) { return column == JournalColDebit || column == JournalColCredit; }, Qt::AlignVCenter);
    sgDetalleContable->horizontalHeader()->setSectionResizeMode(JournalColDescription, QHeaderView::Stretch);
    sgDetalleContable->leaveCell = [this](int row, int column) { return sgDetalleContableSelectCell(row, column); };
    sgDetalleContable->keyUp = [this](int) { refreshJournalTotals(); };
    // Enter walks the line to its credit, checks it there and opens the next line;
    // Ctrl+Delete removes the line. A journal shown for reading leaves both keys to
    // the grid.
    RuleGrid::RowEntry entry;
    entry.lastColumn = JournalColCredit;
    entry.firstColumn = JournalColAccount;
    entry.active = [this] { return !m_viewOnly; };
    entry.beforeEnter = [this](int row, int) {
        sgDetalleContable->withoutRules([&] { formatJournalAmounts(row); });
        return true;
    };
    entry.complete = [this](int row, int) -> std::optional<int> {
        if (!RunAction(m_dm.prompt(), [&] { JournalLineEntered(journalLineAt(row)); }))
            return std::nullopt;
        sgDetalleContable->withoutRules([&] {
            if (row == sgDetalleContable->rowCount() - 1)
                sgDetalleContable->setRowCount(row + 2);
            formatJournalAmounts(row + 1);
        });
        return row + 1;
    };
    entry.after = [this] { refreshJournalTotals(); };
    sgDetalleContable->setRowEntry(entry);
    sgDetalleContable->setCurrentCell(0, JournalColAccount);
    connect(sgDetalleContable, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column == JournalColAccount)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("CAT_CODIGO");
        else if (column == JournalColCostCentre)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("CCO_CODIGO");
    });
}

ReceiptJournalLine TFProTransacciones::journalLineAt(int row) const
{
    ReceiptJournalLine line;
    line.cat_codigo = sgDetalleContable->cell(row, JournalColAccount).trimmed();
    line.cat_descripcion = sgDetalleContable->cell(row, JournalColDescription);
    line.cco_codigo = sgDetalleContable->cell(row, JournalColCostCentre).trimmed();
    line.debit = JournalAmount(sgDetalleContable->cell(row, JournalColDebit));
    line.credit = JournalAmount(sgDetalleContable->cell(row, JournalColCredit));
    return line;
}

QList<ReceiptJournalLine> TFProTransacciones::journalLines() const
{
    QList<ReceiptJournalLine> lines;
    for (int row = 0; row < sgDetalleContable->rowCount(); ++row)
        lines << journalLineAt(row);
    return lines;
}

// The lines from row 0, an empty row after them, and their totals.
void TFProTransacciones::showJournal(const QList<ReceiptJournalLine>& lines)
{
    sgDetalleContable->withoutRules([&] {
        ClearGrid(*sgDetalleContable, 0);
        sgDetalleContable->setRowCount(int(lines.size()) + 1);
        for (int r = 0; r < lines.size(); ++r) {
            const ReceiptJournalLine& line = lines[r];
            sgDetalleContable->setCell(r, JournalColAccount, line.cat_codigo);
            sgDetalleContable->setCell(r, JournalColDescription, line.cat_descripcion);
            sgDetalleContable->setCell(r, JournalColCostCentre, line.cco_codigo);
            sgDetalleContable->setCell(r, JournalColDebit, line.debit.toText());
            sgDetalleContable->setCell(r, JournalColCredit, line.credit.toText());
        }
        sgDetalleContable->moveCursor(0, JournalColAccount);
    });
    refreshJournalTotals();
}

void TFProTransacciones::refreshJournalTotals()
{
    const ReceiptJournalTotals totals = JournalTotals(journalLines());
    lblDebito->setText(totals.debit.toText());
    lblCredito->setText(totals.credit.toText());
}

void TFProTransacciones::formatJournalAmounts(int row)
{
    for (int column : {JournalColDebit, JournalColCredit})
        sgDetalleContable->setCell(row, column, JournalAmount(sgDetalleContable->cell(row, column)).toText());
}

// Leaving the account or the cost centre: a refusal keeps the cursor in the cell.
bool TFProTransacciones::sgDetalleContableSelectCell(int row, int column)
{
    if (row < 0 || row >= sgDetalleContable->rowCount())
        return true;
    if (column != JournalColAccount && column != JournalColCostCentre)
        return true;
    sgDetalleContable->commitEditor();
    RuleGrid::RuleScope rule(*sgDetalleContable);
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        ReceiptJournalLine line = journalLineAt(row);
        if (column == JournalColAccount) {
            JournalAccountLeft(m_dm.context(), line);
            if (!line.cat_codigo.isEmpty())
                sgDetalleContable->setCell(row, JournalColDescription, line.cat_descripcion);
        } else {
            JournalCostCentreLeft(m_dm.context(), line);
        }
    });
    return sgDetalleContable->endLeaveRule(row, column, done ? std::nullopt : std::optional<int>(column), done);
}

}  // namespace quorbit
