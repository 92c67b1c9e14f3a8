/*
 * Runs the payment breakdown dialog whose grid has every optional column: card, approval, bank and
 * account. The base class drives opening, the shared cell rules and accepting, while this class
 * supplies the column map, the variant's rules, the checks of its own cells and the clicks.
 * Leaving the grid with a valid total leads to the received amount, and leaving that one rechecks
 * the rows and works out the change. The bank and account boxes follow the row being edited or
 * clicked.
 */
#include "sales/ui/TFDesgloseFormasPagos.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

// Every field in the column PaymentColumn names.
const PaymentGridColumns kColumns{.count = kPaymentColumns,
                                  .method = PayMethod,
                                  .description = PayDescription,
                                  .amount = PayAmount,
                                  .currency = PayCurrency,
                                  .rate = PayRate,
                                  .chargePercent = PayChargePercent,
                                  .itbisPercent = PayItbisPercent,
                                  .card = PayCard,
                                  .approval = PayApproval,
                                  .bank = PayBank,
                                  .account = PayAccount,
                                  .bankMarker = PayBankMarker};

// Just the counting of rows differs between the variants; the other rules keep their defaults. A
// row with an amount of 50 and no method is where the two totals part.
PaymentDialogRules RulesOf(TFDesgloseFormasPagos::Variant variant)
{
    PaymentDialogRules rules;
    if (variant == TFDesgloseFormasPagos::Variant::InterestTransparent)
        rules.countedRows = BreakdownRows::WithMethodAndAmount;
    return rules;
}

}  // namespace

TFDesgloseFormasPagos::TFDesgloseFormasPagos(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                                             QWidget* parent, Variant variant)
    : PaymentBreakdownDialog(dm, terms, netTotal, kColumns, RulesOf(variant), parent)
{
    const bool interest = variant == Variant::InterestTransparent;
    setObjectName(interest ? QStringLiteral("FDesgloseFormasPagosTI") : QStringLiteral("FDesgloseFormasPagos"));
    setWindowTitle(interest ? QStringLiteral("Desglose Formas de Pago-TI") : QStringLiteral("Desglose Formas de Pago"));

    // Starts from the setup every payment dialog shares and adds to it. SetUpBreakdownGrid copies
    // the handlers out of it, so anything changed in setup after that call would have no effect.
    PaymentBreakdownGridSetup setup = gridSetup();
    // Captions go by position from the first column, so their order must follow the values of
    // PaymentColumn. The hidden columns get no caption here; the grid setup fills in empty ones.
    setup.captions = {QStringLiteral("Codigo"),      QStringLiteral("Descripcion"),    QStringLiteral("Monto"),
                      QStringLiteral("No. Tarjeta"), QStringLiteral("No. Aprobación"), QStringLiteral("Moneda"),
                      QStringLiteral("Tasa"),        QStringLiteral("Banco"),          QStringLiteral("Cuenta de banco")};
    setup.hidden = {PayChargePercent, PayItbisPercent, PayBankMarker};
    // Enter walks the row as far as the account cell, and the check of the whole row runs there.
    setup.lastColumn = PayAccount;
    setup.click = [this](int row, int column) { sgDesgloseClick(row, column); };
    SetUpBreakdownGrid(m_grid, setup);

    m_bank->setObjectName(QStringLiteral("editbanco"));
    // The two boxes only show descriptions: leaving a bank or account cell and clicking a row fill
    // them.
    m_bank->setReadOnly(true);
    m_account->setObjectName(QStringLiteral("editcuenta"));
    m_account->setReadOnly(true);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    layOutForm();
    resize(860, 360);
}

std::optional<PaymentBreakdown> TFDesgloseFormasPagos::Run(Tfdatamodulo& dm, const PaymentTerms& terms,
                                                           const Money& netTotal, QWidget* parent, Variant variant)
{
    TFDesgloseFormasPagos dialog(dm, terms, netTotal, parent, variant);
    return RunDialog(dialog);
}

