// The receipt window's application grid and pending list: the grid's rows read into
// the Receipt and written back, the cell rules, the keys and the pending list.

#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/ReceiptWindowFields.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ui/TFrameFacturasporCliente.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// "Monto a Pagar" shows an overdue amount in red, nothing overdue in money green.
const QColor kOverdue(Qt::red);
const QColor kNothingOverdue(0xC0, 0xDC, 0xC0);

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// The receipt on screen

Receipt TFProTransacciones::receipt() const
{
    return m_panel->document();
}

ReceiptGridContext TFProTransacciones::gridContext() const
{
    ReceiptGridContext grid{m_dm.context(), m_settings, m_customer, receiptDate(), tdo_tipo,
                            tdo_debcre == QLatin1String("C"), &m_openTypes};
    if (grid.customer.clt_codigo.isEmpty())
        grid.customer.clt_codigo = m_panel->text(QStringLiteral("editclt_codigo"));
    return grid;
}

// ---------------------------------------------------------------------------
// The cell rules and the keys

bool TFProTransacciones::sgDetalleKeyPress(const QString&)
{
    if (m_viewOnly)
        return false;
    const int column = sgDetalle->currentColumn();
    return column != ColPending && column != ColLateFee && column != ColLateFeeCollected;
}

bool TFProTransacciones::sgDetalleKeyDown(int key, Qt::KeyboardModifiers)
{
    // A receipt shown for reading takes no typing.
    if (m_viewOnly)
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete || key == Qt::Key_Backspace ||
               key == Qt::Key_F2;
    return false;
}

std::optional<int> TFProTransacciones::enterOnCapital(int row)
{
    // A line added for the move is taken back when the capital's rule refuses it.
    const bool added = row == sgDetalle->rowCount() - 1;
    if (added)
        sgDetalle->withoutRules([&] { sgDetalle->setRowCount(row + 2); });
    if (!sgDetalle->gotoCell(row + 1, ColType) && added)
        sgDetalle->withoutRules([&] { sgDetalle->setRowCount(row + 1); });
    return std::nullopt;
}

void TFProTransacciones::sgDetalleClick(int row, int column)
{
    // The late fee generated and collected are computed: the cursor goes on to the
    // discount beside each.
    if (column == ColLateFee || column == ColLateFeeCollected)
        sgDetalle->gotoCell(row, column + 1);
}

// Leaving the grid: a capital discount on a document with too few instalments is
// dropped, and "Grabar" stays off while a line's document type is unknown.
void TFProTransacciones::sgDetalleExit()
{
    if (m_viewOnly)
        return;
    const int row = sgDetalle->currentRow();
    Receipt r;
    // An amount typed in the grid that cannot be read: its message, the cursor back
    // in the grid.
    if (!RunAction(m_dm.prompt(), [&] { r = receipt(); })) {
        sgDetalle->setFocus();
        return;
    }
    const ActionResult discount = RunAction(m_dm.prompt(), [&] {
        if (m_settings.minimumInstalmentsForDiscount <= 0 || row < 0 || row >= r.lines.size() ||
            r.lines[row].capitalDiscount <= Money())
            return;
        const ReceiptLine& line = r.lines[row];
        try {
            CheckDiscountInstalmentCount(
                m_settings, DocumentInstalmentCodes(m_dm.context(), r.clt_codigo, line.tdo_codigo, line.cxc_codigo));
        } catch (const Refusal& refusal) {
            sgDetalle->setCell(row, ColCapitalDiscount, QString());
            throw Refusal(refusal.text()).withFocus(QString::number(ColCapitalDiscount));
        }
    });
    if (!discount)
        return;
    int unknown = -1;
    RunAction(m_dm.prompt(), [&] { unknown = FirstLineWithUnknownType(m_dm.context(), r); });
    if (unknown >= 0) {
        btnGrabar->setEnabled(false);
        m_dm.prompt().info(QStringLiteral("STOP!!! Tipo de documento no válido!!!"));
        sgDetalle->moveCursor(unknown, ColType);
        sgDetalle->setFocus();
        return;
    }
    btnGrabar->setEnabled(!lbActualizada);
}

// ---------------------------------------------------------------------------
// The pending list

void TFProTransacciones::btnBalanceClick()
{
    RunAction(m_dm.prompt(), [this] { fillPendingList(); });
}

