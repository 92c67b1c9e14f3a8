/*
 * Builds a form whose boxes are looked up by object name, and turns it into a reprint request.
 * setRequest comes first: it stores the whole request and shows it. request() then returns that
 * stored copy with the typed cause, and btnEnviarClick sends it through RunAction, which turns a
 * failure into a false result.
 */
#include "output/ui/TFrameSolicitudReImpresion.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

TFrameSolicitudReImpresion::TFrameSolicitudReImpresion(Tfdatamodulo& dm, QWidget* parent)
    : QFrame(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("FrameSolicitudReImpresion1"));
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Solicitud de reimpresión"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    const std::pair<const char*, const char*> boxes[] = {
        {"edittdo_codigo", "Tipo"},     {"editdocumento", "Documento"}, {"editNumero", "Número"},
        {"editfecha", "Fecha"},         {"editcliente", "Cliente"},     {"editmonto", "Monto"},
        {"editCausa", "Causa"}};
    // The object name is also the key in m_edits. The other methods dereference what they look up,
    // so a box renamed here must be renamed there too.
    for (const auto& [name, caption] : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        // Only the cause can be edited, as request() reads no other box back.
        edit->setReadOnly(QLatin1String(name) != QLatin1String("editCausa"));
        form->addRow(QString::fromUtf8(caption), edit);
        m_edits.insert(QString::fromLatin1(name), edit);
    }
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* send = new QPushButton(QStringLiteral("Enviar"), this);
    send->setObjectName(QStringLiteral("btnEnviar"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, [this] { btnEnviarClick(); });
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    // Hidden explicitly, so that showing the parent window does not show the frame along with it.
    hide();
}

void TFrameSolicitudReImpresion::setRequest(const ReprintRequest& r)
{
    m_request = r;
    m_edits.value("edittdo_codigo")->setText(r.documentType);
    m_edits.value("editdocumento")->setText(r.documentDescription);
    m_edits.value("editNumero")->setText(QString::number(r.number));
    m_edits.value("editfecha")->setText(r.dateText);
    m_edits.value("editcliente")->setText(r.customer);
    m_edits.value("editmonto")->setText(r.amount.toText(2));
    m_edits.value("editCausa")->clear();
}

// All but the cause comes from m_request, not from the boxes, so the text formatted for display is
// never parsed back into a number or an amount.
ReprintRequest TFrameSolicitudReImpresion::request() const
{
    ReprintRequest r = m_request;
    r.cause = m_edits.value("editCausa")->text();
    return r;
}

bool TFrameSolicitudReImpresion::btnEnviarClick()
{
    const bool sent = RunAction(m_dm.prompt(), [this] { SendReprintRequest(m_dm, request()); });
    if (sent) {
        hide();
        m_dm.prompt().info(QStringLiteral("Solicitud de ReImpresion enviada correctamente!!!"));
    } else {
        // The frame stays open with its text kept, so the user can correct the cause and send
        // again.
        m_edits.value("editCausa")->setFocus();
    }
    return sent;
}

}  // namespace quorbit