// ---------------------------------------------------------------------------
// The card, approval, bank and account cells

void TFDesgloseFormasPagos::leaveOwnCell(int column, int row, PaymentItem& item)
{
    // Reached for the cells the shared rules do not cover. A Refusal must get out of here, because
    // the caller's action is what shows it and keeps the cursor from moving on.
    switch (column) {
    case PayCard:
        setCell(row, PayCard, item.cardNumber);
        break;
    case PayApproval:
        CheckPaymentApproval(m_dm.context(), item, m_terms.sale);
        break;
    case PayBank:
        try {
            // With no code there is nothing to look up, and the description box keeps its text.
            if (!item.ban_codigo.isEmpty())
                m_bank->setText(LeavePaymentBank(m_dm.context(), item));
        } catch (const Refusal&) {
            // A refused code is wiped from the cell so that it cannot stay in the row, and the
            // refusal is then thrown again; swallowing it would let the cursor leave as if the
            // bank were valid.
            setCell(row, PayBank, QString());
            throw;
        }
        break;
    case PayAccount:
        try {
            if (!item.cta_numero.isEmpty())
                m_account->setText(LeavePaymentAccount(m_dm.context(), item));
        } catch (const Refusal&) {
            // Handled as for the bank: the refused number is cleared and the refusal goes on to
            // the caller.
            setCell(row, PayAccount, QString());
            throw;
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Clicks

void TFDesgloseFormasPagos::showBankAndAccount(int row)
{
    // Reading the row refuses an amount or rate that is not a number, so this must run inside an
    // action, as the click handler does.
    const PaymentItem item = itemAt(row);
    // An empty code clears the box here, so the description of a row clicked earlier does not
    // remain. The account is looked up by bank code and number together.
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
    // The session holds the search field of the last clicked cell. It is set on each click, to an
    // empty text for columns without a search, so an earlier column's field does not linger. It is
    // set before the action, so it stands even if the descriptions cannot be read.
    m_dm.session().SearchFieldOfGrid = field;
    RunAction(m_dm.prompt(), [&] { showBankAndAccount(row); });
}

// ---------------------------------------------------------------------------
// Leaving the grid and the received amount

bool TFDesgloseFormasPagos::sgDesgloseExit()
{
    if (!PaymentBreakdownDialog::sgDesgloseExit())
        return false;
    // A valid total sends the cashier to the received amount, whichever control the focus was
    // heading for. BreakdownExits has its flag on while it runs an exit, so this move does not set
    // off another.
    m_received->setFocus();
    return true;
}

bool TFDesgloseFormasPagos::editValorPagadoExit()
{
    // Declared outside the action because the steps after it use both. They hold complete values
    // only once the action has passed.
    Money amount;
    QList<PaymentItem> items;
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        amount = received();
        // The amount is checked before the rows are read, so when both are wrong the refusal shown
        // is the amount's.
        CheckAmountReceived(amount, invoiceAmount());
        items = itemsOnGrid();
    });
    if (!passed) {
        // A refusal that names a grid column came from reading a row, so the keyboard goes to the
        // grid; any other belongs to the received amount.
        if (m_columns.ofFocus(passed.focus))
            m_grid->setFocus();
        else
            m_received->setFocus();
        return false;
    }
    // This check reports by returning a text instead of throwing, and an empty text means the rows
    // are complete. Hence the warning is shown here and not by the action above.
    if (const QString fault = BreakdownRowsFault(items); !fault.isEmpty()) {
        m_grid->setFocus();
        m_dm.prompt().warning(fault);
        return false;
    }
    // Both boxes are written only after every check has passed: the amount is put in the standard
    // format and the change is worked out from it. A refusal leaves the typed text and the
    // previous change on screen.
    m_received->setText(PaymentAmountText(amount));
    m_change->setText(PaymentAmountText(ChangeDue(amount, invoiceAmount())));
    return true;
}

}  // namespace quorbit
