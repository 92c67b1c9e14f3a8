#pragma once

#include "sales/InvoicePrintPlan.h"
#include "sales/InvoicePrintPolicy.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// "Imprimir" (F4) of the transport-vehicle invoice: the invoice print plan and flow
// with InvoicePrintPolicy::TransportVehicle, the vehicle's plate and description
// handed to the layouts as values, and the plain-text ticket of the screen
// (TextTicketLayout::TransportVehicleTicket) written once per copy.

// What the screen holds that this print adds to the plan's.
struct TransportVehiclePrintValues {
    QString vehicleCode;         // editmtr_codigo
    QString vehicleDescription;  // editmedio
    QString customerName;        // editcliente
    QString ticketDevice;        // the ticket port as TicketDevicePath resolves it
};

// The screen's print policy with those values: the layouts' "Placa:" value
// (lblplaca, lblplacapv) and vehicle memo (memmedio, lblmediopv), and the ticket writer.
InvoicePrintPolicy TransportVehiclePrintPolicy(bool ecfReissueUnderWay, const TransportVehiclePrintValues& values);
// Adds those values to a policy made by InvoicePrintPolicy::TransportVehicle.
void AddTransportVehiclePrintValues(InvoicePrintPolicy& policy, const TransportVehiclePrintValues& values);

// Writes one transport-vehicle ticket of the plan's invoice on the device and marks
// it printed (PuntoVenta with the screen's layout). "Transacción no encontrada.!"
// (UserError) when the invoice is not there.
void WriteTransportVehicleTicket(SessionContext ctx, const InvoicePrintPlan& plan,
                                 const TransportVehiclePrintValues& values);

}  // namespace quorbit
