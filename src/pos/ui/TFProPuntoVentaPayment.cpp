/*
 * Runs the payment panel of the point-of-sale window, where the cashier enters the amount received
 * and a breakdown of payments by method. The rows and amounts live in m_sale.payment; the grid is
 * a picture of them, read back into the model before a rule runs and drawn again after it. Rules
 * run through RunAction, whose result names the cell or box the cursor must return to when one
 * refuses. m_inPaymentExit is set while code itself moves the cursor or hides the panel, so that
 * those moves do not start the leaving checks again. Accepting goes on to the save or the print
 * flow; cancelling empties the rows.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "pos/PosPayment.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>

namespace quorbit {

namespace {

// "###,###,##0.00"
QString AmountText(Money value) { return value.toText(2); }

// A rate cell: "###,##0.00"; a rate of 0 is an empty cell.
QString RateText(double rate) { return rate == 0 ? QString() : QLocale(QLocale::English).toString(rate, 'f', 2); }

// Hands the events of the panel's received-amount box to the window.
class PaymentPanelEvents : public QObject {
public:
    PaymentPanelEvents(QObject* parent, std::function<bool(QObject*, QEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    // The handler's answer is the filter's answer: true would keep the event from the box. The
    // handler installed below returns false, so the box still processes its own loss of focus.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_handler;
};

// The container counts as inside itself, and so does the editor opened in a grid cell, being a
// descendant of the grid. A null widget is inside nothing; the container must not be null.
bool IsInside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

// Called once per window, before anything shows or reads the panel. The boxes and buttons are
// looked up by name in m_edits and m_buttons from here on, so a renamed one must be renamed at
// each lookup too.
void TFProPuntoVenta::buildPaymentPanel()
{
    panelfpa = new QFrame(this);
    panelfpa->setObjectName(QStringLiteral("panelfpa"));
    panelfpa->setFrameShape(QFrame::Box);
    panelfpa->setAutoFillBackground(true);
    auto* layout = new QGridLayout(panelfpa);
    auto* caption = new QLabel(QStringLiteral("Formas de Pago"), panelfpa);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption, 0, 0, 1, 4);

    // The order here is the order on screen: the first pair takes column 0 and the last column 3,
    // titles in layout row 1 and boxes in row 2.
    const std::pair<const char*, const char*> amounts[] = {{"Monto Factura", "EditMontoFactura"},
                                                           {"Recibido", "editValorPagado"},
                                                           {"Devuelto", "EditDevuelta"},
                                                           {"Pendiente", "editpendiente"}};
    int column = 0;
    for (const auto& [title, name] : amounts) {
        layout->addWidget(new QLabel(QString::fromUtf8(title), panelfpa), 1, column);
        QLineEdit* box = addEdit(name, panelfpa);
        box->setAlignment(Qt::AlignRight);
        // Only the amount received is typed.
        box->setReadOnly(QLatin1String(name) != QLatin1String("editValorPagado"));
        layout->addWidget(box, 2, column++);
    }

    sgDesglose = new RuleGrid(1, kPosPaymentColumns, panelfpa);
    sgDesglose->setObjectName(QStringLiteral("sgDesglose"));
    sgDesglose->verticalHeader()->hide();
    sgDesglose->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDesglose->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    sgDesglose->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Descripcion"),
                                           QStringLiteral("Monto"), QStringLiteral("Moneda"), QStringLiteral("Tasa"),
                                           QStringLiteral("No. Aprobación"), QString()});
    // The hidden column is drawn but not read back: readPaymentGrid leaves the percentage as it
    // stands in the row of m_sale.
    sgDesglose->setColumnHidden(PosPayChargePercent, true);
    sgDesglose->leaveCell = [this](int row, int column) { return sgDesgloseSelectCell(row, column); };
    // Enter walks a row to the rate, where the row must be complete before the next
    // one. A cell's editor keeps its Enter: it hands the typed text to the cell, and
    // the next Enter moves on.
    RuleGrid::RowEntry entry;
    entry.lastColumn = PosPayRate;
    entry.firstColumn = PosPayMethod;
    entry.editorHandsOverKeys = false;
    entry.complete = [this](int row, int column) { return completePaymentRow(row, column); };
    entry.deleteRow = [this](int row) { deletePaymentRow(row); };
    sgDesglose->setRowEntry(entry);
    layout->addWidget(sgDesglose, 3, 0, 1, 4);

    layout->addWidget(addButton("btnAceptar", QStringLiteral("Aceptar"), panelfpa), 4, 2);
    layout->addWidget(addButton("BitBtn2", QStringLiteral("Cancelar"), panelfpa), 4, 3);
    // The cursor waits on "Aceptar" after the amount received: Enter there accepts.
    m_buttons.value(QStringLiteral("btnAceptar"))->setAutoDefault(true);
    connect(m_buttons.value(QStringLiteral("btnAceptar")), &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    connect(m_buttons.value(QStringLiteral("BitBtn2")), &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // The panel floats over the window at a fixed place and size, outside any layout, which is why
    // showPaymentPanel raises it above its siblings.
    panelfpa->resize(620, 300);
    panelfpa->move(374, 108);
    panelfpa->hide();

    QLineEdit* received = m_edits.value(QStringLiteral("editValorPagado"));
    // Enter checks the amount and moves the cursor to "Aceptar". That move is itself a FocusOut of
    // the box, and m_inPaymentExit keeps the filter below from checking a second time.
    connect(received, &QLineEdit::returnPressed, this, [this] { editValorPagadoExit(true); });
    auto* events = new PaymentPanelEvents(this, [this, received](QObject* watched, QEvent* event) {
        if (watched == received && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window or opening a popup such as the box's context menu is not
            // leaving the box, so the amount is not checked then.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_inPaymentExit &&
                panelfpa->isVisible())
                editValorPagadoExit(false);
        }
        return false;
    });
    // detachPaymentPanel finds the filter by this name.
    events->setObjectName(QStringLiteral("paymentPanelEvents"));
    received->installEventFilter(events);

    // Leaving the grid (or the cell being typed in it) for another control of the
    // window checks the breakdown; a message box or another window taking the cursor
    // for a while does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A null "now" means that no widget of the application has the cursor. Moves between the
        // grid and its own cell editor stay inside the grid and are left to the cell rules.
        if (m_inPaymentExit || !panelfpa->isVisible() || !IsInside(old, sgDesglose) || !now ||
            IsInside(now, sgDesglose) || now->window() != this)
            return;
        sgDesgloseExit();
    });
    drawPaymentGrid();
}

void TFProPuntoVenta::detachPaymentPanel()
{
    // The cursor leaving the panel's boxes while the window is torn down must not run
    // the panel's checks on a half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    // Deleting the filter object also takes it off the box. If the panel was not built, the search
    // gives null and the delete does nothing.
    delete findChild<QObject*>(QStringLiteral("paymentPanelEvents"), Qt::FindDirectChildrenOnly);
}

// A redraw replaces the cells and sets the cursor again, which is no move of the cashier's, so it
// runs with the grid's rules off.
void TFProPuntoVenta::drawPaymentGrid()
{
    sgDesglose->withoutRules([this] { drawPaymentRows(); });
}

// Rebuilds all cells from the model, so text not yet read by readPaymentGrid is lost. The grid
// keeps at least one row to type in: no payments give one blank row, three payments give three
// rows.
void TFProPuntoVenta::drawPaymentRows()
{
    const QList<PaymentItem>& rows = m_sale.payment.rows;
    // The cursor is noted before the row count changes, since removing rows can move it.
    const int current = sgDesglose->currentRow();
    const int currentColumn = sgDesglose->currentColumn();
    sgDesglose->setRowCount(std::max<int>(int(rows.size()), 1));
    for (int r = 0; r < sgDesglose->rowCount(); ++r) {
        const PaymentItem item = r < rows.size() ? rows.at(r) : PaymentItem{};
        const bool blank = r >= rows.size();
        const QString cells[kPosPaymentColumns] = {
            item.fpa_codigo,
            item.description,
            blank || item.amount.isZero() ? QString() : AmountText(item.amount),
            item.mon_codigo,
            blank ? QString() : RateText(item.exchangeRate),
            item.approvalNumber,
            item.chargePercent == 0 ? QString() : QString::number(item.chargePercent)};
        for (int c = 0; c < kPosPaymentColumns; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c == PosPayAmount || c == PosPayRate)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The description comes from the method; it is not typed.
            if (c == PosPayDescription)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the new item and deletes the one it replaces.
            sgDesglose->setItem(r, c, cell);
        }
    }
    // The cursor returns only if its row still exists. Callers that want no cursor carried over
    // move it to -1, -1 before drawing.
    if (current >= 0 && current < sgDesglose->rowCount())
        sgDesglose->setCurrentCell(current, std::max(currentColumn, 0));
}

// Call it inside RunAction: a refused number leaves this method before the rows are stored, and
// the focus name passed with the cell's text tells which column to return to.
void TFProPuntoVenta::readPaymentGrid()
{
    // Read whole or not at all: a cell that holds no number is refused and the rows
    // stay as they were.
    QList<PaymentItem> rows = m_sale.payment.rows;
    auto cell = [this](int r, int c) { return sgDesglose->cell(r, c); };
    for (int r = 0; r < sgDesglose->rowCount(); ++r) {
        // A rate or an approval number alone does not start a payment; a method, an amount or a
        // currency does. Rows already in the list are read even when emptied.
        const bool typed = !cell(r, PosPayMethod).trimmed().isEmpty() || !cell(r, PosPayAmount).trimmed().isEmpty() ||
                           !cell(r, PosPayCurrency).trimmed().isEmpty();
        // The grid's one empty row is no payment yet.
        if (r >= rows.size() && !typed)
            continue;
        // Makes the list reach row r: with one stored payment and text in row 1, one item is added
        // and filled below.
        while (rows.size() <= r)
            rows << PaymentItem();
        PaymentItem& item = rows[r];
        item.fpa_codigo = cell(r, PosPayMethod);
        item.description = cell(r, PosPayDescription);
        item.amount = TypedAmount(cell(r, PosPayAmount), PosPaymentFocus(PosPayAmount));
        item.mon_codigo = cell(r, PosPayCurrency);
        item.exchangeRate = AmountTextToNumber(cell(r, PosPayRate), PosPaymentFocus(PosPayRate));
        item.approvalNumber = cell(r, PosPayApproval);
    }
    // Reached only when each cell was accepted; until here the work was done on a copy.
    m_sale.payment.rows = rows;
    m_sale.payment.cardTicked = cbTarjeta->isChecked();
}

// The received and returned amounts are left out on purpose of this refresh: the panel's opening
// and editValorPagadoExit write them, so a grid redraw does not touch them.
void TFProPuntoVenta::showPaymentAmounts()
{
    const PosPaymentPanel& p = m_sale.payment;
    m_edits.value(QStringLiteral("EditMontoFactura"))->setText(AmountText(p.invoiceAmount));
    m_edits.value(QStringLiteral("editpendiente"))->setText(AmountText(p.pending));
}

// Opens the panel as if the exact amount had been received: for a sale of 1,500.00 the received
// box holds 1,500.00 and the change box is empty. The rows and the invoice amount must be set
// before the pending amount is recomputed.
void TFProPuntoVenta::showPaymentPanel(const QList<PaymentItem>& rows, const Money& amountDue)
{
    PosPaymentPanel& p = m_sale.payment;
    p.rows = rows;
    p.invoiceAmount = amountDue;
    p.received = amountDue;
    p.change = Money();
    RecomputePending(m_dm.context(), m_sale);
    // Without a current cell, the redraw has no position from an earlier sale to restore.
    sgDesglose->moveCursor(-1, -1);
    drawPaymentGrid();
    showPaymentAmounts();
    m_edits.value(QStringLiteral("editValorPagado"))->setText(AmountText(p.received));
    m_edits.value(QStringLiteral("EditDevuelta"))->clear();
    sgDesglose->moveCursor(0, PosPayMethod);
    // Held to the end of the method, so that showing the panel and focusing the box do not count
    // as leaving another control.
    const QScopedValueRollback quiet(m_inPaymentExit, true);
    panelfpa->show();
    panelfpa->raise();
    // The box opens holding the sale's amount, selected: what the cashier types
    // replaces it.
    QLineEdit* received = m_edits.value(QStringLiteral("editValorPagado"));
    received->setFocus();
    received->selectAll();
}

// Hiding a panel that holds the cursor moves the cursor away; the flag keeps that from running the
// checks on a breakdown being discarded.
void TFProPuntoVenta::clearPaymentPanel()
{
    const QScopedValueRollback quiet(m_inPaymentExit, true);
    panelfpa->hide();
    m_sale.payment.rows.clear();
    sgDesglose->moveCursor(-1, -1);
    drawPaymentGrid();
}

// The rule for leaving a cell: true lets the cursor go. A refusal can come from reading the grid
// or from the cell's own rule, and "read" tells the two apart, because only after a whole read
// does the model hold what was typed and may be drawn over the cells.
bool TFProPuntoVenta::sgDesgloseSelectCell(int row, int column)
{
    // Text still in an open editor must reach its cell first, or readPaymentGrid would read the
    // old value.
    sgDesglose->commitEditor();
    const RuleGrid::RuleScope rule(*sgDesglose);
    bool read = false;
    const ActionResult done = RunAction(m_dm.prompt(), [this, row, column, &read] {
        readPaymentGrid();
        read = true;
        LeavePosPaymentCell(m_dm.context(), m_sale, row, PosPaymentColumn(column));
    });
    // A cell refused as no number keeps what was typed.
    if (read) {
        drawPaymentGrid();
        showPaymentAmounts();
    }
    if (done)
        return true;
    // When the refusal names no payment column, the cursor's target is the column being left.
    return sgDesglose->endLeaveRule(row, column,
                                    PosPaymentColumnOfFocus(done.focus).value_or(PosPaymentColumn(column)), false);
}

// Gives the row to go to next, or nullopt when the row is refused. The redraw in between matters:
// the cell rule reads the grid back into the model, and without it old cell texts would overwrite
// what EnterOnPosPaymentRow changed.
std::optional<int> TFProPuntoVenta::completePaymentRow(int row, int column)
{
    int next = row;
    if (!RunAction(m_dm.prompt(), [this, row, &next] {
            readPaymentGrid();
            next = EnterOnPosPaymentRow(m_sale, row);
        }))
        return std::nullopt;
    drawPaymentGrid();
    // The cursor leaves the completed row's cell: that cell's rule runs as on any move.
    if (!sgDesgloseSelectCell(row, column))
        return std::nullopt;
    return next;
}

// The grid is read first so that text typed in other rows survives the redraw; if a cell is
// refused, no row is deleted.
void TFProPuntoVenta::deletePaymentRow(int row)
{
    if (!RunAction(m_dm.prompt(), [this] { readPaymentGrid(); }))
        return;
    DeletePosPaymentRow(m_dm.context(), m_sale, row);
    sgDesglose->moveCursor(-1, -1);
    drawPaymentGrid();
    // The cursor stays at the same index or falls back to the last row: deleting row 2 of rows 0
    // to 2 puts it on row 1, and deleting the only row leaves it on the blank row 0.
    sgDesglose->moveCursor(std::min(row, sgDesglose->rowCount() - 1), PosPayMethod);
    showPaymentAmounts();
}

// Checks the breakdown as a whole, where sgDesgloseSelectCell checks one cell. The flag covers the
// setFocus below too, which would otherwise be seen as another move of focus.
bool TFProPuntoVenta::sgDesgloseExit()
{
    const QScopedValueRollback running(m_inPaymentExit, true);
    bool read = false;
    const ActionResult done = RunAction(m_dm.prompt(), [this, &read] {
        readPaymentGrid();
        read = true;
        CheckPosPaymentBreakdown(m_dm.context(), m_sale);
    });
    if (read) {
        drawPaymentGrid();
        showPaymentAmounts();
    }
    if (!done) {
        // The cashier stays in the grid until the breakdown matches the sale.
        const int row = std::max(sgDesglose->currentRow(), 0);
        sgDesglose->moveCursor(row, PosPaymentColumnOfFocus(done.focus).value_or(PosPayAmount));
        sgDesglose->setFocus();
    }
    return done;
}

// toAccept is true for Enter, which moves on to "Aceptar", and false when the cursor has already
// gone elsewhere or btnAceptarClick asks for the check. False is returned on a refusal, with the
// typed text selected for correction.
bool TFProPuntoVenta::editValorPagadoExit(bool toAccept)
{
    const QScopedValueRollback running(m_inPaymentExit, true);
    QLineEdit* received = m_edits.value(QStringLiteral("editValorPagado"));
    QLineEdit* change = m_edits.value(QStringLiteral("EditDevuelta"));
    // Cleared before the check, so that a refused amount does not stand beside the change of an
    // earlier one.
    change->clear();
    const ActionResult done = RunAction(m_dm.prompt(), [this, received] {
        m_sale.payment.received = TypedAmount(received->text(), received->objectName());
        LeaveAmountReceived(m_sale);
    });
    if (!done) {
        received->setFocus();
        received->selectAll();
        return false;
    }
    received->setText(AmountText(m_sale.payment.received));
    // With nothing received the change box stays empty instead of showing 0.00.
    if (m_sale.payment.received > Money())
        change->setText(AmountText(m_sale.payment.change));
    // A cashier who went elsewhere stays there.
    if (toAccept)
        m_buttons.value(QStringLiteral("btnAceptar"))->setFocus();
    return true;
}

bool TFProPuntoVenta::paymentGridHasFocus() const { return IsInside(QApplication::focusWidget(), sgDesglose); }

// Each step can refuse, and then the panel stays open with its rows. Only after AcceptPaymentPanel
// agrees is the panel hidden and the sale handed on, to the print flow if the panel interrupted a
// print, else to the save.
void TFProPuntoVenta::btnAceptarClick()
{
    // The box or grid holding the cursor is left first, as a click elsewhere would.
    if (paymentGridHasFocus() && !sgDesgloseExit())
        return;
    if (QApplication::focusWidget() == m_edits.value(QStringLiteral("editValorPagado")) && !editValorPagadoExit(false))
        return;
    PaymentPanelNext next = PaymentPanelNext::Save;
    if (!RunAction(m_dm.prompt(), [this, &next] {
            readPaymentGrid();
            next = AcceptPaymentPanel(m_dm.context(), m_sale, m_state);
        }))
        return;
    {
        // The tick shows what the acceptance decided; with signals blocked, setting it does not
        // run what is connected to the check box.
        const QSignalBlocker quiet(cbTarjeta);
        cbTarjeta->setChecked(m_sale.payment.cardTicked);
    }
    {
        // The flag covers the hiding alone and is restored before the save or print starts.
        const QScopedValueRollback quiet(m_inPaymentExit, true);
        panelfpa->hide();
    }
    if (next == PaymentPanelNext::PrintFlow)
        printFlowFromPaymentPanel();
    else
        btnGrabarClick();
}

void TFProPuntoVenta::BitBtn2Click()
{
    // Both marks belong to the print that was waiting on this panel. Left set, they would carry
    // over to a later sale.
    m_receiptAfterPaymentPanel = false;
    m_previewAfterPaymentPanel = false;
    // A charge the terminal approved is never dropped with the grid.
    if (!RunAction(m_dm.prompt(), [this] { keepApprovedCardCharges(); }))
        return;
    CancelPaymentPanel(m_sale, m_state);
    clearPaymentPanel();
    m_edits.value(QStringLiteral("editart_codigo"))->setFocus();
}

}  // namespace quorbit
