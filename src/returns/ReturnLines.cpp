#include "returns/ReturnLines.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"

#include <QLocale>

namespace quorbit {

namespace {

// Quantities are typed and shown with two decimals; a difference below this is
// the noise of the double sums, not a quantity.
constexpr double kQuantityTolerance = 0.00005;

// The net may pass the invoice's balance by this much before the window warns.
const Money kBalanceTolerance = Money::fromUnits(1000);  // 0.10

QString GroupedText(double value, int decimals)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value, 'f', decimals);
}

}  // namespace

double ReturnableQuantity(const InvoiceLineForReturn& line)
{
    return line.quantity - line.returnedQuantity;
}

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

void RecomputeReturnLine(ReturnLine& line, const ReturnTaxSettings& settings)
{
    line.gross = Money::fromProduct(line.quantity, line.price, Rounding::RoundTo2Decimals());
    line.discount = line.discountPercent > 0
                        ? line.gross.times(line.discountPercent / 100, Rounding::RoundTo2Decimals())
                        : Money();
    const Money base = line.gross - line.discount;
    Money tax;
    if (settings.customerPaysTax && line.taxed && settings.locationIssuesNcf && settings.typeIssuesNcf &&
        !settings.invoiceOfType44)
        tax = base.times(line.taxPercent / 100, Rounding::RoundTo2Decimals());
    line.tax = tax;
    line.net = base + tax;
}

SoldArticles ReadSoldArticles(Database& db, const ReturnReference& reference)
{
    SoldArticles sold;
    const QList<Row> invoiceLines = db.rows(
        QStringLiteral("SELECT art_codigo, unm_codigo, dfa_cantidad, dfa_descuento, dfa_impuesto, dfa_neto "
                       "FROM facturas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? "
                       "ORDER BY dfa_item"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber});
    for (const Row& row : invoiceLines) {
        const QString article = row.text(QStringLiteral("art_codigo")).trimmed();
        const bool first = !sold.contains(article);
        SoldArticle& a = sold[article];
        if (first)
            a.unit = row.text(QStringLiteral("unm_codigo")).trimmed();
        a.quantity += row.number(QStringLiteral("dfa_cantidad"));
        a.discount += row.money(QStringLiteral("dfa_descuento")).roundTo2Decimals();
        a.tax += row.money(QStringLiteral("dfa_impuesto")).roundTo2Decimals();
        a.net += row.money(QStringLiteral("dfa_neto")).roundTo2Decimals();
    }
    if (sold.isEmpty())
        return sold;
    const QList<Row> returned = db.rows(
        QStringLiteral("SELECT d.art_codigo, d.dde_cantidad, d.dde_descuento, d.dde_impuesto, d.dde_neto "
                       "FROM devoluciones_ventas_detalle d "
                       "JOIN devoluciones_ventas h ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
                       "AND h.tdo_codigo = d.tdo_codigo AND h.dev_codigo = d.dev_codigo "
                       "WHERE h.cia_codigo = ? AND h.loc_codigo = ? AND h.tdo_codigo_referencia = ? "
                       "AND h.fac_codigo_referencia = ? AND h.dev_estado IN (?, ?) "
                       "AND NOT (h.tdo_codigo = ? AND h.dev_codigo = ?)"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber,
         QStringLiteral("P"), QStringLiteral("A"), reference.returnType, reference.returnNumber});
    for (const Row& row : returned) {
        const auto found = sold.find(row.text(QStringLiteral("art_codigo")).trimmed());
        if (found == sold.end())
            continue;
        found->returnedQuantity += row.number(QStringLiteral("dde_cantidad"));
        found->returnedDiscount += row.money(QStringLiteral("dde_descuento")).roundTo2Decimals();
        found->returnedTax += row.money(QStringLiteral("dde_impuesto")).roundTo2Decimals();
        found->returnedNet += row.money(QStringLiteral("dde_neto")).roundTo2Decimals();
    }
    return sold;
}

namespace {

// The article a line gives back its share of; none for a line recomputed as typed.
const SoldArticle* SaleOf(const ReturnLine& line, const SoldArticles& sold)
{
    if (line.priceOrDiscountTyped)
        return nullptr;
    const auto found = sold.constFind(line.article.trimmed());
    if (found == sold.constEnd() || found->quantity <= 0)
        return nullptr;
    // A price is per unit: a line in another unit than the one sold is priced as typed.
    if (!line.unit.trimmed().isEmpty() && !found->unit.isEmpty() && line.unit.trimmed() != found->unit)
        return nullptr;
    return &*found;
}

}  // namespace

bool GivesBackItsShare(const ReturnLine& line, const SoldArticles& sold)
{
    return SaleOf(line, sold) != nullptr;
}

