#pragma once

#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

// The box the transport-vehicle invoice screen adds to the invoice header: the
// vehicle that carries the load ("Placa", medios_transporte), with the line that
// describes it and the capacity the item grid proposes as each next article's
// quantity. The save stores the code as facturas.mtr_codigo.
struct TransportVehicleHeader {
    QString code;                    // editmtr_codigo
    QString description;             // editmedio: description, colour, model and capacity + "M3"
    std::optional<double> capacity;  // mtr_capacidad, m3; none without a vehicle

    static inline const QString VehicleBox = QStringLiteral("editmtr_codigo");
    static inline const QString DescriptionBox = QStringLiteral("editmedio");
};

// The line that describes a vehicle (a medios_transporte row): its description,
// colour, model and capacity separated by single blanks, the capacity followed
// directly by "M3" ("CAMION BLANCO DAIHATSU 5M3").
QString TransportVehicleDescription(const Row& vehicle);

// Leaving the vehicle box: the vehicle of the current company with the code typed
// (trimmed) gives the description line and the capacity; a blank code or one not
// found leaves neither, without a message. Returns the vehicle's owning customer
// (clt_codigo, trimmed), who becomes the invoice's customer; empty when the vehicle
// has none or there is no vehicle.
QString TransportVehicleExit(SessionContext ctx, TransportVehicleHeader& header);

// The vehicle a saved invoice of the current company and location names (its
// facturas.mtr_codigo, trimmed); empty when it names none or is not there.
QString SavedInvoiceVehicle(SessionContext ctx, const QString& type, qint64 number);

// The customer box's rules of this screen around the standard customer exit
// (`standard`). The default customer of the billing parameters is refused on a credit
// document only at a location whose loc_indicador is 'S' ("STOP!!! No puede usar este
// cliente en una factura a crédito!!!", cursor in the code box); elsewhere it may buy
// on credit. It is no exception to the pending-invoice rule: a customer with an
// invoice still pending at the location is refused on a new invoice whoever it is.
void TransportVehicleCustomerStep(SessionContext ctx, SaleDocument& doc, const std::function<void()>& standard);

// A new invoice: no vehicle.
void ClearTransportVehicle(TransportVehicleHeader& header);

}  // namespace quorbit
