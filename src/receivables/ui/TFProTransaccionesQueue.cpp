// The receipt window collecting a queued receipt that the cash desk handed over.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/QueuedReceiptCollection.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <functional>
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
    // Each header step runs as its exit does; a refusal of any of them (a customer who
    // now has other pending work or is blocked, an unknown collector, a closed drawer),
    // or of what the instalments owe now, stops the collection: nothing is saved and the queued receipt stays waiting.
    bool accepted = true;
    const auto step = [&](const char* box, const QString& value, const std::function<bool()>& exit) {
        m_panel->setText(QString::fromLatin1(box), value);
        if (accepted)
            m_panel->exits().run([&] { accepted = exit(); });
    };
    step("editcob_codigo", queued->cob_codigo, [this] { return m_panel->collectorExit(); });
    step("editclt_codigo", queued->clt_codigo, [this] { return customerExit(); });
    step("editven_codigo", queued->ven_codigo, [this] { return m_panel->sellerExit(); });
    mmoconcepto->setPlainText(queued->cxc_concepto);
    step("editcaj_codigo", queued->caj_codigo, [this] { return drawerExit(); });
    // What each instalment owes now is read once the customer's box found no other
    // pending work: a pending document on the instalment is named as pending work.
    if (accepted)
        accepted = RunAction(m_dm.prompt(), [&] { CheckQueuedReceiptStillOwed(m_dm.context(), *queued); });
    if (!accepted) {
        m_queued = QueuedReceiptKey{};
        clearReceiptShown();
        return;
    }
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
