#include "sales/ui/TFDesgloseFormasPagos.h"

#include "sales/PaymentMethods.h"
#include "sales/ui/PaymentBreakdownForm.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

const QString kBankMarker = QStringLiteral("banco");

}  // namespace

TFDesgloseFormasPagos::TFDesgloseFormasPagos(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                                             QWidget* parent, Variant variant)
    : PaymentBreakdownDialog(dm, terms, netTotal, kPaymentColumns, parent)
    , m_countedRows(variant == Variant::InterestTransparent ? BreakdownRows::WithMethodAndAmount
                                                            : BreakdownRows::WithAmount)
{
    const bool interest = variant == Variant::InterestTransparent;
    setObjectName(interest ? QStringLiteral("FDesgloseFormasPagosTI") : QStringLiteral("FDesgloseFormasPagos"));
    setWindowTitle(interest ? QStringLiteral("Desglose Formas de Pago-TI") : QStringLiteral("Desglose Formas de Pago"));

    PaymentBreakdownGridSetup setup;
    setup.captions = {QStringLiteral("Codigo"),      QStringLiteral("Descripcion"),    QStringLiteral("Monto"),
                     QStringLiteral("No. Tarjeta"), QStringLiteral("No. Aprobación"), QStringLiteral("Moneda"),
                     QStringLiteral("Tasa"),        QStringLiteral("Banco"),          QStringLiteral("Cuenta de banco")};
    setup.hidden = {PayChargePercent, PayItbisPercent, PayBankMarker};
    setup.description = PayDescription;
    setup.amount = PayAmount;
    setup.rate = PayRate;
    setup.leaveCell = [this](int row, int column) { return sgDesgloseSelectCell(column, row); };
    // Enter on the last visible column: the account's rules, then the row must be complete.
    setup.lastColumn = PayAccount;
    setup.checkRow = [this](int row) { CheckPaymentRowComplete(itemAt(row)); };
    setup.columnOfFocus = [](const QString& focus) -> std::optional<int> {
        if (const std::optional<PaymentColumn> column = PaymentColumnOfFocus(focus))
            return *column;
        return std::nullopt;
    };
    setup.prompt = &m_dm.prompt();
    setup.click = [this](int row, int column) { sgDesgloseClick(row, column); };
    SetUpBreakdownGrid(m_grid, setup);

    m_bank->setObjectName(QStringLiteral("editbanco"));
    m_bank->setReadOnly(true);
    m_account->setObjectName(QStringLiteral("editcuenta"));
    m_account->setReadOnly(true);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    LayOutBreakdownForm(this, form(), QStringLiteral("Monto Factura"), QStringLiteral("Devuelto"));
    m_exits = std::make_unique<BreakdownExits>(form(), [this] { return sgDesgloseExit(); },
                                               [this] { return editValorPagadoExit(); });
    resize(860, 360);

    connect(m_btnAceptar, &QPushButton::clicked, this, &TFDesgloseFormasPagos::btnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<PaymentBreakdown> TFDesgloseFormasPagos::Run(Tfdatamodulo& dm, const PaymentTerms& terms,
                                                           const Money& netTotal, QWidget* parent, Variant variant)
{
    TFDesgloseFormasPagos dialog(dm, terms, netTotal, parent, variant);
    return RunDialog(dialog);
}

// ---------------------------------------------------------------------------
// Cells and rows

PaymentItem TFDesgloseFormasPagos::itemAt(int row) const
{
    PaymentItem item;
    item.fpa_codigo = cell(row, PayMethod).trimmed();
    item.description = cell(row, PayDescription);
    item.amount = PaymentCellAmount(cell(row, PayAmount));
    item.cardNumber = CardNumberKept(cell(row, PayCard));
    item.approvalNumber = cell(row, PayApproval).trimmed();
    item.mon_codigo = cell(row, PayCurrency).trimmed();
    item.exchangeRate = PaymentCellAmount(cell(row, PayRate)).toDouble();
    item.ban_codigo = cell(row, PayBank).trimmed();
    item.cta_numero = cell(row, PayAccount).trimmed();
    item.chargePercent = PaymentCellAmount(cell(row, PayChargePercent)).toDouble();
    item.chargeItbisPercent = PaymentCellAmount(cell(row, PayItbisPercent)).toDouble();
    item.bankRequired = cell(row, PayBankMarker) == kBankMarker;
    return item;
}

void TFDesgloseFormasPagos::fillRow(int row, const PaymentItem& item)
{
    setCell(row, PayMethod, item.fpa_codigo);
    setCell(row, PayDescription, item.description);
    setCell(row, PayAmount, PaymentAmountText(item.amount));
    setCell(row, PayCard, item.cardNumber);
    setCell(row, PayApproval, item.approvalNumber);
    setCell(row, PayCurrency, item.mon_codigo);
    setCell(row, PayRate, PaymentRateText(item.exchangeRate));
    setCell(row, PayBank, item.ban_codigo);
    setCell(row, PayAccount, item.cta_numero);
    setCell(row, PayChargePercent, PaymentPercentText(item.chargePercent));
    setCell(row, PayItbisPercent, PaymentPercentText(item.chargeItbisPercent));
    setCell(row, PayBankMarker, item.bankRequired ? kBankMarker : QString());
}

// ---------------------------------------------------------------------------
// Cursor and leave rules

bool TFDesgloseFormasPagos::sgDesgloseSelectCell(int column, int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    m_grid->commitEditor();
    PaymentItem item = itemAt(row);
    std::optional<RuleGrid::RuleScope> rule(std::in_place, *m_grid);
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        switch (column) {
        case PayMethod:
            if (item.fpa_codigo.isEmpty())
                return;
            try {
                LeavePaymentMethod(m_dm.context(), item);
            } catch (const Refusal&) {
                setCell(row, PayMethod, QString());
                setCell(row, PayDescription, QString());
                setCell(row, PayBankMarker, QString());
                throw;
            }
            setCell(row, PayMethod, item.fpa_codigo);
            setCell(row, PayDescription, item.description);
            setCell(row, PayBankMarker, item.bankRequired ? kBankMarker : QString());
            setCell(row, PayChargePercent, PaymentPercentText(item.chargePercent));
            setCell(row, PayItbisPercent, PaymentPercentText(item.chargeItbisPercent));
            setCell(row, PayCurrency, item.mon_codigo);
            if (cell(row, PayRate).trimmed().isEmpty())
                setCell(row, PayRate, PaymentRateText(item.exchangeRate));
            break;
        case PayAmount:
            setCell(row, PayAmount, PaymentAmountText(item.amount));
            break;
        case PayCard:
            setCell(row, PayCard, item.cardNumber);
            break;
        case PayCurrency:
            if (item.mon_codigo.isEmpty())
                return;
            LeavePaymentCurrency(m_dm.context(), item, m_terms.date);
            setCell(row, PayRate, PaymentRateText(item.exchangeRate));
            break;
        case PayRate:
            setCell(row, PayRate, PaymentAmountText(PaymentCellAmount(cell(row, PayRate))));
            break;
        case PayApproval:
            CheckPaymentApproval(m_dm.context(), item, m_terms.sale);
            break;
        case PayBank:
            try {
                if (!item.ban_codigo.isEmpty())
                    m_bank->setText(LeavePaymentBank(m_dm.context(), item));
            } catch (const Refusal&) {
                setCell(row, PayBank, QString());
                throw;
            }
            break;
        case PayAccount:
            try {
                if (!item.cta_numero.isEmpty())
                    m_account->setText(LeavePaymentAccount(m_dm.context(), item));
            } catch (const Refusal&) {
                setCell(row, PayAccount, QString());
                throw;
            }
            break;
        default:
            break;
        }
    });
    rule.reset();
    const std::optional<PaymentColumn> cursor = PaymentColumnOfFocus(passed.focus);
    return m_grid->endLeaveRule(row, column, cursor ? std::optional<int>(*cursor) : std::nullopt, passed);
}