void RecomputeReturnLineAt(QList<ReturnLine>& lines, qsizetype index, const ReturnTaxSettings& settings,
                           const SoldArticles& sold)
{
    ReturnLine& line = lines[index];
    const SoldArticle* sale = SaleOf(line, sold);
    if (!sale) {
        RecomputeReturnLine(line, settings);
        return;
    }
    // What was given back of the article before this line: by other returns, and by
    // the lines above it in this one.
    SoldArticle given = *sale;
    for (qsizetype i = 0; i < index; ++i) {
        const ReturnLine& before = lines.at(i);
        if (before.article.trimmed() != line.article.trimmed())
            continue;
        given.returnedQuantity += before.quantity;
        given.returnedDiscount += before.discount;
        given.returnedTax += before.tax;
        given.returnedNet += before.net;
    }
    if (given.returnedQuantity + line.quantity >= given.quantity - kQuantityTolerance) {
        // The last of the article: what is left of it, so that its returns add up to
        // what the invoice took.
        line.discount = given.discount - given.returnedDiscount;
        line.tax = given.tax - given.returnedTax;
        line.net = given.net - given.returnedNet;
        line.gross = line.net - line.tax + line.discount;
        return;
    }
    const double share = line.quantity / given.quantity;
    line.gross = Money::fromProduct(line.quantity, line.price, Rounding::RoundTo2Decimals());
    line.discount = given.discount.times(share, Rounding::RoundTo2Decimals());
    line.tax = given.tax.times(share, Rounding::RoundTo2Decimals());
    line.net = line.gross - line.discount + line.tax;
}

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

void RecomputeReturn(QList<ReturnLine>& lines, const ReturnTaxSettings& settings, ReturnTotals& totals,
                     const SoldArticles& sold)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        RecomputeReturnLineAt(lines, i, settings, sold);
    RecomputeReturnTotals(lines, totals);
}

void MarkTypedReturnLines(QList<ReturnLine>& lines, const SoldArticles& sold)
{
    QList<ReturnLine> shares = lines;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        shares[i].priceOrDiscountTyped = false;
        RecomputeReturnLineAt(shares, i, ReturnTaxSettings{}, sold);
        // The stored amounts, not the share, count for the lines below.
        const ReturnLine& share = shares.at(i);
        ReturnLine& stored = lines[i];
        stored.priceOrDiscountTyped = SaleOf(share, sold) != nullptr &&
                                      (share.discount != stored.discount || share.tax != stored.tax ||
                                       share.net != stored.net);
        shares[i] = stored;
    }
}

std::optional<QString> ReturnBalanceWarning(Money netTotal, Money invoiceBalance, bool affectsReceivables)
{
    if (affectsReceivables && netTotal - invoiceBalance > kBalanceTolerance)
        return QStringLiteral("El monto es mayor al balance de la factura.");
    return std::nullopt;
}

double ReturnUnitFactor(double returnUnitBase, double invoiceUnitBase)
{
    if (returnUnitBase <= 0 || invoiceUnitBase <= 0)
        return 1;
    return returnUnitBase / invoiceUnitBase;
}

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

ReturnQuantityBound ReadReturnQuantityBound(Database& db, const ReturnReference& reference, const QString& article)
{
    ReturnQuantityBound bound;
    const std::optional<Row> invoice = db.row(
        QStringLiteral("SELECT COALESCE(SUM(dfa_cantidad), 0) AS vendida, "
                       "COALESCE(SUM(dfa_cantidad_devuelta), 0) AS devuelta "
                       "FROM facturas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? "
                       "AND art_codigo = ?"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber, article});
    if (invoice) {
        bound.sold = invoice->number(QStringLiteral("vendida"));
        bound.alreadyReturned = invoice->number(QStringLiteral("devuelta"));
    }
    const QVariant pending = db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(d.dde_cantidad), 0) "
                       "FROM devoluciones_ventas_detalle d "
                       "JOIN devoluciones_ventas h ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
                       "AND h.tdo_codigo = d.tdo_codigo AND h.dev_codigo = d.dev_codigo "
                       "WHERE h.cia_codigo = ? AND h.loc_codigo = ? AND h.tdo_codigo_referencia = ? "
                       "AND h.fac_codigo_referencia = ? AND h.dev_estado = ? AND d.art_codigo = ? "
                       "AND NOT (h.tdo_codigo = ? AND h.dev_codigo = ?)"),
        {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber,
         QStringLiteral("P"), article, reference.returnType, reference.returnNumber});
    bound.heldByPendingReturns = pending.toDouble();
    return bound;
}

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
    if (gross > Money() && stored.discount > Money())
        r.discountPercent = stored.discount.toDouble() / gross.toDouble() * 100;
    r.discount = stored.discount;
    r.gross = stored.net - stored.tax + stored.discount;
    r.tax = stored.tax;
    r.net = stored.net;
    r.unitCost = stored.unitCost;
    r.taxed = stored.tax > Money();
    r.taxPercent = stored.taxPercent;
    return r;
}

}  // namespace quorbit
