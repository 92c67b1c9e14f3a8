#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "pos/PosAdvances.h"
#include "session/DataModule.h"

namespace quorbit {

void TFProPuntoVenta::getAnticipoCliente()
{
    RunAction(m_dm.prompt(), [this] { ProposeCustomerAdvances(m_dm.context(), m_sale); });
}

}  // namespace quorbit