// ---------------------------------------------------------------------------
// Keys and clicks

void TFDesgloseFormasPagos::showBankAndAccount(int row)
{
    const PaymentItem item = itemAt(row);
    m_bank->setText(item.ban_codigo.isEmpty() ? QString() : FindBank(m_dm.context(), item.ban_codigo, false).text);
    m_account->setText(item.cta_numero.isEmpty()
                           ? QString()
                           : FindBankAccount(m_dm.context(), item.ban_codigo, item.cta_numero, false).text);
}

void TFDesgloseFormasPagos::sgDesgloseClick(int row, int column)
{
    QString field;
    switch (column) {
    case PayMethod:
        field = QStringLiteral("FPA_CODIGO");
        break;
    case PayCurrency:
        field = QStringLiteral("MON_CODIGO");
        break;
    case PayBank:
        field = QStringLiteral("BAN_CODIGO");
        break;
    case PayAccount:
        field = QStringLiteral("CTA_NUMERO");
        break;
    default:
        break;
    }
    m_dm.session().SearchFieldOfGrid = field;
    RunAction(m_dm.prompt(), [&] { showBankAndAccount(row); });
}

// ---------------------------------------------------------------------------
// Leaving the grid and the received amount, "Aceptar"

bool TFDesgloseFormasPagos::sgDesgloseExit()
{
    m_grid->commitEditor();
    bool passed = false;
    const QList<PaymentItem> items = itemsOnGrid();
    RunAction(m_dm.prompt(), [&] {
        CheckBreakdownTotal(BreakdownTotal(m_dm.context(), items, m_terms, m_countedRows), invoiceAmount());
        passed = true;
    });
    if (!passed) {
        m_grid->moveCursor(std::max(0, m_grid->currentRow()), PayAmount);
        m_grid->setFocus();
        return false;
    }
    m_received->setFocus();
    return true;
}

