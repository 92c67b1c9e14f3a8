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

protected:
    void handBack(const FinancingBreakdown& breakdown) override;
};

}  // namespace quorbit
