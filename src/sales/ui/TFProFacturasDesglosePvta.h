#pragma once

#include "sales/ui/TFProFacturasDesglose.h"

namespace quorbit {

// The point of sale's breakdown dialog: created once, shown modally for each sale
// and kept with its contents between sales.
class TFProFacturasDesglosePvta : public FinancingDialog {
    Q_OBJECT
public:
    explicit TFProFacturasDesglosePvta(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // Shows the dialog modally for the sale; "Aceptar" writes the point of sale's
    // copy of the breakdown. True when accepted.
    bool run(const FinancingSale& sale, FinancingBreakdown& breakdown);

    // "..." beside the payment method: the cursor in the code and the field lookup.
    void setPaymentMethodLookup(std::function<void()> lookup) { m_lookup = std::move(lookup); }

protected:
    void handBack(const FinancingBreakdown& breakdown) override;

private:
    std::function<void()> m_lookup;
};

}  // namespace quorbit
