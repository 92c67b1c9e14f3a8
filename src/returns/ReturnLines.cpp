/*
 * Builds the lines of a sales return, works out their amounts and totals, and limits the
 * quantities that can be returned. Amounts follow one of two paths: a line matching one of the
 * invoice's sale pools gives back its share of what that pool took, while one without a pool is
 * priced from its own quantity, price and percents. ReadSoldArticles loads the pools first, then
 * the lines are recomputed from the top down, because each reads the amounts of those above it.
 * Quantities are checked separately, in the article's base unit, against what was sold, already
 * returned or held by pending returns.
 */
#include "returns/ReturnLines.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "posting/PostingHelpers.h"

#include <QLocale>

namespace quorbit {

namespace {

// Quantities are typed and shown with two decimals; a difference below this is
// the noise of the double sums, not a quantity.
constexpr double kQuantityTolerance = 0.00005;

// The net may pass the invoice's balance by this much before the window warns.
const Money kBalanceTolerance = Money::fromUnits(1000);  // 0.10

// The locale is fixed, so texts read the same whatever the machine's settings: 1234.5 with two
// decimals gives 1,234.50.
QString GroupedText(double value, int decimals)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value, 'f', decimals);
}

}  // namespace

// Not held at zero: an invoice line returned in full gives 0, and one returned beyond its quantity
// gives a negative figure.
double ReturnableQuantity(const InvoiceLineForReturn& line)
{
    return line.quantity - line.returnedQuantity;
}

// Proposes the whole quantity still returnable. Gross and discount are worked out for that
// quantity, but tax and net are the invoice line's own figures; RecomputeReturnLineAt replaces all
// four.
ReturnLine ReturnLineFromInvoiceLine(const InvoiceLineForReturn& line, const PickerPriceSettings& settings)
{
    ReturnLine r;
    r.warehouse = line.warehouse;
    r.article = line.article;
    r.description = line.description;
    r.unit = line.unit;
    r.quantity = ReturnableQuantity(line);
    r.price = line.price;
    r.discountPercent = line.discountPercent;
    r.gross = Money::fromProduct(r.quantity, r.price, Rounding::RoundTo2Decimals());
    r.discount = r.discountPercent > 0 ? r.gross.times(r.discountPercent / 100, Rounding::RoundTo2Decimals())
                                       : Money();
    r.tax = line.tax.roundTo2Decimals();
    r.net = line.net.roundTo2Decimals();
    r.unitCost = line.unitCost;
    r.taxed = line.tax > Money();
    // A line that bears tax but has no percent takes the company's rate; with a percent of zero,
    // RecomputeReturnLine would drop its tax.
    r.taxPercent = (r.taxed && line.taxPercent <= 0) ? settings.companyTaxRate : line.taxPercent;
    return r;
}

QString PickerQuantityText(double quantity)
{
    return GroupedText(quantity, 2);
}

QString PickerPriceText(double price)
{
    return GroupedText(price, 6);
}

// Prices a line from its own figures, rounding at each step so that the net is the exact sum of
// the amounts shown. For 3 at 49.99 with 10% discount and 18% tax: gross 149.97, discount 15.00,
// base 134.97, tax 24.29, net 159.26. A discount percent of zero or less gives no discount.
void RecomputeReturnLine(ReturnLine& line, const ReturnTaxSettings& settings)
{
    line.gross = Money::fromProduct(line.quantity, line.price, Rounding::RoundTo2Decimals());
    line.discount = line.discountPercent > 0
                        ? line.gross.times(line.discountPercent / 100, Rounding::RoundTo2Decimals())
                        : Money();
    const Money base = line.gross - line.discount;
    Money tax;
    // All the conditions must hold together; if one fails the tax is zero, even on a line marked
    // as taxed.
    if (settings.customerPaysTax && line.taxed && settings.locationIssuesNcf && settings.typeIssuesNcf &&
        !settings.invoiceOfType44)
        tax = base.times(line.taxPercent / 100, Rounding::RoundTo2Decimals());
    line.tax = tax;
    line.net = base + tax;
}

