/*
 * Names, arranges, fills and watches breakdown controls that the owner hands over as a bundle of
 * pointers. The grid is set up with the owner's handlers, the controls are laid out on the owner,
 * and a sale's opening breakdown is then loaded into them. From there BreakdownExits turns key and
 * focus events into calls to the owner's two exit checks. The payment rules come in as callbacks
 * or shared sales functions, so this code decides when a check runs and where the cursor goes, not
 * what is valid. The one state kept between events is the m_checking flag of BreakdownExits.
 */
#include "sales/ui/PaymentBreakdownForm.h"

#include "sales/PaymentMethods.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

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
    // A header section without a label shows its number, so missing captions are filled with empty
    // text: 9 captions on a 12-column grid get 3 empty ones.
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
    // The description column is refused before the owner's editable callback is asked, so that
    // callback cannot open it.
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
    // The handler keeps its own copy of the setup, so it stays usable after the caller's setup is
    // gone. The cell's rule runs before the row's rule, and either refusal returns no row;
    // otherwise the result is the index of the row below. leaveCell, checkRow, columnOfFocus and
    // prompt are used here without a test, so the owner must set them; editable and click may stay
    // unset.
    entry.complete = [grid, setup](int row, int column) -> std::optional<int> {
        if (!setup.leaveCell(row, column))
            return std::nullopt;
        try {
            setup.checkRow(row);
        } catch (const Refusal& refusal) {
            // A refusal whose focus maps to no column leaves the cursor where it is, and is still
            // shown.
            if (const std::optional<int> cell = setup.columnOfFocus(refusal.focus()))
                grid->moveCursor(row, *cell);
            ShowRefusal(*setup.prompt, refusal);
            return std::nullopt;
        }
        return row + 1;
    };
    grid->setRowEntry(entry);
    grid->setCurrentCell(0, 0);
    // The grid is also the context of the connection, so the handler is disconnected when the grid
    // is destroyed.
    if (setup.click)
        QObject::connect(grid, &QTableWidget::cellClicked, grid, setup.click);
}

void LayOutBreakdownForm(QWidget* owner, const PaymentBreakdownForm& form, const QString& amountCaption,
                         const QString& changeCaption)
{
    form.accept->setObjectName(QStringLiteral("btnAceptar"));
    // In a dialog push buttons are auto-default unless told otherwise, and Enter would press one.
    // Turning it off on both keeps Enter for walking the grid and for the received amount.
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
    // Building the outer layout on the owner installs it there; the inner layouts and the controls
    // then become the owner's through it.
    auto* layout = new QVBoxLayout(owner);
    layout->addWidget(form.grid);
    layout->addLayout(below);
    layout->addLayout(buttons);
}

bool OpenBreakdownForm(Tfdatamodulo& dm, const PaymentBreakdownForm& form, const PaymentTerms& terms,
                       const Money& netTotal, const std::function<void(int row, const PaymentItem& item)>& fillRow)
{
    std::optional<PaymentBreakdown> opening;
    bool presentsBreakdown = false;
    // Everything that can fail is read before a control is touched, so a failure returns false
    // with the form as it was. It also means that opening holds a value whenever the code goes
    // past the test of done.
    const bool done = RunAction(dm.prompt(), [&] {
        opening = OpeningBreakdown(dm.context(), terms, netTotal);
        const LookupResult type = FindDocumentType(dm.context(), terms.documentType.trimmed());
        // Case and surrounding spaces do not count: " s " presents the breakdown, while an empty
        // value or another letter does not.
        presentsBreakdown =
            type.value(QStringLiteral("tdo_presentar_desglose")).toString().trimmed().toUpper() == QLatin1String("S");
    });
    if (!done)
        return false;

    RuleGrid& grid = *form.grid;
    // Filling writes cells and moves the cursor, which is no cashier leaving a cell, so it is done
    // with the grid's rules off. With 2 opening items the grid gets 3 rows and the cursor lands on
    // row 2; with none it gets 1 row and the cursor is on row 0.
    grid.withoutRules([&] {
        ClearGrid(grid, 0);
        // Each row of the opening, then an empty one for the next payment.
        grid.setRowCount(int(opening->items.size()) + 1);
        for (int r = 0; r < opening->items.size(); ++r)
            fillRow(r, opening->items.at(r));
        grid.setCurrentCell(grid.rowCount() - 1, 0);
    });

    form.amountToCover->setText(PaymentAmountText(netTotal));
    form.received->setText(PaymentAmountText(opening->amountReceived));
    form.change->setText(PaymentAmountText(opening->change));
    if (presentsBreakdown)
        form.received->setFocus();
    else
        form.accept->setFocus();
    return true;
}

BreakdownExits::BreakdownExits(const PaymentBreakdownForm& form, std::function<bool()> gridExit,
                               std::function<bool()> receivedExit)
    : m_form(form)
    , m_gridExit(std::move(gridExit))
    , m_receivedExit(std::move(receivedExit))
{
    // m_form is a copy of the pointers and owns no control.
    form.grid->installEventFilter(this);
    form.received->installEventFilter(this);
}

bool BreakdownExits::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* grid = m_form.grid;
    QWidget* received = m_form.received;
    if (watched == received && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Moving to the accept button takes the focus from this box and sends a FocusOut back
            // through this filter. The flag stops that event from running the same exit twice.
            m_checking = true;
            if (m_receivedExit())
                m_form.accept->setFocus();
            m_checking = false;
            // The key ends here, whether the exit passed or refused, so neither the edit nor the
            // dialog acts on Enter as well.
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && !m_checking && (watched == grid || watched == received)) {
        // Only a move to another control of the dialog leaves the box; a message box,
        // another window, the grid's own editor or the cancel button does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // When FocusOut arrives the application already reports the control that gains the focus;
        // null means that none does, and no exit runs. The grid and its children are excluded for
        // both boxes, so going from the received amount into the grid runs no exit.
        QWidget* next = QApplication::focusWidget();
        const bool leaves = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next &&
                            next != m_form.cancel && !grid->isAncestorOf(next) && next != grid;
        if (leaves) {
            // An exit may show a message or set the focus itself, and the flag keeps those moves
            // from starting another exit. The results are not needed: the focus has already moved,
            // and an exit that refuses places the cursor on its own.
            m_checking = true;
            if (watched == grid)
                m_gridExit();
            else
                m_receivedExit();
            m_checking = false;
        }
    }
    // The focus event is passed on even after an exit ran, so the control still does its own work
    // on losing the focus.
    return QObject::eventFilter(watched, event);
}

}  // namespace quorbit
