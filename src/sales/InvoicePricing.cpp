/*
 * Applies the rules of a sale line as its cells are left: it looks up offers, prices and costs,
 * writes them into the line, and asks or refuses when a limit is broken. The rules pass their
 * results on through the document. Article entry leaves the offer's minimum margin and the first
 * proposed price, the stock reading leaves the base unit cost, and the quantity rule turns that
 * into the unit cost. The price rule measures against all of these, so it has to run after them. A
 * refusal is an exception, and changes already made to the line stay when it is thrown.
 */
#include "sales/InvoicePricing.h"

#include "platform/Prompt.h"
#include "session/LoginRoutines.h"

#include <stdexcept>

namespace quorbit {

namespace {

// A Yes/No question of a line rule. Questions are never asked with rows locked.
bool Ask(SessionContext ctx, const QString& question)
{
    // A logic_error instead of a Refusal marks a mistake in the calling code, not in what the user
    // typed.
    if (ctx.db.inTransaction())
        throw std::logic_error("a pricing question asked inside a transaction");
    return ctx.prompt.confirm(question);
}

// A message of a line rule; never shown with rows locked.
void Show(SessionContext ctx, const QString& text)
{
    if (ctx.db.inTransaction())
        throw std::logic_error("a pricing message shown inside a transaction");
    ctx.prompt.warning(text);
}

SaleLine& LineAt(SaleDocument& doc, int row)
{
    // The reference returned points into doc.lines, so a caller must not add or remove lines while
    // it holds one.
    if (row < 0 || row >= doc.lines.size())
        throw std::out_of_range("invoice line out of range");
    return doc.lines[row];
}

// The active offer of the article running from `from` to `to` with the highest
// quantity threshold not above the quantity.
std::optional<Row> ActiveOffer(SessionContext ctx, const QString& company, const QString& article, const QDate& from,
                               const QDate& to, double quantity)
{
    // The offer must cover the whole period from `from` to `to`. With thresholds 1, 10 and 50, a
    // quantity of 12 admits the first two, and the descending order puts 10 first. The text starts
    // after SELECT because the dialect's selectFirst completes it with the limit of one row. The
    // values bound below must keep the order of the marks.
    const QString body = QStringLiteral(
        "* FROM oferta_articulo WHERE cia_codigo = ? AND art_codigo = ? AND fecha_inicio <= ? "
        "AND fecha_fin >= ? AND cantidad_vendida <= ? AND estado = ? ORDER BY cantidad_vendida DESC");
    return ctx.db.row(ctx.db.dialect().selectFirst(body, 1),
                      {company, article.trimmed(), from, to, quantity, QStringLiteral("A")});
}

}  // namespace

InvoiceSettings LoadInvoiceSettings(SessionContext ctx)
{
    const Session& s = ctx.session;
    InvoiceSettings settings;
    // Without a user, or when the user's row is not found, the rights and the maximum discount
    // keep the defaults of InvoiceSettings. The same holds for the billing parameters of a company
    // without a parametros_fac row.
    if (!s.CurrentUser.trimmed().isEmpty()) {
        if (const auto user = FindLoginUser(ctx, s.CurrentUser.trimmed())) {
            settings.userMayChangePrices = user->flag("usr_modifica_precio");
            settings.userMayDeleteItems = user->flag("usr_borra_item");
            settings.userMaximumDiscount = user->number("usr_descuento_venta");
        }
    }
    if (const auto parameters = ctx.db.row(
            QStringLiteral("SELECT par_margen_facturacion, par_descuento_sobre_precio, par_transparentar_itbis, "
                           "par_porciento_interes FROM parametros_fac WHERE cia_codigo = ?"),
            {s.CurrentCompany})) {
        settings.billingMargin = parameters->number("par_margen_facturacion");
        settings.discountOverPrice = parameters->flag("par_descuento_sobre_precio");
        settings.itbisShownApart = parameters->flag("par_transparentar_itbis");
        settings.interestPercent = parameters->number("par_porciento_interes");
    }
    // These come straight from the session, whether or not the two rows above were found.
    settings.companyTaxRate = s.CompanyTaxRate;
    settings.locationIssuesNcf = s.LocationIssuesNcf;
    settings.locationMaximumSale = s.LocationMaximumSale;
    settings.costMethod = s.CostMethod;
    settings.stockControlEnabled = s.StockControlEnabled;
    settings.backorderAllowed = s.BackorderAllowed;
    return settings;
}

std::optional<Row> LineOffer(SessionContext ctx, const SaleDocument& doc, const QString& article,
                             double quantity)
{
    // A customer without offers looks for a company that has none.
    const QString company = doc.customerGetsOffers ? ctx.session.CurrentCompany : QStringLiteral("-1");
    // The invoice date is both ends of the period, so the offer only has to be running on that
    // day.
    return ActiveOffer(ctx, company, article, doc.fac_fecha, doc.fac_fecha, quantity);
}

std::optional<ArticleOffer> FindArticleOffer(SessionContext ctx, const QString& company, const QString& article,
                                             const QDate& from, const QDate& to, double quantity)
{
    const auto row = ActiveOffer(ctx, company, article, from, to, quantity);
    if (!row)
        return std::nullopt;
    ArticleOffer offer;
    offer.threshold = row->number("cantidad_vendida");
    offer.discountPercent = row->number("porciento_descuento");
    offer.price = row->money("precio");
    offer.minimumMargin = row->number("margen_minimo_venta");
    // Only the row with the highest fitting threshold is judged. If it gives nothing, the result
    // is empty and an offer with a lower threshold is not tried.
    if (offer.discountPercent > 0 || offer.price > Money() || offer.minimumMargin > 0)
        return offer;
    return std::nullopt;
}

std::optional<Row> FindDivisionPrice(SessionContext ctx, const QString& article)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM precio_articulo_division WHERE cia_codigo = ? AND tpi_codigo = ? "
                                     "AND art_codigo = ? AND div_codigo = ?"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, article.trimmed(),
                       ctx.session.CurrentDivision});
}

