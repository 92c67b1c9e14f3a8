#pragma once

#include "invoicing/ui/InvoiceScreenPolicy.h"

namespace quorbit {

class Tfdatamodulo;

// The prints of the transport-vehicle invoice screen on its policy: "Imprimir" (F4)
// through the invoice print flow with this screen's print policy
// (TransportVehiclePrintPolicy: the vehicle from the screen's boxes, the ticket on the
// screen's ticket port) and its copy of the layouts (LayoutScreen::TransportVehicle);
// an invoice not numbered yet is saved first by the screen's own "Grabar"; "Can IF"
// cancels the fiscal receipt left open on the screen's fiscal printer; "Pagare" is
// filled by FillPromissoryNote. The buttons leave the policy's list of actions not
// offered.
void AddTransportVehiclePrinting(InvoiceScreenPolicy& policy, Tfdatamodulo& dm);

}  // namespace quorbit