// Starts from what the invoice's pools took and adds what other returns gave back of each. Both
// pending ('P') and posted ('A') returns count, and the return named in the reference is left out,
// so that saving it again does not count its own earlier amounts.
SoldArticles ReadSoldArticles(Database& db, const ReturnReference& reference)
{
    SoldArticles sold =
        ReadSalePools(db, reference.company, reference.location, reference.invoiceType, reference.invoiceNumber);
    if (sold.isEmpty())
        return sold;
    // Returns already saved are read as stored: each row counts against the pool it
    // was priced from.
    const QList<Row> returned = db.rows(
        QStringLiteral("SELECT d.art_codigo, d.unm_codigo, d.dde_cantidad, d.dde_precio, d.dde_pdescuento, "
                       "d.dde_bruto, d.dde_descuento, d.dde_impuesto "
                       "FROM devoluciones_ventas_detalle d "
                       "JOIN devoluciones_ventas h ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
                       "AND h.tdo_codigo = d.tdo_codigo AND h.dev_codigo = d.dev_codigo "
                       "WHERE h.cia_codigo = ? AND h.loc_codigo = ? AND h.tdo_codigo_referencia = ? "
                       "AND h.fac_codigo_referencia = ? AND h.dev_estado IN (?, ?) "
                       "AND NOT (h.tdo_codigo = ? AND h.dev_codigo = ?) "
                       "ORDER BY h.tdo_codigo, h.dev_codigo, d.dde_item"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber,
         QStringLiteral("P"), QStringLiteral("A"), reference.returnType, reference.returnNumber});
    for (const Row& row : returned) {
        const Money gross = row.money(QStringLiteral("dde_bruto")).roundTo2Decimals();
        const Money discount = row.money(QStringLiteral("dde_descuento")).roundTo2Decimals();
        const qsizetype pool = FindSalePoolOfReturnRow(sold, row);
        // A row that matches no pool gave back no pool's share, so it leaves the sums as they are.
        if (pool < 0)
            continue;
        SalePool& p = sold[pool];
        p.returnedQuantity += row.number(QStringLiteral("dde_cantidad"));
        p.returnedGross += gross;
        p.returnedDiscount += discount;
        p.returnedTax += row.money(QStringLiteral("dde_impuesto")).roundTo2Decimals();
    }
    return sold;
}

// Index of the pool the line takes from, or negative when it has none. A line with a typed price
// or discount is kept out even if its figures happen to match a pool.
qsizetype PoolOfReturnLine(const ReturnLine& line, const SoldArticles& sold)
{
    if (line.priceOrDiscountTyped)
        return -1;
    return FindSalePool(sold, line.article, line.unit, line.price, line.discountPercent);
}

bool GivesBackItsShare(const ReturnLine& line, const SoldArticles& sold)
{
    return PoolOfReturnLine(line, sold) >= 0;
}

namespace {

Money NotBelowZero(Money amount)
{
    return amount > Money() ? amount : Money();
}

}  // namespace

// The lines above must already hold their final amounts, since those are subtracted from the pool
// here. After a change to one line, the lines below that share its pool are out of date until they
// are recomputed too.
void RecomputeReturnLineAt(QList<ReturnLine>& lines, qsizetype index, const ReturnTaxSettings& settings,
                           const SoldArticles& sold)
{
    ReturnLine& line = lines[index];
    const qsizetype poolIndex = PoolOfReturnLine(line, sold);
    if (poolIndex < 0) {
        RecomputeReturnLine(line, settings);
        return;
    }
    // What was given back of the pool before this line: by other returns, and by the
    // lines above it in this one that take from the same pool.
    SalePool given = sold.at(poolIndex);
    for (qsizetype i = 0; i < index; ++i) {
        const ReturnLine& before = lines.at(i);
        if (PoolOfReturnLine(before, sold) != poolIndex)
            continue;
        given.returnedQuantity += before.quantity;
        given.returnedGross += before.gross;
        given.returnedDiscount += before.discount;
        given.returnedTax += before.tax;
    }
    // Giving the remainder to the last line absorbs the cents lost in rounding. A pool of 3 with
    // gross 100.00 returned one at a time gives 33.33, 33.33 and then 33.34. A quantity beyond the
    // pool also lands here and gets no more than what is left. With quantities not negative, a
    // pool of zero quantity never reaches the division below.
    if (given.returnedQuantity + line.quantity >= given.quantity - kQuantityTolerance) {
        // The last of the pool: what is left of it, so that its returns add up to what
        // its lines took.
        line.gross = NotBelowZero(given.gross - given.returnedGross);
        line.discount = NotBelowZero(given.discount - given.returnedDiscount);
        line.tax = NotBelowZero(given.tax - given.returnedTax);
    } else {
        // The share is of the pool's whole quantity and amounts, not of what remains, so roundings
        // of earlier returns do not carry into this line.
        const double share = line.quantity / given.quantity;
        line.gross = given.gross.times(share, Rounding::RoundTo2Decimals());
        line.discount = given.discount.times(share, Rounding::RoundTo2Decimals());
        line.tax = given.tax.times(share, Rounding::RoundTo2Decimals());
    }
    // Gross and discount are rounded or floored separately, so the discount can end up above the
    // gross; the cap keeps the base before tax from going negative.
    if (line.discount > line.gross)
        line.discount = line.gross;
    line.net = line.gross - line.discount + line.tax;
}

