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

double PickerUnitPrice(const InvoiceLineForReturn& line, const PickerPriceSettings& settings)
{
    if (settings.invoiceNcf.startsWith(QLatin1String("E44")))
        return line.price;
    double price = line.priceWithTax;
    if (settings.transparentTaxPricing && line.tax > Money()) {
        const double rate = line.taxPercent > 0 ? line.taxPercent : settings.companyTaxRate;
        price = price / (1 + rate / 100);
    }
    return price;
}

ReturnLine ReturnLineFromInvoiceLine(const InvoiceLineForReturn& line, const PickerPriceSettings& settings)
{
    ReturnLine r;
    r.warehouse = line.warehouse;
    r.article = line.article;
    r.description = line.description;
    r.unit = line.unit;
    r.quantity = ReturnableQuantity(line);
    r.price = PickerUnitPrice(line, settings);
    r.discountPercent = line.discountPercent;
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

Money ReturnLineGross(const ReturnLine& line)
{
    return Money::fromProduct(line.quantity, line.price, Rounding::TiesToEven());
}

Money ReturnLineDiscount(const ReturnLine& line)
{
    if (line.discountPercent <= 0)
        return Money();
    return ReturnLineGross(line).times(line.discountPercent / 100, Rounding::TiesToEven());
}

void RecomputeReturnLine(ReturnLine& line, const ReturnTaxSettings& settings)
{
    const Money base = ReturnLineGross(line) - ReturnLineDiscount(line);
    Money tax;
    if (settings.customerPaysTax && line.taxed && settings.locationIssuesNcf && settings.typeIssuesNcf &&
        !settings.invoiceOfType44)
        tax = base.times(line.taxPercent / 100, Rounding::RoundTo2Decimals());
    line.tax = tax;
    line.net = (base + tax).roundTo2Decimals();
}

void RecomputeReturnTotals(const QList<ReturnLine>& lines, ReturnTotals& totals)
{
    Money gross;
    Money discount;
    Money tax;
    double cost = 0;
    for (const ReturnLine& line : lines) {
        gross += ReturnLineGross(line);
        discount += ReturnLineDiscount(line);
        tax += line.tax;
        cost += line.quantity * line.unitCost;
    }
    // Each amount is shown with two decimals and read back from there by the save.
    totals.gross = gross.roundTo2Decimals();
    totals.discount = discount.roundTo2Decimals();
    totals.subtotal = (gross - discount).roundTo2Decimals();
    totals.tax = tax.roundTo2Decimals();
    totals.net = ((gross - discount) + tax).roundTo2Decimals();
    totals.cost = cost;
}

void RecomputeReturn(QList<ReturnLine>& lines, const ReturnTaxSettings& settings, ReturnTotals& totals)
{
    for (ReturnLine& line : lines)
        RecomputeReturnLine(line, settings);
    RecomputeReturnTotals(lines, totals);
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
    const Money gross = ReturnLineGross(r);
    if (gross > Money() && stored.discount > Money())
        r.discountPercent = stored.discount.toDouble() / gross.toDouble() * 100;
    r.tax = stored.tax;
    r.net = stored.net;
    r.unitCost = stored.unitCost;
    r.taxed = stored.tax > Money();
    r.taxPercent = stored.taxPercent;
    return r;
}

}  // namespace quorbit
