// The receipt window collecting a queued receipt that the cash desk handed over.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/QueuedReceiptCollection.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorbit {

void TFProTransacciones::collectQueuedReceipt(const QueuedReceiptKey& key)
{
    std::optional<Receipt> queued;
    if (!RunAction(m_dm.prompt(),
                   [&] { queued = ReadQueuedReceiptForCollection(m_dm.context(), key, m_settings); }))
        return;
    if (!queued) {
        openSystemMessage(QStringLiteral("Recibo de cola no encontrado. Verifique si ha especificado correctamente el "
                                         "tipo de documento y el número ") +
                          QStringLiteral("e inténtelo nuevamente."));
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    // Nothing of a receipt shown before joins the queued one: grids and totals are
    // emptied first. The receipt keeps the window's type; its number stays blank.
    clearReceiptShown();
    m_panel->setText(QStringLiteral("editcxc_codigo"), QString());
    m_queued = key;
    const auto date = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    m_panel->setText(QStringLiteral("editcxc_fecha"), date(queued->cxc_fecha));
    m_panel->setText(QStringLiteral("editcxc_referencia"), queued->cxc_referencia);
    m_panel->setText(QStringLiteral("editcxc_fecha_vence"), date(queued->cxc_fecha_vence));
    m_panel->setText(QStringLiteral("editcob_codigo"), queued->cob_codigo);
    m_panel->exits().run([this] { editcob_codigoExit(); });
    m_panel->setText(QStringLiteral("editclt_codigo"), queued->clt_codigo);
    m_panel->exits().run([this] { editclt_codigoExit(); });
    m_panel->setText(QStringLiteral("editven_codigo"), queued->ven_codigo);
    m_panel->exits().run([this] { editven_codigoExit(); });
    mmoconcepto->setPlainText(queued->cxc_concepto);
    m_panel->setText(QStringLiteral("editcaj_codigo"), queued->caj_codigo);
    m_panel->exits().run([this] { editcaj_codigoExit(); });
    m_panel->setText(QStringLiteral("editmon_codigo"), queued->mon_codigo);
    m_panel->setText(QStringLiteral("editmon_tasa"), QString::number(queued->mon_tasa, 'f', 2));
    m_panel->setText(QStringLiteral("editaplicado"), queued->applied.toText());
    m_panel->setText(QStringLiteral("editpendienteaplicar"), Money().toText());
    m_panel->writeLines(queued->lines);
    // The late fee generated and its discount are not queued: their cells stay empty.
    sgDetalle->withoutRules([&] {
        for (int row = 0; row < queued->lines.size(); ++row) {
            sgDetalle->setCell(row, ColLateFee, QString());
            sgDetalle->setCell(row, ColLateFeeDiscount, QString());
        }
    });
    m_panel->setText(QStringLiteral("editNetoAplicar"), queued->net.toText());
    btnGrabarClick();
}

}  // namespace quorbit
