/*
 * Takes the payment methods that settle an invoice, one per grid row, with the amount received and
 * the change. The grid's cells are the working data: itemAt reads a row into a PaymentItem, and
 * fillRow writes one back. Leaving a cell runs its rule through sgDesgloseSelectCell, leaving the
 * grid checks the total, and accepting repeats both before the dialog closes. Rules refuse by
 * throwing inside RunAction, whose result names the focus used to place the cursor.
 */
#include "sales/ui/PaymentBreakdownDialog.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace quorbit {

namespace {

// The hidden marker of a row whose method needs a bank and an account.
const QString kBankMarker = QStringLiteral("banco");

}  // namespace

// Creates the controls as children of the dialog but neither arranges nor connects them: that is
// left to layOutForm, and the grid's rules to gridSetup.
PaymentBreakdownDialog::PaymentBreakdownDialog(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                                               const PaymentGridColumns& columns, const PaymentDialogRules& rules,
                                               QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_terms(terms)
    , m_netTotal(netTotal)
    , m_columns(columns)
    , m_rules(rules)
    , m_grid(new RuleGrid(1, columns.count, this))
    , m_invoiceAmount(NewBreakdownEdit(this, QStringLiteral("EditMontoFactura"), true))
    , m_received(NewBreakdownEdit(this, QStringLiteral("editValorPagado"), false))
    , m_change(NewBreakdownEdit(this, QStringLiteral("EditDevuelta"), true))
    , m_bank(new QLineEdit(this))
    , m_account(new QLineEdit(this))
    , m_btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , m_btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setModal(true);
}

PaymentBreakdownGridSetup PaymentBreakdownDialog::gridSetup()
{
    PaymentBreakdownGridSetup setup;
    setup.description = m_columns.description;
    setup.amount = m_columns.amount;
    setup.rate = m_columns.rate;
    // The grid passes (row, column) while the rule takes (column, row). Both are integers, so a
    // mix-up would compile.
    setup.leaveCell = [this](int row, int column) { return sgDesgloseSelectCell(column, row); };
    // Enter on the last visible column: its rules, then the row must be complete.
    setup.checkRow = [this](int row) { CheckPaymentRowComplete(itemAt(row)); };
    // Holds its own copy of the columns, unlike the two callbacks above, which need the dialog
    // alive.
    setup.columnOfFocus = [columns = m_columns](const QString& focus) { return columns.ofFocus(focus); };
    setup.prompt = &m_dm.prompt();
    return setup;
}

