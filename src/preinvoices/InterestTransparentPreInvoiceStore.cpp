/*
 * Runs the standard load or quotation take-over first, then lays the interest values over its
 * result. The load reads the header's percent and the lines' stored interest values with two more
 * queries on the same four-part key. The take-over has no such stored values to read, so it starts
 * from the quotation's prices and has the lines priced and totalled with the caller's grid state.
 */
#include "preinvoices/InterestTransparentPreInvoiceStore.h"

#include "platform/Database.h"

namespace quorbit {

InterestTransparentPreInvoiceLoad LoadInterestTransparentPreInvoice(SessionContext ctx, const QString& type,
                                                                    qint64 number)
{
    InterestTransparentPreInvoiceLoad load;
    load.result = LoadPreInvoice(ctx, type, number);
    PreInvoice& pi = load.result.preInvoice;
    const QVariantList key{ctx.session.CurrentCompany, ctx.session.CurrentLocation, type.trimmed(), number};
    pi.header.interestInPrices = true;
    pi.header.interestPercent =
        ctx.db.scalar(QStringLiteral("SELECT prf_interes FROM prefacturas WHERE cia_codigo = ? AND loc_codigo = ? "
                                     "AND tdo_codigo = ? AND prf_codigo = ?"),
                      key)
            .toDouble();
    // The lines in the order and with the articles the load read them.
    const QList<Row> lines = ctx.db.rows(
        QStringLiteral("SELECT dpf.dpf_precio_sin_interes, dpf.dpf_proporcion_inicial FROM prefacturas_detalle dpf "
                       "INNER JOIN articulos art ON art.cia_codigo = dpf.cia_codigo AND art.tpi_codigo = "
                       "dpf.tpi_codigo AND art.art_codigo = dpf.art_codigo "
                       "WHERE dpf.cia_codigo = ? AND dpf.loc_codigo = ? AND dpf.tdo_codigo = ? AND dpf.prf_codigo = ? "
                       "ORDER BY dpf.dpf_item, dpf.art_codigo"),
        key);
    QList<SaleLine>& saleLines = pi.sale.lines;
    // The two lists are matched by position, not by a key, so the query's ORDER BY has to follow
    // the order of the loaded lines. The double bound keeps the index inside both lists when their
    // lengths differ.
    for (qsizetype i = 0; i < saleLines.size() && i < lines.size(); ++i) {
        SaleLine& line = saleLines[i];
        line.priceWithoutInterest = lines.at(i).number(QStringLiteral("dpf_precio_sin_interes"));
        line.initialShare = lines.at(i).number(QStringLiteral("dpf_proporcion_inicial"));
        line.enteredPrice = line.priceWithoutInterest;
    }
    const FinancingBreakdown& plan = pi.sale.financing;
    // The terms are copied from the loaded header and plan: 1,000 paid, 200 of top-up and 300
    // unpaid give a stored initial of 1,500.
    load.storedTerms.percent = pi.header.interestPercent;
    // The plan splits the initial in three parts that add up to it.
    load.storedTerms.initial = (plan.initialPayment + plan.initialTopUp + plan.unpaidInitial).toDouble();
    load.storedTerms.instalments = plan.instalments;
    return load;
}

PreInvoice TakeOverQuotationWithInterest(SessionContext ctx, const PreInvoice& current, const QString& type,
                                         qint64 number, InterestTransparentPreInvoiceGridState& state)
{
    PreInvoice pi = TakeOverQuotation(ctx, current, type, number);
    pi.header.interestInPrices = true;
    for (SaleLine& line : pi.sale.lines) {
        line.priceWithoutInterest = line.price;
        line.enteredPrice = line.price;
        line.baseUnitCost = line.unitCost;
    }
    PricePreInvoiceLinesWithInterest(pi.sale, state);
    // Comes after the pricing, so that the totals are those of the prices with interest.
    pi.totals = recalcular(ctx, pi.sale, state, false).totals;
    return pi;
}

}  // namespace quorbit