// Adds up the lines' amounts as they stand, so they must be recomputed first. The cost is an
// unrounded double, and the item count is left as the caller set it.
void RecomputeReturnTotals(const QList<ReturnLine>& lines, ReturnTotals& totals)
{
    Money gross;
    Money discount;
    Money tax;
    Money net;
    double cost = 0;
    for (const ReturnLine& line : lines) {
        gross += line.gross;
        discount += line.discount;
        tax += line.tax;
        net += line.net;
        cost += line.quantity * line.unitCost;
    }
    totals.gross = gross;
    totals.discount = discount;
    totals.subtotal = gross - discount;
    totals.tax = tax;
    totals.net = net;
    totals.cost = cost;
}

// Goes in list order because RecomputeReturnLineAt reads the amounts of the lines above.
void RecomputeReturn(QList<ReturnLine>& lines, const ReturnTaxSettings& settings, ReturnTotals& totals,
                     const SoldArticles& sold)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        RecomputeReturnLineAt(lines, i, settings, sold);
    RecomputeReturnTotals(lines, totals);
}

// Works out which stored lines had a typed price or discount by recomputing each as a pool share
// and comparing. Without this mark, a later recomputation would replace the typed line's amounts
// with its share. The default tax settings have no effect on the outcome, as they only price lines
// without a pool, which are not marked.
void MarkTypedReturnLines(QList<ReturnLine>& lines, const SoldArticles& sold)
{
    QList<ReturnLine> shares = lines;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        shares[i].priceOrDiscountTyped = false;
        RecomputeReturnLineAt(shares, i, ReturnTaxSettings{}, sold);
        // The stored amounts, not the share, count for the lines below.
        const ReturnLine& share = shares.at(i);
        ReturnLine& stored = lines[i];
        // Gross needs no comparison of its own: it follows from net, tax and discount, as
        // ReturnLineFromStored derives it.
        stored.priceOrDiscountTyped = PoolOfReturnLine(share, sold) >= 0 &&
                                      (share.discount != stored.discount || share.tax != stored.tax ||
                                       share.net != stored.net);
        // A line just marked as typed no longer has a pool, so the lines below do not count it
        // against theirs.
        shares[i] = stored;
    }
}

// Only returns a text and refuses nothing. Against a balance of 100.00, a net of 100.10 passes and
// 100.11 warns.
std::optional<QString> ReturnBalanceWarning(Money netTotal, Money invoiceBalance, bool affectsReceivables)
{
    if (affectsReceivables && netTotal - invoiceBalance > kBalanceTolerance)
        return QStringLiteral("El monto es mayor al balance de la factura.");
    return std::nullopt;
}

// How many invoice units one return unit holds: 12 base units against 1 gives 12. A size of zero
// or less on either side counts as the same unit.
double ReturnUnitFactor(double returnUnitBase, double invoiceUnitBase)
{
    if (returnUnitBase <= 0 || invoiceUnitBase <= 0)
        return 1;
    return returnUnitBase / invoiceUnitBase;
}

// The bound's quantities are divided by the factor to give the limit in the return's unit. With 40
// sold, 10 returned, 6 held and a factor of 12, 24 are left, which makes 2. Nothing left, or less
// than nothing, gives 0.
double MaximumReturnQuantity(const ReturnQuantityBound& bound)
{
    const double factor = bound.unitFactor > 0 ? bound.unitFactor : 1;
    const double left = bound.sold - bound.alreadyReturned - bound.heldByPendingReturns;
    return left > 0 ? left / factor : 0;
}

void CheckReturnQuantityBound(const ReturnLine& line, const ReturnQuantityBound& bound)
{
    const double maximum = MaximumReturnQuantity(bound);
    if (line.quantity > maximum + kQuantityTolerance)
        throw Refusal(QStringLiteral("STOP!!! La cantidad a devolver del artículo %1 (%2) es mayor que la "
                                     "cantidad disponible para devolver de la factura: %3")
                          .arg(line.article, PickerQuantityText(line.quantity), PickerQuantityText(maximum)));
}

