// The receipt window's payment breakdown: a type that presents it opens the panel
// on the first "Grabar"; "Aceptar" of the panel saves with its lines.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QTabWidget>

namespace quorbit {

void TFProTransacciones::buildPaymentsPanel()
{
    pnlformas_pago = new ReceiptPaymentsPanel(m_dm, this);
    pnlformas_pago->setObjectName(QStringLiteral("pnlformas_pago"));
    pnlformas_pago->hide();
    connect(pnlformas_pago, &ReceiptPaymentsPanel::aceptarClicked, this, [this] { btnGrabarClick(); });
    connect(pnlformas_pago, &ReceiptPaymentsPanel::cancelled, this, [this] { m_panel->focusField(QStringLiteral("editmonto")); });
}

bool TFProTransacciones::paymentsPanelShown() const
{
    return pnlformas_pago && !pnlformas_pago->isHidden();
}

// Whether the receipt's type saves its payment breakdown; an unknown type does not
// (the save refuses it).
bool TFProTransacciones::typePresentsBreakdown(const QString& type) const
{
    bool presents = false;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindDocumentType(m_dm.context(), type);
        presents = found.found() &&
                   found.row->text(QStringLiteral("tdo_presentar_desglose")).trimmed() == QLatin1String("S");
    });
    return presents;
}

// Over the application grid, filled for the receipt on screen.
void TFProTransacciones::openPaymentsPanel(const Receipt& receipt)
{
    pnlformas_pago->setGeometry(PageControl1->geometry());
    pnlformas_pago->raise();
    pnlformas_pago->open(receipt);
}

}  // namespace quorbit
