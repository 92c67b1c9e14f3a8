#include "sales/ui/PaymentBreakdownForm.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/ui/RuleGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

QLineEdit* NewBreakdownEdit(QWidget* parent, const QString& name, bool readOnly, bool rightAligned)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    if (rightAligned)
        edit->setAlignment(Qt::AlignRight);
    return edit;
}

void SetUpBreakdownGrid(RuleGrid* grid, const PaymentBreakdownGridSetup& setup)
{
    grid->setObjectName(QStringLiteral("sgDesglose"));
    QStringList captions = setup.captions;
    while (captions.size() < grid->columnCount())
        captions << QString();
    grid->setHorizontalHeaderLabels(captions);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(19);
    for (int c : setup.hidden)
        grid->setColumnHidden(c, true);
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(true);
    const int description = setup.description;
    const auto editable = setup.editable;
    grid->setColumnRules(
        [description, editable](int column) { return column != description && (!editable || editable(column)); },
        [amount = setup.amount, rate = setup.rate](int column) { return column == amount || column == rate; },
        setup.verticalAlignment);
    grid->leaveCell = setup.leaveCell;
    grid->keyDown = setup.keyDown;
    // Typing in the description is ignored.
    grid->keyPress = [grid, description](const QString&) { return grid->currentColumn() != description; };
    RuleGrid::RowEntry entry;
    entry.lastColumn = setup.lastColumn;
    entry.complete = [grid, setup](int row, int column) -> std::optional<int> {
        if (!setup.leaveCell(row, column))
            return std::nullopt;
        try {
            setup.checkRow(row);
        } catch (const Refusal& refusal) {
            if (const std::optional<int> cell = setup.columnOfFocus(refusal.focus()))
                grid->moveCursor(row, *cell);
            ShowRefusal(*setup.prompt, refusal);
            return std::nullopt;
        }
        return row + 1;
    };
    grid->setRowEntry(entry);
    grid->setCurrentCell(0, 0);
    if (setup.click)
        QObject::connect(grid, &QTableWidget::cellClicked, grid, setup.click);
}

void LayOutBreakdownForm(QWidget* owner, const PaymentBreakdownForm& form, const QString& amountCaption,
                         const QString& changeCaption)
{
    form.accept->setObjectName(QStringLiteral("btnAceptar"));
    form.accept->setAutoDefault(false);
    form.cancel->setAutoDefault(false);

    auto* amounts = new QFormLayout;
    amounts->addRow(amountCaption, form.amountToCover);
    amounts->addRow(QStringLiteral("Recibido"), form.received);
    amounts->addRow(changeCaption, form.change);
    auto* bank = new QFormLayout;
    bank->addRow(QStringLiteral("Banco"), form.bank);
    bank->addRow(QStringLiteral("Cuenta"), form.account);
    auto* below = new QHBoxLayout;
    below->addLayout(bank);
    below->addStretch();
    below->addLayout(amounts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(form.accept);
    buttons->addWidget(form.cancel);
    auto* layout = new QVBoxLayout(owner);
    layout->addWidget(form.grid);
    layout->addLayout(below);
    layout->addLayout(buttons);
}

}  // namespace quorbit
