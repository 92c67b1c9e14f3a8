/*
 * Applies the rules of the quotation grid and header to a Quotation held in memory, reading
 * articles, customers, rates and parameters from the database but writing nothing to it. Settings
 * are loaded first and passed to the grid rules. Leaving an article cell fills the row's codes,
 * price and cost; the amount rule then derives gross, discount and ITBIS, and the totals are built
 * from those stored figures. The checks throw a Refusal and change nothing. After a change to the
 * discount percent the rows must be recalculated before the totals are right.
 */
#include "preinvoices/QuotationRules.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceGridRules.h"
#include "sales/InvoiceLines.h"
#include "session/CodeLookups.h"
#include "session/LoginRoutines.h"

namespace quorbit {

namespace {

// A bad row number is a caller's mistake, so it raises a standard exception and not a Refusal
// meant for the user. The reference points into the list and is valid only while no row is added
// or removed.
QuotationLine& LineAt(Quotation& quotation, int row)
{
    if (row < 0 || row >= quotation.lines.size())
        throw std::out_of_range("quotation row out of range");
    return quotation.lines[row];
}

// A company-currency cost in the quotation's currency. A rate of 0 or less (none
// typed yet) leaves it as it is.
double InQuotationCurrency(double cost, double rate)
{
    return rate > 0 ? cost / rate : cost;
}

}  // namespace

QuotationSettings LoadQuotationSettings(SessionContext ctx)
{
    const Session& s = ctx.session;
    QuotationSettings settings;
    settings.companyTaxRate = s.CompanyTaxRate;
    settings.locationIssuesNcf = s.LocationIssuesNcf;
    // Normalised once here, because the article rule compares it exactly with "U" and "P";
    // anything else, blank included, means standard cost.
    settings.costMethod = s.CostMethod.trimmed().toUpper();
    // Without a parameters row the defaults of QuotationSettings stand: prices without ITBIS, no
    // grouping, no ITBIS on the quotation.
    if (const auto parameters =
            ctx.db.row(QStringLiteral("SELECT par_transparentar_itbis, par_agrupar_ct_linea, par_itbis_cotizacion FROM parametros_fac "
                                      "WHERE cia_codigo = ?"),
                       {s.CurrentCompany})) {
        settings.pricesIncludeItbis = parameters->flag("par_transparentar_itbis");
        settings.groupByLine = parameters->text("par_agrupar_ct_linea").trimmed();
        settings.itbisOnQuotation = parameters->text("par_itbis_cotizacion").trimmed().toUpper() == QLatin1String("S");
    }
    // Only an active user of the session holds the right; no user holds none.
    const QString user = s.CurrentUser.trimmed();
    if (!user.isEmpty()) {
        if (const auto row = FindLoginUser(ctx, user);
            row && row->text("usr_estado").trimmed().toUpper() == QLatin1String("A"))
            settings.userMayChangePrices = row->flag("usr_modifica_precio");
    }
    return settings;
}

// A blank parameter overwrites too, so this belongs to a new quotation and not to one already
// filled in. It leaves customerPaysItbis as it was, although the customer code changes: the caller
// has to refresh it before amounts are computed.
void ApplyQuotationDefaults(SessionContext ctx, Quotation& quotation)
{
    const auto parameters = ctx.db.row(
        QStringLiteral("SELECT par_clt_codigo, par_ven_codigo, par_cpa_codigo, par_alm_codigo FROM parametros_fac "
                       "WHERE cia_codigo = ?"),
        {ctx.session.CurrentCompany});
    if (!parameters)
        return;
    quotation.clt_codigo = parameters->text("par_clt_codigo").trimmed();
    quotation.ven_codigo = parameters->text("par_ven_codigo").trimmed();
    quotation.cpa_codigo = parameters->text("par_cpa_codigo").trimmed();
    quotation.alm_codigo = parameters->text("par_alm_codigo").trimmed();
}

bool CustomerPaysItbis(SessionContext ctx, const QString& customer)
{
    if (customer.trimmed().isEmpty())
        return true;
    const auto row = ctx.db.row(QStringLiteral("SELECT clt_paga_itbis FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                                {ctx.session.CurrentCompany, customer.trimmed()});
    return row && row->flag("clt_paga_itbis");
}

// Three outcomes to tell apart: nothing for an unknown currency, 0 for a known one without a
// stored rate, and a usable rate. The existence check comes first, so even the company's own
// currency must be in monedas to get its 1.
std::optional<double> QuotationCurrencyRate(SessionContext ctx, const QString& currency, const QDate& date)
{
    const QString code = currency.trimmed();
    if (!ctx.db.row(QStringLiteral("SELECT mon_codigo FROM monedas WHERE mon_codigo = ?"), {code}))
        return std::nullopt;
    if (code == ctx.session.CompanyCurrency.trimmed())
        return 1.0;
    const ExchangeRate rate = GetExchangeRate(ctx, code, ctx.session.CompanyCurrency, date);
    return rate.found() ? rate.rate : 0.0;
}

// Fills the row but does not compute its gross, discount or ITBIS; they keep their old values
// until QuotationAmountLeave runs. The lookup must not add or remove rows, since a reference to
// the current one is held across the call.
void QuotationArticleLeave(SessionContext ctx, const QuotationSettings& settings, Quotation& quotation, int row,
                           const QString& articleWhenEntered, const std::function<QString(const QString& typed)>& lookup)
{
    QuotationLine& line = LineAt(quotation, row);
    if (!line.hasArticle()) {
        line.taxed = true;
        line.unitCost = line.totalCost = 0;
        return;
    }
    std::optional<Row> article = ResolveArticleCode(ctx, line.art_codigo);
    // The lookup runs only when the typed text resolves to nothing, and its answer goes through
    // the same resolution, so a bar code chosen there works as well.
    if (!article && lookup)
        article = ResolveArticleCode(ctx, lookup(line.art_codigo));
    // Nothing in the row has been assigned yet, so a refused code leaves the earlier description,
    // price and costs in place.
    if (!article)
        throw Refusal(QStringLiteral("Articulo no encontrado."));
    const QString code = article->text("art_codigo").trimmed();
    // Must be worked out before the next line replaces the typed text. With "A1" on entry and "A1"
    // still there, a price of 95 is kept; a bar code that resolves to A1 differs from the code and
    // brings the list price back.
    const bool sameArticle = line.art_codigo.trimmed() == code && code == articleWhenEntered.trimmed();
    line.art_codigo = code;
    line.art_descripcion = article->text("art_descripcion");
    if (!(line.price > 0 && sameArticle))
        line.price = article->number(quotation.wholesale ? "art_otro_precio" : "art_precio");
    line.unm_codigo = article->text("unm_codigo").trimmed();
    line.taxed = article->flag("art_ind_impuesto");
    line.lin_codigo = article->text("lin_codigo").trimmed();
    line.sbl_codigo = article->text("sbl_codigo").trimmed();
    // The first row has none above it, so a generic article there keeps its own line and sub-line.
    // Further down, the codes above are copied even if they are blank.
    if (article->flag("art_ind_generico") && row > 0) {
        line.lin_codigo = quotation.lines.at(row - 1).lin_codigo;
        line.sbl_codigo = quotation.lines.at(row - 1).sbl_codigo;
    }
    const double rate = quotation.exchangeRate;
    const QString& method = settings.costMethod;
    if (method == QLatin1String("U"))
        line.unitCost = InQuotationCurrency(article->number("art_ultimo_costo"), rate);
    else if (method == QLatin1String("P"))
        line.unitCost = InQuotationCurrency(article->number("art_costo_promedio"), rate);
    else
        line.unitCost = article->number("art_costo_estandar");
    // For "U" and "P" the warehouse's cost replaces the article's whenever the row exists, even
    // with 0. Such a 0 then falls through to the standard cost below, not back to the article's
    // own last or average cost.
    if (const auto stock = WarehouseArticleRow(ctx, quotation.alm_codigo, code)) {
        if (method == QLatin1String("U"))
            line.unitCost = InQuotationCurrency(stock->number("ara_ultimo_costo"), rate);
        else if (method == QLatin1String("P"))
            line.unitCost = InQuotationCurrency(stock->number("ara_costo_promedio"), rate);
    }
    // Written as a negation so that a zero, negative or not-a-number cost falls back alike.
    if (!(line.unitCost > 0))
        line.unitCost = article->number("art_costo_estandar");
    line.totalCost = line.quantity * line.unitCost;
}

// The order of the steps matters: costs take quantity and price as they were typed, the sale
// amounts take them rounded. For a company rate of 18, a price of 118 with ITBIS included,
// quantity 2 and a 10 percent discount: price without ITBIS 100, gross 200, discount 20, subtotal
// 180, ITBIS 32.40.
void QuotationAmountLeave(SessionContext ctx, const QuotationSettings& settings, Quotation& quotation, int row)
{
    QuotationLine& line = LineAt(quotation, row);
    // The row's own article, not whichever article was read last.
    if (line.hasArticle()) {
        if (const auto article = ArticleRow(ctx, line.art_codigo.trimmed())) {
            const double share = article->number("art_porciento_estandar");
            // A share of 60 on a price of 200 makes the unit cost 120, replacing what the article
            // cell had set. Without a share that earlier cost stays.
            if (share > 0)
                line.unitCost = share / 100 * line.price;
        }
    }
    line.totalCost = line.quantity * line.unitCost;
    // The grid rewrites quantity and price with two decimals before it computes.
    line.quantity = TwoDecimals(line.quantity);
    line.price = TwoDecimals(line.price);
    // All three must hold: the location issues fiscal receipts, the customer pays ITBIS and the
    // article is taxed. If one fails, the price is taken whole, even when prices include ITBIS,
    // and the ITBIS is 0.
    const bool taxedSale = settings.locationIssuesNcf && quotation.customerPaysItbis && line.taxed;
    line.priceWithoutItbis = taxedSale && settings.pricesIncludeItbis
                                 ? line.price / (settings.companyTaxRate / 100 + 1)
                                 : line.price;
    // The gross and the discount each to the cent once, as every sale line takes them;
    // the ITBIS on the subtotal they leave, to the cent once.
    const LineGrossAndDiscount amounts =
        LineGrossAndDiscountOf(line.quantity, line.priceWithoutItbis, quotation.discountPercent);
    const Money subtotal = amounts.gross - amounts.discount;
    line.gross = amounts.gross.toDouble();
    line.discount = amounts.discount.toDouble();
    line.itbis =
        taxedSale ? subtotal.times(settings.companyTaxRate / 100, Rounding::RoundTo2Decimals()).toDouble() : 0;
}

// A row without an article passes, so the cursor can leave an empty row.
void CheckQuotationQuantity(const QuotationLine& line)
{
    if (line.hasArticle() && !(line.quantity > 0))
        throw Refusal(QStringLiteral("No ha especificado ninguna Cantidad."))
            .withFocus(LineFieldFocus(LineField::Quantity));
}

// The amount rule subtracts the discount from the gross, so a negative discount would raise the
// subtotal.
void CheckQuotationDiscountPercent(double percent)
{
    if (percent < 0)
        throw Refusal(QString::fromUtf8("Porcentaje de descuento no válido."))
            .withFocus(QStringLiteral("editcot_porciento_descuento"));
}

// Compares with 0 and not above 0, so a negative quantity or price also counts and the row goes on
// to be checked instead of being skipped as empty.
bool QuotationRowHoldsAnything(const QuotationLine& line)
{
    return line.hasArticle() || line.quantity != 0 || line.price != 0;
}

// Stops at the first failure, article before quantity before price. The row number must be valid:
// it is not checked here.
void CheckQuotationRowComplete(SessionContext ctx, const Quotation& quotation, int row)
{
    const QuotationLine& line = quotation.lines.at(row);
    if (!line.hasArticle() || !ArticleRow(ctx, line.art_codigo.trimmed()))
        throw Refusal(QStringLiteral("Articulo no encontrado.")).withFocus(LineFieldFocus(LineField::Article));
    CheckQuotationQuantity(line);
    if (!(line.price > 0))
        throw Refusal(QString::fromUtf8("No ha especificado ningún precio.")).withFocus(LineFieldFocus(LineField::Price));
}

// Rows without an article are skipped and keep their figures, which QuotationTotalsOf still adds
// in.
void RecalculateQuotation(SessionContext ctx, const QuotationSettings& settings, Quotation& quotation)
{
    for (int row = 0; row < quotation.lines.size(); ++row)
        if (quotation.lines.at(row).hasArticle())
            QuotationAmountLeave(ctx, settings, quotation, row);
}

void CheckQuotationFiguresInRange(const Quotation& quotation)
{
    try {
        // Run only for what it may throw; the totals are discarded. The error's text is passed on
        // as a Refusal.
        static_cast<void>(QuotationTotalsOf(quotation));
    } catch (const UserError& e) {
        throw Refusal(e.text());
    }
}

QuotationLineAmounts QuotationLineAmountsOf(const QuotationLine& line)
{
    const auto twoDecimals = [](double value) { return Money::fromDouble(value, Rounding::RoundTo2Decimals()); };
    QuotationLineAmounts amounts;
    amounts.gross = twoDecimals(line.gross);
    amounts.discount = twoDecimals(line.discount);
    amounts.subtotal = amounts.gross - amounts.discount;
    amounts.itbis = twoDecimals(line.itbis);
    amounts.net = amounts.subtotal + amounts.itbis;
    return amounts;
}

QuotationTotals QuotationTotalsOf(const Quotation& quotation)
{
    QuotationTotals totals;
    for (const QuotationLine& line : quotation.lines) {
        const QuotationLineAmounts amounts = QuotationLineAmountsOf(line);
        totals.gross += amounts.gross;
        totals.discount += amounts.discount;
        totals.itbis += amounts.itbis;
    }
    // Derived from the sums after the loop, which agrees with adding up the rows because each
    // amount is already at cents. Two rows like the one above give 400.00 - 40.00 = 360.00, and
    // 424.80 with 64.80 of ITBIS.
    totals.subtotal = totals.gross - totals.discount;
    totals.net = totals.itbis + totals.subtotal;
    return totals;
}

}  // namespace quorbit
