/*
 * Refuses an application that takes more from a document or instalment than it owes at that
 * moment, counting the stored balance together with the unposted applications.
 * CheckTakesWithinOwed groups the lines and asks InstalmentOwedNow for each group. The customer
 * lock holds off competing savers only when it is taken before that check, in the same transaction
 * as the save.
 */
#include "receivables/InstalmentOwed.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "receivables/NoteGridRules.h"

namespace quorbit {

void LockCustomerForApplication(SessionContext ctx, const QString& customer)
{
    // Setting the column to itself changes no data but takes the row's write lock, which lasts
    // until the transaction ends.
    ctx.db.execute(QStringLiteral("UPDATE clientes SET clt_estado = clt_estado WHERE cia_codigo = ? AND "
                                  "clt_codigo = ?"),
                   {ctx.session.CurrentCompany, customer.trimmed()});
}

Money InstalmentOwedNow(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                        const QString& savingType, qint64 savingNumber)
{
    QString sql = QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                 "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");
    QVariantList params{ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType.trimmed(), number};
    // Without an instalment the sum covers the whole document.
    if (!instalment.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND pag_codigo = ?");
        params << instalment.trimmed();
    }
    const Money stored = Money::fromVariant(ctx.db.scalar(sql, params));
    // Added, not subtracted: unposted work that lowers the debt has to arrive as a negative
    // amount.
    return stored + UnpostedApplications(ctx, documentType, number, instalment, savingType, savingNumber);
}

void CheckTakesWithinOwed(SessionContext ctx, const QList<InstalmentTake>& takes, const QString& savingType,
                          qint64 savingNumber, const QString& applier)
{
    // Lines on one instalment are summed, in the order of their first line.
    QList<InstalmentTake> byInstalment;
    // With 100 owed, lines of 60 and 50 would each pass alone; summed to 110 they are refused.
    for (const InstalmentTake& take : takes) {
        // Zero and negative amounts are dropped, so they cannot offset another line.
        if (take.amount <= Money())
            continue;
        bool merged = false;
        for (InstalmentTake& seen : byInstalment)
            if (seen.tdo_codigo == take.tdo_codigo.trimmed() && seen.cxc_codigo == take.cxc_codigo.trimmed()
                && seen.pag_codigo == take.pag_codigo.trimmed()) {
                seen.amount += take.amount;
                merged = true;
            }
        if (!merged)
            byInstalment << InstalmentTake{take.tdo_codigo.trimmed(), take.cxc_codigo.trimmed(),
                                           take.pag_codigo.trimmed(), take.amount};
    }
    for (const InstalmentTake& take : byInstalment) {
        bool whole = false;
        const qint64 number = take.cxc_codigo.toLongLong(&whole);
        // A number that does not read as a whole number is passed over without a check.
        if (!whole)
            continue;
        const Money owed = InstalmentOwedNow(ctx, take.tdo_codigo, number, take.pag_codigo, savingType, savingNumber);
        // A cent of rounding between the line and the instalment is let through.
        if (take.amount - owed <= Money::fromUnits(100))
            continue;
        const QString document = take.tdo_codigo + QLatin1Char('-') + take.cxc_codigo;
        if (take.pag_codigo.isEmpty())
            throw Refusal(QStringLiteral("STOP!!! El documento %1 debe ahora %2; %3 le aplica %4.")
                              .arg(document, owed.toText(), applier, take.amount.toText()));
        throw Refusal(QStringLiteral("STOP!!! El pagaré %1 del documento %2 debe ahora %3; %4 le aplica %5.")
                          .arg(take.pag_codigo, document, owed.toText(), applier, take.amount.toText()));
    }
}

}  // namespace quorbit
