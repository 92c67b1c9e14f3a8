#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"

#include <QLineEdit>

namespace quorbit {

PosSaveResult TFProPuntoVenta::saveOnScreen()
{
    readHeader();
    PosSaveResult result = SavePosSale(m_dm.context(), m_sale, m_state);
    if (result.saved) {
        m_edits.value(QStringLiteral("editfac_codigo"))->setText(QString::number(result.number));
        showHeader();
    }
    return result;
}

void TFProPuntoVenta::btnGrabarClick()
{
    const ActionResult done = RunAction(m_dm.prompt(), [this] { saveOnScreen(); });
    if (!done)
        focusHeaderField(done.focus);
}

}  // namespace quorbit
