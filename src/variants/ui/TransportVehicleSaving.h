#pragma once

#include "invoicing/ui/InvoiceScreenPolicy.h"

#include <QString>
#include <functional>

namespace quorbit {

class Tfdatamodulo;

// "Grabar" of the transport-vehicle invoice screen: its save policy
// (TransportVehicleSavePolicy, the vehicle read from `vehicleCode` as the save runs)
// and its payment-method dialog, TFDesgloseFormasPagosMTR, opened before the save's
// transaction when the document type presents the breakdown.
void AddTransportVehicleSave(InvoiceScreenPolicy& policy, std::function<QString()> vehicleCode);

}  // namespace quorbit
