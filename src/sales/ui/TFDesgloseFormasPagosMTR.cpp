#include "sales/ui/TFDesgloseFormasPagosMTR.h"

#include "sales/PaymentMethods.h"
#include "sales/ui/PaymentBreakdownForm.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

// The column of this grid a payment rule's refusal names; none for a field it lacks.
std::optional<int> ColumnOfFocus(const QString& focus)
{
    switch (PaymentColumnOfFocus(focus).value_or(PayBankMarker)) {
    case PayMethod:
        return TFDesgloseFormasPagosMTR::Method;
    case PayAmount:
        return TFDesgloseFormasPagosMTR::Amount;
    case PayCurrency:
        return TFDesgloseFormasPagosMTR::Currency;
    case PayRate:
        return TFDesgloseFormasPagosMTR::Rate;
    default:
        return std::nullopt;
    }
}

}  // namespace

TFDesgloseFormasPagosMTR::TFDesgloseFormasPagosMTR(Tfdatamodulo& dm, const PaymentTerms& terms,
                                                   const Money& netTotal, QWidget* parent)
    : PaymentBreakdownDialog(dm, terms, netTotal, ColumnCount, parent)
{
    setObjectName(QStringLiteral("FDesgloseFormasPagosMTR"));
    setWindowTitle(QStringLiteral("Desglose Formas de Pago"));

    PaymentBreakdownGridSetup setup;
    setup.captions = {QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Monto"),
                      QStringLiteral("Moneda"), QStringLiteral("Tasa")};
    setup.hidden = {ChargePercent, ItbisPercent};
    setup.description = Description;
    setup.amount = Amount;
    setup.rate = Rate;
    setup.editable = [](int column) { return column < ChargePercent; };
    setup.leaveCell = [this](int row, int column) { return sgDesgloseSelectCell(column, row); };
    // Enter on the rate: its rule, then the row needs a method, an amount and a currency.
    setup.lastColumn = Rate;
    setup.checkRow = [this](int row) { CheckPaymentRowComplete(itemAt(row)); };
    setup.columnOfFocus = ColumnOfFocus;
    setup.prompt = &m_dm.prompt();
    setup.click = [this](int, int column) {
        m_dm.session().SearchFieldOfGrid = column == Currency ? QStringLiteral("MON_CODIGO")
                                                              : QStringLiteral("FPA_CODIGO");
    };
    SetUpBreakdownGrid(m_grid, setup);

    m_btnCancelar->setObjectName(QStringLiteral("BitBtn1"));
    QPalette red = m_change->palette();
    red.setColor(QPalette::Text, Qt::red);
    m_change->setPalette(red);
    LayOutBreakdownForm(this, form(), QStringLiteral("Monto Factura"), QStringLiteral("Devuelto"));
    // The shared form lays out a bank and an account: this dialog has neither.
    m_bank->hide();
    m_account->hide();
    m_exits = std::make_unique<BreakdownExits>(form(), [this] { return sgDesgloseExit(); },
                                               [this] { return editValorPagadoExit(); });
    resize(560, 320);

    connect(m_btnAceptar, &QPushButton::clicked, this, &TFDesgloseFormasPagosMTR::btnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<PaymentBreakdown> TFDesgloseFormasPagosMTR::Run(Tfdatamodulo& dm, const PaymentTerms& terms,
                                                              const Money& netTotal, QWidget* parent)
{
    TFDesgloseFormasPagosMTR dialog(dm, terms, netTotal, parent);
    return RunDialog(dialog);
}

// ---------------------------------------------------------------------------
// Cells and rows

PaymentItem TFDesgloseFormasPagosMTR::itemAt(int row) const
{
    PaymentItem item;
    item.fpa_codigo = cell(row, Method).trimmed();
    item.description = cell(row, Description);
    item.amount = PaymentCellAmount(cell(row, Amount));
    item.mon_codigo = cell(row, Currency).trimmed();
    item.exchangeRate = PaymentCellAmount(cell(row, Rate)).toDouble();
    item.chargePercent = PaymentCellAmount(cell(row, ChargePercent)).toDouble();
    item.chargeItbisPercent = PaymentCellAmount(cell(row, ItbisPercent)).toDouble();
    return item;
}

void TFDesgloseFormasPagosMTR::fillRow(int row, const PaymentItem& item)
{
    setCell(row, Method, item.fpa_codigo);
    setCell(row, Description, item.description);
    setCell(row, Amount, PaymentAmountText(item.amount));
    setCell(row, Currency, item.mon_codigo);
    setCell(row, Rate, PaymentRateText(item.exchangeRate));
    setCell(row, ChargePercent, PaymentPercentText(item.chargePercent));
    setCell(row, ItbisPercent, PaymentPercentText(item.chargeItbisPercent));
}

void TFDesgloseFormasPagosMTR::checkTotal(const QList<PaymentItem>& items) const
{
    CheckBreakdownTotal(BreakdownTotal(m_dm.context(), items, m_terms, BreakdownRows::WithAmount), invoiceAmount());
}

// ---------------------------------------------------------------------------
// Leave rules

bool TFDesgloseFormasPagosMTR::sgDesgloseSelectCell(int column, int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    m_grid->commitEditor();
    if (column == Method)
        m_dm.session().SearchFieldOfGrid = QStringLiteral("FPA_CODIGO");
    else if (column == Currency)
        m_dm.session().SearchFieldOfGrid = QStringLiteral("MON_CODIGO");
    PaymentItem item = itemAt(row);
    std::optional<RuleGrid::RuleScope> rule(std::in_place, *m_grid);
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        switch (column) {
        case Method:
            if (item.fpa_codigo.isEmpty())
                return;
            try {
                LeavePaymentMethod(m_dm.context(), item, false);
            } catch (const Refusal&) {
                setCell(row, Method, QString());
                setCell(row, Description, QString());
                throw;
            }
            setCell(row, Method, item.fpa_codigo);
            setCell(row, Description, item.description);
            setCell(row, ChargePercent, PaymentPercentText(item.chargePercent));
            setCell(row, ItbisPercent, PaymentPercentText(item.chargeItbisPercent));
            setCell(row, Currency, item.mon_codigo);
            if (cell(row, Rate).trimmed().isEmpty())
                setCell(row, Rate, PaymentRateText(item.exchangeRate));
            break;
        case Amount:
            setCell(row, Amount, PaymentAmountText(item.amount));
            break;
        case Currency:
            if (item.mon_codigo.isEmpty())
                return;
            LeavePaymentCurrency(m_dm.context(), item, m_terms.date);
            setCell(row, Rate, PaymentRateText(item.exchangeRate));
            break;
        case Rate:
            setCell(row, Rate, PaymentAmountText(PaymentCellAmount(cell(row, Rate))));
            break;
        default:
            break;
        }
    });
    rule.reset();
    return m_grid->endLeaveRule(row, column, ColumnOfFocus(passed.focus), passed);
}

