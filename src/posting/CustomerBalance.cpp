/*
 * Keeps clt_balance, what a customer owes in the company's currency, in two ways that must agree:
 * a recount from the open rows of transacciones_cxc, and a relative move by a posting's change.
 * The recount for one customer and the one for all share the same query and conversion, so both
 * count the same rows. The test on document types repeats that query's conditions, so a change to
 * one belongs in the other.
 */
#include "posting/CustomerBalance.h"

#include "session/CurrencyConversion.h"

#include <QHash>
#include <optional>

namespace quorbit {

namespace {

Money inCompanyCurrency(Database& db, const QString& companyCurrency, Money amount, const QString& currency,
                        double rate, QDate date)
{
    // The blank check comes first: without a company currency there is nothing to compare or
    // convert to, and no rate is looked up.
    if (companyCurrency.trimmed().isEmpty() || !IsForeignCurrency(currency, companyCurrency))
        return amount;
    return InCompanyCurrency(amount, SavedDocumentRate(db, currency, companyCurrency, rate, date));
}

// The open receivables of the company's debit sales documents, of one customer or,
// without one, of all.
QList<Row> openReceivables(Database& db, const QString& company, const std::optional<QString>& customer)
{
    // The balance is tested as different from 0, not above it, so a negative one lowers the sum:
    // 300 and -50 give 250.
    QString sql = QStringLiteral(
        "SELECT cxc.clt_codigo, cxc.cxc_balance, cxc.mon_codigo, cxc.mon_tasa, cxc.cxc_fecha FROM transacciones_cxc cxc "
        "INNER JOIN tipos_documentos tdo ON cxc.cia_codigo = tdo.cia_codigo AND cxc.tdo_codigo = tdo.tdo_codigo "
        "WHERE cxc.cia_codigo = ? AND tdo.tdo_tipo = ? AND tdo.tdo_debito_credito = ? AND cxc.cxc_balance <> ?");
    QVariantList params{company, QStringLiteral("FT"), QStringLiteral("D"), 0};
    // Only an absent customer means all of them; an empty code still filters, on the empty code.
    if (customer) {
        sql += QStringLiteral(" AND cxc.clt_codigo = ?");
        params << *customer;
    }
    return db.rows(sql, params);
}

Money receivableInCompanyCurrency(Database& db, const QString& companyCurrency, const Row& receivable)
{
    // Each instalment keeps its balance in its document's currency at the document's rate.
    return inCompanyCurrency(db, companyCurrency, receivable.money(QStringLiteral("cxc_balance")),
                             receivable.text(QStringLiteral("mon_codigo")), receivable.number(QStringLiteral("mon_tasa")),
                             receivable.date(QStringLiteral("cxc_fecha")));
}

}  // namespace

Money AmountInCompanyCurrency(SessionContext ctx, Money amount, const QString& currency, double rate, QDate date)
{
    return inCompanyCurrency(ctx.db, ctx.session.CompanyCurrency, amount, currency, rate, date);
}

Money CustomerOpenBalance(SessionContext ctx, const QString& customer)
{
    Money total;
    for (const Row& receivable : openReceivables(ctx.db, ctx.session.CurrentCompany, customer))
        total += receivableInCompanyCurrency(ctx.db, ctx.session.CompanyCurrency, receivable);
    return total;
}

void RecomputeCustomerBalances(Database& db)
{
    // The currency comes from each company's own row, as no session is at hand here and the loop
    // crosses companies.
    for (const Row& company : db.rows(QStringLiteral("SELECT cia_codigo, mon_codigo FROM companias"))) {
        const QString code = company.text(QStringLiteral("cia_codigo"));
        QHash<QString, Money> owed;
        for (const Row& receivable : openReceivables(db, code, std::nullopt))
            owed[receivable.text(QStringLiteral("clt_codigo"))] +=
                receivableInCompanyCurrency(db, company.text(QStringLiteral("mon_codigo")), receivable);
        // Zero everyone first: a customer with nothing open has no entry in the hash, and would
        // otherwise keep an old balance.
        db.execute(QStringLiteral("UPDATE clientes SET clt_balance = ? WHERE cia_codigo = ?"),
                   {Money().toVariant(), code});
        for (auto it = owed.cbegin(); it != owed.cend(); ++it)
            db.execute(QStringLiteral("UPDATE clientes SET clt_balance = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                       {it.value().toVariant(), code, it.key()});
    }
}

UpgradeDataStep CustomerBalancesUpgradeStep()
{
    return {QStringLiteral("clt_balance_cxc"), RecomputeCustomerBalances};
}

bool CountsInCustomerBalance(Database& db, const QString& company, const QString& documentType)
{
    // Must match the type conditions in openReceivables, or moved balances drift from recounted
    // ones.
    return db
        .row(QStringLiteral("SELECT 1 FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ? AND tdo_tipo = ? "
                            "AND tdo_debito_credito = ?"),
             {company, documentType.trimmed(), QStringLiteral("FT"), QStringLiteral("D")})
        .has_value();
}

int MoveCustomerBalance(SessionContext ctx, const QString& company, const QString& customer, Money change)
{
    // COALESCE lets a null balance start from 0; null plus a change would stay null. With null
    // stored, a change of 125.50 gives 125.50.
    return ctx.db.execute(QStringLiteral("UPDATE clientes SET clt_balance = ROUND(COALESCE(clt_balance, 0) + ?, 2) "
                                         "WHERE cia_codigo = ? AND clt_codigo = ?"),
                          {change.toVariant(), company, customer});
}

}  // namespace quorbit
