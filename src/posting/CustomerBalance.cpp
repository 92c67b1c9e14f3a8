#include "posting/CustomerBalance.h"

#include "session/CurrencyConversion.h"

namespace quorbit {

Money AmountInCompanyCurrency(SessionContext ctx, Money amount, const QString& currency, double rate, QDate date)
{
    const QString& companyCurrency = ctx.session.CompanyCurrency;
    if (companyCurrency.trimmed().isEmpty() || !IsForeignCurrency(currency, companyCurrency))
        return amount;
    return InCompanyCurrency(amount, SavedDocumentRate(ctx.db, currency, companyCurrency, rate, date));
}

int MoveCustomerBalance(SessionContext ctx, const QString& company, const QString& customer, Money change)
{
    return ctx.db.execute(QStringLiteral("UPDATE clientes SET clt_balance = COALESCE(clt_balance, 0) + ? "
                                         "WHERE cia_codigo = ? AND clt_codigo = ?"),
                          {change.toVariant(), company, customer});
}

}  // namespace quorbit
