/*
 * Connects the item grid panel to the invoice screen. buildGridRules hands the panel callbacks for
 * what belongs to the screen, such as reading the boxes, moving the cursor, asking a supervisor
 * and opening a search. In the other direction, the screen's grid and totals methods pass their
 * calls on to the panel.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "platform/ActionHandler.h"
#include "platform/ui/RuleGrid.h"
#include "sales/ui/ItemGridPanel.h"
#include "session/DataModule.h"
#include "session/ui/Login.h"
#include "session/ui/SearchByFieldCode.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

// ---------------------------------------------------------------------------
// The item-grid panel's hooks into the screen

void TFProFacturas::buildGridRules()
{
    ItemGridPanel& panel = *m_itemsPanel;
    panel.readScreen = [this] { readControls(); };
    panel.focusField = [this](const QString& field) {
        QLineEdit* edit = m_edits.value(field);
        if (edit)
            edit->setFocus();
        // Tells the panel whether this screen has the box at all, and so whether the cursor was
        // sent there.
        return edit != nullptr;
    };
    panel.showComment = [this](const QString& comment) {
        if (QLineEdit* edit = m_edits.value(QStringLiteral("editdfa_comentario")))
            edit->setText(comment);
    };
    panel.saveEnabled = [this] { return m_buttons.value(QStringLiteral("btnGrabar"))->isEnabled(); };
    panel.withoutBoxExits = [this](const std::function<void()>& action) {
        // The earlier value is put back, not plain false: when the panel calls this during a
        // running exit, that exit must stay marked as running.
        const bool wasInExit = m_inExit;
        m_inExit = true;
        action();
        m_inExit = wasInExit;
    };
    // The default authorisation and lookup; setSupervisorAuthorisation and setGridLookup replace
    // them later.
    panel.setSupervisorAuthorisation([this] { return askSupervisor(); });
    panel.setLookup([this](const QString& fieldCode) {
        RunAction(m_dm.prompt(), [&] { SearchByFieldCode(m_dm, m_itemsPanel->grid(), fieldCode, this); });
    });
}

void TFProFacturas::resetGridState() { m_itemsPanel->reset(); }

// Takes totals worked out elsewhere, such as those of a loaded invoice; showTotales has the panel
// show its own.
void TFProFacturas::showTotals(const InvoiceTotals& totals) { m_itemsPanel->showTotals(totals); }

void TFProFacturas::showTotales() { m_itemsPanel->showEntryTotals(); }

void TFProFacturas::Recalcular(bool checkStock) { m_itemsPanel->recalculate(checkStock); }

const QStringList& TFProFacturas::outOfStockArticles() const { return m_itemsPanel->outOfStockArticles(); }

void TFProFacturas::setSupervisorAuthorisation(SupervisorAuthorisation authorise)
{
    m_itemsPanel->setSupervisorAuthorisation(std::move(authorise));
}

void TFProFacturas::setGridLookup(std::function<void(const QString& fieldCode)> lookup)
{
    m_itemsPanel->setLookup(std::move(lookup));
}

void TFProFacturas::sgDetalleEnter() { m_itemsPanel->enterGrid(); }

std::optional<Row> TFProFacturas::askSupervisor()
{
    // The approver's row answers whether he holds the right; the session's user and
    // location stay the working user's.
    return AuthoriseApprover(m_dm, this);
}

}  // namespace quorbit
