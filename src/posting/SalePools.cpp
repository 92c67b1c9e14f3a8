/*
 * Groups an invoice's lines into pools and finds the pool a return line gives back from.
 * ReadSalePools builds the list from the stored lines, and the two finders return an index into
 * that same list, or -1, so an index is valid only for the list it was searched in.
 * FindSalePoolOfReturnRow settles the discount percent of a stored return row and leaves the
 * matching to FindSalePool. Posting then records returned quantities on the items of the pool
 * found.
 */
#include "posting/SalePools.h"

#include "platform/Database.h"
#include "platform/Row.h"

#include <algorithm>
#include <cmath>

namespace quorbit {

namespace {

// Prices are kept to six decimals and percents typed with a few: a difference below
// these is the noise of a double, not another price or percent.
constexpr double kPriceTolerance = 0.0000005;
constexpr double kPercentTolerance = 0.000001;  // between the percents of two invoice lines

// The tolerance grows with the first price once that is above 1: about 0.0000005 for a price of
// 0.50, but 0.0005 for one of 1,000.
bool SamePrice(double a, double b)
{
    return std::abs(a - b) <= kPriceTolerance * std::max(1.0, std::abs(a));
}

}  // namespace

// The returned quantity and amounts of each pool stay at zero here; only the sold side is filled.
SalePools ReadSalePools(Database& db, const QString& company, const QString& location, const QString& invoiceType,
                        qint64 invoiceNumber)
{
    SalePools pools;
    // The order by item decides both the order of the pools and that of the items in each, which
    // posting follows when it spreads a returned quantity over the lines.
    const QList<Row> lines = db.rows(
        QStringLiteral("SELECT dfa_item, art_codigo, unm_codigo, dfa_precio, dfa_pdescuento, dfa_cantidad, "
                       "dfa_bruto, dfa_descuento, dfa_impuesto "
                       "FROM facturas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? "
                       "ORDER BY dfa_item"),
        {company, location, invoiceType, invoiceNumber});
    for (const Row& row : lines) {
        const QString article = row.text(QStringLiteral("art_codigo")).trimmed();
        const QString unit = row.text(QStringLiteral("unm_codigo")).trimmed();
        const double price = row.number(QStringLiteral("dfa_precio"));
        const double percent = row.number(QStringLiteral("dfa_pdescuento"));
        qsizetype index = -1;
        for (qsizetype i = 0; i < pools.size() && index < 0; ++i) {
            const SalePool& p = pools.at(i);
            // Each line is compared with the price and percent of the pool's first line, which
            // later lines do not change.
            if (p.article == article && p.unit == unit && SamePrice(p.price, price) &&
                std::abs(p.discountPercent - percent) <= kPercentTolerance)
                index = i;
        }
        if (index < 0) {
            SalePool pool;
            pool.article = article;
            pool.unit = unit;
            pool.price = price;
            pool.discountPercent = percent;
            pools << pool;
            index = pools.size() - 1;
        }
        // The reference is taken only after a new pool may have been appended, since appending can
        // move the list's elements.
        SalePool& pool = pools[index];
        pool.items << row.integer(QStringLiteral("dfa_item"));
        pool.quantity += row.number(QStringLiteral("dfa_cantidad"));
        // A line written without its gross took its quantity at its price, to the cent.
        Money gross = row.money(QStringLiteral("dfa_bruto")).roundTo2Decimals();
        if (gross == Money())
            gross = Money::fromProduct(row.number(QStringLiteral("dfa_cantidad")), price, Rounding::TiesToEven())
                        .roundTo2Decimals();
        // Each line is rounded to cents before it is added, so the pool's totals are sums of whole
        // cents.
        pool.gross += gross;
        pool.discount += row.money(QStringLiteral("dfa_descuento")).roundTo2Decimals();
        pool.tax += row.money(QStringLiteral("dfa_impuesto")).roundTo2Decimals();
    }
    return pools;
}

qsizetype FindSalePool(const SalePools& pools, const QString& article, const QString& unit, double price,
                       double discountPercent)
{
    const QString a = article.trimmed();
    const QString u = unit.trimmed();
    qsizetype nearest = -1;
    double nearestGap = 0;
    for (qsizetype i = 0; i < pools.size(); ++i) {
        const SalePool& p = pools.at(i);
        // A pool without a positive quantity has nothing to give back and is passed over, even if
        // its percent matches exactly.
        if (p.article != a || (!u.isEmpty() && p.unit != u) || !SamePrice(p.price, price) || p.quantity <= 0)
            continue;
        const double gap = std::abs(p.discountPercent - discountPercent);
        // The strict comparison keeps the earlier pool on a tie. With pools at 5 and 10 percent, a
        // line at 9.8 has gaps of 4.8 and 0.2 and takes the second; no gap is too wide to match.
        if (nearest < 0 || gap < nearestGap) {
            nearest = i;
            nearestGap = gap;
        }
    }
    return nearest;
}

qsizetype FindSalePoolOfReturnRow(const SalePools& pools, const Row& row)
{
    const QVariant stored = row.valueOf(QStringLiteral("dde_pdescuento"));
    double percent = 0;
    // Null is tested apart from zero, because a stored 0 is a real percent and must not be derived
    // again.
    if (!stored.isNull()) {
        percent = row.number(QStringLiteral("dde_pdescuento"));
    } else {
        const Money gross = row.money(QStringLiteral("dde_bruto")).roundTo2Decimals();
        const Money discount = row.money(QStringLiteral("dde_descuento")).roundTo2Decimals();
        // A gross of 200.00 with a discount of 19.99 gives 9.995 percent, which the nearest match
        // can still bring to a pool at 10. Without a positive gross the percent stays 0 and
        // nothing is divided by zero.
        if (gross > Money())
            percent = discount.toDouble() / gross.toDouble() * 100;
    }
    return FindSalePool(pools, row.text(QStringLiteral("art_codigo")), row.text(QStringLiteral("unm_codigo")),
                        row.number(QStringLiteral("dde_precio")), percent);
}

}  // namespace quorbit
