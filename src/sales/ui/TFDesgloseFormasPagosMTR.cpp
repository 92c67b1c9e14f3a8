/*
 * Fits the shared payment dialog to a seven-column grid without card, approval, bank or account
 * cells. The constructor passes the base a column map and a set of rules, fills in the grid setup
 * and then hides the two widgets this form does without. Selecting or clicking a cell names the
 * field for the lookup in the session's SearchFieldOfGrid. Leaving the received amount checks it
 * against the invoice amount and writes the change.
 */
#include "sales/ui/TFDesgloseFormasPagosMTR.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

using Dialog = TFDesgloseFormasPagosMTR;

// The optional columns are empty because this grid has none of them. The count follows the enum's
// last entry, but a column added to the enum must still be given its place here.
const PaymentGridColumns kColumns{.count = Dialog::ColumnCount,
                                  .method = Dialog::Method,
                                  .description = Dialog::Description,
                                  .amount = Dialog::Amount,
                                  .currency = Dialog::Currency,
                                  .rate = Dialog::Rate,
                                  .chargePercent = Dialog::ChargePercent,
                                  .itbisPercent = Dialog::ItbisPercent,
                                  .card = std::nullopt,
                                  .approval = std::nullopt,
                                  .bank = std::nullopt,
                                  .account = std::nullopt,
                                  .bankMarker = std::nullopt};

PaymentDialogRules Rules()
{
    PaymentDialogRules rules;
    rules.checksPrintType = false;
    rules.acceptChecksRows = false;
    return rules;
}

}  // namespace

TFDesgloseFormasPagosMTR::TFDesgloseFormasPagosMTR(Tfdatamodulo& dm, const PaymentTerms& terms,
                                                   const Money& netTotal, QWidget* parent)
    : PaymentBreakdownDialog(dm, terms, netTotal, kColumns, Rules(), parent)
{
    setObjectName(QStringLiteral("FDesgloseFormasPagosMTR"));
    setWindowTitle(QStringLiteral("Desglose Formas de Pago"));

    PaymentBreakdownGridSetup setup = gridSetup();
    setup.captions = {QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Monto"),
                      QStringLiteral("Moneda"), QStringLiteral("Tasa")};
    setup.hidden = {ChargePercent, ItbisPercent};
    // True for columns 0 to 4, Method to Rate. This relies on the two hidden percent columns
    // coming last in the enum.
    setup.editable = [](int column) { return column < ChargePercent; };
    // Enter on the rate: its rule, then the row needs a method, an amount and a currency.
    setup.lastColumn = Rate;
    // A click on any column but the currency selects payment methods for the lookup, the
    // description and amount included.
    setup.click = [this](int, int column) {
        m_dm.session().SearchFieldOfGrid = column == Currency ? QStringLiteral("MON_CODIGO")
                                                              : QStringLiteral("FPA_CODIGO");
    };
    SetUpBreakdownGrid(m_grid, setup);

    m_btnCancelar->setObjectName(QStringLiteral("BitBtn1"));
    QPalette red = m_change->palette();
    red.setColor(QPalette::Text, Qt::red);
    m_change->setPalette(red);
    layOutForm();
    // The shared form lays out a bank and an account: this dialog has neither.
    m_bank->hide();
    m_account->hide();
    resize(560, 320);
}

std::optional<PaymentBreakdown> TFDesgloseFormasPagosMTR::Run(Tfdatamodulo& dm, const PaymentTerms& terms,
                                                              const Money& netTotal, QWidget* parent)
{
    TFDesgloseFormasPagosMTR dialog(dm, terms, netTotal, parent);
    return RunDialog(dialog);
}

bool TFDesgloseFormasPagosMTR::sgDesgloseSelectCell(int column, int row)
{
    // A row outside the grid leaves the lookup's field as it was, while the base's cell rules
    // below still run and give the answer.
    if (row >= 0 && row < m_grid->rowCount()) {
        if (column == Method)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("FPA_CODIGO");
        else if (column == Currency)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("MON_CODIGO");
    }
    return PaymentBreakdownDialog::sgDesgloseSelectCell(column, row);
}

bool TFDesgloseFormasPagosMTR::editValorPagadoExit()
{
    // Cleared before any check, so a refused amount leaves no earlier change on show.
    m_change->clear();
    Money amount;
    if (!RunAction(m_dm.prompt(), [&] { amount = received(); })) {
        m_received->setFocus();
        return false;
    }
    // For an invoice of 1,000.00, 999.99 is refused, 1,000.00 passes with a change of 0.00 and
    // 1,200.00 shows 200.00.
    if (amount < invoiceAmount()) {
        m_dm.prompt().warning(QStringLiteral("El monto recibido no puede ser menor que el monto de la factura."));
        m_received->setFocus();
        return false;
    }
    m_received->setText(PaymentAmountText(amount));
    // Zero gets this far only when the invoice amount is zero or less; the change then stays
    // blank.
    if (amount > Money())
        m_change->setText(PaymentAmountText(amount - invoiceAmount()));
    return true;
}

}  // namespace quorbit