double CustomerArticlePrice(SessionContext ctx, const QString& customer, const QString& article)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT art_precio_pormayor FROM articulo_cliente "
                                               "WHERE cia_codigo = ? AND clt_codigo = ? AND art_codigo = ?"),
                                {ctx.session.CurrentCompany, customer.trimmed(), article.trimmed()});
    // A missing row and a stored price of 0 look the same to the caller; PriceOnArticleEntry takes
    // both as no price of the customer's own.
    return row ? row->number("art_precio_pormayor") : 0;
}

void PriceOnArticleEntry(SessionContext ctx, SaleDocument& doc, int row, const Row& article, bool proposePrice)
{
    SaleLine& line = LineAt(doc, row);
    const auto offer = LineOffer(ctx, doc, line.art_codigo, line.quantity);
    // Without an offer the margin goes back to 0, which clears what an earlier lookup left and
    // makes MinimumPrice use the article's own margins.
    doc.offerMinimumMargin = offer ? offer->number("margen_minimo_venta") : 0;

    if (proposePrice) {
        const double offerPrice = offer ? offer->number("precio") : 0;
        // A fixed offer price wins over the offer's discount, which is then not applied. Only
        // without such a price does the line start from the list price and take the discount.
        if (offerPrice > 0) {
            line.price = TwoDecimals(offerPrice);
        } else {
            const double offerDiscount = offer ? offer->number("porciento_descuento") : 0;
            if (offerDiscount > 0)
                line.discountPercent = TwoDecimals(offerDiscount);
            line.price = TwoDecimals(article.number(doc.priceType == PriceType::Wholesale ? QStringLiteral("art_otro_precio")
                                                                                         : QStringLiteral("art_precio")));
        }
        line.firstProposedPrice = line.price;
    }

    // The customer's own price replaces the proposal; the first proposed price stays
    // the list price, against which the discount limit is measured.
    const double customerPrice = CustomerArticlePrice(ctx, doc.clt_codigo, line.art_codigo);
    // This also runs when proposePrice is false. With a proposal of 100.00 and an own price of
    // 80.00 the line is priced at 80.00, but a user's maximum discount of 10 percent still puts
    // the limit in CheckPriceLeave at 90.00.
    if (customerPrice > 0)
        line.price = TwoDecimals(customerPrice);
    // Only a line without a positive discount takes the customer's, so a discount from the offer
    // is kept and the two are never added together.
    if (line.discountPercent <= 0)
        line.discountPercent = TwoDecimals(doc.customerDiscount);
}