void PaymentBreakdownDialog::layOutForm()
{
    LayOutBreakdownForm(this, form(), QStringLiteral("Monto Factura"), QStringLiteral("Devuelto"));
    // Each callback answers whether the box may be left; false keeps the cursor there.
    m_exits = std::make_unique<BreakdownExits>(form(), [this] { return sgDesgloseExit(); },
                                               [this] { return editValorPagadoExit(); });
    // The button is not tied to accept directly: btnAceptarClick closes the dialog only after its
    // checks. Cancelling runs none of them in this slot.
    connect(m_btnAceptar, &QPushButton::clicked, this, &PaymentBreakdownDialog::btnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------
// Cells and rows

QString PaymentBreakdownDialog::cell(int row, int column) const { return m_grid->cell(row, column); }

void PaymentBreakdownDialog::setCell(int row, int column, const QString& text) { m_grid->setCell(row, column, text); }

// A column the layout lacks reads as empty, and the matching setCell ignores the write, so itemAt
// and fillRow need no test of their own for each layout.
QString PaymentBreakdownDialog::cell(int row, std::optional<int> column) const
{
    return column ? cell(row, *column) : QString();
}

void PaymentBreakdownDialog::setCell(int row, std::optional<int> column, const QString& text)
{
    if (column)
        setCell(row, *column, text);
}

// Codes are trimmed because they are typed by hand. The amount and the rate are read with their
// column's focus name, the two percentages without one.
PaymentItem PaymentBreakdownDialog::itemAt(int row) const
{
    const PaymentGridColumns& c = m_columns;
    PaymentItem item;
    item.fpa_codigo = cell(row, c.method).trimmed();
    item.description = cell(row, c.description);
    item.amount = PaymentCellAmount(cell(row, c.amount), PaymentColumnFocus(PayAmount));
    item.cardNumber = CardNumberKept(cell(row, c.card));
    item.approvalNumber = cell(row, c.approval).trimmed();
    item.mon_codigo = cell(row, c.currency).trimmed();
    item.exchangeRate = PaymentCellAmount(cell(row, c.rate), PaymentColumnFocus(PayRate)).toDouble();
    item.ban_codigo = cell(row, c.bank).trimmed();
    item.cta_numero = cell(row, c.account).trimmed();
    item.chargePercent = PaymentCellAmount(cell(row, c.chargePercent)).toDouble();
    item.chargeItbisPercent = PaymentCellAmount(cell(row, c.itbisPercent)).toDouble();
    // The flag has no visible column of its own: fillRow and leaveMethod store it as the marker
    // text, and the comparison here is exact.
    item.bankRequired = cell(row, c.bankMarker) == kBankMarker;
    return item;
}

// Must cover the same columns as itemAt, or a value would be lost between filling a row and
// reading it.
void PaymentBreakdownDialog::fillRow(int row, const PaymentItem& item)
{
    const PaymentGridColumns& c = m_columns;
    setCell(row, c.method, item.fpa_codigo);
    setCell(row, c.description, item.description);
    setCell(row, c.amount, PaymentAmountText(item.amount));
    setCell(row, c.card, item.cardNumber);
    setCell(row, c.approval, item.approvalNumber);
    setCell(row, c.currency, item.mon_codigo);
    setCell(row, c.rate, PaymentRateText(item.exchangeRate));
    setCell(row, c.bank, item.ban_codigo);
    setCell(row, c.account, item.cta_numero);
    setCell(row, c.chargePercent, PaymentPercentText(item.chargePercent));
    setCell(row, c.itbisPercent, PaymentPercentText(item.chargeItbisPercent));
    setCell(row, c.bankMarker, item.bankRequired ? kBankMarker : QString());
}

QList<PaymentItem> PaymentBreakdownDialog::itemsOnGrid() const
{
    QList<PaymentItem> items;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        items << itemAt(r);
    return items;
}

Money PaymentBreakdownDialog::invoiceAmount() const { return PaymentCellAmount(m_invoiceAmount->text()); }

// Passes the box's own name as the focus, the name btnAceptarClick compares with to put the cursor
// back into this box.
Money PaymentBreakdownDialog::received() const
{
    return PaymentCellAmount(m_received->text(), m_received->objectName());
}

// The change is worked out again from the two amounts instead of being read from its box. There is
// no RunAction here, so an exception from reading the cells reaches the caller.
PaymentBreakdown PaymentBreakdownDialog::breakdown() const
{
    PaymentBreakdown result;
    result.items = itemsOnGrid();
    result.amountReceived = received();
    result.change = ChangeDue(result.amountReceived, invoiceAmount());
    return result;
}

bool PaymentBreakdownDialog::FormActivate()
{
    return OpenBreakdownForm(m_dm, form(), m_terms, m_netTotal,
                             [this](int row, const PaymentItem& item) { fillRow(row, item); });
}

// The values are matched by position, so their order must follow the fields of
// PaymentBreakdownForm.
PaymentBreakdownForm PaymentBreakdownDialog::form() const
{
    return {m_grid, m_invoiceAmount, m_received, m_change, m_bank, m_account, m_btnAceptar, m_btnCancelar};
}

// ---------------------------------------------------------------------------
// Leave rules

bool PaymentBreakdownDialog::sgDesgloseSelectCell(int column, int row)
{
    // A row outside the grid, such as -1 when there is no current cell, has nothing to check and
    // lets the cursor go.
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    // Text still in the open editor must reach its cell first, or the rule would judge the old
    // value.
    m_grid->commitEditor();
    const PaymentGridColumns& c = m_columns;
    PaymentItem item;
    // Kept in an optional so that the scope covers the rule and its cell writes, yet can be ended
    // by hand before endLeaveRule.
    std::optional<RuleGrid::RuleScope> rule(std::in_place, *m_grid);
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        // The whole row is read whichever column is left, since the method and currency rules work
        // on the complete item.
        item = itemAt(row);
        if (column == c.method) {
            leaveMethod(row, item);
        } else if (column == c.amount) {
            setCell(row, c.amount, PaymentAmountText(item.amount));
        } else if (column == c.currency) {
            // This return leaves only the lambda: an empty currency passes and the rate stays as
            // it was.
            if (item.mon_codigo.isEmpty())
                return;
            // The document's date goes with the item. The resulting rate replaces the cell's text
            // even if one was typed, whereas leaveMethod keeps a typed rate.
            LeavePaymentCurrency(m_dm.context(), item, m_terms.date);
            setCell(row, c.rate, PaymentRateText(item.exchangeRate));
        } else if (column == c.rate) {
            setCell(row, c.rate, PaymentAmountText(PaymentCellAmount(cell(row, c.rate))));
        } else {
            leaveOwnCell(column, row, item);
        }
    });
    rule.reset();
    // Hands the grid the outcome and the column the refusal names, if it names one; the grid's
    // answer tells whether the cursor may leave.
    return m_grid->endLeaveRule(row, column, c.ofFocus(passed.focus), passed);
}

