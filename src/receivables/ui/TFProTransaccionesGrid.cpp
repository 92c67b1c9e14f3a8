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

// An amount as the grid and the totals show it ("1,234.50"), read leniently: only
// digits, '-' and '.' count; the value is that of its two-decimal text.
Money AmountOf(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.'))
            kept += c;
    if (kept.isEmpty())
        return Money();
    const std::optional<Money> value = Money::fromText(kept);
    return value ? value->roundTo2Decimals() : Money();
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

bool EmptyLine(const ReceiptLine& l)
{
    return l.isBlank() && !l.fecha_vence.isValid() && l.balance.isZero() && l.lateFee.isZero() &&
           l.lateFeeDiscount.isZero() && l.lateFeeCollected.isZero() && l.capitalDiscount.isZero() &&
           l.capital.isZero() && l.balanceAfter.isZero() && l.mon_codigo.isEmpty() && l.authorisation.isEmpty();
}

bool MoneyColumn(int column)
{
    return column >= ColPending && column <= ColBalanceAfter;
}

// Whether a cell rule changed the row's line or the receipt's totals.
bool RuleChanged(const Receipt& after, const Receipt& before, int row)
{
    return after.lines[row] != before.lines[row] || after.net != before.net || after.applied != before.applied
           || after.pendingToApply != before.pendingToApply || after.amountToPay != before.amountToPay;
}

}  // namespace

// ---------------------------------------------------------------------------
// The receipt on screen

Receipt TFProTransacciones::receipt() const
{
    Receipt r;
    ReadReceiptHeaderFields(r, [this](const QString& name) { return text(name); });
    r.mon_tasa = AmountOf(text(QStringLiteral("editmon_tasa"))).toDouble();
    r.cxc_referencia = edit(QStringLiteral("editcxc_referencia"))->text();
    r.cxc_concepto = mmoconcepto->toPlainText();
    r.net = AmountOf(text(QStringLiteral("editNetoAplicar")));
    r.applied = AmountOf(text(QStringLiteral("editaplicado")));
    r.pendingToApply = AmountOf(text(QStringLiteral("editpendienteaplicar")));
    r.amountToPay = AmountOf(text(QStringLiteral("editmonto")));
    // The flag of the customer accepted on this receipt, not of another window's.
    r.RelatedCustomerFlag = m_customer.RelatedCustomerFlag;
    r.updated = lbActualizada;
    r.queued = m_queued;
    for (int row = 0; row < sgDetalle->rowCount(); ++row)
        r.lines << lineOfRow(row);
    return r;
}

ReceiptLine TFProTransacciones::lineOfRow(int row) const
{
    const auto cell = [&](int column) { return sgDetalle->cell(row, column).trimmed(); };
    ReceiptLine l;
    l.tdo_codigo = cell(ColType);
    l.cxc_codigo = cell(ColNumber);
    l.pag_codigo = cell(ColInstalment);
    l.fecha_vence = QDate::fromString(cell(ColDueDate), kDateFormat);
    l.balance = AmountOf(cell(ColPending));
    l.lateFee = AmountOf(cell(ColLateFee));
    l.lateFeeDiscount = AmountOf(cell(ColLateFeeDiscount));
    l.lateFeeCollected = AmountOf(cell(ColLateFeeCollected));
    l.capitalDiscount = AmountOf(cell(ColCapitalDiscount));
    l.capital = AmountOf(cell(ColCapital));
    l.balanceAfter = AmountOf(cell(ColBalanceAfter));
    l.cxc_referencia = cell(11);
    l.mon_codigo = cell(ColCurrency);
    l.documentBalance = AmountOf(cell(ColDocumentBalance));
    l.authorisation = cell(ColAuthorisation);
    return l;
}

// Writes into the row what a rule changed in its line; the cells it left alone keep
// their text.
void TFProTransacciones::writeLine(int row, const ReceiptLine& line, const ReceiptLine& before)
{
    const auto text = [&](int column, const QString& now, const QString& was) {
        if (now != was)
            sgDetalle->setCell(row, column, now);
    };
    const auto amount = [&](int column, Money now, Money was) {
        if (now != was)
            sgDetalle->setCell(row, column, now.toText());
    };
    text(ColType, line.tdo_codigo, before.tdo_codigo);
    text(ColNumber, line.cxc_codigo, before.cxc_codigo);
    text(ColInstalment, line.pag_codigo, before.pag_codigo);
    if (line.fecha_vence != before.fecha_vence)
        sgDetalle->setCell(row, ColDueDate, DateText(line.fecha_vence));
    amount(ColPending, line.balance, before.balance);
    amount(ColLateFee, line.lateFee, before.lateFee);
    amount(ColLateFeeDiscount, line.lateFeeDiscount, before.lateFeeDiscount);
    amount(ColLateFeeCollected, line.lateFeeCollected, before.lateFeeCollected);
    amount(ColCapitalDiscount, line.capitalDiscount, before.capitalDiscount);
    amount(ColCapital, line.capital, before.capital);
    amount(ColBalanceAfter, line.balanceAfter, before.balanceAfter);
    text(11, line.cxc_referencia, before.cxc_referencia);
    text(ColCurrency, line.mon_codigo, before.mon_codigo);
    amount(ColDocumentBalance, line.documentBalance, before.documentBalance);
    text(ColAuthorisation, line.authorisation, before.authorisation);
}

