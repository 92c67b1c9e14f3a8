#pragma once

#include "preinvoices/InterestTransparentPreInvoiceGrid.h"
#include "preinvoices/PreInvoiceLoad.h"
#include "session/SessionContext.h"

namespace quorbit {

// The load and the quotation take-over of the pre-invoice whose prices carry the
// financing interest: the standard pre-invoice's, with the interest's own values.

struct InterestTransparentPreInvoiceLoad {
    PreInvoiceLoadResult result;
    // The terms the stored lines were priced with: prf_interes, the initial (prf_inicial,
    // prf_completivo_inicial and prf_inicial_nopagado together) and prf_cantidad_cuotas
    // (the external-codes flag is the caller's).
    InterestTerms storedTerms;
};

// LoadPreInvoice, then the interest percent (prf_interes) and each line's price
// without interest (dpf_precio_sin_interes, also the price as entered, from which a
// change of currency converts) and share of the initial (dpf_proporcion_inicial).
InterestTransparentPreInvoiceLoad LoadInterestTransparentPreInvoice(SessionContext ctx, const QString& type,
                                                                    qint64 number);

// TakeOverQuotation, then each line's price as the price without interest (and as
// entered), its cost as the quotation stored it, every line priced with the header's
// terms and the lines and totals recomputed, so that nothing is saved at a price with
// interest of 0.
PreInvoice TakeOverQuotationWithInterest(SessionContext ctx, const PreInvoice& current, const QString& type,
                                         qint64 number, InterestTransparentPreInvoiceGridState& state);

}  // namespace quorbit
