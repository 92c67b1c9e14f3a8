/*
 * Works out what each sale line and the whole invoice come to. A line's net price leads to its
 * gross, discount, ITBIS and total, and the document totals add up the ITBIS already stored in the
 * lines, so the lines must be computed before they are totalled. The grid and the recalculation
 * take gross and discount from one shared function and differ only in how they reach the ITBIS.
 * Recalculate runs the whole chain: it refreshes costs from the database, derives prices and
 * amounts, totals them and compares the result with what a credit sale is expected to earn.
 */
#include "sales/InvoiceAmounts.h"

#include "sales/InvoiceLines.h"
#include "platform/Errors.h"

#include <cmath>

namespace quorbit {

bool LineIsTaxable(const SaleDocument& doc, const SaleLine& line)
{
    // An export's e-CF declares every line at the 0 % rate.
    const bool exportSale = doc.receiptType == QLatin1String("46");
    return doc.customerPaysItbis && line.taxable && doc.settings.locationIssuesNcf && doc.documentIssuesNcf &&
           !doc.specialRegime() && !exportSale;
}

double LineTaxPercent(const SaleDocument& doc, const SaleLine& line, const ItemGridPolicy& policy)
{
    // A rate of 0 on the line does not exempt it: it falls back to the company's rate. Exemption
    // comes from LineIsTaxable.
    if (policy.taxRate == LineTaxRate::Article && line.itbisPercent > 0)
        return line.itbisPercent;
    return doc.settings.companyTaxRate;
}

double NetPrice(const SaleDocument& doc, const SaleLine& line, const ItemGridPolicy& policy)
{
    const bool priceIncludesItbis = doc.settings.itbisShownApart && doc.settings.locationIssuesNcf &&
                                    doc.customerPaysItbis && line.taxable && doc.documentIssuesNcf;
    // The special regime goes on to the division even when the line is not taxable, so both tests
    // must fail before the price is returned untouched.
    if (!priceIncludesItbis && !doc.specialRegime())
        return line.price;
    // At 18 %, a price of 118 gives 100, and a price of 100 gives 84.745763 once kept to six
    // decimals.
    const double net = line.price / (1 + LineTaxPercent(doc, line, policy) / 100);
    return doc.checksApply() ? SixDecimals(net) : net;
}

namespace {

// The discount percentage a line's amounts take: its own above 0, none otherwise. The
// stored discount, the ITBIS base and the totals all read it from here, so that a
// percentage below 0 never charges tax on more than the sale.
double TakenDiscountPercent(double discountPercent) { return discountPercent > 0 ? discountPercent : 0; }

}  // namespace

LineGrossAndDiscount LineGrossAndDiscountOf(double quantity, double netPrice, double discountPercent)
{
    const Money product = Money::fromProduct(quantity, netPrice, Rounding::TiesToEven());
    LineGrossAndDiscount amounts;
    amounts.gross = product.roundTo2Decimals();
    // The percentage applies to the product before it is taken to cents, not to the gross. For 2 x
    // 0.517 the product is 1.0340 and the gross 1.03; 80 % of the product is 0.8272, stored as
    // 0.83, where 80 % of the gross would give 0.82.
    if (const double percent = TakenDiscountPercent(discountPercent); percent > 0)
        amounts.discount = product.times(percent / 100, Rounding::TiesToEven()).roundTo2Decimals();
    return amounts;
}

// Reads line.netPrice, not line.price, so the net price must be set first. Only the ITBIS and the
// total are written.
void ComputeLineAmounts(const SaleDocument& doc, SaleLine& line, const ItemGridPolicy& policy)
{
    const Money product = Money::fromProduct(line.quantity, line.netPrice, Rounding::TiesToEven());
    const double percent = TakenDiscountPercent(line.discountPercent);
    const Money discount = percent > 0 ? product.times(percent / 100, Rounding::TiesToEven()) : Money();
    // The ITBIS on the base before it is taken to cents, rounded once.
    const Money base = product - discount;
    // A line that is not taxable has its ITBIS set to zero, which clears an amount left from an
    // earlier state of the document.
    line.itbis = LineIsTaxable(doc, line)
                     ? base.times(LineTaxPercent(doc, line, policy) / 100, Rounding::RoundTo2Decimals())
                     : Money();
    const LineGrossAndDiscount amounts = LineGrossAndDiscountOf(line.quantity, line.netPrice, line.discountPercent);
    // Gross and discount are already in cents here while the ITBIS came from the finer base. With
    // 2 x 0.517 at 18 % and no discount, the ITBIS is 0.18612, taken to 0.19, and the total is
    // 1.03 + 0.19 = 1.22.
    line.total = amounts.gross - amounts.discount + line.itbis;
}

// Runs the real calculations on copies and drops the results. What counts is whether one of them
// throws, so the line and the document stay as they were.
void CheckLineFiguresInRange(const SaleDocument& doc, const SaleLine& line, const QString& focus,
                             const ItemGridPolicy& policy)
{
    try {
        // Each price takes the place of the net price in turn, because the amounts are computed
        // from that field alone.
        for (const double price : {line.price, line.netPrice, line.priceWithoutInterest, line.enteredPrice}) {
            SaleLine computed = line;
            computed.netPrice = price;
            ComputeLineAmounts(doc, computed, policy);
            RecalculateLineAmounts(doc, computed, policy);
        }
        // The product is discarded; forming it is the range check for the cost.
        Money::fromProduct(line.quantity, line.unitCost, Rounding::TiesToEven());
        // The document's totals, in both forms, each line at the largest of its prices:
        // a line in range may still take the totals beyond what they can hold.
        InvoiceTotals entry;
        // The two forms may round a line's ITBIS differently, so each has its own running sum.
        Money recalculatedItbis;
        for (const SaleLine& each : doc.lines) {
            SaleLine computed = each;
            // Sizes are compared without sign, starting from the line's own net price, so a large
            // negative price counts as well.
            for (const double price : {each.price, each.priceWithoutInterest, each.enteredPrice})
                if (std::fabs(price) > std::fabs(computed.netPrice))
                    computed.netPrice = price;
            ComputeLineAmounts(doc, computed, policy);
            const LineGrossAndDiscount amounts =
                LineGrossAndDiscountOf(computed.quantity, computed.netPrice, computed.discountPercent);
            entry.gross += amounts.gross;
            entry.discount += amounts.discount;
            entry.itbis += computed.itbis;
            entry.cost += Money::fromProduct(computed.quantity, computed.unitCost, Rounding::TiesToEven());
            // Overwrites computed.itbis, so it has to come after the grid's ITBIS has been added
            // to entry.
            RecalculateLineAmounts(doc, computed, policy);
            recalculatedItbis += computed.itbis;
        }
        entry.subtotal = entry.gross - entry.discount;
        entry.net = entry.subtotal + entry.itbis;
        // The second assignment is deliberate: both sums have to be formed to be checked, and
        // neither value is used afterwards.
        entry.net = entry.subtotal + recalculatedItbis;
    } catch (const UserError& e) {
        // Keeps the original text and adds the cell to return to. This covers a UserError from
        // either the line or the totals.
        throw Refusal(e.text()).withFocus(focus);
    }
}

// Takes line.itbis as stored and does not work it out again, so a line changed since its last
// computation brings its old tax into the totals.
InvoiceTotals EntryTotals(const SaleDocument& doc)
{
    InvoiceTotals totals;
    for (const SaleLine& line : doc.lines) {
        const LineGrossAndDiscount amounts =
            LineGrossAndDiscountOf(line.quantity, line.netPrice, line.discountPercent);
        totals.gross += amounts.gross;
        totals.discount += amounts.discount;
        // The running sum is brought back to cents after each line, so fractions of a cent do not
        // build up across lines.
        totals.itbis = (totals.itbis + line.itbis).roundTo2Decimals();
        totals.cost += Money::fromProduct(line.quantity, line.unitCost, Rounding::TiesToEven());
    }
    totals.subtotal = totals.gross - totals.discount;
    totals.net = totals.subtotal + totals.itbis;
    return totals;
}

void RecalculateLineAmounts(const SaleDocument& doc, SaleLine& line, const ItemGridPolicy& policy)
{
    const double gross = line.quantity * line.netPrice;
    // Stays in floating point until the ITBIS is rounded. 3 x 33.333333 less 10 % is 89.9999991
    // here, where ComputeLineAmounts works from 90.0000.
    const double base = gross - TakenDiscountPercent(line.discountPercent) / 100 * gross;
    line.itbis = LineIsTaxable(doc, line)
                     ? Money::fromDouble(base * LineTaxPercent(doc, line, policy) / 100, Rounding::RoundTo2Decimals())
                     : Money();
    // The gross and the discount each to the cent, as the line is stored, plus the ITBIS.
    const LineGrossAndDiscount amounts = LineGrossAndDiscountOf(line.quantity, line.netPrice, line.discountPercent);
    line.total = amounts.gross - amounts.discount + line.itbis;
}

InvoiceTotals RecalculatedTotals(const SaleDocument& doc, bool allButLast)
{
    InvoiceTotals totals;
    // An empty document with allButLast gives -1; the loop then does not run and the totals stay
    // at zero.
    const qsizetype count = allButLast ? doc.lines.size() - 1 : doc.lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const SaleLine& line = doc.lines.at(i);
        const LineGrossAndDiscount amounts =
            LineGrossAndDiscountOf(line.quantity, line.netPrice, line.discountPercent);
        totals.gross += amounts.gross;
        totals.discount += amounts.discount;
        totals.itbis += line.itbis.roundTo2Decimals();
        totals.cost += Money::fromProduct(line.quantity, line.unitCost, Rounding::TiesToEven());
    }
    totals.subtotal = totals.gross - totals.discount;
    totals.net = totals.subtotal + totals.itbis;
    return totals;
}

