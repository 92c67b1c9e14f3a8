/*
 * Runs the counter sale's breakdown as a blocking call: run() loads the sale, waits in exec() and
 * copies the plan out, leaving the caller's copy untouched on cancel.
 */
#include "sales/ui/TFProFacturasDesglosePvta.h"

namespace quorbit {

TFProFacturasDesglosePvta::TFProFacturasDesglosePvta(Tfdatamodulo& dm, QWidget* parent)
    : FinancingDialog(Variant::PointOfSale, dm, parent)
{
    setObjectName(QStringLiteral("FProFacturasDesglosePvta"));
    setModal(true);
    addPaymentMethodLookup(QStringLiteral("btnfpa_codigo"));
}

bool TFProFacturasDesglosePvta::run(const FinancingSale& sale, FinancingBreakdown& breakdown)
{
    FormActivate(sale);
    if (exec() != QDialog::Accepted)
        return false;
    breakdown = this->breakdown();
    return true;
}

void TFProFacturasDesglosePvta::handBack(const FinancingBreakdown& breakdown)
{
    // Dropped here because run() reads the plan through breakdown() once exec() returns.
    Q_UNUSED(breakdown);
    accept();
}

}  // namespace quorbit
