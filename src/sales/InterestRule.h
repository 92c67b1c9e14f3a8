#pragma once

#include "sales/SaleDocument.h"

#include <QList>
#include <optional>

namespace quorbit {

// The interest rule of a sale on instalments that shows the financing interest inside
// each item's price. The down payment is spread over the lines by the weight of each
// line's unit cost in the sum of the unit costs of every line; what is left of a
// unit's price after its share of the down payment earns simple interest: the
// percent per instalment times the instalments. Every document that sells this way
// (the invoice and the pre-invoice) prices its lines with this one rule.

// What the rule reads of the document's header.
struct InterestTerms {
    double initial = 0;       // the down payment
    double percent = 0;       // interest percent per instalment
    double instalments = 0;   // number of instalments
    // External codes: the lines carry no interest (the financed balance does), so the
    // price with interest is the price as it stands.
    bool externalCodes = false;

    bool operator==(const InterestTerms&) const = default;
};

// What the rule reads of one line.
struct InterestRow {
    double quantity = 0;
    double priceWithoutInterest = 0;  // unit price before the interest
    double unitCost = 0;              // cost of one unit of the line
};

// What the rule gives one line.
struct InterestPrice {
    double initialShare = 0;       // the down payment's share of one unit, six decimals
    double priceWithInterest = 0;  // two decimals; the price itself with external codes
};

// One result per row, in order. The sum of the unit costs counts every row (with or
// without a quantity), 1 when it is not above 0; weight and share per unit are taken
// to six decimals as they are computed, and so is the interest per unit. A row whose
// quantity is not above 0 gets nothing: it keeps the share and price it has.
QList<std::optional<InterestPrice>> ApplyInterestRule(const InterestTerms& terms, const QList<InterestRow>& rows);

// The rule over a document's lines: each line's quantity, price without interest and
// unit cost in; its initial share and price (the price with interest) out, for every
// line with a quantity.
void PriceLinesWithInterest(const InterestTerms& terms, QList<SaleLine>& lines);

// Before a save: lines priced with other terms than `current` (a percent changed
// after the last price was accepted), or never priced, are priced again with them,
// which `priced` then keeps. True when they were. Every document that sells this way
// saves what its header shows.
bool PriceLinesAgainWithTerms(const InterestTerms& current, std::optional<InterestTerms>& priced,
                              QList<SaleLine>& lines);

}  // namespace quorbit
