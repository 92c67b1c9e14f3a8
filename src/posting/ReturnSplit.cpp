/*
 * Divides the net of a sales return between a refund and credits to the invoice's instalments.
 * SplitReturnNet is plain arithmetic on its arguments, so the same net, refundable amount and
 * rooms give the same split wherever it is run. Its refundable argument comes from the database:
 * ReadRefundable works out what may still be refunded, while ReadStoredRefund takes what the
 * return's own receipt already fixed, which is what posting passes. Both pass receipt amounts,
 * kept in the company's currency, through InDocumentCurrency before they meet amounts of the
 * invoice.
 */
#include "posting/ReturnSplit.h"

#include "platform/Database.h"
#include "platform/Row.h"
#include "posting/InvoicePostingSteps.h"

#include <algorithm>

namespace quorbit {

// With a net of 100, 30 refundable and rooms INI 50, 40 and 50, the refund is 30, the last room
// takes 50, the one before it 20 and INI nothing; rest is 0 and held is 120. A negative net or
// refundable counts as zero.
ReturnSplit SplitReturnNet(Money net, Money refundable, const QList<InstalmentRoom>& rooms)
{
    ReturnSplit split;
    split.refundable = std::max(refundable, Money());
    split.refund = std::min(split.refundable, std::max(net, Money()));
    // One zero per room, so that credits keeps the indexes of rooms and a skipped instalment reads
    // as no credit; posting walks both lists by the same index.
    split.credits = QList<Money>(rooms.size(), Money());
    Money left = std::max(net, Money()) - split.refund;
    split.held = split.refundable;
    for (qsizetype i = rooms.size() - 1; i >= 0; --i) {
        const InstalmentRoom& room = rooms[i];
        if (room.code.trimmed() == QLatin1String("INI") || room.holds <= Money())
            continue;
        // Counted before the credit is taken, and even when nothing is left to place, so held is
        // the full capacity; leaving the loop early would understate it.
        split.held += room.holds;
        const Money credit = std::min(left, room.holds);
        if (credit <= Money())
            continue;
        split.credits[i] = credit;
        split.credited += credit;
        left -= credit;
    }
    split.rest = left;
    return split;
}

Money InDocumentCurrency(Money amount, const DocumentRate& rate)
{
    // A missing or negative rate is treated like a rate of 1, which also keeps the division below
    // away from zero.
    if (rate.rate <= 0 || rate.rate == 1)
        return amount.roundTo2Decimals();
    if (rate.inverse)
        return amount.times(rate.rate, Rounding::RoundTo2Decimals());
    // At a rate of 50 that is not inverse, 5,000 in the company's currency becomes 100.00.
    return Money::fromDouble(amount.toDouble() / rate.rate, Rounding::RoundTo2Decimals());
}

RefundableOfInvoice ReadRefundable(SessionContext ctx, const ReturnOfInvoice& ref, const DocumentRate& rate)
{
    RefundableOfInvoice out;
    out.refundType = ctx.db
                         .scalar(QStringLiteral("SELECT tdo_recibo_devolucion FROM parametros_fac WHERE cia_codigo = ?"),
                                 {ref.company})
                         .toString()
                         .trimmed();
    const std::optional<Row> breakdown = ctx.db.row(
        QStringLiteral("SELECT fac_inicial, fac_anticipo FROM facturas_desglose WHERE cia_codigo = ? AND "
                       "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        {ref.company, ref.location, ref.invoiceType, ref.invoiceNumber});
    Money whole;
    if (breakdown) {
        out.breakdown = true;
        whole = breakdown->money(QStringLiteral("fac_inicial")) + breakdown->money(QStringLiteral("fac_anticipo"));
    } else {
        whole = AdvancesAppliedToDocument(ctx, ref.company, ref.location, ref.invoiceType, ref.invoiceNumber);
    }
    // The refund type and the breakdown flag are already set here, so the caller gets them even
    // when the amount stays zero.
    if (whole <= Money())
        return out;
    // The refund receipts of the invoice's other returns, pending or posted.
    const Money given = Money::fromVariant(ctx.db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(t.cxc_monto_original), 0) FROM devoluciones_ventas d INNER JOIN "
                       "transacciones_cxc t ON t.cia_codigo = d.cia_codigo AND t.loc_codigo = d.loc_codigo AND "
                       "t.tdo_codigo = d.tdo_codigo_recibo AND t.cxc_codigo = d.cxc_codigo AND t.cxc_item = ? "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo_referencia = ? AND "
                       "d.fac_codigo_referencia = ? AND d.dev_estado IN (?, ?) AND NOT (d.tdo_codigo = ? AND "
                       "d.dev_codigo = ?)"),
        {1, ref.company, ref.location, ref.invoiceType, ref.invoiceNumber, QStringLiteral("P"), QStringLiteral("A"),
         ref.returnType, ref.returnNumber}));
    // The receipts are summed in the company's currency and converted once, as a total, at the
    // rate given.
    out.amount = std::max(whole - InDocumentCurrency(given, rate), Money());
    return out;
}

Money ReadStoredRefund(SessionContext ctx, const QString& company, const QString& location, const QString& returnType,
                       qint64 returnNumber)
{
    if (returnNumber <= 0)
        return Money();
    const std::optional<Row> stored = ctx.db.row(
        QStringLiteral("SELECT d.mon_codigo, d.mon_tasa, d.dev_fecha, t.cxc_monto_original FROM devoluciones_ventas d "
                       "INNER JOIN transacciones_cxc t ON t.cia_codigo = d.cia_codigo AND t.loc_codigo = d.loc_codigo "
                       "AND t.tdo_codigo = d.tdo_codigo_recibo AND t.cxc_codigo = d.cxc_codigo AND t.cxc_item = ? "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.dev_codigo = ?"),
        {1, company, location, returnType, returnNumber});
    // The inner join finds no row when the return has no receipt, which means nothing was
    // refunded.
    if (!stored)
        return Money();
    const DocumentRate rate =
        SavedDocumentRate(ctx.db, stored->text(QStringLiteral("mon_codigo")).trimmed(), ctx.session.CompanyCurrency,
                          stored->number(QStringLiteral("mon_tasa")), stored->date(QStringLiteral("dev_fecha")));
    return InDocumentCurrency(stored->money(QStringLiteral("cxc_monto_original")), rate);
}

}  // namespace quorbit
