#include "sales/ui/PaymentBreakdownDialog.h"

#include "platform/ui/RuleGrid.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

PaymentBreakdownDialog::PaymentBreakdownDialog(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                                               int columns, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_terms(terms)
    , m_netTotal(netTotal)
    , m_grid(new RuleGrid(1, columns, this))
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

QString PaymentBreakdownDialog::cell(int row, int column) const { return m_grid->cell(row, column); }

void PaymentBreakdownDialog::setCell(int row, int column, const QString& text) { m_grid->setCell(row, column, text); }

QList<PaymentItem> PaymentBreakdownDialog::itemsOnGrid() const
{
    QList<PaymentItem> items;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        items << itemAt(r);
    return items;
}

Money PaymentBreakdownDialog::invoiceAmount() const { return PaymentCellAmount(m_invoiceAmount->text()); }

Money PaymentBreakdownDialog::received() const { return PaymentCellAmount(m_received->text()); }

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

PaymentBreakdownForm PaymentBreakdownDialog::form() const
{
    return {m_grid, m_invoiceAmount, m_received, m_change, m_bank, m_account, m_btnAceptar, m_btnCancelar};
}

}  // namespace quorbit
