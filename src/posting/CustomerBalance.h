#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// What a saved document's amount (in its currency `currency`, at its rate `rate`,
// dated `date`) is worth in the company's currency, the currency of clt_balance.
// Without a company currency in the session the amount stays as it is.
Money AmountInCompanyCurrency(SessionContext ctx, Money amount, const QString& currency, double rate, QDate date);

// Adds `change` (in the company's currency; negative lowers it) to what the customer
// owes, clt_balance, in one statement from the stored value. Every posting that
// changes a customer's open balances moves it the same way. Returns the number of
// customers changed (0 when the customer is not found).
int MoveCustomerBalance(SessionContext ctx, const QString& company, const QString& customer, Money change);

}  // namespace quorbit
