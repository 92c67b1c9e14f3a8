#include "variants/TransportVehicleGrid.h"

namespace quorbit {

namespace {

// The standard layout's columns up to its standard cost, the last this grid keeps.
constexpr int kColumns = 23;

}  // namespace

ItemGridLayout TransportVehicleItemGridLayout()
{
    const ItemGridLayout& standard = StandardItemGridLayout();
    QList<ItemGridColumn> columns;
    for (int c = 0; c < kColumns; ++c) {
        columns << standard.column(c);
        // Quantities as the vehicle's capacity is given: "#,0.00".
        if (columns.last().field == LineField::Quantity)
            columns.last().decimals = 2;
    }
    return ItemGridLayout(columns);
}

ItemGridPolicy TransportVehicleItemGridPolicy(std::shared_ptr<TransportVehicleGridState> state)
{
    ItemGridPolicy policy;
    policy.stock = LimitBreach::Refuse;
    policy.minimumPrice = LimitBreach::Refuse;
    policy.taxRate = LineTaxRate::Company;
    policy.discountLimit = DiscountLimit::Location;
    policy.offersOnQuantity = false;
    policy.serialNumbers = false;
    policy.assembledCost = false;
    policy.locationMaximumWarning = false;
    policy.expectedInterestCheck = false;
    policy.deletionNeedsRight = true;
    policy.quantityOnEntry = [state]() -> std::optional<double> {
        return state ? state->vehicleCapacity : std::nullopt;
    };
    return policy;
}

}  // namespace quorbit