// Sums everything in the article's base unit, so that lines sold in different units can be added:
// 2 boxes of 12 and 5 single units make 29. The unit factor is not set here, so a caller whose
// return line uses another unit must set it before checking.
ReturnQuantityBound ReadReturnQuantityBound(Database& db, const ReturnReference& reference, const QString& article)
{
    ReturnQuantityBound bound;
    const QString articleUnit = ArticleBaseUnit(db, reference.company, article);
    // Each quantity in base units, by its own line's unit.
    const auto inBaseUnits = [&](const Row& row, const QString& quantityColumn) {
        const QString unit = row.text(QStringLiteral("unm_codigo")).trimmed();
        // Without a base unit or a known conversion, the quantity counts as it stands.
        const double factor =
            articleUnit.isEmpty() ? 1 : FindUnitConversionFactor(db, unit, articleUnit).value_or(1);
        return row.number(quantityColumn) * factor;
    };
    const QList<Row> invoiceLines = db.rows(
        QStringLiteral("SELECT unm_codigo, dfa_cantidad, dfa_cantidad_devuelta FROM facturas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? "
                       "AND art_codigo = ?"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber, article});
    // The posting records what a posted return gave back on the invoice's lines.
    for (const Row& row : invoiceLines) {
        bound.sold += inBaseUnits(row, QStringLiteral("dfa_cantidad"));
        bound.alreadyReturned += inBaseUnits(row, QStringLiteral("dfa_cantidad_devuelta"));
    }
    // Only pending returns are read, since posted ones are already in dfa_cantidad_devuelta and
    // would count twice. The return being edited is left out, so it does not use up its own
    // allowance.
    const QList<Row> returned = db.rows(
        QStringLiteral("SELECT d.unm_codigo, d.dde_cantidad "
                       "FROM devoluciones_ventas_detalle d "
                       "JOIN devoluciones_ventas h ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
                       "AND h.tdo_codigo = d.tdo_codigo AND h.dev_codigo = d.dev_codigo "
                       "WHERE h.cia_codigo = ? AND h.loc_codigo = ? AND h.tdo_codigo_referencia = ? "
                       "AND h.fac_codigo_referencia = ? AND h.dev_estado = ? AND d.art_codigo = ? "
                       "AND NOT (h.tdo_codigo = ? AND h.dev_codigo = ?)"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber,
         QStringLiteral("P"), article, reference.returnType, reference.returnNumber});
    for (const Row& row : returned)
        bound.heldByPendingReturns += inBaseUnits(row, QStringLiteral("dde_cantidad"));
    return bound;
}

QString ArticleBaseUnit(Database& db, const QString& company, const QString& article)
{
    return db.scalar(QStringLiteral("SELECT unm_codigo FROM articulos WHERE cia_codigo = ? AND art_codigo = ?"),
                     {company, article.trimmed()})
        .toString()
        .trimmed();
}

// Keeps the stored amounts as they are, without recomputing them. The typed mark is not set here;
// MarkTypedReturnLines settles it once the pools are known.
ReturnLine ReturnLineFromStored(const StoredReturnLine& stored)
{
    ReturnLine r;
    r.warehouse = stored.warehouse;
    r.article = stored.article;
    r.description = stored.description;
    r.unit = stored.unit;
    r.quantity = stored.quantity;
    r.price = stored.price;
    // Over the same gross the recomputation takes, so that it gives the stored
    // discount back.
    const Money gross = Money::fromProduct(r.quantity, r.price, Rounding::RoundTo2Decimals());
    // A missing percent is derived from the amount: a discount of 15.00 on a gross of 150.00 gives
    // 10. With no gross or no discount it stays at zero, which also avoids dividing by zero.
    if (stored.discountPercent)
        r.discountPercent = *stored.discountPercent;
    else if (gross > Money() && stored.discount > Money())
        r.discountPercent = stored.discount.toDouble() / gross.toDouble() * 100;
    r.discount = stored.discount;
    // Worked back from the net so that gross less discount plus tax gives exactly the stored net,
    // even where quantity times price rounds differently.
    r.gross = stored.net - stored.tax + stored.discount;
    r.tax = stored.tax;
    r.net = stored.net;
    r.unitCost = stored.unitCost;
    r.taxed = stored.tax > Money();
    r.taxPercent = stored.taxPercent;
    return r;
}

}  // namespace quorbit