void TFProTransacciones::fillPendingList()
{
    const QString customer = m_panel->text(QStringLiteral("editclt_codigo"));
    if (customer.isEmpty())
        return;
    const SessionContext ctx = m_dm.context();
    sgBalance->setRowCount(0);
    m_pending.clear();
    if (m_customer.clt_codigo != customer)
        m_customer = LoadReceivableCustomer(ctx, customer);
    const QList<OpenInstalment> open = OpenTrsCliente(ctx, customer, aTipoFactura, aNumeroFactura.toLongLong());
    // Every open instalment read (no invoice chosen) is also what the type column
    // checks; a list of one invoice is not, and the check reads its own.
    if (aTipoFactura.trimmed().isEmpty() || aNumeroFactura.toLongLong() == 0)
        m_openTypes.keep(ctx, customer, open);
    else
        m_openTypes.forget();
    if (open.isEmpty() && !aImprimiendo) {
        m_dm.prompt().error(QStringLiteral("No existen documentos pendientes."));
        return;
    }
    aImprimiendo = false;
    if (aShowBalance)
        showPendingList();
    m_pending = FillPendingList(m_settings, m_customer, open, receipt().lines, receiptDate());
    Money balances;
    Money fees;
    QList<QStringList> rows;
    for (const PendingLine& p : std::as_const(m_pending)) {
        rows << QStringList{p.tdo_codigo, QString::number(p.cxc_codigo), p.pag_codigo, DateText(p.fecha_vence),
                            p.balance.toText(), p.lateFee.toText(), QString(), QString(), QString(),
                            Money().toText(), p.balance.toText(), p.cxc_referencia, p.mon_codigo};
        balances += p.balance;
        fees += p.lateFee;
    }
    rows << QStringList{QString(), QString(), QString(), QString(), balances.toText(), fees.toText(), QString(),
                        QString(), QString(), Money().toText(), balances.toText()};
    // The list fills under the grid's band; it shows only when the balance is asked for.
    const bool shown = sgBalance->isVisible();
    m_panel->showPendingRows(rows, false);
    if (!shown && !aShowBalance)
        sgBalance->hide();
    const Money overdue = OverdueAmount(m_pending, receiptDate());
    if (!aDistribuir)
        showOverdueAmount(overdue);
}

void TFProTransacciones::showPendingList()
{
    m_panel->placePendingList();
}

void TFProTransacciones::showOverdueAmount(Money amount)
{
    QLineEdit* field = m_panel->edit(QStringLiteral("editmonto"));
    field->setText(amount.toText());
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, amount > Money() ? kOverdue : kNothingOverdue);
    field->setPalette(palette);
}

void TFProTransacciones::sgBalanceDblClick()
{
    const int listRow = sgBalance->currentRow();
    // The totals line is no instalment.
    if (m_viewOnly || listRow < 0 || listRow >= m_pending.size())
        return;
    const int row = std::max(0, sgDetalle->currentRow());
    Receipt r;
    Receipt before;
    // An amount typed that cannot be read refuses the line taken, the cursor back in its
    // box or in the grid.
    const ActionResult taken = RunAction(m_dm.prompt(), [&] {
        r = receipt();
        before = r;
        TakePendingLine(r, row, m_pending, listRow);
    });
    if (!taken) {
        if (!taken.focus.isEmpty() && !m_panel->focusField(taken.focus))
            sgDetalle->setFocus();
        return;
    }
    sgDetalle->withoutRules([&] {
        m_panel->writeLine(row, r.lines[row], before.lines[row]);
        // The amounts taken are shown even when they are 0.
        const ReceiptLine& taken = r.lines[row];
        for (const auto& [column, value] :
             {std::pair{int(ColLateFee), taken.lateFee}, std::pair{int(ColLateFeeDiscount), taken.lateFeeDiscount},
              std::pair{int(ColLateFeeCollected), taken.lateFeeCollected},
              std::pair{int(ColCapitalDiscount), taken.capitalDiscount}, std::pair{int(ColCapital), taken.capital}})
            sgDetalle->setCell(row, column, value.toText());
        m_panel->writeTotals(r, before);
    });
    sgBalance->hide();
    sgDetalle->setFocus();
    sgDetalle->moveCursor(row, ColNumber);
}

void TFProTransacciones::framefacturasbuttonAceptarClick()
{
    aTipoFactura = framefacturas->chosenTdoCodigo();
    aNumeroFactura = framefacturas->chosenCxcCodigo();
    m_customerHint = m_panel->text(QStringLiteral("editclt_codigo"));
    RunAction(m_dm.prompt(), [this] { fillPendingList(); });
    // The customer's exit goes on from where the frame stopped it: the cursor goes to
    // the field after the customer, and no field it passes runs its exit.
    QWidget* customer = m_panel->edit(QStringLiteral("editclt_codigo"));
    QWidget* next = customer->nextInFocusChain();
    while (next != customer && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    m_panel->exits().run([next] { next->setFocus(Qt::TabFocusReason); });
}

}  // namespace quorbit
