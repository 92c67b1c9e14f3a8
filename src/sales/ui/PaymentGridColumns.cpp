/*
 * Finds the grid column a refusal points at in two steps: the focus text is turned into a payment
 * field, and the field into the column this particular grid gives it.
 */
#include "sales/ui/PaymentGridColumns.h"

#include "sales/PaymentMethods.h"

namespace quorbit {

std::optional<int> PaymentGridColumns::ofFocus(const QString& focus) const
{
    const std::optional<PaymentColumn> field = PaymentColumnOfFocus(focus);
    if (!field)
        return std::nullopt;
    switch (*field) {
    case PayMethod:
        return method;
    case PayDescription:
        return description;
    case PayAmount:
        return amount;
    // Optional columns are returned as they are, so a known field still gives nothing in a grid
    // that lacks its column.
    case PayCard:
        return card;
    case PayApproval:
        return approval;
    case PayCurrency:
        return currency;
    case PayRate:
        return rate;
    case PayBank:
        return bank;
    case PayAccount:
        return account;
    case PayChargePercent:
        return chargePercent;
    case PayItbisPercent:
        return itbisPercent;
    case PayBankMarker:
        return bankMarker;
    }
    return std::nullopt;
}

}  // namespace quorbit
