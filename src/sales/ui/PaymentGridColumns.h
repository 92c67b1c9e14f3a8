#pragma once

#include <QString>
#include <optional>

namespace quorbit {

// Which column of a payment-method dialog's grid holds each field of a payment row.
// Every such grid has the method, its description, the amount, the currency, the
// rate and, hidden, the method's surcharge and its ITBIS percent; the card, the
// approval, the bank, the account and the hidden deposit-or-transfer marker only
// where the dialog asks for them.
struct PaymentGridColumns {
    int count = 0;
    int method = 0;
    int description = 0;
    int amount = 0;
    int currency = 0;
    int rate = 0;
    int chargePercent = 0;
    int itbisPercent = 0;
    std::optional<int> card;
    std::optional<int> approval;
    std::optional<int> bank;
    std::optional<int> account;
    std::optional<int> bankMarker;

    // The column of the field a payment rule's refusal names (PaymentColumnFocus);
    // none when it names no field, or one this grid lacks.
    std::optional<int> ofFocus(const QString& focus) const;
};

}  // namespace quorbit
