/*
 * Issues the e-CF of the invoice whose type and number stand in the boxes, with a one-line status
 * label over the screen while it runs. GenerareNCF collects the location's setting and the box
 * texts, and hands them with the label's show and hide callbacks to the free function that does
 * the work.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "ecf/EcfIssue.h"
#include "session/DataModule.h"

#include <QLabel>
#include <QLineEdit>

namespace quorbit {

void TFProFacturas::buildEcf()
{
    // The one-line status panel of the issue, hidden at rest.
    m_panelMensajes = new QLabel(QStringLiteral("MSG"), this);
    m_panelMensajes->setObjectName(QStringLiteral("Panel_Mensaes"));
    m_panelMensajes->setFrameShape(QFrame::Panel);
    m_panelMensajes->setAlignment(Qt::AlignCenter);
    m_panelMensajes->hide();
}

EcfStatusPanel TFProFacturas::statusPanel()
{
    // Each text is painted at once: the next step blocks the screen while it runs.
    EcfStatusPanel panel;
    panel.show = [this](const QString& text) {
        m_panelMensajes->setText(text);
        m_panelMensajes->adjustSize();
        // Uses the size adjustSize has just set: on a screen 800 wide, a label 200 wide starts at
        // x = 300, 8 pixels above the lower edge.
        m_panelMensajes->move((width() - m_panelMensajes->width()) / 2, height() - m_panelMensajes->height() - 8);
        m_panelMensajes->raise();
        m_panelMensajes->show();
        m_panelMensajes->repaint();
    };
    panel.hide = [this] { m_panelMensajes->hide(); };
    return panel;
}

bool TFProFacturas::GenerareNCF()
{
    const EcfStatusPanel panel = statusPanel();
    const SessionContext ctx = m_dm.context();
    const QString issuesEcf = ReadEcfLocationSettings(ctx).issuesEcf;
    const QString type = m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed();
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo"));
    if (issuesEcf == QLatin1String("S") && number->text().trimmed().isEmpty())
        m_edits.value(QStringLiteral("editfac_concepto"))->setFocus();
    // The namespace must be written out: inside the class the plain name finds this member, which
    // takes no arguments.
    return quorbit::GenerareNCF(ctx, issuesEcf, m_doc.settings.sendAtOnce, type, number->text(), m_ecfIssue, panel);
}

}  // namespace quorbit
