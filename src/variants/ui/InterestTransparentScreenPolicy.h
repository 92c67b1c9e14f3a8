#pragma once

#include "invoicing/ui/InvoiceScreenPolicy.h"

namespace quorbit {

class Tfdatamodulo;

// "Registro de Facturas - TI": the invoice screen of companies that sell on
// instalments with the financing interest built into each item's price. It is the
// invoice screen built with this policy: its own boxes in the header (interest percent,
// initial amount, instalments) with their rules around the standard header steps, the
// questions of "Desglose", and its item grid's layout and rules.
InvoiceScreenPolicy InterestTransparentScreenPolicy(Tfdatamodulo& dm);

}  // namespace quorbit