std::optional<QString> LocationMaximumWarning(const SaleDocument& doc, const InvoiceTotals& totals)
{
    // A total equal to the maximum passes. A maximum of 0 or less means no limit.
    if (!doc.checksApply() || doc.creditDocument || doc.settings.locationMaximumSale <= Money() ||
        totals.net <= doc.settings.locationMaximumSale)
        return std::nullopt;
    return QStringLiteral(
        "ADVERTENCIA!!! Ha excedido el monto máximo para esta localidad. Antes de continuar, por favor, "
        "asegúrese de que está en la localidad indicada.");
}

double CostInInvoiceCurrency(double companyCurrencyCost, const SaleDocument& doc)
{
    // Also keeps the division below from meeting a zero rate.
    if (doc.exchangeRate <= 0)
        return companyCurrencyCost;
    // A cost of 600 becomes 10 at a rate of 60 with "*", and 12 at a rate of 0.02 with "/". Any
    // operator other than "/" divides.
    return doc.rateOperator == QLatin1String("/") ? companyCurrencyCost * doc.exchangeRate
                                                  : companyCurrencyCost / doc.exchangeRate;
}

std::optional<double> WarehouseArticleCost(SessionContext ctx, const QString& warehouse, const QString& article,
                                           const QString& costMethod)
{
    const auto row = WarehouseArticleRow(ctx, warehouse, article);
    if (!row)
        return std::nullopt;
    // Spaces and lower case are tolerated in the setting; a blank one ends at the standard cost.
    const QString method = costMethod.trimmed().toUpper();
    if (method == QLatin1String("U"))
        return row->number("ara_ultimo_costo");
    if (method == QLatin1String("P"))
        return row->number("ara_costo_promedio");
    return row->number("ara_costo_estandar");
}

