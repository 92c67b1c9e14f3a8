/*
 * Lets the user split a receipt over several payments, one per grid row, and checks the split
 * before it is accepted. Leaving a cell runs the rule of its column, which may complete the row;
 * leaving the grid checks the total and puts it in the received box; leaving that box works out
 * the change. The accept button repeats these steps in that order and emits its signal only when
 * all pass. The rules throw refusals, which RunAction turns into a result whose focus can name the
 * grid column to return to. While m_checking is set, focus changes do not start a rule, so the
 * panel can move the cursor itself.
 */
#include "receivables/ui/ReceiptPaymentsPanel.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/TypedNumber.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceiptPayments.h"
#include "sales/ui/PaymentBreakdownForm.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

// A box's amount, read strictly: a text that is no number is refused, the cursor back
// in the box.
Money AmountOf(const QLineEdit* edit)
{
    return TypedAmount(edit->text(), edit->objectName());
}

}  // namespace

ReceiptPaymentsPanel::ReceiptPaymentsPanel(Tfdatamodulo& dm, QWidget* parent, bool withBanks)
    : QWidget(parent)
    , m_dm(dm)
    , m_grid(new RuleGrid(1, kReceiptPaymentColumns, this))
    , m_amountToCover(NewBreakdownEdit(this, QStringLiteral("editMontoFactura"), true, true))
    , m_received(NewBreakdownEdit(this, QStringLiteral("editValorPagado"), false, true))
    , m_change(NewBreakdownEdit(this, QStringLiteral("editDevuelta"), true, true))
    , m_bank(NewBreakdownEdit(this, QStringLiteral("editbanco"), true, false))
    , m_account(NewBreakdownEdit(this, QStringLiteral("editcuenta"), true, false))
    , m_btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , m_btn1(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("pnlformas_pago"));
    setAutoFillBackground(true);

    PaymentBreakdownGridSetup setup;
    setup.captions = {QStringLiteral("Codigo"),     QStringLiteral("Descripcion"), QStringLiteral("Monto"),
                     QStringLiteral("Moneda"),     QStringLiteral("Tasa"),        QStringLiteral("No. Tarjeta"),
                     QStringLiteral("Aprobacion"), QStringLiteral("Banco"),       QStringLiteral("Cuenta de banco")};
    // These columns are hidden, not dropped: reading and writing a row go through every column, so
    // their values travel with the row although the user never sees them.
    for (int c = RpItbisPercent; c < kReceiptPaymentColumns; ++c)
        setup.hidden << c;
    setup.description = RpDescription;
    setup.amount = RpAmount;
    setup.rate = RpRate;
    // Amount and rate drawn right-aligned from the top; the hidden columns take no editor.
    setup.editable = [](int column) { return column < RpItbisPercent; };
    setup.verticalAlignment = Qt::AlignTop;
    // The grid reports row then column, while the handler takes column then row, so the arguments
    // are swapped on purpose.
    setup.leaveCell = [this](int row, int column) { return sgDesgloseSelectCell(column, row); };
    setup.keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return sgDesgloseKeyDown(key, modifiers); };
    // Enter on the account: its rule, then the row must be complete.
    setup.lastColumn = withBanks ? RpBankAccount : RpApproval;
    // Without banks the row already ends at the approval, so both bank columns can be hidden
    // without the cursor having to pass through them.
    if (!withBanks)
        setup.hidden << RpBank << RpBankAccount;
    setup.checkRow = [this](int row) { CheckPaymentRowOnEnter(lineAt(row)); };
    // A negative column means the focus name belongs to no grid column; the grid expects an empty
    // optional for that.
    setup.columnOfFocus = [](const QString& focus) -> std::optional<int> {
        const int column = ReceiptPaymentColumnOfFocus(focus);
        return column >= 0 ? std::optional<int>(column) : std::nullopt;
    };
    setup.prompt = &m_dm.prompt();
    setup.click = [this](int row, int column) { sgDesgloseClick(row, column); };
    SetUpBreakdownGrid(m_grid, setup);
    m_grid->installEventFilter(this);
    m_btn1->setObjectName(QStringLiteral("btn1"));
    m_received->installEventFilter(this);
    LayOutBreakdownForm(this, {m_grid, m_amountToCover, m_received, m_change, m_bank, m_account, m_btnAceptar, m_btn1},
                        QStringLiteral("Monto Total"), QStringLiteral("Cambio"));
    // Both boxes exist even when hidden, so the code that fills or clears them needs no test for
    // banks.
    m_bank->setVisible(withBanks);
    m_account->setVisible(withBanks);

    connect(m_btnAceptar, &QPushButton::clicked, this, &ReceiptPaymentsPanel::btnAceptarClick);
    connect(m_btn1, &QPushButton::clicked, this, &ReceiptPaymentsPanel::btn1Click);
    // Stays hidden until openWith() shows it with a receipt.
    hide();
}

