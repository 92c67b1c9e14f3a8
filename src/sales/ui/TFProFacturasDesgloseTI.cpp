/*
 * Builds the interest-transparent variant of the breakdown dialog. The terms are stored after the
 * base constructor has run, so nothing in it can read them.
 */
#include "sales/ui/TFProFacturasDesgloseTI.h"

namespace quorbit {

TFProFacturasDesgloseTI::TFProFacturasDesgloseTI(Tfdatamodulo& dm, const InterestTransparentTerms& terms,
                                                 Accepted accepted, QWidget* parent)
    : TFProFacturasDesglose(Variant::InterestTransparent, dm, std::move(accepted), parent)
{
    setObjectName(QStringLiteral("FProFacturasDesgloseTI"));
    m_interestTerms = terms;
    addPaymentMethodLookup(QStringLiteral("btn1"));
}

}  // namespace quorbit
