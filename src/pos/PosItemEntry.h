#pragma once

#include "pos/PosSale.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

namespace quorbit {

// How posting the entry line ended when it did not refuse.
enum class PostOutcome {
    Nothing,        // the article field was blank
    Posted,         // the line is in the grid and the entry line empty for the next item
    NeedsPrice,     // a generic article without a price: the cashier types the price
    NeedsQuantity,  // the line stands in the grid without a quantity: the cashier types it
};

struct PostResult {
    PostOutcome outcome = PostOutcome::Nothing;
    int row = -1;  // the row of sale.lines that holds the line
};

// The price sources an entry took, kept between the article and the quantity steps.
struct EntryPricing {
    bool priceFixed = false;       // an offer or customer price stands in the price field
    bool offerPriceApplied = false;
};

// Posts the entry line (sale.entry) into the grid: into row `editRow` of sale.lines
// when a row is being edited, else as a new last line. Checks the header, looks the
// code up (article code, weighed code, bar code, serial), takes the price chain
// (offer, customer price, division price, list price), checks the quantity, stock
// and price floor, reads stock and cost and computes the line with the entry
// correction and the totals. Refusals carry the focus the cursor goes back to;
// nothing is written to the database.
PostResult PostEntryLine(SessionContext ctx, PosSale& sale, PosFormState& state, int editRow, bool cardTicked);

// The quantity check when the quantity field is left with an article in the entry:
// the maximum quantity, the stock for the quantity plus what the grid already holds
// of the article (the edited row's old quantity included), then the offer for the
// new quantity and the division or cashier's list price.
void CheckEntryQuantity(SessionContext ctx, PosSale& sale, PosFormState& state, const Row& article,
                        bool cardTicked, EntryPricing& pricing);

// The price check before the line is posted from the price field.
void CheckEntryPrice(const PosSale& sale, const PosFormState& state);

// The article's price and discount fields may be typed: the price by a user with
// the right or for a generic article, the discount by a user with the right.
bool EntryPriceEditable(const PosFormState& state, const Row& article);
bool EntryDiscountEditable(const PosFormState& state);

}  // namespace quorbit
