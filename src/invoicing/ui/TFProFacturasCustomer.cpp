/*
 * Handles the customer step of the invoice screen. Leaving the code box gathers the screen's
 * state, lets CustomerExit work on the document, and puts the outcome on the advances button, the
 * interest panel and the cursor. The reference and pre-invoice imports pass their own customer
 * outcome through the same applyCustomerOutcome.
 */
#include "invoicing/ui/TFProFacturas.h"
#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "sales/ui/AdvancesPanel.h"

#include "invoicing/InvoiceCustomer.h"
#include "session/DataModule.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quorbit {

namespace {

const QString kCodeBox = QStringLiteral("editclt_codigo");

}  // namespace

void TFProFacturas::buildCustomer()
{
    // Off until a customer is taken; applyCustomerOutcome then sets it from the document.
    m_buttons.value(QStringLiteral("btnAnticipo"))->setEnabled(false);

    m_header->setExit(kCodeBox, [this] { return editclt_codigoExit(); });
}

QList<Money> TFProFacturas::appliedAdvances() const { return m_advancesPanel->appliedAmounts(); }

void TFProFacturas::applyCustomerOutcome(const CustomerExitOutcome& outcome)
{
    m_buttons.value(QStringLiteral("btnAnticipo"))->setEnabled(m_doc.customerHasAdvances);
    if (outcome.showInterestPanel)
        m_interestPanel->show();
    // An outcome that names no known box gives a null pointer here, and the cursor stays where it
    // is.
    if (QLineEdit* edit = m_edits.value(outcome.focus))
        edit->setFocus();
}

bool TFProFacturas::editclt_codigoExit()
{
    const CustomerScreenState screen{appliedAdvances(), !m_buttons.value(QStringLiteral("btnmas"))->isHidden(),
                                     m_policy.refusesCustomersWithPendingInvoices};
    CustomerExitOutcome outcome;
    // The outcome is applied inside the exit so that moving the cursor runs no
    // other box's exit.
    const bool done = runExit([&] {
        runHeaderStep(InvoiceScreenPolicy::HeaderStep::Customer,
                      [&] { outcome = CustomerExit(m_dm.context(), m_doc, m_view, screen); });
        applyCustomerOutcome(outcome);
    });
    // An outcome that sends the cursor back to the code box counts as not left, even though the
    // exit itself ran through.
    return done && outcome.focus != kCodeBox;
}

bool TFProFacturas::cltcompleto(const QString& aClt) { return CustomerFileComplete(m_dm.context(), aClt); }

bool TFProFacturas::GetFTPendiente(const QString& aClt) { return HasPendingInvoices(m_dm.context(), aClt); }

bool TFProFacturas::hayAnticipo()
{
    return AdvanceOfAnotherCustomer(m_edits.value(kCodeBox)->text(), m_doc.lastCustomerCode, appliedAdvances());
}

}  // namespace quorbit
