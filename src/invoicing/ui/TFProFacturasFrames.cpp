/*
 * Lays two frames over the invoice screen, one for the sale agreement and one for the attached
 * documents, each opened by its own button. The agreement's terms travel between frame and
 * document through showFrames and readFrames, while the documents frame gets its key afresh at
 * each opening.
 */
#include "invoicing/ui/TFProFacturas.h"
#include "sales/ui/ItemGridPanel.h"

#include "invoicing/SaleAgreement.h"
#include "invoicing/ui/Tframeacuerdoventa.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/DataModule.h"
#include "session/ui/Tframedocumentos.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

void TFProFacturas::buildFrames()
{
    // Both frames lie hidden over the screen until their buttons show them.
    m_frameacuerdo = new Tframeacuerdoventa(m_dm, this);
    m_frameacuerdo->setObjectName(QStringLiteral("frameacuerdo"));
    m_framedocumento = new Tframedocumentos(m_dm, this);
    m_framedocumento->setObjectName(QStringLiteral("framedocumento"));
    // Both signals only hide the frame here; the terms reach the document when readFrames runs,
    // not at the moment of acceptance.
    connect(m_frameacuerdo, &Tframeacuerdoventa::closed, m_frameacuerdo, &QWidget::hide);
    connect(m_frameacuerdo, &Tframeacuerdoventa::accepted, m_frameacuerdo, &QWidget::hide);

    QPushButton* agreement = addButton(QStringLiteral("BitBtn6"), QStringLiteral("Acuerdo de venta"));
    connect(agreement, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    QPushButton* documents = addButton(QStringLiteral("SpeedButton1"), QStringLiteral("Documentos"));
    documents->setFlat(true);
    documents->setToolTip(QStringLiteral("Documentos adjuntos"));
    connect(documents, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { SpeedButton1Click(); }); });
}

void TFProFacturas::showFrames()
{
    // Without the frame there is nothing to fill, and readFrames likewise leaves the document's
    // agreement as it is.
    if (!m_frameacuerdo)
        return;
    m_frameacuerdo->setTerms(m_doc.agreement);
    m_frameacuerdo->setAgreementRequired(m_doc.saleAgreementRequired);
}

void TFProFacturas::readFrames()
{
    if (m_frameacuerdo) {
        m_doc.agreement = m_frameacuerdo->terms();
        // isHidden looks at the frame's own state; isVisible would also call an open frame closed
        // while the screen around it is not shown.
        m_doc.agreementFrameOpen = !m_frameacuerdo->isHidden();
    }
}

void TFProFacturas::showOverFrame(QWidget* frame)
{
    // The frame never gets larger than the screen. A frame of 500 by 300 on a screen of 900 by 600
    // lands at x = 200 and y = 100, a third of the free height.
    frame->adjustSize();
    const QSize size = frame->size().boundedTo(this->size());
    frame->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 3, size.width(), size.height());
    frame->raise();
    frame->show();
}

void TFProFacturas::BitBtn6Click()
{
    // The net total as the totals bar shows it.
    const QString net = m_itemsPanel->shownNetTotalText();
    // A text that is no amount counts as zero instead of stopping the click.
    const Money netTotal = Money::fromText(net).value_or(Money());
    if (runExit([&] { OpenAgreement(m_dm.context(), m_doc, netTotal); }))
        showOverFrame(m_frameacuerdo);
}

void TFProFacturas::frameacuerdoBitBtn1Click() { m_frameacuerdo->BitBtn1Click(); }

void TFProFacturas::frameacuerdoBitBtn2Click() { m_frameacuerdo->BitBtn2Click(); }

void TFProFacturas::SpeedButton1Click()
{
    const QString number = m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed();
    if (number.isEmpty()) {
        m_dm.prompt().warning(QStringLiteral("STOP!!! Antes de continuar, debe digitar un número de transacción."));
        m_edits.value(QStringLiteral("editTdo_codigo"))->setFocus();
        return;
    }
    const Session& s = m_dm.session();
    // OpenDocumento takes no arguments, so the four key fields must be set before it; otherwise it
    // would work with those of the previous opening.
    m_framedocumento->aCompania = s.CurrentCompany;
    m_framedocumento->aLocalidad = s.CurrentLocation;
    m_framedocumento->aTipo = m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed();
    m_framedocumento->aNumero = number;
    m_framedocumento->OpenDocumento();
    showOverFrame(m_framedocumento);
}

}  // namespace quorbit
