#pragma once

#include "invoicing/ui/InvoiceScreenPolicy.h"

namespace quorbit {

class Tfdatamodulo;

// "Registro de Facturas" of a company that sells bulk material by the truck load
// (business type "GRANCERA"): the invoice screen built with this policy. Its header
// names the transport vehicle that carries the load ("Placa"): the vehicle's
// description line, its capacity proposed as the quantity of each article entered
// after it, and its owning customer made the invoice's customer. Its item grid has
// the first 23 columns of the invoice's. "Grabar" saves it (TransportVehicleSaving);
// it prints nothing yet.
InvoiceScreenPolicy TransportVehicleScreenPolicy(Tfdatamodulo& dm);

}  // namespace quorbit
