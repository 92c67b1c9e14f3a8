#include "sales/CreditLimit.h"

#include "platform/Errors.h"

namespace quorbit {

Money CustomerOpenBalance(SessionContext ctx, const QString& customer)
{
    return Money::fromVariant(ctx.db.scalar(
        QStringLiteral("SELECT SUM(cxc.cxc_balance) FROM transacciones_cxc cxc INNER JOIN tipos_documentos tdo ON "
                       "cxc.cia_codigo = tdo.cia_codigo AND cxc.tdo_codigo = tdo.tdo_codigo WHERE "
                       "cxc.cia_codigo = ? AND cxc.clt_codigo = ? AND tdo.tdo_tipo = ? AND tdo.tdo_debito_credito = ?"),
        {ctx.session.CurrentCompany, customer, QStringLiteral("FT"), QStringLiteral("D")}));
}

void CheckCreditLimit(SessionContext ctx, const QString& customer, const Money& limit, const Money& amount,
                      const QString& focus)
{
    if (!(limit > Money()))
        return;
    if (CustomerOpenBalance(ctx, customer) + amount > limit)
        throw Refusal(QStringLiteral("Limite de Credito Excedido.")).withFocus(focus);
}

}  // namespace quorbit