// ---------------------------------------------------------------------------
// Rows

ReceiptPaymentLine ReceiptPaymentsPanel::lineAt(int row) const
{
    // The cells are gathered in column order, hidden ones included, because
    // ReceiptPaymentLineOfCells tells them apart by position. writeRow() is the reverse.
    QStringList cells;
    for (int c = 0; c < kReceiptPaymentColumns; ++c)
        cells << m_grid->cell(row, c);
    return ReceiptPaymentLineOfCells(cells);
}

void ReceiptPaymentsPanel::writeRow(int row, const ReceiptPaymentLine& line)
{
    // Must yield at least kReceiptPaymentColumns texts, as at() does not tolerate an index past
    // the end.
    const QStringList cells = ReceiptPaymentCells(line);
    for (int c = 0; c < kReceiptPaymentColumns; ++c)
        m_grid->setCell(row, c, cells.at(c));
}

QList<ReceiptPaymentLine> ReceiptPaymentsPanel::lines() const
{
    // Blank rows are kept, so the index in the list is the grid row. The cell rules depend on that
    // when they pick a line by row.
    QList<ReceiptPaymentLine> out;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        out << lineAt(r);
    return out;
}

// This and received() refuse text that is no number, so they are called inside RunAction, where
// the refusal is reported instead of escaping into an event handler.
Money ReceiptPaymentsPanel::amountToCover() const { return AmountOf(m_amountToCover); }

Money ReceiptPaymentsPanel::received() const { return AmountOf(m_received); }

Money ReceiptPaymentsPanel::change() const { return AmountOf(m_change); }

// ---------------------------------------------------------------------------
// Opening and closing

bool ReceiptPaymentsPanel::open(const Receipt& receipt)
{
    // The lines are loaded before the panel is touched: if that fails, the panel keeps its
    // contents and visibility.
    QList<ReceiptPaymentLine> opening;
    if (!RunAction(m_dm.prompt(), [&] { opening = OpeningReceiptPayments(m_dm.context(), receipt); }))
        return false;
    openWith(receipt, opening);
    return true;
}

void ReceiptPaymentsPanel::openWith(const Receipt& receipt, const QList<ReceiptPaymentLine>& opening)
{
    m_receipt = receipt;
    // Both codes must be non-blank. A receipt with a document type but a number of spaces only
    // still counts as new.
    const bool saved = !receipt.tdo_codigo.trimmed().isEmpty() && !receipt.cxc_codigo.trimmed().isEmpty();
    // Filling cells and placing the cursor are done with the rules off, or leaving a cell could
    // check a row that is only half written.
    m_grid->withoutRules([&] {
        ClearGrid(*m_grid, 0);
        // No opening lines still give one blank row to type in; three lines give three rows.
        m_grid->setRowCount(int(qMax<qsizetype>(1, opening.size())));
        for (int r = 0; r < opening.size(); ++r)
            writeRow(r, opening.at(r));
        m_grid->setCurrentCell(0, RpMethod);
    });
    m_amountToCover->setText(ReceiptPaymentAmountText(receipt.net));
    m_change->clear();
    m_bank->clear();
    m_account->clear();
    show();
    raise();
    // Guards the focus moves below, which would otherwise count as the user leaving a box.
    m_checking = true;
    if (saved) {
        // "Recibido" takes the breakdown's total when the grid is left.
        m_received->clear();
        m_grid->setFocus();
    } else {
        // A new receipt starts as paid exactly: for a net of 500 the received box opens with 500
        // and the cursor in it.
        m_received->setText(ReceiptPaymentAmountText(receipt.net));
        m_received->setFocus();
    }
    m_checking = false;
}

void ReceiptPaymentsPanel::hidePanel()
{
    // Hiding takes the focus from whichever control has it. The flag keeps that from running an
    // exit rule, so cancelling works even with an unbalanced breakdown. It is cleared before the
    // signal goes out.
    m_checking = true;
    hide();
    m_checking = false;
    emit cancelled();
}

void ReceiptPaymentsPanel::btn1Click() { hidePanel(); }

// ---------------------------------------------------------------------------
// Leaving a cell

