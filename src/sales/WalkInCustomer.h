#pragma once

#include <QString>

namespace quorbit {

// The buyer of a cash sale to the default cash customer, as the walk-in customer
// dialog takes it: written with the invoice to facturas_clientes_contado.
struct WalkInCustomer {
    QString name;         // clt_nombres (the invoice's customer name)
    QString alias;        // clt_apodo
    QString phone;        // clt_telefono
    QString address;      // clt_direccion
    QString description;  // clt_descripcion
    QString idNumber;     // clt_cedula: cédula or RNC as typed (the invoice's RNC too)

    bool operator==(const WalkInCustomer&) const = default;
};

}  // namespace quorbit
