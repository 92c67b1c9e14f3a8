/*
 * Walks the receipt's lines once in their order, carrying a single running balance, and returns a
 * list that matches the lines by position.
 */
#include "receivables/ReceiptDocumentBalances.h"

#include "platform/Database.h"

namespace quorbit {

QList<Money> DocumentBalancesAfterLines(SessionContext ctx, const Receipt& receipt)
{
    QList<Money> out;
    QString lastType;
    QString lastNumber;
    Money running;
    for (const ReceiptLine& line : receipt.lines) {
        const QString type = line.tdo_codigo.trimmed();
        const QString number = line.cxc_codigo.trimmed();
        if (type.isEmpty() || number.isEmpty()) {
            // A blank line keeps its place in the list and leaves the running document as it was.
            out << Money();
            continue;
        }
        if (type != lastType || number != lastNumber) {
            running = Money::fromVariant(ctx.db.scalar(
                QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND "
                               "loc_codigo = ? AND clt_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?"),
                {ctx.session.CurrentCompany, ctx.session.CurrentLocation, receipt.clt_codigo, type,
                 number.toLongLong()}));
            lastType = type;
            lastNumber = number;
        }
        // A document storing 1,000.00 with adjacent lines of 300.00 and 200.00 capital gives
        // 700.00, then 500.00.
        running = (running - line.capital - line.capitalDiscount).roundTo2Decimals();
        out << running;
    }
    return out;
}

}  // namespace quorbit