void ReadLineStockAndCost(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                          const AssembledCost& assembledCost)
{
    SaleLine& line = LineAt(doc, row);
    // The line's cost is its own article's: one without a cost read here has none,
    // whatever article the line held before.
    line.baseUnitCost = 0;
    if (const auto stock = WarehouseArticleRow(ctx, line.alm_codigo, line.art_codigo);
        stock && (line.stockControlled || doc.documentAffectsCost)) {
        line.stock = stock->number("ara_existencia");
        const QString method = doc.settings.costMethod.trimmed().toUpper();
        // Stays empty for a method other than the three below, which leaves the line's cost at the
        // 0 set above.
        std::optional<double> cost;
        if (method == QLatin1String("P"))
            cost = stock->number("ara_costo_promedio");
        else if (method == QLatin1String("U"))
            cost = stock->number("ara_ultimo_costo");
        else if (method == QLatin1String("E"))
            cost = stock->number("ara_costo_estandar");
        if (cost)
            line.baseUnitCost = CostInInvoiceCurrency(*cost, doc);
    }
    // Has to come after the stock row, because the cost of the components replaces the one read
    // there. Without a cost function the stock row's cost stands.
    if (article.flag("art_ind_ensamblado") && assembledCost)
        line.baseUnitCost = CostInInvoiceCurrency(assembledCost(line.alm_codigo, line.art_codigo), doc);
    // The article enters in its base unit.
    line.unitCost = line.baseUnitCost;
}

bool CheckQuantityLeave(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                        const AssemblyStockCheck& checkAssemblyStock, const ItemGridPolicy& policy)
{
    SaleLine& line = LineAt(doc, row);
    // Without a quantity the line is left untouched, and false tells the caller that no conversion
    // is missing.
    if (line.quantity <= 0)
        return false;
    if (line.alm_codigo.trimmed().isEmpty())
        line.alm_codigo = ctx.session.DefaultWarehouse;

    bool conversionMissing = false;
    double factor = 1;
    // When no conversion is found the factor stays 1, so cost and base quantity are still filled
    // in. The message and the emptied unit come only when checks apply.
    if (const auto unit = UnitFactor(ctx, line, article)) {
        factor = *unit;
    } else if (doc.checksApply()) {
        conversionMissing = true;
        line.unm_codigo.clear();
        Show(ctx, QStringLiteral("No ha definido las conversiones de unidades de medidas.!"));
    }
    // From the cost the line was entered with, so that leaving the cell again does
    // not multiply it twice.
    line.unitCost = line.baseUnitCost * factor;
    // For 3 units with a factor of 12 and a base cost of 5, the unit cost is 60 and the base
    // quantity 36.
    line.baseQuantity = line.quantity * factor;

    // A document that does not move stock ends here, so the components of an assembled article are
    // not checked for it either.
    if (!doc.documentAffectsStock)
        return conversionMissing;
    // Both sides are in base units: 3 units of 12 count as 36 and exceed a stock of 30, although
    // the user typed 3.
    if (doc.checksApply() && line.stockControlled && line.baseQuantity > line.stock &&
        doc.settings.stockControlEnabled) {
        if (!doc.settings.backorderAllowed || policy.stock == LimitBreach::Refuse) {
            line.quantity = 0;
            throw Refusal(QStringLiteral("Esta cantidad es mayor que la existencia.!"));
        }
        if (!Ask(ctx, QStringLiteral("Cantidad mayor que existencia. Desea continuar de todos modos?"))) {
            line.quantity = 0;
            throw Refusal(QStringLiteral("STOP!!!"));
        }
        line.soldWithoutStock = true;
    }
    // A Yes to the question above does not skip this check. A refusal thrown by the callback
    // passes straight to the caller.
    if (article.flag("art_ind_ensamblado") && checkAssemblyStock)
        checkAssemblyStock(line.alm_codigo, line.art_codigo, line.baseQuantity);
    return conversionMissing;
}

void PriceOnUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                      const QString& unitWhenEntered)
{
    SaleLine& line = LineAt(doc, row);
    if (!article.flag("art_ind_precio_unm"))
        return;
    // Passing through the cell without changing the unit keeps the price, so one typed by hand
    // survives. A line with no price is looked up again even when the unit is the same.
    if (line.price > 0 && line.unm_codigo.trimmed() == unitWhenEntered.trimmed())
        return;
    // A unit without a price of its own gives 0, which CheckPriceLeave refuses while checks apply.
    line.price = ArticleUnitPrice(ctx, line.art_codigo, line.unm_codigo);
}

double ArticleUnitPrice(SessionContext ctx, const QString& article, const QString& unit)
{
    const auto price = ctx.db.row(QStringLiteral("SELECT art_precio FROM unidades_medidas_articulos WHERE cia_codigo = ? "
                                                 "AND tpi_codigo = ? AND art_codigo = ? AND unm_codigo = ?"),
                                  {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, article.trimmed(),
                                   unit.trimmed()});
    return price ? TwoDecimals(price->number("art_precio")) : 0;
}

