#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/InvoiceSaveChecks.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/RuleGrid.h"
#include "sales/ui/AdvancesPanel.h"
#include "sales/ui/ItemGridPanel.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

void TFProFacturas::buildSave()
{
    // A document type that asks for a payment breakdown opens the payment-method
    // dialog before the save's transaction; nothing back means it was cancelled.
    if (!m_paymentDialog)
        m_paymentDialog = [this](const SaleDocument& doc, const InvoiceTotals& totals) {
            return m_policy.paymentDialog(m_dm, doc, totals, this);
        };
    connect(m_buttons.value(QStringLiteral("btnGrabar")), &QPushButton::clicked, this, [this] { btnGrabarClick(); });
}

void TFProFacturas::btnGrabarClick()
{
    // What a clerk typed into the item grid and the advances grid is read before
    // anything shows the document again, and every line must be whole; then the
    // document type and receipt type are checked as when their boxes are left.
    if (!m_itemsPanel->typedCellsRead() || !m_advancesPanel->typedCellsRead() || !m_itemsPanel->rowsComplete())
        return;
    if (!editTdo_codigoExit() || !editncf_codigoExit())
        return;
    if (m_policy.preparesSave) {
        readControls();
        const ActionResult prepared = RunAction(m_dm.prompt(), [this] { m_policy.preparesSave(m_doc); });
        // The recalculation reads the grid: it shows what the preparation changed.
        showControls();
        if (!prepared) {
            if (QLineEdit* edit = m_edits.value(prepared.focus))
                edit->setFocus();
            return;
        }
    }
    Recalcular(true);
    if (!outOfStockArticles().isEmpty())
        return;
    readControls();

    Session& s = m_dm.session();
    SavedInvoice saved;
    Notices notices;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const InvoiceTotals totals = RecalculatedTotals(m_doc);
        CheckInvoiceBeforeSave(m_dm.context(), m_doc, totals, m_policy.save);
        // The dialog runs before the transaction: nobody waits on a cashier who is typing.
        // It is handed the invoice itself: nothing is left in the session for another
        // window, also when the dialog or the save is refused.
        std::optional<PaymentBreakdown> payments;
        if (PresentsPaymentBreakdown(m_dm.context(), m_doc.tdo_codigo))
            payments = m_paymentDialog(m_doc, totals);
        try {
            saved = SaveInvoice(m_dm, m_doc, totals, payments, notices, {}, m_policy.save);
        } catch (const Refusal& refusal) {
            // An exhausted e-NCF sequence leaves a new invoice without a number.
            if (refusal.kind() == RefusalKind::ExhaustedSequence && m_doc.loadedKey.isEmpty())
                m_doc.fac_codigo = 0;
            throw;
        }
    });
    showControls();
    if (done.focus == QLatin1String(kOpenAgreementFrame))
        BitBtn6Click();
    else if (done.focus == m_itemsPanel->grid()->objectName())
        m_itemsPanel->grid()->setFocus();
    else if (QLineEdit* edit = m_edits.value(done.focus))
        edit->setFocus();
    else if (QPushButton* button = m_buttons.value(done.focus))
        button->setFocus();
    if (!done)
        return;
    notices.showTo(m_dm.prompt());

    // The saved invoice is read back at once, as stored; a screen that loads no
    // invoice keeps it as saved, its number and e-NCF shown. It is not handed over in
    // the session: the next window opened (the point of sale, a receipt) starts on a
    // document of its own.
    s.PresetReferenceType.clear();
    s.PresetReferenceNumber = 0;
    if (offers(QStringLiteral("editfac_codigo")))
        loadHandedOverInvoice(m_doc.tdo_codigo, int(saved.number));

    bool quiet = false;
    RunAction(m_dm.prompt(), [&] {
        if (const auto p = OpenModuleParameters(m_dm.context(), QStringLiteral("FAC")))
            quiet = p->text("par_facturar_pvta").trimmed().toUpper() == QLatin1String("S");
    });
    if (!quiet)
        m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

}  // namespace quorbit