// Replaces the grid's rows by the lines; an empty line stays an empty row.
void TFProTransacciones::writeLines(const QList<ReceiptLine>& lines)
{
    sgDetalle->withoutRules([&] {
        sgDetalle->setRowCount(std::max<int>(1, lines.size()));
        for (int row = 0; row < sgDetalle->rowCount(); ++row) {
            for (int column = 0; column < sgDetalle->columnCount(); ++column)
                sgDetalle->setCell(row, column, QString());
            if (row >= lines.size() || EmptyLine(lines[row]))
                continue;
            ReceiptLine none;
            none.fecha_vence = QDate(1, 1, 1);  // so that the due date is written, even a blank one
            writeLine(row, lines[row], none);
            // Amounts of 0 are shown too.
            const ReceiptLine& l = lines[row];
            for (const auto& [column, value] :
                 {std::pair{int(ColPending), l.balance}, std::pair{int(ColLateFee), l.lateFee},
                  std::pair{int(ColLateFeeDiscount), l.lateFeeDiscount},
                  std::pair{int(ColLateFeeCollected), l.lateFeeCollected},
                  std::pair{int(ColCapitalDiscount), l.capitalDiscount}, std::pair{int(ColCapital), l.capital},
                  std::pair{int(ColBalanceAfter), l.balanceAfter}})
                sgDetalle->setCell(row, column, value.toText());
        }
    });
}

void TFProTransacciones::writeTotals(const Receipt& after, const Receipt& before)
{
    if (after.net != before.net)
        setText(QStringLiteral("editNetoAplicar"), after.net.toText());
    if (after.applied != before.applied || text(QStringLiteral("editaplicado")).isEmpty())
        setText(QStringLiteral("editaplicado"), after.applied.toText());
    if (after.pendingToApply != before.pendingToApply || text(QStringLiteral("editpendienteaplicar")).isEmpty())
        setText(QStringLiteral("editpendienteaplicar"), after.pendingToApply.toText());
    if (after.amountToPay != before.amountToPay)
        setText(QStringLiteral("editmonto"), after.amountToPay.toText());
}

ReceiptGridContext TFProTransacciones::gridContext() const
{
    ReceiptGridContext grid{m_dm.context(), m_settings, m_customer, receiptDate(), tdo_tipo,
                            tdo_debcre == QLatin1String("C"), &m_openTypes};
    if (grid.customer.clt_codigo.isEmpty())
        grid.customer.clt_codigo = text(QStringLiteral("editclt_codigo"));
    return grid;
}

// ---------------------------------------------------------------------------
// The cell rules and the keys

bool TFProTransacciones::sgDetalleSelectCell(int row, int column)
{
    if (row < 0 || row >= sgDetalle->rowCount())
        return true;
    sgDetalle->commitEditor();
    RuleGrid::RuleScope scope(*sgDetalle);
    if (m_viewOnly)
        return true;
    const QString value = sgDetalle->cell(row, column).trimmed();
    Receipt r = receipt();
    const Receipt before = r;
    const ReceiptGridContext grid = gridContext();
    std::optional<int> refusedColumn;
    Prompt& prompt = m_dm.prompt();
    // What a rule wrote into the line before it stopped stays in the row and totals.
    const auto keepWhatTheRuleWrote = [&] {
        writeLine(row, r.lines[row], before.lines[row]);
        writeTotals(r, before);
    };
    const ActionResult done = RunAction(prompt, [&] {
        try {
            ReceiptLine& line = r.lines[row];
            switch (column) {
            case ColType:
                if (!value.isEmpty())
                    CheckReceiptLineType(grid, line);
                break;
            case ColNumber:
                if (!value.isEmpty())
                    CheckReceiptLineNumber(grid, line);
                break;
            case ColInstalment:
                if (!value.isEmpty())
                    CheckReceiptLineInstalment(grid, r, row);
                break;
            case ColLateFee:
                LateFeeLeft(r, row);
                break;
            case ColLateFeeDiscount:
                LateFeeDiscountLeft(grid, r, row, prompt);
                break;
            case ColCapitalDiscount:
                if (line.capitalDiscount > Money())
                    CapitalDiscountLeft(grid, r, row, prompt);
                break;
            case ColCapital:
                CapitalLeft(grid, r, row, prompt);
                break;
            default:
                break;
            }
        } catch (const Refusal& refusal) {
            // A refused cell: the row shows what the rule wrote before it refused (a
            // cleared discount, the summed totals; most write nothing and leave the row
            // as it was), then its text; the cursor goes to the column it names.
            bool numbered = false;
            const int named = refusal.focus().toInt(&numbered);
            refusedColumn = numbered ? named : column;
            if (RuleChanged(r, before, row))
                keepWhatTheRuleWrote();
            throw Refusal(refusal.text()).withFocus(QString::number(*refusedColumn));
        }
    });
    if (refusedColumn)
        return sgDetalle->endLeaveRule(row, column, refusedColumn, false);
    keepWhatTheRuleWrote();
    if (done && MoneyColumn(column) && !value.isEmpty())
        sgDetalle->setCell(row, column, AmountOf(sgDetalle->cell(row, column)).toText());
    return sgDetalle->endLeaveRule(row, column, std::nullopt, done);
}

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

