/*
 * Builds the rejection panel and handles its buttons. The panel starts hidden; setRejection fills
 * the memo and sets the strip's visibility, and the owning window then shows the panel. The
 * strip's pointer stays null in a panel built without one, so the code that uses it later tests it
 * first.
 */
#include "ecf/ui/EcfRejectionPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

EcfRejectionPanel::EcfRejectionPanel(QWidget* parent, bool withStrip)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("paneldgii"));
    setAutoFillBackground(true);
    // The id selector keeps the red background on the panel itself, while its labels turn white.
    setStyleSheet(QStringLiteral("#paneldgii { background: #c00000; } #paneldgii QLabel { color: white; }"));
    auto* panel = new QVBoxLayout(this);
    panel->addWidget(new QLabel(QStringLiteral("Comprobante rechazado por la DGII por la siguiente  causa:"), this));
    m_memodgii = new QPlainTextEdit(this);
    m_memodgii->setObjectName(QStringLiteral("memodgii"));
    m_memodgii->setReadOnly(true);
    panel->addWidget(m_memodgii);
    if (withStrip) {
        m_pnlContinuar = new QFrame(this);
        m_pnlContinuar->setObjectName(QStringLiteral("pnlContinuar"));
        auto* strip = new QHBoxLayout(m_pnlContinuar);
        strip->addWidget(new QLabel(QStringLiteral("Haga clic en Si para que el sistema busque el \nsiguiente eCF "
                                                   "disponible.\n\nNota: Este proceso podría tardar varios minutos."),
                                    m_pnlContinuar));
        auto* yes = new QPushButton(QStringLiteral("Si"), m_pnlContinuar);
        yes->setObjectName(QStringLiteral("BitBtn9"));
        auto* no = new QPushButton(QStringLiteral("No"), m_pnlContinuar);
        no->setObjectName(QStringLiteral("BitBtn8"));
        strip->addWidget(yes);
        strip->addWidget(no);
        panel->addWidget(m_pnlContinuar);
        connect(yes, &QPushButton::clicked, this, [this] { BitBtn9Click(); });
        connect(no, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
        m_pnlContinuar->hide();
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("BitBtn7"));
    panel->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    hide();
}

void EcfRejectionPanel::setRejection(const QString& message, bool offerNewNumber)
{
    m_memodgii->setPlainText(message);
    if (m_pnlContinuar)
        m_pnlContinuar->setVisible(offerNewNumber);
}

QString EcfRejectionPanel::message() const
{
    return m_memodgii->toPlainText();
}

bool EcfRejectionPanel::stripShown() const
{
    // isHidden() tells whether the strip itself was hidden, so the answer holds even while the
    // panel around it is not on screen; isVisible() would then be false.
    return m_pnlContinuar && !m_pnlContinuar->isHidden();
}

void EcfRejectionPanel::BitBtn7Click()
{
    hide();
}

void EcfRejectionPanel::BitBtn8Click()
{
    if (m_pnlContinuar)
        m_pnlContinuar->hide();
    hide();
}

void EcfRejectionPanel::BitBtn9Click()
{
    // Hiding comes before the signal: a directly connected slot may show the panel again with a
    // new message, and hiding afterwards would undo that.
    BitBtn8Click();
    emit newNumberRequested();
}

}  // namespace quorbit
