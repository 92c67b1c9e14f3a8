/*
 * Numbers returns and sums what an invoice's returns gave back. The number comes from the shared
 * document counter, its refusal reworded for the returns window; the amounts come from one
 * aggregate query, of which ReturnedAmount keeps just the net.
 */
#include "returns/ReturnNumbers.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/DocumentNumbering.h"
#include "session/Session.h"

namespace quorbit {

int TakeReturnNumber(SessionContext ctx, const QString& documentType)
{
    try {
        // Only a Refusal is reworded; other errors, such as a database failure, pass through
        // unchanged.
        return TakeNextDocumentNumber(ctx, documentType);
    } catch (const Refusal&) {
        // The returns window shows only this text and stops.
        throw Refusal(QStringLiteral("Secuencia de documento no encontrada."))
            .withFocus(QStringLiteral("editTdo_codigo"));
    }
}

Money ReturnedAmount(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber)
{
    return ReturnedTotals(ctx, invoiceType, invoiceNumber).net;
}

ReturnTotals ReturnedTotals(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                            const QString& exceptType, qint64 exceptNumber)
{
    const Session& s = ctx.session;
    // The exclusion needs type and number to match together: excepting DV 5 still counts NC 5 and
    // DV 6.
    const std::optional<Row> sums = ctx.db.row(
        QStringLiteral("SELECT COALESCE(SUM(dev_subtotal), 0) AS subtotal, COALESCE(SUM(dev_impuesto), 0) AS tax,"
                       " COALESCE(SUM(dev_neto), 0) AS net FROM devoluciones_ventas"
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo_referencia = ?"
                       " AND fac_codigo_referencia = ? AND dev_estado IN ('P', 'A')"
                       " AND NOT (tdo_codigo = ? AND dev_codigo = ?)"),
        {s.CurrentCompany, s.CurrentLocation, invoiceType, invoiceNumber, exceptType.trimmed(), exceptNumber});
    ReturnTotals totals;
    // An aggregate without GROUP BY yields a row even when nothing matches, so the zeros normally
    // come from COALESCE.
    if (!sums)
        return totals;
    // The amounts are stored as floating-point numbers: the sums are taken back to cents.
    totals.subtotal = sums->money(QStringLiteral("subtotal")).roundTo2Decimals();
    totals.tax = sums->money(QStringLiteral("tax")).roundTo2Decimals();
    // Rounded from its own sum, not derived from the rounded subtotal and tax.
    totals.net = sums->money(QStringLiteral("net")).roundTo2Decimals();
    return totals;
}

}  // namespace quorbit