bool ReceiptPaymentsPanel::sgDesgloseSelectCell(int column, int row)
{
    // With no current cell the row is -1; there is nothing to check and the leave passes.
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    // Text still in the open editor is not yet in the cell, and the rules read cells.
    m_grid->commitEditor();
    QList<ReceiptPaymentLine> all;
    ReceiptPaymentLine line;
    // Held in an optional so the scope can end at the reset below, before endLeaveRule() takes
    // over, rather than at the end of the method.
    std::optional<RuleGrid::RuleScope> scope(std::in_place, *m_grid);
    SessionContext ctx = m_dm.context();
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        all = lines();
        line = all.at(row);
        switch (column) {
        case RpMethod:
            // A blank code passes without a lookup. The return leaves only the lambda, so the
            // scope is still reset and endLeaveRule() still runs; whether the row is complete is
            // checked elsewhere.
            if (line.fpa_codigo.isEmpty())
                return;
            // This rule gets the whole breakdown and the row's index, where the others get a
            // single line. Only the row being left is written back.
            PaymentMethodLeft(ctx, m_receipt, all, row);
            writeRow(row, all.at(row));
            break;
        case RpAmount:
            PaymentAmountLeft(ctx.session, line);
            writeRow(row, line);
            break;
        case RpCurrency:
            if (line.mon_codigo.isEmpty())
                return;
            PaymentCurrencyLeft(ctx, line, m_receipt.cxc_fecha);
            writeRow(row, line);
            break;
        case RpRate:
            // No rule applies to the rate; writing the line back just redraws the typed value in
            // the grid's own format.
            writeRow(row, line);
            break;
        case RpCardOrCheque:
            CardOrChequeLeft(line, m_grid->cell(row, RpCardOrCheque));
            writeRow(row, line);
            break;
        case RpApproval:
            // Only checks: the line is not written back.
            PaymentApprovalLeft(ctx, m_receipt, line);
            break;
        case RpBank:
            if (line.ban_codigo.isEmpty())
                return;
            // A refused bank is wiped from its cell so the bad code cannot stay in the row, then
            // rethrown so that RunAction still reports it and the leave fails.
            try {
                m_bank->setText(PaymentBankLeft(ctx, line));
            } catch (const Refusal&) {
                m_grid->setCell(row, RpBank, QString());
                throw;
            }
            break;
        case RpBankAccount:
            if (line.cta_numero.isEmpty())
                return;
            // Handled as the bank above, except that only the account is wiped and the bank stays.
            try {
                m_account->setText(PaymentAccountLeft(ctx, line));
            } catch (const Refusal&) {
                m_grid->setCell(row, RpBankAccount, QString());
                throw;
            }
            break;
        default:
            break;
        }
    });
    scope.reset();
    // A refusal that names no grid column yields an empty optional, leaving the cursor's place to
    // endLeaveRule().
    const int cursor = ReceiptPaymentColumnOfFocus(passed.focus);
    return m_grid->endLeaveRule(row, column, cursor >= 0 ? std::optional<int>(cursor) : std::nullopt, passed);
}

// ---------------------------------------------------------------------------
// Keys and clicks

bool ReceiptPaymentsPanel::sgDesgloseKeyDown(int key, Qt::KeyboardModifiers)
{
    // True tells the grid the key is used up; other keys go on to its normal handling.
    if (key == Qt::Key_Escape) {
        hidePanel();
        return true;
    }
    return false;
}

void ReceiptPaymentsPanel::showBankAndAccount(int row)
{
    const ReceiptPaymentLine line = lineAt(row);
    SessionContext ctx = m_dm.context();
    // A blank code empties its box without a lookup, so nothing from the previous row lingers. The
    // account is looked up together with the row's bank, as its number alone does not select it.
    m_bank->setText(line.ban_codigo.isEmpty() ? QString() : FindBank(ctx, line.ban_codigo, false).text);
    m_account->setText(line.cta_numero.isEmpty() ? QString()
                                                 : FindBankAccount(ctx, line.ban_codigo, line.cta_numero, false).text);
}

void ReceiptPaymentsPanel::sgDesgloseClick(int row, int column)
{
    Session& s = m_dm.session();
    // Records in the session which field a search started from this cell is for. Other columns
    // leave the recorded field alone.
    switch (column) {
    case RpMethod:
        s.SearchFieldOfGrid = QStringLiteral("FPA_CODIGO");
        break;
    case RpCurrency:
        s.SearchFieldOfGrid = QStringLiteral("MON_CODIGO");
        break;
    case RpBank:
        s.SearchFieldOfGrid = QStringLiteral("BAN_CODIGO");
        break;
    case RpBankAccount:
        s.SearchFieldOfGrid = QStringLiteral("CTA_NUMERO");
        // The account search also needs the bank of the clicked row; it is blank when the row has
        // none.
        s.SearchBankCode = m_grid->cell(row, RpBank).trimmed();
        break;
    default:
        break;
    }
    // The lookups may fail, so they run as an action; the result is ignored because the two boxes
    // are for display only.
    RunAction(m_dm.prompt(), [&] { showBankAndAccount(row); });
}

