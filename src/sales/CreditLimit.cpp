#include "sales/CreditLimit.h"

#include "platform/Errors.h"
#include "posting/CustomerBalance.h"

namespace quorbit {

Money CustomerOpenBalance(SessionContext ctx, const QString& customer)
{
    const QList<Row> open = ctx.db.rows(
        QStringLiteral("SELECT cxc.cxc_balance, cxc.mon_codigo, cxc.mon_tasa, cxc.cxc_fecha FROM transacciones_cxc cxc "
                       "INNER JOIN tipos_documentos tdo ON cxc.cia_codigo = tdo.cia_codigo AND "
                       "cxc.tdo_codigo = tdo.tdo_codigo WHERE cxc.cia_codigo = ? AND cxc.clt_codigo = ? AND "
                       "tdo.tdo_tipo = ? AND tdo.tdo_debito_credito = ? AND cxc.cxc_balance <> ?"),
        {ctx.session.CurrentCompany, customer, QStringLiteral("FT"), QStringLiteral("D"), 0});
    // Each instalment keeps its balance in its document's currency at the document's
    // rate; the limit is in the company's currency.
    Money total;
    for (const Row& instalment : open)
        total += AmountInCompanyCurrency(ctx, instalment.money(QStringLiteral("cxc_balance")),
                                   instalment.text(QStringLiteral("mon_codigo")),
                                   instalment.number(QStringLiteral("mon_tasa")),
                                   instalment.date(QStringLiteral("cxc_fecha")));
    return total;
}

void CheckCreditLimit(SessionContext ctx, const QString& customer, const Money& limit, const Money& amount,
                      const QString& currency, double rate, QDate date, const QString& focus)
{
    if (!(limit > Money()))
        return;
    if (CustomerOpenBalance(ctx, customer) + AmountInCompanyCurrency(ctx, amount, currency, rate, date) > limit)
        throw Refusal(QStringLiteral("Limite de Credito Excedido.")).withFocus(focus);
}

}  // namespace quorbit
