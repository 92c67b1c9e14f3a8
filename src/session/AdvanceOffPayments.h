#pragma once

#include "platform/Database.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// A sale's payment row as stored: its amount in its own currency and the rate it
// was stored with (a row without a currency is in the sale's).
struct StoredPaymentRow {
    Money amount;
    QString currency;
    double rate = 1;
};

// The sale the rows pay: its currency (the company's when blank), its rate and date.
struct PaymentRowsSale {
    QString currency;
    double rate = 1;
    QString companyCurrency;
    QDate date;
};

// What the advances applied take off one payment row.
struct PaymentRowShare {
    Money advance;  // taken off the row, in the sale's currency
    Money rest;     // what the row keeps, in its own currency
};

// The advances applied to a sale (in the sale's currency) taken off its payment rows,
// in item order: each row counted in the sale's currency (converted through the
// company's at its own stored rate when it is in another), never below 0, until the
// advances are taken; the rest of each row stays in its own currency. A row the
// advances take whole keeps nothing. The drawer and the sale's journal entries take
// the advances off by this one routine; the forms of payment the sale declares keep
// each row whole, the advances inside the rows this routine takes them from.
QList<PaymentRowShare> AdvanceOffPaymentRows(Database& db, const QList<StoredPaymentRow>& rows,
                                             const PaymentRowsSale& sale, Money advance);

}  // namespace quorbit
