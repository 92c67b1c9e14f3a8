#pragma once

#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"

#include <memory>
#include <optional>

namespace quorbit {

// What the grid's rules read from the screen's header: the capacity of the vehicle
// chosen ("#,0.00"; none when no vehicle or not found).
struct TransportVehicleGridState {
    std::optional<double> vehicleCapacity;  // m3, as mtr_capacidad stores it
};

// The first 23 columns of StandardItemGridLayout() (ColWarehouse to ColStandardCost).
ItemGridLayout TransportVehicleItemGridLayout();

// The grid's rules for this screen over the state the screen keeps (shared with it).
ItemGridPolicy TransportVehicleItemGridPolicy(std::shared_ptr<TransportVehicleGridState> state);

}  // namespace quorbit
