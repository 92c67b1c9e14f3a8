#include "variants/TransportVehicleGrid.h"

namespace quorbit {

ItemGridLayout TransportVehicleItemGridLayout()
{
    const ItemGridLayout& standard = StandardItemGridLayout();
    QList<ItemGridColumn> columns;
    for (int c = 0; c < 23 && c < standard.columnCount(); ++c)
        columns << standard.column(c);
    return ItemGridLayout(columns);
}

ItemGridPolicy TransportVehicleItemGridPolicy(std::shared_ptr<TransportVehicleGridState>)
{
    return ItemGridPolicy();
}

}  // namespace quorbit