// Changes the lines of doc in place. Within a line the order matters: cost first, then net price,
// then amounts, with the totals after the last line.
RecalculationResult Recalculate(SessionContext ctx, SaleDocument& doc, bool checkStock,
                                const AssembledCost& assembledCost, bool listOutOfStock,
                                const ItemGridPolicy& policy)
{
    RecalculationResult result;
    const InvoiceSettings& s = doc.settings;
    for (SaleLine& line : doc.lines) {
        // A line that does not enter this block, or whose article is not found, keeps its cost and
        // adds nothing to the expected total, but is still priced below.
        if ((line.unitCost <= 0 || checkStock) && line.hasArticle()) {
            const auto article = ArticleRow(ctx, line.art_codigo);
            if (article) {
                const bool assembled = article->flag("art_ind_ensamblado");
                std::optional<Row> warehouseRow;
                if (assembled) {
                    // Without a callback the line keeps the cost it had.
                    if (assembledCost)
                        line.baseUnitCost = line.unitCost = CostInInvoiceCurrency(
                            assembledCost(line.alm_codigo, line.art_codigo), doc);
                } else {
                    warehouseRow = WarehouseArticleRow(ctx, line.alm_codigo, line.art_codigo);
                    if (const auto cost =
                            WarehouseArticleCost(ctx, line.alm_codigo, line.art_codigo, doc.settings.costMethod))
                        line.baseUnitCost = line.unitCost = CostInInvoiceCurrency(*cost, doc);
                }
                line.stockControlled = article->flag("art_controla_existencia");

                double margin = article->number("art_margen_minimo_venta");
                // On credit, a markup above 0 replaces the minimum sale margin.
                if (doc.creditDocument && article->number("art_markup_credito") > 0)
                    margin = article->number("art_markup_credito");
                if (doc.creditDocument && margin > 0) {
                    // Two units at a cost of 100, with 18 % ITBIS and a 25 % margin, are expected
                    // to bring 2 x 100 x 1.18 x 1.25 = 295.
                    const double expected = line.quantity * line.unitCost *
                                            (1 + article->number("art_porciento_itbis") / 100) * (1 + margin / 100);
                    result.expectedTotal += Money::fromDouble(expected, Rounding::TiesToEven());
                }

                double factor = 1;
                if (const auto unit = UnitFactor(ctx, line, *article)) {
                    factor = *unit;
                } else {
                    // The line goes on with a factor of 1 and its unit code emptied. The message
                    // is added once for each such line.
                    result.messages << QStringLiteral("No ha definido las conversiones de unidades de medidas.!");
                    line.unm_codigo.clear();
                }

                // Assembled lines have no stock of their own here: their components are
                // checked when the quantity is entered.
                const bool backorder = s.backorderAllowed && policy.stock == LimitBreach::AskAndMark;
                // Stock is compared in base units: 2 of a unit with factor 12 need 24. A line
                // without a warehouse row, assembled ones included, is not listed.
                if (!backorder && checkStock && line.stockControlled && !line.deliveredLater &&
                    doc.documentAffectsStock && s.stockControlEnabled && warehouseRow &&
                    line.quantity * factor > warehouseRow->number("ara_existencia"))
                    result.outOfStock << line.art_codigo;

                // From the cost of one base unit, so that a cost that could not be read
                // again is not multiplied by the factor once more.
                if (line.standardCostFraction > 0)
                    line.unitCost = line.netPrice * line.standardCostFraction;
                else
                    line.unitCost = line.baseUnitCost * factor;
            }
        }
        line.netPrice = NetPrice(doc, line, policy);
        RecalculateLineAmounts(doc, line, policy);
    }

    // The flag governs only the message; result.outOfStock is filled either way.
    if (listOutOfStock && !result.outOfStock.isEmpty())
        result.messages << QStringLiteral("El o los productos siguientes no tienen existencia: ") +
                               result.outOfStock.join(QStringLiteral(", "));

    // Interest the financing must earn on what is not paid at once.
    const FinancingBreakdown& financing = doc.financing;
    const Money financed = result.expectedTotal - (financing.advance + financing.initialPayment);
    // Interest is flat, on the whole financed amount for each instalment. With 1,000 expected, 200
    // paid at the start, 2 % and 6 instalments, it is 800 x 0.12 = 96, raising the expected total
    // to 1,096.
    result.expectedTotal +=
        financed.times(doc.settings.interestPercent / 100 * financing.instalments, Rounding::TiesToEven());

    result.totals = RecalculatedTotals(doc);
    // The shortfall belongs to the invoice as a whole, so every line is marked. Marks are only set
    // here, not cleared, when the total is high enough.
    if (policy.expectedInterestCheck && result.totals.net < result.expectedTotal && !doc.customerIsRelatedParty) {
        for (SaleLine& line : doc.lines)
            line.outsideLimits = true;
        result.interestBelowExpected = true;
        result.messages << QStringLiteral(
            "Esta factura debe ser autorizada debido a que el interés es menor que el esperado!!!");
    }
    return result;
}

}  // namespace quorbit
