/*
 * Stops a sale that would take the customer past the credit limit, by throwing a Refusal.
 */
#include "sales/CreditLimit.h"

#include "platform/Errors.h"
#include "posting/CustomerBalance.h"

namespace quorbit {

void CheckCreditLimit(SessionContext ctx, const QString& customer, const Money& limit, const Money& amount,
                      const QString& currency, double rate, QDate date, const QString& focus)
{
    // Without a limit, neither balance nor conversion is worked out.
    if (!(limit > Money()))
        return;
    // Limit 1000, open 900: 100 passes, 101 is refused.
    if (CustomerOpenBalance(ctx, customer) + AmountInCompanyCurrency(ctx, amount, currency, rate, date) > limit)
        throw Refusal(QStringLiteral("Limite de Credito Excedido.")).withFocus(focus);
}

}  // namespace quorbit