void TFProTransacciones::deleteLine(int row)
{
    RunAction(m_dm.prompt(), [&] {
        Receipt r = receipt();
        const Receipt before = r;
        DeleteReceiptLine(r, row);
        writeLines(r.lines);
        writeTotals(r, before);
    });
    sgDetalle->moveCursor(std::min(row, sgDetalle->rowCount() - 1), ColType);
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
    const Receipt r = receipt();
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
    const QString customer = text(QStringLiteral("editclt_codigo"));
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
    sgBalance->setRowCount(int(m_pending.size()) + 1);
    const auto put = [this](int row, int column, const QString& value) {
        sgBalance->setItem(row, column, new QTableWidgetItem(value));
        if (column == 1 || column == 2 || column == 4 || column == 5 || column == 9 || column == 10)
            sgBalance->item(row, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    for (int row = 0; row < m_pending.size(); ++row) {
        const PendingLine& p = m_pending[row];
        put(row, 0, p.tdo_codigo);
        put(row, 1, QString::number(p.cxc_codigo));
        put(row, 2, p.pag_codigo);
        put(row, 3, DateText(p.fecha_vence));
        put(row, 4, p.balance.toText());
        put(row, 5, p.lateFee.toText());
        put(row, 9, Money().toText());
        put(row, 10, p.balance.toText());
        put(row, 11, p.cxc_referencia);
        put(row, 12, p.mon_codigo);
        balances += p.balance;
        fees += p.lateFee;
    }
    const int totals = int(m_pending.size());
    put(totals, 4, balances.toText());
    put(totals, 5, fees.toText());
    put(totals, 9, Money().toText());
    put(totals, 10, balances.toText());
    const Money overdue = OverdueAmount(m_pending, receiptDate());
    if (!aDistribuir)
        showOverdueAmount(overdue);
}

void TFProTransacciones::showPendingList()
{
    const QRect area = sgDetalle->geometry();
    sgBalance->setGeometry(area.x(), area.y() + 15, area.width(), 142);
    sgBalance->raise();
    sgBalance->show();
}

void TFProTransacciones::showOverdueAmount(Money amount)
{
    QLineEdit* field = edit(QStringLiteral("editmonto"));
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
    Receipt r = receipt();
    const Receipt before = r;
    if (!RunAction(m_dm.prompt(), [&] { TakePendingLine(r, row, m_pending, listRow); }))
        return;
    sgDetalle->withoutRules([&] {
        writeLine(row, r.lines[row], before.lines[row]);
        // The amounts taken are shown even when they are 0.
        const ReceiptLine& taken = r.lines[row];
        for (const auto& [column, value] :
             {std::pair{int(ColLateFee), taken.lateFee}, std::pair{int(ColLateFeeDiscount), taken.lateFeeDiscount},
              std::pair{int(ColLateFeeCollected), taken.lateFeeCollected},
              std::pair{int(ColCapitalDiscount), taken.capitalDiscount}, std::pair{int(ColCapital), taken.capital}})
            sgDetalle->setCell(row, column, value.toText());
        writeTotals(r, before);
    });
    sgBalance->hide();
    sgDetalle->setFocus();
    sgDetalle->moveCursor(row, ColNumber);
}

void TFProTransacciones::framefacturasbuttonAceptarClick()
{
    aTipoFactura = framefacturas->chosenTdoCodigo();
    aNumeroFactura = framefacturas->chosenCxcCodigo();
    m_customerHint = text(QStringLiteral("editclt_codigo"));
    RunAction(m_dm.prompt(), [this] { fillPendingList(); });
}

}  // namespace quorbit