bool TFDesgloseFormasPagos::editValorPagadoExit()
{
    const Money amount = received();
    if (!RunAction(m_dm.prompt(), [&] { CheckAmountReceived(amount, invoiceAmount()); })) {
        m_received->setFocus();
        return false;
    }
    if (const QString fault = BreakdownRowsFault(itemsOnGrid()); !fault.isEmpty()) {
        m_grid->setFocus();
        m_dm.prompt().warning(fault);
        return false;
    }
    m_received->setText(PaymentAmountText(amount));
    m_change->setText(PaymentAmountText(ChangeDue(amount, invoiceAmount())));
    return true;
}

void TFDesgloseFormasPagos::btnAceptarClick()
{
    m_grid->commitEditor();
    // What was typed in the cell under the cursor is checked and completed first.
    if (!sgDesgloseSelectCell(m_grid->currentColumn(), m_grid->currentRow())) {
        m_grid->setFocus();
        return;
    }
    const QList<PaymentItem> items = itemsOnGrid();
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        CheckBreakdownAccepted(items, received(), invoiceAmount());
        // The breakdown is checked when the grid is left; the cursor may never have been in it.
        CheckBreakdownTotal(BreakdownTotal(m_dm.context(), items, m_terms, m_countedRows), invoiceAmount());
    });
    if (!passed) {
        const std::optional<PaymentColumn> column = PaymentColumnOfFocus(passed.focus);
        if (column == PayAmount)
            m_grid->moveCursor(std::max(0, m_grid->currentRow()), PayAmount);
        if (column)
            m_grid->setFocus();
        else if (passed.focus == m_received->objectName())
            m_received->setFocus();
        return;
    }
    m_received->setText(PaymentAmountText(received()));
    m_change->setText(PaymentAmountText(ChangeDue(received(), invoiceAmount())));
    accept();
}

}  // namespace quorbit
