#pragma once

#include "invoicing/ui/InvoiceScreenPolicy.h"

namespace quorbit {

// The prints of the interest-transparent invoice screen on its policy: "Factura(F4)"
// through the invoice print flow with this screen's print policy and its copy of the
// layouts (LayoutScreen::InterestTransparent), the financing contract and the clearing
// of the screen after a report-branch print, no "Email" box, "Recibo" and "Venta C."
// as the standard screen's, and "Pagare" filled by FillPromissoryNote. The buttons
// leave the policy's list of actions not offered.
void AddInterestTransparentPrinting(InvoiceScreenPolicy& policy);

}  // namespace quorbit