// ---------------------------------------------------------------------------
// Leaving the grid and the received amount, "Aceptar"

bool TFDesgloseFormasPagosMTR::sgDesgloseExit()
{
    m_grid->commitEditor();
    const QList<PaymentItem> items = itemsOnGrid();
    if (!RunAction(m_dm.prompt(), [&] { checkTotal(items); })) {
        m_grid->moveCursor(std::max(0, m_grid->currentRow()), Amount);
        m_grid->setFocus();
        return false;
    }
    return true;
}

bool TFDesgloseFormasPagosMTR::editValorPagadoExit()
{
    m_change->clear();
    const Money amount = received();
    if (amount < invoiceAmount()) {
        m_dm.prompt().warning(QStringLiteral("El monto recibido no puede ser menor que el monto de la factura."));
        m_received->setFocus();
        return false;
    }
    m_received->setText(PaymentAmountText(amount));
    if (amount > Money())
        m_change->setText(PaymentAmountText(amount - invoiceAmount()));
    return true;
}

void TFDesgloseFormasPagosMTR::btnAceptarClick()
{
    m_grid->commitEditor();
    // What was typed in the cell under the cursor is checked and completed first.
    if (!sgDesgloseSelectCell(m_grid->currentColumn(), m_grid->currentRow())) {
        m_grid->setFocus();
        return;
    }
    const QList<PaymentItem> items = itemsOnGrid();
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        CheckAmountReceived(received(), invoiceAmount());
        // The rows are checked when the grid is left; the cursor may never have been in it.
        checkTotal(items);
    });
    if (!passed) {
        if (ColumnOfFocus(passed.focus)) {
            m_grid->moveCursor(std::max(0, m_grid->currentRow()), Amount);
            m_grid->setFocus();
        } else {
            m_received->setFocus();
        }
        return;
    }
    m_received->setText(PaymentAmountText(received()));
    m_change->setText(PaymentAmountText(ChangeDue(received(), invoiceAmount())));
    accept();
}

}  // namespace quorbit
