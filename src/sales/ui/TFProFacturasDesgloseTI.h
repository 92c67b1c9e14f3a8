#pragma once

#include "sales/InterestTransparentPlan.h"
#include "sales/ui/TFProFacturasDesglose.h"

namespace quorbit {

// "Desglose de Facturas TI": the payment plan of a sale whose line prices carry the
// financing interest. It reads the sale's header values given here and the sale
// given to FormActivate, never a screen's controls: the amount to finance (with the
// external codes flag, the total with the interest added after the initial), the
// initial and its top-up or unpaid part, the instalments and the grace instalments
// (open to a dealer only), the first due date and the payment day. "Aceptar" hands
// the plan back, the grace instalments and an instalment amount spread over them
// included; nothing is written.
class TFProFacturasDesgloseTI : public TFProFacturasDesglose {
    Q_OBJECT
public:
    TFProFacturasDesgloseTI(Tfdatamodulo& dm, const InterestTransparentTerms& terms, Accepted accepted,
                            QWidget* parent = nullptr);
};

}  // namespace quorbit
