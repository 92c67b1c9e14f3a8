/*
 * Fills the invoice from other documents: a reference number typed in its box, several
 * pre-invoices picked in a frame, or a credit application. Each import changes the document inside
 * runExit, followed there by the policy's hook, and leaves an outcome behind. Grid state, customer
 * state and totals are refreshed afterwards, and only when something was imported.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/CreditApplicationImport.h"
#include "invoicing/ReferenceImport.h"
#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "sales/ui/ItemGridPanel.h"
#include "sales/ui/Tfframeprefacturas.h"
#include "platform/ui/RuleGrid.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

const QString kReferenceNumberBox = QStringLiteral("editfac_codigo_referencia");
const QString kCreditApplicationBox = QStringLiteral("editnumero_solicitud_credito");

// The day comes first. An empty or malformed text gives a null date, which is how an unused limit
// enters the merge filter.
QDate DateOf(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")); }

}  // namespace

void TFProFacturas::buildImport()
{
    m_header->setExit(kReferenceNumberBox, [this] { return editfac_codigo_referenciaExit(); });
    m_header->setExit(kCreditApplicationBox, [this] { return editnumero_solicitud_creditoExit(); });

    QPushButton* picker = addButton(QStringLiteral("btnPrefacturas"), QStringLiteral("***"));
    picker->setToolTip(QStringLiteral("Seleccione mas de una prefactura"));
    connect(picker, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { btnPrefacturasClick(); }); });

    m_frameprefacturas = new Tfframeprefacturas(m_dm, this);
    m_frameprefacturas->setObjectName(QStringLiteral("Frameprefacturas1"));
    m_frameprefacturas->hide();
    // The screen's own "Aceptar" runs the frame's first, then merges.
    QPushButton* accept = m_frameprefacturas->acceptButton();
    // Frameprefacturas1btn1Click calls the frame's btn1Click itself, so the frame's own connection
    // has to go or one click would run it twice.
    disconnect(accept, &QPushButton::clicked, m_frameprefacturas, nullptr);
    connect(accept, &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { Frameprefacturas1btn1Click(); }); });
}

bool TFProFacturas::editfac_codigo_referenciaExit()
{
    const QString typed = m_edits.value(kReferenceNumberBox)->text();
    const CustomerScreenState screen{appliedAdvances(), !m_buttons.value(QStringLiteral("btnmas"))->isHidden(),
                                     m_policy.refusesCustomersWithPendingInvoices};
    ReferenceImportOutcome outcome;
    const bool done =
        runExit([&] {
            // The document is dereferenced on the strength of Imported alone, so
            // ReferenceNumberExit must supply it with that result.
            outcome = ReferenceNumberExit(m_dm.context(), m_doc, m_view, typed, screen);
            if (outcome.result == ReferenceImportResult::Imported && m_policy.referenceImported)
                m_policy.referenceImported(m_doc, *outcome.document);
        });
    // An exit that ran through without importing returns true and lets the cursor leave; a failed
    // one returns false. Both skip the refresh below.
    if (!done || outcome.result != ReferenceImportResult::Imported)
        return done;
    resetGridState();
    applyCustomerOutcome(outcome.customer);
    // Comes after applyCustomerOutcome, so this box wins over the focus the customer outcome asked
    // for.
    m_edits.value(QStringLiteral("editven_codigo"))->setFocus();
    // The imported lines are taken as they are: no stock check.
    Recalcular(false);
    if (m_policy.importEndsInGrid) {
        RuleGrid* grid = m_itemsPanel->grid();
        grid->setFocus();
        // Rows count from 0: in a grid of 4 rows the cursor goes to row 3, first column.
        grid->moveCursor(grid->rowCount() - 1, 0);
    }
    return true;
}

void TFProFacturas::btnPrefacturasClick()
{
    // Brings the boxes into the document first, so that the checks below see what is on the screen
    // now.
    readControls();
    if (m_doc.tdo_codigo_referencia.isEmpty()) {
        m_dm.prompt().warning(QStringLiteral("Antes, debe seleccionar el tipo de documento de referencia."));
        m_edits.value(QStringLiteral("edittdo_codigo_referencia"))->setFocus();
        return;
    }
    if (!m_doc.clt_codigo.isEmpty())
        m_frameprefacturas->setCustomerFilter(m_doc.clt_codigo);
    showOverFrame(m_frameprefacturas);
}

void TFProFacturas::Frameprefacturas1btn1Click()
{
    // Has to run before picked() is read, as it is the frame's own part of the acceptance.
    m_frameprefacturas->btn1Click();
    const QList<PreInvoiceKey> picked = m_frameprefacturas->picked();
    if (picked.isEmpty())
        return;
    if (!m_dm.prompt().confirm(QStringLiteral("Desea generar una factura con las PRE-FACTURAS seleccionadas?")))
        return;
    // The empty texts leave dates, type, numbers and customer unset, so the picked keys are the
    // only criterion given.
    if (!getPrefacturas(QString(), QString(), QString(), QString(), QString(), picked))
        return;
    // Taken after the merge, so that a merge that did not happen leaves the document's order
    // numbers alone.
    m_doc.orderNumbers = m_frameprefacturas->orderNumbers();
    showAdvances();
}

// True only when a merge was applied to the document. A saved invoice on screen, a search without
// result and a failed exit all give false, and the frame is then not hidden.
bool TFProFacturas::getPrefacturas(const QString& sFechaInicio, const QString& sFechaFin, const QString& sTdo,
                                   const QString& sNum, const QString& sCliente, const QList<PreInvoiceKey>& picked)
{
    readControls();
    // Pre-invoices start a new invoice; a saved one on screen takes none.
    if (m_doc.fac_codigo > 0)
        return false;
    PreInvoiceMergeFilter filter;
    filter.from = DateOf(sFechaInicio);
    filter.to = DateOf(sFechaFin);
    filter.type = sTdo.trimmed();
    filter.customer = sCliente.trimmed();
    filter.keys = picked;
    // "12,,15" gives 12 and 15, and an empty text gives no numbers. Parts such as "0", "-3", "1a"
    // or a lone blank go to refuse.
    for (const QString& part : sNum.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = part.trimmed().toLongLong(&ok);
        if (!ok || number <= 0)
            m_dm.prompt().refuse(QStringLiteral("Número de PRE-FACTURA no válido: ") + part.trimmed());
        filter.numbers << number;
    }
    const CustomerScreenState screen{appliedAdvances(), !m_buttons.value(QStringLiteral("btnmas"))->isHidden(),
                                     m_policy.refusesCustomersWithPendingInvoices};
    // Stays false both when nothing is found and when the exit stops early, so the result of
    // runExit is not needed.
    bool merged = false;
    CustomerExitOutcome customer;
    runExit([&] {
        const std::optional<MergedPreInvoices> found = ReadMergedPreInvoices(m_dm.context(), filter);
        if (!found)
            return;
        customer = ApplyMergedPreInvoices(m_dm.context(), m_doc, m_view, *found, screen);
        if (m_policy.preInvoicesMerged)
            m_policy.preInvoicesMerged(m_doc);
        merged = true;
    });
    if (!merged)
        return false;
    m_frameprefacturas->hide();
    resetGridState();
    applyCustomerOutcome(customer);
    // The merged lines carry their amounts: only the totals are shown again.
    showTotales();
    return true;
}

bool TFProFacturas::editnumero_solicitud_creditoExit()
{
    CreditApplicationOutcome outcome;
    const bool done = runExit([&] {
        outcome = CreditApplicationExit(m_dm.context(), m_doc, m_policy.creditApplicationPricing);
        if (outcome.result == CreditApplicationResult::Imported && m_policy.creditApplicationImported)
            m_policy.creditApplicationImported(m_doc);
    });
    if (!done)
        return false;
    // A refusal can also come back as an outcome of an exit that ran through, so `done` alone does
    // not say that the cursor may leave.
    if (outcome.result == CreditApplicationResult::Refused) {
        if (QLineEdit* box = m_edits.value(outcome.focus))
            box->setFocus();
        return false;
    }
    if (outcome.result == CreditApplicationResult::Imported) {
        resetGridState();
        // The application's goods are checked against the stock.
        if (m_policy.recalculatesCreditApplication)
            Recalcular(true);
        else
            showTotales();
    }
    return true;
}

}  // namespace quorbit