// ---------------------------------------------------------------------------
// Leaving the grid and "Recibido", "Aceptar"

bool ReceiptPaymentsPanel::sgDesgloseExit()
{
    m_grid->commitEditor();
    Money total;
    // Set before the check, so that a message shown by the prompt cannot start this exit again.
    m_checking = true;
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        total = CheckReceiptPaymentsTotal(m_dm.context(), lines(), m_receipt, amountToCover());
    });
    if (!passed) {
        const int cursor = ReceiptPaymentColumnOfFocus(passed.focus);
        // Without a current row the cursor goes to the first one, and without a named column to
        // the amount, the cell that usually decides the total.
        m_grid->moveCursor(std::max(0, m_grid->currentRow()), cursor >= 0 ? cursor : int(RpAmount));
        m_grid->setFocus();
    } else {
        // The total replaces whatever the received box held, and the cursor goes there even if the
        // user was heading for another control.
        m_received->setText(ReceiptPaymentAmountText(total));
        m_received->setFocus();
    }
    m_checking = false;
    return passed;
}

bool ReceiptPaymentsPanel::editValorPagadoExit()
{
    Money amount;
    // Cleared first, so a refused amount never leaves the change of an earlier one on screen.
    m_change->clear();
    Money change;
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        amount = received();
        change = ReceivedLeft(lines(), amount, amountToCover());
    });
    m_checking = true;
    if (!passed) {
        // A refusal about a payment row sends the cursor to the grid, any other back to this box.
        if (ReceiptPaymentColumnOfFocus(passed.focus) >= 0)
            m_grid->setFocus();
        else
            m_received->setFocus();
    } else {
        m_received->setText(ReceiptPaymentAmountText(amount));
        // With nothing received the change stays blank instead of showing a figure.
        if (amount > Money())
            m_change->setText(ReceiptPaymentAmountText(change));
    }
    m_checking = false;
    return passed;
}

void ReceiptPaymentsPanel::btnAceptarClick()
{
    m_grid->commitEditor();
    // What was typed in the cell under the cursor is checked and completed first.
    if (!sgDesgloseSelectCell(m_grid->currentColumn(), m_grid->currentRow())) {
        m_grid->setFocus();
        return;
    }
    // The total as leaving the grid checks it, "Recibido" kept as typed.
    m_checking = true;
    // Calls the check directly because sgDesgloseExit() would overwrite the received amount; the
    // total it returns is not needed here.
    const ActionResult balanced = RunAction(m_dm.prompt(), [&] {
        CheckReceiptPaymentsTotal(m_dm.context(), lines(), m_receipt, amountToCover());
    });
    if (!balanced) {
        const int cursor = ReceiptPaymentColumnOfFocus(balanced.focus);
        m_grid->moveCursor(std::max(0, m_grid->currentRow()), cursor >= 0 ? cursor : int(RpAmount));
        m_grid->setFocus();
    }
    m_checking = false;
    // The received box is checked only once the breakdown balances, so the user gets one refusal
    // at a time.
    if (!balanced || !editValorPagadoExit())
        return;
    // The panel is still open at this point, so a receiver can read the lines and amounts from it.
    emit aceptarClicked();
}

bool ReceiptPaymentsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_received && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed whether or not the amount passes, so it cannot also press a
            // default button of the window. The cursor moves on only when it passes.
            if (editValorPagadoExit())
                m_btnAceptar->setFocus();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && !m_checking && isVisible() && (watched == m_grid || watched == m_received)) {
        // Only a move to another control of the panel leaves the box; a message box,
        // another window, the grid's own editor or "Cancelar" does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already switched the focus widget when FocusOut arrives, so this is the control
        // gaining the focus, or null when it left the application.
        QWidget* next = QApplication::focusWidget();
        // Going from the received box back to the grid does not count as leaving either, so the
        // user can correct payments before the amount has to be valid.
        const bool leaves = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next
                            && isAncestorOf(next) && next != m_btn1 && !m_grid->isAncestorOf(next) && next != m_grid;
        if (leaves) {
            if (watched == m_grid)
                sgDesgloseExit();
            else
                editValorPagadoExit();
        }
    }
    // The event is passed on even after an exit rule ran, so the control still does its own focus
    // handling.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorbit
