#pragma once

#include "platform/Money.h"
#include "posting/SalePools.h"

#include <QHash>
#include <QString>

namespace quorbit {

// One line of a sales return as the detail grid holds it. Quantities, prices and
// percents stay double; the amounts are to the cent, and the net is the gross less
// the discount plus the tax.
struct ReturnLine {
    QString warehouse;        // alm_codigo
    QString article;          // art_codigo
    QString description;      // art_descripcion
    QString unit;             // unm_codigo
    double quantity = 0;      // quantity returned, in the line's unit
    double price = 0;         // unit price
    double discountPercent = 0;
    Money gross;              // line gross
    Money discount;           // line discount (amount)
    Money tax;                // line tax (ITBIS)
    Money net;                // line net
    QString controlsStock;    // art_controla_existencia
    double stock = 0;         // ara_existencia
    double unitCost = 0;
    bool taxed = false;       // the line carries tax ('S')
    double taxPercent = 0;    // tax percent of the line
    // An administrator typed its price or discount: it is recomputed from them rather
    // than giving back its share of what the invoice's line took.
    bool priceOrDiscountTyped = false;
};

// The totals strip of a return: item count, gross, discount, subtotal, tax, net
// (each the sum of the lines' own, two decimals) and the cost of the returned goods.
struct ReturnTotals {
    int itemCount = 0;
    Money gross;
    Money discount;
    Money subtotal;
    Money tax;
    Money net;
    double cost = 0;
};

// What the reference invoice's pools took (see SalePool), and what its other pending
// and posted returns gave back of each.
using SoldArticles = SalePools;

}  // namespace quorbit