void PriceOnQuantityLeave(SessionContext ctx, SaleDocument& doc, int row, const Row& article,
                          const ItemGridPolicy& policy)
{
    SaleLine& line = LineAt(doc, row);
    if (line.quantity <= 0)
        return;
    // Only N fixes the price. It is restored each time the quantity is left, before the offer
    // lookup, so an offer price can still replace it.
    if (article.text("art_modificar_precio").trimmed().toUpper() == QLatin1String("N"))
        line.price = TwoDecimals(article.number("art_precio"));
    // Returning here keeps the minimum margin that was set when the article was entered.
    if (!policy.offersOnQuantity)
        return;
    const auto offer = LineOffer(ctx, doc, line.art_codigo, line.quantity);
    doc.offerMinimumMargin = offer ? offer->number("margen_minimo_venta") : 0;
    // The margin is stored before this return, so the offer's minimum also holds for an article
    // priced by unit, whose price comes from PriceOnUnitLeave instead.
    if (!offer || article.flag("art_ind_precio_unm"))
        return;
    // An offer price leaves the line's discount as it was; an offer without one changes only the
    // discount.
    if (offer->number("precio") > 0)
        line.price = TwoDecimals(offer->number("precio"));
    else
        line.discountPercent = TwoDecimals(offer->number("porciento_descuento"));
}

Money MinimumPrice(const SaleDocument& doc, double unitCost, const Row& article)
{
    // The margin is taken on the cost with its markup, not on the bare cost. A cost of 100 with a
    // markup of 10 percent gives a base of 110, and a margin of 20 percent then gives 132, not
    // 130.
    const Money base =
        Money::fromDouble(unitCost + unitCost * article.number("art_markup_costo") / 100, Rounding::TiesToEven());
    double margin = doc.offerMinimumMargin;
    if (margin <= 0)
        margin = article.number(doc.creditDocument ? QStringLiteral("art_markup_credito")
                                                   : QStringLiteral("art_margen_minimo_venta"));
    return base + base.times(margin / 100, Rounding::TiesToEven());
}

void CheckPriceLeave(SessionContext ctx, SaleDocument& doc, int row, const ItemGridPolicy& policy)
{
    SaleLine& line = LineAt(doc, row);
    const bool checks = doc.checksApply();
    if (checks && line.price <= 0)
        throw Refusal(QStringLiteral("El precio debe ser mayor que cero(0)."));
    if (!line.hasArticle()) {
        if (checks)
            throw Refusal(QStringLiteral("Debe especificar un artículo.!"))
                .withFocus(LineFieldFocus(LineField::Article));
        return;
    }

    // The user's maximum discount, measured on the first proposed price.
    const double limit = TwoDecimals(line.firstProposedPrice * (1 - doc.settings.userMaximumDiscount / 100));
    if (checks && doc.settings.discountOverPrice && line.price < limit) {
        if (!Ask(ctx, QStringLiteral("Descuento no válido. Desea continuar de todos modos?"))) {
            line.price = 0;
            throw Refusal(QStringLiteral("STOP!!!"));
        }
        // A Yes only marks the line. The cost and minimum-price checks below still run and can
        // refuse it or ask again.
        line.outsideLimits = true;
    }

    // Computed before the cost check and the standard cost, since both read it.
    line.netPrice = NetPrice(doc, line, policy);

    const auto article = ArticleRow(ctx, line.art_codigo);
    if (!article) {
        if (checks)
            throw Refusal(QStringLiteral("Artículo no encontrado.!"));
        return;
    }
    line.standardCostFraction = article->number("art_porciento_estandar") / 100;

    // Price and cost are both in the invoice's currency.
    const bool mayUndercut = article->flag("art_facturar_debajo_costo") || doc.customerIsRelatedParty;
    // The net price has to be strictly above the cost, so 50 against a cost of 50 is refused. An
    // article that may be billed below cost, or a related customer, skips this check and the
    // minimum-price check below.
    if (checks && !mayUndercut && !(line.netPrice > line.unitCost)) {
        line.price = 0;
        throw Refusal(QStringLiteral("El precio debe ser mayor que el costo.!"));
    }

    // Taken while unitCost is still the cost read for the line. After the standard cost below
    // replaces it, the minimum would move with the very price it has to limit.
    const Money minimum = MinimumPrice(doc, line.unitCost, *article);

    // The commission follows the price down from the list price.
    const double listPrice = article->number("art_precio");
    // With a list price of 200, a price of 150 and a commission of 4 percent, the line gets 3
    // percent. The test for a positive list price also guards the division. At or above the list
    // price the line's commission is left alone.
    if (article->flag("art_ajustar_comision") && listPrice > 0 && line.price < listPrice)
        line.commissionPercent = article->number("art_comision") * line.price / listPrice;

    // A fraction of 0.6 turns a net price of 80 into a cost of 48. It comes after the cost check,
    // which therefore compares with the cost read for the line.
    if (line.standardCostFraction > 0)
        line.unitCost = line.netPrice * line.standardCostFraction;

    // The price is scaled to Money's units for the comparison: at 10000 units to the whole, 131.99
    // becomes 1319900 and falls below a minimum of 132.00, which is 1320000. It is the price that
    // is compared here, not the net price. A billing margin above 0 turns the check off.
    if (checks && !mayUndercut && line.price * Money::UnitsPerWhole < double(minimum.units()) &&
        !(doc.settings.billingMargin > 0)) {
        // The policy is tested first, so when it refuses such prices the user is not asked at all.
        if (policy.minimumPrice == LimitBreach::Refuse ||
            !Ask(ctx, QStringLiteral("Precio por debajo del mínimo. Desea continuar de todos modos?"))) {
            line.price = 0;
            throw Refusal(QStringLiteral("STOP!!! Precio de venta no válido. Verifique margen mínimo."));
        }
        line.outsideLimits = true;
    }
}

