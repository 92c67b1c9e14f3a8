#pragma once

#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"

#include <memory>
#include <optional>

namespace quorbit {

// The item grid of the transport-vehicle invoice: the invoice's grid and rules with
// fewer columns and stricter limits, and the capacity of the vehicle chosen in the
// header as the quantity of each article entered after it.

// What the grid's rules read from the screen's header: the capacity of the vehicle
// chosen ("#,0.00"; none when no vehicle or not found).
struct TransportVehicleGridState {
    std::optional<double> vehicleCapacity;   // m3, as mtr_capacidad stores it
};

// The first 23 columns of StandardItemGridLayout() (warehouse to standard cost):
// "Alm", "Artículo", "Descripción del Artículo", "Referencia", "Serie", "UNM",
// "Cantidad", "Precio", "%Des", "Impuesto", "Total", "RETIRO", then hidden the stock
// control, stock, unit cost, ITBIS flag, base quantity, commission, net price, line,
// sub-line, comment and standard cost. No out-of-stock or outside-limits marks: such
// lines are refused, never marked. Quantities show two decimals, as the vehicle's
// capacity does.
ItemGridLayout TransportVehicleItemGridLayout();

// The grid's rules for this screen over the state the screen keeps (shared with it):
// a quantity above the stock and a price below the minimum margin refused outright;
// every taxed line at the company's rate; the discount limited by the location's
// maximum only; offers looked up when the article is entered, not when the quantity
// changes; no serial numbers typed as articles, no assembled cost, no warning for
// the location's maximum sale and no check of the interest a credit sale should earn; the vehicle's capacity as the quantity of each
// article entered; deleting a line needs the right (a supervisor's without it).
ItemGridPolicy TransportVehicleItemGridPolicy(std::shared_ptr<TransportVehicleGridState> state);

}  // namespace quorbit