// Completes a row from its method code. LeavePaymentMethod works on the item, and the cells are
// updated from it only once it has passed.
void PaymentBreakdownDialog::leaveMethod(int row, PaymentItem& item)
{
    const PaymentGridColumns& c = m_columns;
    if (item.fpa_codigo.isEmpty())
        return;
    try {
        LeavePaymentMethod(m_dm.context(), item, m_rules.checksPrintType);
    } catch (const Refusal&) {
        // A refused method leaves its row without a method.
        setCell(row, c.method, QString());
        setCell(row, c.description, QString());
        // The marker goes with the method; if it stayed, itemAt would still report the row as
        // needing a bank.
        setCell(row, c.bankMarker, QString());
        // Rethrown so that RunAction still sees the refusal and the leave fails.
        throw;
    }
    setCell(row, c.method, item.fpa_codigo);
    setCell(row, c.description, item.description);
    setCell(row, c.bankMarker, item.bankRequired ? kBankMarker : QString());
    setCell(row, c.chargePercent, PaymentPercentText(item.chargePercent));
    setCell(row, c.itbisPercent, PaymentPercentText(item.chargeItbisPercent));
    setCell(row, c.currency, item.mon_codigo);
    // A rate already typed stays.
    if (cell(row, c.rate).trimmed().isEmpty())
        setCell(row, c.rate, PaymentRateText(item.exchangeRate));
}

// The remaining columns have no rule here, so leaving them passes.
void PaymentBreakdownDialog::leaveOwnCell(int, int, PaymentItem&) {}

// ---------------------------------------------------------------------------
// Leaving the grid, "Aceptar"

void PaymentBreakdownDialog::checkTotal(const QList<PaymentItem>& items) const
{
    // Gives no result of its own: both callers run it inside RunAction to learn of a refusal.
    CheckBreakdownTotal(BreakdownTotal(m_dm.context(), items, m_terms, m_rules.countedRows), invoiceAmount());
}

// Checks the whole breakdown as the cursor leaves the grid; false means that the cursor has been
// put back.
bool PaymentBreakdownDialog::sgDesgloseExit()
{
    m_grid->commitEditor();
    const ActionResult passed = RunAction(m_dm.prompt(), [&] { checkTotal(itemsOnGrid()); });
    if (!passed) {
        // With no current row (-1) and no column named by the refusal, the cursor goes to row 0,
        // in the amount column.
        m_grid->moveCursor(std::max(0, m_grid->currentRow()), m_columns.ofFocus(passed.focus).value_or(m_columns.amount));
        m_grid->setFocus();
        return false;
    }
    return true;
}

// Runs the checks from the narrowest to the widest: the current cell, the rows or the amount
// received, then the total. A refusal at any step leaves the dialog open.
void PaymentBreakdownDialog::btnAceptarClick()
{
    m_grid->commitEditor();
    // What was typed in the cell under the cursor is checked and completed first.
    if (!sgDesgloseSelectCell(m_grid->currentColumn(), m_grid->currentRow())) {
        m_grid->setFocus();
        return;
    }
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        // Read once, so that the row check and the total check judge the same items.
        const QList<PaymentItem> items = itemsOnGrid();
        if (m_rules.acceptChecksRows)
            CheckBreakdownAccepted(items, received(), invoiceAmount());
        else
            CheckAmountReceived(received(), invoiceAmount());
        // The breakdown is checked when the grid is left; the cursor may never have been in it.
        checkTotal(items);
    });
    if (!passed) {
        // The refusal names a cell of the grid (a total that does not add up: the
        // amount) or the amount received.
        const std::optional<int> column = m_columns.ofFocus(passed.focus);
        // Only a refused amount moves the cursor, within the current row. For another column the
        // grid gets the focus with its cursor where it was, and an empty column never equals the
        // amount's.
        if (column == m_columns.amount)
            m_grid->moveCursor(std::max(0, m_grid->currentRow()), m_columns.amount);
        if (column)
            m_grid->setFocus();
        else if (passed.focus == m_received->objectName())
            m_received->setFocus();
        return;
    }
    // Both boxes are rewritten from the checked figures before closing, so a later call of
    // breakdown reads the same text the user last saw.
    m_received->setText(PaymentAmountText(received()));
    m_change->setText(PaymentAmountText(ChangeDue(received(), invoiceAmount())));
    accept();
}

}  // namespace quorbit