double LocationMaximumDiscount(SessionContext ctx)
{
    const auto location = ctx.db.row(
        QStringLiteral("SELECT loc_descuento_ventas FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation});
    // A location that is not found allows no discount: with 0 as the limit, CheckDiscountLeave
    // refuses any positive one.
    return location ? location->number("loc_descuento_ventas") : 0;
}

void CheckDiscountNotNegative(const SaleLine& line, const QString& text)
{
    if (line.discountPercent < 0)
        throw Refusal(text).withFocus(LineFieldFocus(LineField::Discount));
}

void CheckDiscountLeave(SessionContext ctx, SaleDocument& doc, int row, const ItemGridPolicy& policy)
{
    SaleLine& line = LineAt(doc, row);
    if (doc.checksApply()) {
        CheckDiscountNotNegative(line, QStringLiteral("Descuento no válido para esta localidad.!"));
        // The location is read only for a positive discount, so a line without one costs no query.
        if (line.discountPercent > 0) {
            if (line.discountPercent > LocationMaximumDiscount(ctx))
                throw Refusal(QStringLiteral("Descuento no válido para esta localidad.!"));
        }
        // The location's limit is final, while the user's can be passed with a Yes. With 20
        // percent for the location and 10 for the user, a discount of 15 asks, but 25 has already
        // been refused above.
        if (policy.discountLimit == DiscountLimit::LocationAndUser &&
            line.discountPercent > doc.settings.userMaximumDiscount) {
            if (!Ask(ctx, QStringLiteral("Descuento no válido. Desea continuar de todos modos?"))) {
                line.discountPercent = 0;
                throw Refusal(QStringLiteral("STOP!!!")).withFocus(LineFieldFocus(LineField::Price));
            }
            line.outsideLimits = true;
        }
    }
    // Runs with checks off too. A refusal above leaves before this point, so the line keeps the
    // amounts it had.
    ComputeLineAmounts(doc, line, policy);
}

void AuthorisePriceChange(const InvoiceSettings& settings, const SupervisorAuthorisation& authorise)
{
    // There is no result to test: a normal return means the price may be changed.
    ApprovePriceChange(settings.userMayChangePrices, authorise);
}

bool AuthoriseItemDeletion(const InvoiceSettings& settings, const SupervisorAuthorisation& authorise)
{
    if (settings.userMayDeleteItems)
        return true;
    // A missing authorisation function counts as a cancelled one, and both end in false without a
    // message.
    const auto supervisor = authorise ? authorise() : std::nullopt;
    if (!supervisor)
        return false;
    // Being authorised by someone is not enough: the right is read from the supervisor's own row.
    if (!supervisor->flag("usr_borra_item"))
        throw Refusal(QStringLiteral("Usted no puede borrar item."));
    return true;
}

}  // namespace quorbit
