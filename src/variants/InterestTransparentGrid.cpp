/*
 * Holds the rules of an invoice item grid where the user types a price without interest and the
 * price with interest is worked out from it. InterestTransparentItemGridPolicy ties the functions
 * into one rule set; a cell that is left goes to its leave function, which changes the line in
 * place and throws Refusal to stop the user. The article, unit and quantity steps prepare the
 * first proposed price, the offer margin and the unit that the price steps rely on. Leaving the
 * price without interest reprices the lines and recalculates them. Document and screen state are
 * shared by all these steps.
 */
#include "variants/InterestTransparentGrid.h"

#include "sales/GridRuleSupport.h"
#include "sales/InvoiceGridRules.h"
#include "sales/InvoiceLines.h"
#include "sales/InvoicePricing.h"
#include "sales/ItemGridLayoutColumns.h"
#include "sales/StockLinks.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "posting/WarehouseStock.h"

#include <stdexcept>

namespace quorbit {

namespace {

// Blank or other text counts as no; case and surrounding spaces do not matter, so " s " is yes.
bool IsYes(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

// A Yes/No question of a line rule; never asked with rows locked.
bool Ask(SessionContext ctx, const QString& question)
{
    // A dialog can stay open for minutes, and the locks of an open transaction would last as long.
    // This is a programming error, hence logic_error and not a Refusal shown to the user.
    if (ctx.db.inTransaction())
        throw std::logic_error("a grid question asked inside a transaction");
    return ctx.prompt.confirm(question);
}

// The limits the lines keep: the invoice's, with each line taxed at its article's rate.
ItemGridPolicy LinePolicy()
{
    // Built anew on each call, so InterestTransparentItemGridPolicy can add its rules to its own
    // copy while the leave functions use the plain limits.
    ItemGridPolicy policy;
    policy.stock = LimitBreach::AskAndMark;
    policy.minimumPrice = LimitBreach::AskAndMark;
    policy.taxRate = LineTaxRate::Article;
    policy.discountLimit = DiscountLimit::LocationAndUser;
    policy.offersOnQuantity = true;
    policy.interestColumns = true;
    policy.deletionNeedsRight = true;
    policy.deliveredLaterToggles = false;
    return policy;
}

QString Focus(LineField field) { return LineFieldFocus(field); }

// For steps that cannot go on without the article. Steps that can do without it call ArticleRow
// themselves and test the result.
Row RequiredArticle(SessionContext ctx, const SaleLine& line)
{
    auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        throw Refusal(QStringLiteral("Artículo no encontrado.!"));
    return *article;
}

// The warehouse cost of one base unit of the line's article by the session's cost
// method, in the invoice's currency; nothing without the warehouse row.
std::optional<double> WarehouseCostOfLine(SessionContext ctx, const SaleDocument& doc, const SaleLine& line)
{
    // An empty result is not a cost of zero: InterestTransparentRecalculate then keeps the base
    // cost the line already has.
    const auto cost = WarehouseArticleCost(ctx, line.alm_codigo, line.art_codigo, doc.settings.costMethod);
    if (!cost)
        return std::nullopt;
    return CostInInvoiceCurrency(*cost, doc);
}

void ShowMessages(SessionContext ctx, const QStringList& messages)
{
    for (const QString& message : messages)
        ShowGridMessage(ctx, message);
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout

const ItemGridLayout& InterestTransparentItemGridLayout()
{
    // Built on the first call and shared afterwards, so callers may keep the reference.
    static const ItemGridLayout layout = [] {
        ItemGridColumn priceWithoutInterest = FigureColumn(
            ShownColumn(LineField::PriceWithoutInterest, QStringLiteral("Precio S.I."), 59), WidestAmountFigure());
        // This is the price the user types, so the price check belongs here; the "Precio" column
        // further on holds the result with interest.
        priceWithoutInterest.price = PriceRule::Checked;
        // "RETIRO" takes no editor: a double click marks it.
        ItemGridColumn deliveredLater = ShownColumn(LineField::DeliveredLater, QStringLiteral("RETIRO"), 58);
        deliveredLater.readOnly = true;
        // The price permission keeps its width at the row's end, without heading.
        const ItemGridColumn permission = WrittenColumn(LineField::PriceChangeAllowed, QString(), 20);
        // The order of this list is the order of the columns. The hidden ones carry line values
        // that the rules read and write but the user does not see.
        return ItemGridLayout({
            ShownColumn(LineField::Warehouse, QStringLiteral("Alm"), 28),
            ShownColumn(LineField::Article, QStringLiteral("Artículo"), 71),
            WrittenColumn(LineField::Description, QStringLiteral("Descripción del Artículo"), 149),
            ShownColumn(LineField::Serial, QStringLiteral("Serie"), 69),
            ShownColumn(LineField::Unit, QStringLiteral("UNM"), 39),
            FigureColumn(ShownColumn(LineField::Quantity, QStringLiteral("Cantidad"), 54), WidestQuantityFigure()),
            priceWithoutInterest,
            FigureColumn(WrittenColumn(LineField::Price, QStringLiteral("Precio"), 59), WidestAmountFigure()),
            FigureColumn(ShownColumn(LineField::Discount, QStringLiteral("%Des"), 39), WidestPercentFigure()),
            FigureColumn(WrittenColumn(LineField::Itbis, QStringLiteral("ITBIS"), 54), WidestAmountFigure()),
            FigureColumn(WrittenColumn(LineField::Total, QStringLiteral("Total"), 59), WidestAmountFigure()),
            deliveredLater,
            HiddenColumn(LineField::StockControlled),
            HiddenColumn(LineField::Stock),
            HiddenColumn(LineField::UnitCost),
            HiddenColumn(LineField::Taxable),
            HiddenColumn(LineField::BaseQuantity),
            HiddenColumn(LineField::Commission),
            HiddenColumn(LineField::NetPrice),
            HiddenColumn(LineField::Line),
            HiddenColumn(LineField::Subline),
            HiddenColumn(LineField::Comment),
            HiddenColumn(LineField::StandardCost),
            HiddenColumn(LineField::InitialShare),
            HiddenColumn(LineField::ItbisPercent),
            permission,
            HiddenColumn(LineField::OutsideLimits),
            HiddenColumn(LineField::SoldWithoutStock),
            HiddenColumn(LineField::FirstProposedPrice),
        });
    }();
    return layout;
}

// ---------------------------------------------------------------------------
// Settings

void LoadInterestTransparentGridSettings(SessionContext ctx, SaleDocument& doc, InterestTransparentGridState& state)
{
    const Session& s = ctx.session;
    // The general settings must come first, because the company and division rows below overwrite
    // some of them.
    doc.settings = LoadInvoiceSettings(ctx);
    state.externalCodes = s.ExternalCodesFlag;
    const auto parameters = ctx.db.row(
        QStringLiteral("SELECT par_presentar_precios, par_presentar_costos, par_presentar_existencia, "
                       "par_controlar_existencia_pos FROM parametros_fac WHERE cia_codigo = ?"),
        {s.CurrentCompany});
    // Without a parameters row the four settings stay as LoadInvoiceSettings left them.
    if (parameters) {
        doc.settings.showOtherPrice = parameters->flag("par_presentar_precios");
        doc.settings.showCost = parameters->flag("par_presentar_costos");
        doc.settings.showStock = parameters->flag("par_presentar_existencia");
        doc.settings.stockControlEnabled = parameters->flag("par_controlar_existencia_pos");
    }
    const auto division = ctx.db.row(
        QStringLiteral("SELECT controlar_existencia_pos FROM divisiones WHERE cia_codigo = ? AND div_codigo = ?"),
        {s.CurrentCompany, s.CurrentDivision});
    if (division) {
        // The division overrules the company only with a clear "S" or "N". With the company on,
        // "N" turns stock control off, while a blank leaves it on.
        const QString control = division->text("controlar_existencia_pos").trimmed().toUpper();
        if (control == QLatin1String("S"))
            doc.settings.stockControlEnabled = true;
        else if (control == QLatin1String("N"))
            doc.settings.stockControlEnabled = false;
    }
}

// ---------------------------------------------------------------------------
// Cells

void InterestTransparentWarehouseLeave(SessionContext ctx, SaleDocument& doc, int row, const CellLeaveEntry& entry)
{
    SaleLine& line = GridLine(doc, row);
    // A blank warehouse passes here; InterestTransparentQuantityLeave fills in the session's
    // default later.
    const QString code = line.alm_codigo.trimmed();
    if (code.isEmpty())
        return;
    std::optional<Row> warehouse;
    // The caller's own finder replaces the plain query when given. It may come back without a row,
    // which the test below refuses.
    if (entry.findWarehouse) {
        warehouse = entry.findWarehouse(code).row;
    } else {
        warehouse = ctx.db.row(QStringLiteral("SELECT * FROM almacenes WHERE cia_codigo = ? AND alm_codigo = ?"),
                               {ctx.session.CurrentCompany, code});
        if (!warehouse)
            throw Refusal(QStringLiteral("Almacén no encontrado: ") + code);
    }
    // The code is cleared before the refusal, so a warehouse that cannot invoice does not stay on
    // the line.
    if (!warehouse || !warehouse->flag("alm_ind_facturable")) {
        line.alm_codigo.clear();
        throw Refusal(QStringLiteral("Almace no valido. Por favor, verifique y trate nuevamente."));
    }
    // Checked after the warehouse itself, so the user hears first that a warehouse is unusable and
    // only then that it belongs elsewhere.
    if (!WarehouseBelongsToLocation(ctx, code, ctx.session.CurrentLocation)) {
        line.alm_codigo.clear();
        throw Refusal(QStringLiteral("Este almacén no es válido para la localidad actual."));
    }
}

std::optional<Row> InterestTransparentArticleLeave(SessionContext ctx, SaleDocument& doc,
                                                   const InterestTransparentGridState& state, int row,
                                                   const CellLeaveEntry& entry)
{
    // The empty entry row may be left freely; nothing is returned and no article values are shown.
    if (!GridLine(doc, row).hasArticle())
        return std::nullopt;
    // On a credit document the interest depends on the instalments, so their number must be above
    // zero before an article is taken; the focus goes to that field.
    if (doc.creditDocument && !(state.instalments > 0))
        throw Refusal(QStringLiteral("STOP!!! Antes de continuar debe digitar la cantidad de cuotas!!!"))
            .withFocus(QStringLiteral("editcuotas"));
    CheckArticleEntryAllowed(ctx, doc, row);

    // A bar code or serial number becomes its article's code; an unknown code is
    // looked up starting from what was typed.
    std::optional<Row> article = ResolveRowArticle(ctx, doc, row, entry);
    // Only state "A" is accepted. The code is cleared, so the refused article does not remain on
    // the row.
    if (!article || article->text("art_estado").trimmed() != QLatin1String("A")) {
        GridLine(doc, row).art_codigo.clear();
        throw Refusal(QStringLiteral("STOP!!! Este artículo no puede ser usado debido a su STATUS."));
    }

    // The reference is taken after ResolveRowArticle, which works on the document; one held across
    // the call would dangle if the list of lines were reallocated.
    SaleLine& line = GridLine(doc, row);
    line.art_codigo = article->text("art_codigo").trimmed();
    // Starting value for the discount limit in InterestTransparentPriceLeave; it is replaced
    // further down when a price is proposed.
    line.firstProposedPrice = article->number("art_precio");
    // The offer of the invoice's date for the quantity the line has (none yet: 0).
    const auto offer = FindArticleOffer(ctx, ctx.session.CurrentCompany, line.art_codigo, doc.fac_fecha,
                                        doc.fac_fecha, std::max(0.0, line.quantity));
    // Kept on the document and not on the line, so it describes the row whose article or quantity
    // was left last. InterestTransparentMinimumPrice reads it.
    doc.offerMinimumMargin = offer ? offer->minimumMargin : 0;

    line.art_descripcion = article->text("art_descripcion");
    line.deliveredLater = IsYes(article->text("art_despacho_conduce"));
    // Under the special regime the line is not taxable whatever the article says.
    line.taxable = !doc.specialRegime() && article->flag("art_ind_impuesto");
    const double articleRate = doc.specialRegime() ? 0 : article->number("art_porciento_itbis");
    // An article without a rate of its own takes the company's: with a company rate of 18, an
    // article at 16 gives 16 and one at 0 gives 18.
    line.itbisPercent = articleRate > 0 ? articleRate : doc.settings.companyTaxRate;
    // Only an explicit "N" forbids typing the price; a blank allows it.
    line.priceChangeAllowed = article->text("art_modificar_precio").trimmed().toUpper() != QLatin1String("N");
    // Stored as a fraction: 35 percent becomes 0.35.
    line.standardCostFraction = article->number("art_porciento_estandar") / 100;
    if (line.unm_codigo.trimmed().isEmpty())
        line.unm_codigo = article->text("unm_codigo").trimmed();

    // Passing through the cell with the same article must not overwrite a typed price. A price is
    // proposed for a changed article, or when there is none yet and the article is not priced by
    // unit; InterestTransparentUnitLeave prices the latter kind.
    const bool propose = line.art_codigo != entry.articleBeforeEdit.trimmed() ||
                         (!(line.priceWithoutInterest > 0) && !article->flag("art_ind_precio_unm"));
    if (propose) {
        // An offer's fixed price wins, and its discount is then not applied as well. Only an offer
        // without a price gives its discount percentage, on top of the normal price.
        if (offer && offer->price > Money()) {
            line.priceWithoutInterest = TwoDecimals(offer->price.toDouble());
        } else {
            if (offer && offer->discountPercent > 0)
                line.discountPercent = TwoDecimals(offer->discountPercent);
            line.priceWithoutInterest = TwoDecimals(article->number(
                doc.priceType == PriceType::Wholesale ? QStringLiteral("art_otro_precio") : QStringLiteral("art_precio")));
        }
        // The proposal becomes the base from which the user's largest discount is measured.
        line.firstProposedPrice = line.priceWithoutInterest;
    }

    // Both the document and the article must ask for it; a document that does not move stock
    // leaves its lines unchecked.
    line.stockControlled = doc.documentAffectsStock && article->flag("art_controla_existencia");
    line.commissionPercent = article->number("art_comision");
    TakeArticleLineAndSubline(doc, row, *article);
    CheckCreditApplicationArticle(ctx, doc, line.art_codigo);
    // Comes last, when the article code, unit and stock control are already on the line.
    ReadLineStockAndCost(ctx, doc, row, *article, AssembledCostOf(ctx));
    return article;
}

void InterestTransparentUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& unitBeforeEdit)
{
    SaleLine& line = GridLine(doc, row);
    if (!line.hasArticle())
        return;
    const auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        return;
    // Articles priced by unit cannot do without a unit; for the others a blank one is accepted.
    const bool pricedByUnit = article->flag("art_ind_precio_unm");
    const QString unit = line.unm_codigo.trimmed();
    if (unit.isEmpty()) {
        if (pricedByUnit)
            throw Refusal(QStringLiteral("Debe especificar una unidad de medida.")).withFocus(Focus(LineField::Unit));
        return;
    }
    if (!ctx.db.row(QStringLiteral("SELECT unm_codigo FROM unidades_medidas WHERE unm_codigo = ?"), {unit}))
        throw Refusal(QStringLiteral("Unidad no encontrada.!")).withFocus(Focus(LineField::Unit));
    // A unit can exist and still have no conversion for this article. It is cleared then, since
    // quantity and cost could not be turned into base units.
    if (!UnitFactor(ctx, line, *article)) {
        line.unm_codigo.clear();
        throw Refusal(QStringLiteral("Conversión no definida para esta unidad de medida.!"))
            .withFocus(Focus(LineField::Unit));
    }
    if (!pricedByUnit)
        return;
    // Same unit and a price present: the price may have been typed, so it stays. A new unit brings
    // its own price.
    if (line.priceWithoutInterest > 0 && unit == unitBeforeEdit.trimmed())
        return;
    line.priceWithoutInterest = ArticleUnitPrice(ctx, line.art_codigo, unit);
    // Moves the discount base along with the unit, or the limit would be measured from the price
    // of the former unit.
    line.firstProposedPrice = line.priceWithoutInterest;
}

std::optional<LineField> InterestTransparentQuantityLeave(SessionContext ctx, SaleDocument& doc, int row,
                                                          const ItemGridPolicy& policy)
{
    SaleLine& line = GridLine(doc, row);
    // Runs before the article test, so a row without an article goes through this check too.
    CheckQuantityAboveZero(line, QStringLiteral("Debe especificar una cantidad.!"));
    if (!line.hasArticle())
        return std::nullopt;
    if (line.alm_codigo.trimmed().isEmpty())
        line.alm_codigo = ctx.session.DefaultWarehouse;
    const Row article = RequiredArticle(ctx, line);
    // Read again because the quantity is new and an offer can depend on it; the margin kept on the
    // document follows.
    const auto offer = LineOffer(ctx, doc, line.art_codigo, line.quantity);
    doc.offerMinimumMargin = offer ? offer->number("margen_minimo_venta") : 0;
    if (!UnitFactor(ctx, line, article)) {
        // This case returns the Unit field as the cursor's target and does not throw, so the
        // quantity and default warehouse already on the line remain.
        line.unm_codigo.clear();
        ShowGridMessage(ctx, QStringLiteral("No ha definido las conversiones de unidades de medidas.!"));
        return LineField::Unit;
    }
    CheckQuantityLeave(ctx, doc, row, article, AssemblyStockCheckOf(ctx), policy);
    return std::nullopt;
}

std::optional<InvoiceTotals> InterestTransparentPriceLeave(SessionContext ctx, SaleDocument& doc,
                                                           InterestTransparentGridState& state, int row)
{
    SaleLine& line = GridLine(doc, row);
    // Without a price nothing is repriced and no totals are returned.
    if (!(line.priceWithoutInterest > 0))
        return std::nullopt;
    // The cost read again, in the invoice's currency and the line's unit.
    const ArticleCostReading reading = ArticleCost(ctx, line.alm_codigo, line.art_codigo, QStringLiteral("COSTO"));
    const auto article = line.hasArticle() ? ArticleRow(ctx, line.art_codigo) : std::nullopt;
    // A missing article or conversion counts as one base unit.
    const double factor = article ? UnitFactor(ctx, line, *article).value_or(1) : 1;
    line.baseUnitCost = CostInInvoiceCurrency(reading.amount().toDouble(), doc);
    // Brings the cost to the unit sold: a base cost of 10 and a unit of 12 give 120.
    line.unitCost = TwoDecimals(line.baseUnitCost * factor);
    line.priceWithoutInterest = TwoDecimals(line.priceWithoutInterest);

    // An equal price is refused too: at a cost of 120.00 the price 120.00 fails and 120.01 passes.
    // The price is rounded before this, so both sides have two decimals. An "S" in billBelowCost
    // lifts the rule.
    if (!(line.priceWithoutInterest > line.unitCost) && !IsYes(reading.billBelowCost)) {
        line.priceWithoutInterest = 0;
        throw Refusal(QStringLiteral("El precio debe ser mayor que el costo.!"))
            .withFocus(Focus(LineField::PriceWithoutInterest));
    }
    // With a first proposed price of 200 and a user maximum of 10 percent the limit is 180; a
    // price of 175 raises the question, 180 does not.
    const double limit = TwoDecimals(line.firstProposedPrice - line.firstProposedPrice *
                                                                   doc.settings.userMaximumDiscount / 100);
    if (line.priceWithoutInterest < limit && doc.settings.discountOverPrice) {
        if (!Ask(ctx, QStringLiteral("Descuento no válido. Desea continuar de todos modos?"))) {
            line.priceWithoutInterest = 0;
            throw Refusal(QStringLiteral("STOP!!!")).withFocus(Focus(LineField::PriceWithoutInterest));
        }
        // The user chose to go on, so the price stands and the line is marked as outside the
        // limits.
        line.outsideLimits = true;
    }

    const InterestTerms terms = state.terms();
    // The whole list is passed, not just this row, so the lines are priced under the same terms.
    PriceLinesWithInterest(terms, doc.lines);
    // Remembered for InterestTransparentLineDeleted, which reprices the remaining lines with these
    // terms.
    state.pricedTerms = terms;
    const RecalculationResult result = InterestTransparentRecalculate(ctx, doc, state, false);
    ShowMessages(ctx, result.messages);
    return result.totals;
}

double InterestTransparentMinimumPrice(const SaleDocument& doc, const InterestTransparentGridState& state,
                                       double unitCost, const Row& article)
{
    // Two steps: a cost of 100 with a cost markup of 10 gives a base of 110, and a margin of 20 on
    // that gives 132.
    const double base = unitCost * (1 + article.number("art_markup_costo") / 100);
    double margin = 0;
    // The first match decides: the offer's margin, then the wholesale margin for a wholesale
    // customer, then the credit or cash margin. A wholesale margin of 0 falls through to the last.
    if (doc.offerMinimumMargin > 0)
        margin = doc.offerMinimumMargin;
    else if (state.customerWholesalePrice && article.number("art_margen_minimo_pormayor") > 0)
        margin = article.number("art_margen_minimo_pormayor");
    else
        margin = article.number(doc.creditDocument ? QStringLiteral("art_markup_credito")
                                                   : QStringLiteral("art_margen_minimo_venta"));
    return base * (1 + margin / 100);
}

void InterestTransparentPriceWithInterestLeave(SessionContext ctx, SaleDocument& doc,
                                               const InterestTransparentGridState& state, int row)
{
    SaleLine& line = GridLine(doc, row);
    // A row without an article shows no price: nothing to check.
    if (!line.hasArticle())
        return;
    if (!(line.price > 0))
        throw Refusal(QStringLiteral("El precio debe ser mayor que cero(0)."))
            .withFocus(Focus(LineField::PriceWithoutInterest));
    const ItemGridPolicy policy = LinePolicy();
    // Must precede the cost test below, which compares the net price and not the price shown.
    line.netPrice = NetPrice(doc, line, policy);
    const Row article = RequiredArticle(ctx, line);
    line.standardCostFraction = article.number("art_porciento_estandar") / 100;
    const bool mayUndercut = article.flag("art_facturar_debajo_costo");
    // Cost and price are both in the invoice's currency.
    if (!mayUndercut && !(line.unitCost < line.netPrice)) {
        line.price = 0;
        throw Refusal(QStringLiteral("El precio debe ser mayor que el costo.!"))
            .withFocus(Focus(LineField::PriceWithoutInterest));
    }
    // Worked out before the standard cost replaces the unit cost below; afterwards the minimum
    // would depend on the very price being checked.
    double minimum = InterestTransparentMinimumPrice(doc, state, line.unitCost, article);

    // The commission follows the price down from the list price.
    const double listPrice = article.number("art_precio");
    // With a commission of 5, a list price of 200 and a price of 150 the line gets 3.75. At or
    // above the list price the commission is left as it is.
    if (article.flag("art_ajustar_comision") && listPrice > 0 && listPrice > line.price)
        line.commissionPercent = article.number("art_comision") * line.price / listPrice;
    // For these articles the cost is a share of the net price: 200 at 0.6 gives 120.
    if (line.standardCostFraction > 0)
        line.unitCost = line.netPrice * line.standardCostFraction;

    const auto offer = LineOffer(ctx, doc, line.art_codigo, line.quantity);
    const double offerPrice = offer ? offer->number("precio") : 0;
    // An offer can only lower the minimum: against 132, an offer price of 125 makes it 125 and one
    // of 140 changes nothing.
    if (offerPrice > 0 && offerPrice < minimum)
        minimum = offerPrice;
    if (line.price < minimum && !mayUndercut) {
        if (!Ask(ctx, QStringLiteral("Precio por debajo del mínimo. Desea enviar una solicitud de autorización?"))) {
            // Both prices are cleared, since the price with interest is derived from the one
            // without and the entry has to start again.
            line.price = 0;
            line.priceWithoutInterest = 0;
            throw Refusal(QStringLiteral("STOP!!! Precio de venta no válido. Verifique margen mínimo."))
                .withFocus(Focus(LineField::PriceWithoutInterest));
        }
        line.outsideLimits = true;
    }
}

InvoiceTotals InterestTransparentDiscountLeave(SessionContext ctx, SaleDocument& doc, int row)
{
    SaleLine& line = GridLine(doc, row);
    CheckDiscountNotNegative(line, QStringLiteral("Descuento no válido para esta localidad.!"));
    if (line.discountPercent > 0) {
        // The location's maximum is a hard stop without a question; the user's maximum below can
        // be exceeded after a yes.
        if (line.discountPercent > LocationMaximumDiscount(ctx))
            throw Refusal(QStringLiteral("Descuento no válido para esta localidad.!"))
                .withFocus(Focus(LineField::Discount));
        const auto offer = LineOffer(ctx, doc, line.art_codigo, line.quantity);
        const double offerDiscount = offer ? offer->number("porciento_descuento") : 0;
        // A discount passes if either the offer or the user's maximum covers it. With a location
        // maximum of 20, an offer of 15 and a user maximum of 10, 12 passes, 17 asks and 25 was
        // already refused above.
        if (line.discountPercent > offerDiscount && line.discountPercent > doc.settings.userMaximumDiscount) {
            if (!Ask(ctx, QStringLiteral("Descuento no válido. Desea continuar de todos modos?"))) {
                line.discountPercent = 0;
                throw Refusal(QStringLiteral("STOP!!!")).withFocus(Focus(LineField::Price));
            }
            line.outsideLimits = true;
        }
    }
    // Needed before the totals, which would otherwise miss the new discount.
    RecalculateLineAmounts(doc, line, LinePolicy());
    // The last row is the empty entry row once Enter has added it.
    const InvoiceTotals totals = RecalculatedTotals(doc, true);
    // Only a message: the discount stays and the totals are still returned.
    if (const auto warning = LocationMaximumWarning(doc, totals))
        ShowGridMessage(ctx, *warning);
    return totals;
}

std::optional<NextCell> InterestTransparentNextCell(const SaleDocument& doc, const ItemGridLayout& layout, int row,
                                                    int column)
{
    // Leaving the article column is where an empty row is stopped; from other columns the step is
    // taken without this test.
    if (layout.fieldAt(column) == LineField::Article && !GridLine(doc, row).hasArticle())
        throw Refusal(QStringLiteral("Debe especificar un artículo.!"));
    return NextCellStep(doc, layout, row, column);
}

// ---------------------------------------------------------------------------
// Recalculation

RecalculationResult InterestTransparentRecalculate(SessionContext ctx, SaleDocument& doc,
                                                   InterestTransparentGridState& state, bool checkStock)
{
    RecalculationResult result;
    const ItemGridPolicy policy = LinePolicy();
    // Emptied on each run, so an article whose stock has become sufficient drops off the list.
    state.articlesWithoutStock.clear();
    for (SaleLine& line : doc.lines) {
        // The cost is read for lines that lack one, or for all lines with an article when stock is
        // checked; the others keep theirs and spare the queries.
        if ((!(line.unitCost > 0) || checkStock) && line.hasArticle()) {
            if (const auto cost = WarehouseCostOfLine(ctx, doc, line))
                line.baseUnitCost = *cost;
            double factor = 1;
            if (const auto article = ArticleRow(ctx, line.art_codigo)) {
                if (const auto unit = UnitFactor(ctx, line, *article)) {
                    factor = *unit;
                } else {
                    result.messages << QStringLiteral("No ha definido las conversiones de unidades de medidas.!");
                    // The line goes on with a factor of 1 and a blank unit, so the other lines are
                    // still recalculated and the message is handed back.
                    line.unm_codigo.clear();
                }
            }
            // Lines delivered later are skipped, as is the whole test when backorders are allowed.
            if (checkStock && !doc.settings.backorderAllowed && line.stockControlled && !line.deliveredLater &&
                doc.documentAffectsStock) {
                const auto stock = WarehouseArticleRow(ctx, line.alm_codigo, line.art_codigo);
                // Stock is held in base units: 3 boxes of 12 need 36, so a stock of 30 puts the
                // article on the list. Without a warehouse row the article is not listed.
                if (stock && line.quantity * factor > stock->number("ara_existencia"))
                    state.articlesWithoutStock << line.art_codigo;
            }
            // A standard share takes precedence over the warehouse cost.
            line.unitCost = line.standardCostFraction > 0 ? line.netPrice * line.standardCostFraction
                                                          : line.baseUnitCost * factor;
        }
        // Outside the cost block on purpose of order: lines whose cost was not read still get a
        // new net price and amounts.
        line.netPrice = NetPrice(doc, line, policy);
        RecalculateLineAmounts(doc, line, policy);
    }
    result.outOfStock = state.articlesWithoutStock;
    // The list is returned in either case; the message needs saving to be enabled and stock
    // control to be on.
    if (state.saveEnabled && !state.articlesWithoutStock.isEmpty() && doc.settings.stockControlEnabled)
        result.messages << QStringLiteral("El o los productos siguientes no tienen existencia: ") +
                               state.articlesWithoutStock.join(QStringLiteral(", "));
    result.totals = RecalculatedTotals(doc);
    return result;
}

RecalculationResult InterestTransparentLineDeleted(SessionContext ctx, SaleDocument& doc,
                                                   InterestTransparentGridState& state)
{
    // The remaining lines keep the terms they were last priced with, even if the screen's terms
    // have changed since. The current terms serve only when no price has been worked out yet.
    PriceLinesWithInterest(state.pricedTerms.value_or(state.terms()), doc.lines);
    return InterestTransparentRecalculate(ctx, doc, state, false);
}

// ---------------------------------------------------------------------------
// Policy

ItemGridPolicy InterestTransparentItemGridPolicy(std::shared_ptr<InterestTransparentGridState> state,
                                                 PriceEntryCheck priceCheck)
{
    // The rules below dereference the state without a test, so a null one is stopped here and not
    // at the first cell.
    if (!state)
        throw std::invalid_argument("an interest-transparent grid needs its screen's state");
    ItemGridPolicy policy = LinePolicy();
    auto rules = std::make_shared<ItemGridRuleSet>();
    // The rules hold the shared pointer, so the state lives as long as they do; the price check is
    // copied in.
    rules->leaveCell = [state, priceCheck](SessionContext ctx, SaleDocument& doc, int row, LineField field,
                                           const CellLeaveEntry& entry) {
        CellLeaveOutcome outcome;
        switch (field) {
        case LineField::Warehouse:
            InterestTransparentWarehouseLeave(ctx, doc, row, entry);
            break;
        case LineField::Article:
            // Values are shown only for an article that was accepted; an empty row returns
            // nothing.
            if (const auto article = InterestTransparentArticleLeave(ctx, doc, *state, row, entry))
                ShowArticleValues(outcome, doc, row, *article);
            break;
        case LineField::Unit:
            InterestTransparentUnitLeave(ctx, doc, row, entry.unitBeforeEdit);
            break;
        case LineField::Quantity:
            outcome.cursorTo = InterestTransparentQuantityLeave(ctx, doc, row, LinePolicy());
            break;
        case LineField::PriceWithoutInterest:
            // The caller's check runs before the price rules, so a refusal thrown there leaves the
            // lines unpriced.
            if (priceCheck.cellLeft)
                priceCheck.cellLeft(ctx, doc, row);
            outcome.totals = InterestTransparentPriceLeave(ctx, doc, *state, row);
            break;
        case LineField::Price:
            InterestTransparentPriceWithInterestLeave(ctx, doc, *state, row);
            break;
        case LineField::Discount:
            outcome.totals = InterestTransparentDiscountLeave(ctx, doc, row);
            break;
        // The remaining columns have no rule here and return an empty outcome.
        default:
            break;
        }
        return outcome;
    };
    // The shared check is switched on only when the caller brings no key check of its own, so the
    // two do not both act.
    rules->sharedPriceCheck = !priceCheck.keyTyped;
    rules->priceKey = [priceCheck](SessionContext ctx, SaleDocument& doc, int row) {
        // A line whose article's price may not be typed takes nothing, and asks nothing.
        const bool typable = row < 0 || row >= doc.lines.size() || !doc.lines.at(row).hasArticle() ||
                             doc.lines.at(row).priceChangeAllowed;
        if (!typable)
            return false;
        return priceCheck.keyTyped ? priceCheck.keyTyped(ctx, doc, row) : true;
    };
    rules->nextCell = [](SessionContext, SaleDocument& doc, const ItemGridLayout& layout, int row, int column) {
        return InterestTransparentNextCell(doc, layout, row, column);
    };
    rules->enterGrid = [](SessionContext ctx, SaleDocument& doc) { EnterItemGrid(ctx, doc); };
    // The caller decides on the stock check; the price and deletion steps call the function
    // themselves with it off.
    rules->recalculate = [state](SessionContext ctx, SaleDocument& doc, bool checkStock) {
        return InterestTransparentRecalculate(ctx, doc, *state, checkStock);
    };
    rules->lineDeleted = [state](SessionContext ctx, SaleDocument& doc) {
        return InterestTransparentLineDeleted(ctx, doc, *state);
    };
    // Set last, when the set is complete; the policy takes over this pointer.
    policy.rules = std::move(rules);
    return policy;
}

}  // namespace quorbit
