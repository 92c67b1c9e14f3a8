/*
 * Takes the sale on the screen through saving and through its financing breakdown. The save
 * button, the save-without-printing key and an accepted breakdown all go through btnGrabarClick,
 * which runs saveOnScreen and turns a refusal into a move of the focus. saveOnScreen copies the
 * widgets into m_sale and m_state before SavePosSale sees them, then acts on the result. m_sale is
 * shared, so a breakdown stored by financeSale is part of the save that follows it.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "pos/PosAdvances.h"
#include "pos/PosCashDrawer.h"
#include "pos/PosPayment.h"
#include "pos/ui/SystemPrinters.h"
#include "sales/ui/TFProFacturasDesglosePvta.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/FiscalNumbering.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quorbit {

PosSaveResult TFProPuntoVenta::saveOnScreen()
{
    readHeader();
    // Text that does not fit dd/MM/yyyy raises no error here: it leaves an invalid QDate in the
    // header.
    m_sale.header.saleDate =
        QDate::fromString(m_edits.value(QStringLiteral("editfac_fecha"))->text(), QStringLiteral("dd/MM/yyyy"));
    // A sale that may be financed needs its breakdown while "Desglose" is offered.
    m_sale.financingEnabled = m_buttons.value(QStringLiteral("btnDesglose"))->isEnabled();
    readPaymentGrid();
    // isHidden() tells only whether the widget itself was hidden, so the flag does not depend on
    // its parent being on screen.
    m_state.cardTerminalShown = !bgverifon->isHidden();

    const PosSaveResult result = SavePosSale(m_dm.context(), m_sale, m_state);
    // Tested before `saved`: while the payment panel is asked for, the screen gets no number and
    // the sale is not marked as on record.
    if (result.paymentPanelShown) {
        showPaymentPanel(result.panelRows, result.amountDue);
        return result;
    }
    if (!result.saved)
        return result;
    m_saleOnRecord = true;
    m_edits.value(QStringLiteral("editfac_codigo"))->setText(QString::number(result.number));
    showHeader();
    Prompt& prompt = m_dm.prompt();
    if (result.nearEndWarning)
        prompt.warning(NearEndOfSequenceText());
    // The disabled button also stops saveWithoutPrintingKey, which checks it.
    if (result.posted)
        m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(false);
    // The number is already on the screen by now: a posting failure is told, but does not undo
    // m_saleOnRecord.
    if (!result.postingFailure.isEmpty()) {
        prompt.warning(result.postingFailure);
        prompt.showFailure(result.postingError);
    }
    if (result.kickDrawerAndClear) {
        // The sale is saved: a drawer that does not open is told, and the screen is
        // cleared for the next sale all the same.
        RunAction(prompt, [this] { KickPosCashDrawer(m_state, *m_printers); });
        btnLimpiarClick();
    }
    return result;
}

void TFProPuntoVenta::btnGrabarClick()
{
    const ActionResult done = RunAction(m_dm.prompt(), [this] { saveOnScreen(); });
    if (!done)
        focusSaveRefusal(done.focus);
}

void TFProPuntoVenta::focusSaveRefusal(const QString& focus)
{
    if (focus.isEmpty())
        return;
    if (focus == QLatin1String("btnDesglose")) {
        m_buttons.value(focus)->setFocus();
        return;
    }
    if (focus == QLatin1String("editValorPagado")) {
        m_edits.value(focus)->setFocus();
        return;
    }
    if (const std::optional<PosPaymentColumn> column = PosPaymentColumnOfFocus(focus)) {
        // With no current cell currentRow() is -1, and max() turns it into row 0.
        sgDesglose->setCurrentCell(std::max(sgDesglose->currentRow(), 0), *column);
        sgDesglose->setFocus();
        return;
    }
    focusHeaderField(focus);
}

void TFProPuntoVenta::saveWithoutPrintingKey()
{
    m_state.paymentPanelPending = true;
    m_state.saveWithoutPrinting = true;
    if (m_state.defaultsPending || !m_buttons.value(QStringLiteral("btnGrabar"))->isEnabled()) {
        m_state.paymentPanelPending = false;
        return;
    }
    if (m_state.advancesAtSale)
        getAnticipoCliente();
    btnGrabarClick();
}

bool TFProPuntoVenta::financeSale()
{
    m_sale.header.saleDate =
        QDate::fromString(m_edits.value(QStringLiteral("editfac_fecha"))->text(), QStringLiteral("dd/MM/yyyy"));
    CheckFinancingMayOpen(m_sale);
    // Created at the first use and kept for later ones; as its parent, this window deletes it.
    if (!m_financingDialog)
        m_financingDialog = new TFProFacturasDesglosePvta(m_dm, this);
    // The applied advances become the financing's advance as the dialog opens.
    m_sale.financing.advance = PosAdvancesTotal(m_sale);
    FinancingSale sale;
    sale.total = m_sale.totals.total;
    sale.date = m_sale.header.saleDate;
    sale.saved = !m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed().isEmpty();
    sale.advance = m_sale.financing.advance;
    sale.termDays =
        FindPaymentTerm(m_dm.context(), m_state.defaultPaymentTerm, false).value(QStringLiteral("cpa_dias")).toInt();
    sale.held = m_sale.financing;
    // The dialog edits a copy, so cancelling keeps the held breakdown, though its advance was
    // already refreshed above.
    FinancingBreakdown breakdown = m_sale.financing;
    const bool accepted = m_financingDialog->run(sale, breakdown);
    if (accepted)
        m_sale.financing = breakdown;
    return accepted;
}

void TFProPuntoVenta::btnDesgloseClick()
{
    bool accepted = false;
    const ActionResult done = RunAction(m_dm.prompt(), [this, &accepted] { accepted = financeSale(); });
    if (!done) {
        focusHeaderField(done.focus);
        return;
    }
    // Reached only when nothing failed and the dialog was accepted; a cancelled one saves nothing.
    if (accepted)
        btnGrabarClick();
}

}  // namespace quorbit
