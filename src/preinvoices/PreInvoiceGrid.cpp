/*
 * Holds the rules of the pre-invoice's line grid: what happens on leaving a cell, a row or the
 * grid, and how amounts, totals and currency conversions are worked out. PreInvoiceItemGridPolicy
 * wraps the rules in lambdas that share one PreInvoiceGridState, which supplies warehouse and
 * stock control and receives the save switch. Leaving the article fills the line with price, flags
 * and base cost; leaving the quantity brings cost and quantity to the chosen unit; leaving the
 * price checks it against that cost. Broken rules mostly leave as a Refusal, some after the line
 * has already been corrected.
 */
#include "preinvoices/PreInvoiceGrid.h"

#include "sales/GridRuleSupport.h"
#include "sales/InvoiceLines.h"
#include "sales/ItemGridLayoutColumns.h"
#include "sales/InvoicePricing.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/LoginRoutines.h"

#include <stdexcept>

namespace quorbit {

namespace {

bool IsYes(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

const QString kLocationDiscount = QStringLiteral("Descuento no valido para esta localidad");

// The articulos column of the minimum margin of sale: the credit markup on a credit
// term, the cash margin otherwise.
QString MarginColumn(const SaleDocument& doc)
{
    return doc.paymentTermDays > 0 ? QStringLiteral("art_markup_credito") : QStringLiteral("art_margen_minimo_venta");
}

// The document as the shared price and amount rules read it: a pre-invoice is priced
// as a fiscal document without a receipt type, so that the location's NCF, the
// customer and the article decide its ITBIS.
SaleDocument TaxView(const SaleDocument& doc)
{
    // The view starts empty and gets just these fields, with no lines, currency or payment term.
    // If a shared tax rule comes to depend on another field of the document, it has to be copied
    // here too.
    SaleDocument view;
    view.mode = InvoiceMode::Standard;
    view.documentIssuesNcf = true;
    view.customerPaysItbis = doc.customerPaysItbis;
    view.settings = doc.settings;
    return view;
}

// A price the rules write: it is also the price the currency conversion starts from.
void SetPrice(SaleLine& line, double price)
{
    line.price = TwoDecimals(price);
    line.enteredPrice = line.price;
}

Row RequiredArticle(SessionContext ctx, const SaleLine& line)
{
    auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        throw Refusal(QStringLiteral("Articulo no encontrado."));
    return *article;
}

// The cost of one base unit of the line's article in the header's warehouse, in the
// document's currency, when the article's stock is controlled; nothing otherwise.
struct WarehouseValues {
    double stock = 0;
    // Empty when the cost method is not one of the three or no cost is found; callers then keep
    // the cost the line already has.
    std::optional<double> baseUnitCost;
};
// There are three outcomes: nothing, for an article without stock control or without a row in the
// warehouse; the stock alone; or the stock with a cost. The line's own warehouse code is used, so
// it has to be set before the call.
std::optional<WarehouseValues> ReadWarehouseValues(SessionContext ctx, const SaleDocument& doc,
                                                   const SaleLine& line)
{
    if (!line.stockControlled)
        return std::nullopt;
    const auto stock = WarehouseArticleRow(ctx, line.alm_codigo, line.art_codigo);
    if (!stock)
        return std::nullopt;
    WarehouseValues values;
    values.stock = stock->number("ara_existencia");
    // A cost method other than the three leaves the cost as it is.
    const QString method = doc.settings.costMethod.trimmed().toUpper();
    if (method == QLatin1String("P") || method == QLatin1String("U") || method == QLatin1String("E")) {
        if (const auto cost = WarehouseArticleCost(ctx, line.alm_codigo, line.art_codigo, method))
            values.baseUnitCost = CostInInvoiceCurrency(*cost, doc);
    }
    return values;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout

const ItemGridLayout& PreInvoiceItemGridLayout()
{
    // Built once, on the first call, and then shared by every caller through the returned
    // reference.
    static const ItemGridLayout layout = [] {
        ItemGridColumn price =
            FigureColumn(ShownColumn(LineField::Price, QStringLiteral("Precio"), 70), WidestAmountFigure());
        price.price = PriceRule::Checked;
        // The unit is changed through the lookup only.
        const ItemGridColumn unit = WrittenColumn(LineField::Unit, QStringLiteral("UNM"), 39);
        // "RETIRO" takes no editor: a double click marks it.
        ItemGridColumn deliveredLater = ShownColumn(LineField::DeliveredLater, QStringLiteral("RETIRO"), 58);
        deliveredLater.readOnly = true;
        return ItemGridLayout({
            ShownColumn(LineField::Article, QStringLiteral("Artículo"), 80),
            ShownColumn(LineField::Description, QStringLiteral("Descripción del Artículo"), 220),
            WrittenColumn(LineField::Reference, QStringLiteral("Referencia"), 80),
            unit,
            FigureColumn(ShownColumn(LineField::Quantity, QStringLiteral("Cantidad"), 60), WidestQuantityFigure()),
            price,
            FigureColumn(ShownColumn(LineField::Discount, QStringLiteral("%D."), 45), WidestPercentFigure()),
            FigureColumn(WrittenColumn(LineField::Itbis, QStringLiteral("Impuesto"), 60), WidestAmountFigure()),
            FigureColumn(WrittenColumn(LineField::Total, QStringLiteral("Total"), 70), WidestAmountFigure()),
            deliveredLater,
            HiddenColumn(LineField::StockControlled),
            HiddenColumn(LineField::Stock),
            HiddenColumn(LineField::UnitCost),
            HiddenColumn(LineField::Taxable),
            HiddenColumn(LineField::BaseQuantity),
            HiddenColumn(LineField::NetPrice),
            HiddenColumn(LineField::EnteredPrice),
            HiddenColumn(LineField::MaximumDiscount),
            HiddenColumn(LineField::PriceChangeAllowed),
            HiddenColumn(LineField::MinimumPrice),
        });
    }();
    return layout;
}

// ---------------------------------------------------------------------------
// Price checks

void CheckPreInvoicePrice(SaleLine& line, const Row& article, double margin, const QString& belowMinimum,
                           double markupPercent, bool exempt)
{
    // A price equal to the cost is refused as well: cost 100 needs more than 100. Articles flagged
    // for sale below cost skip this test but still go through the margin test below.
    if (!article.flag("art_facturar_debajo_costo") && !(line.price > line.unitCost)) {
        // The line is changed before the throw: whoever catches the refusal finds the article's
        // list price in place of the rejected one, also as the price that conversions start from.
        SetPrice(line, article.number("art_precio"));
        throw Refusal(QStringLiteral("El precio debe ser mayor que el costo."))
            .withFocus(LineFieldFocus(LineField::Price));
    }
    // Without a margin there is no minimum to enforce, and dpf_precio_minimo keeps its earlier
    // value.
    if (margin <= 0)
        return;
    // The markup raises the cost first and the margin applies to the raised cost. Cost 100, markup
    // 10 and margin 20 give a base of 110 and a minimum of 132; a price of exactly 132 is
    // accepted. An exempt sale still has its minimum recorded on the line, and only the comparison
    // is skipped.
    const double base = line.unitCost + line.unitCost * markupPercent / 100;
    line.dpf_precio_minimo = TwoDecimals(base * (1 + margin / 100));
    if (!exempt && line.price < line.dpf_precio_minimo) {
        SetPrice(line, article.number("art_precio"));
        throw Refusal(belowMinimum).withFocus(LineFieldFocus(LineField::Price));
    }
}

// ---------------------------------------------------------------------------
// Settings and the price currency

void LoadPreInvoiceGridSettings(SessionContext ctx, SaleDocument& doc, PreInvoiceGridState& state)
{
    const Session& s = ctx.session;
    // Replaces the whole settings object, so the user's right and the company's parameters have to
    // be written after it.
    doc.settings = LoadInvoiceSettings(ctx);
    // The operator's right counts only at a location he is assigned to.
    doc.settings.userMayChangePrices = false;
    if (!s.CurrentUser.trimmed().isEmpty()) {
        const auto user = ctx.db.row(
            QStringLiteral("SELECT usr.usr_modifica_precio FROM usuarios_localidades usl "
                           "JOIN usuarios usr ON usr.usr_codigo = usl.usr_codigo "
                           "WHERE usl.cia_codigo = ? AND usl.loc_codigo = ? AND usl.usr_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, s.CurrentUser.trimmed()});
        // No row means the user is not assigned to the location, which counts as not having the
        // right.
        doc.settings.userMayChangePrices = user && user->flag("usr_modifica_precio");
    }
    // When the company has no parameter row, the loaded settings stay as they are, and so do the
    // state's stock control and interest rate.
    if (const auto parameters = ctx.db.row(
            QStringLiteral("SELECT par_transparentar_itbis, par_presentar_precios, par_presentar_costos, "
                           "par_presentar_existencia, par_controlar_existencia_pos, par_porciento_interes "
                           "FROM parametros_fac WHERE cia_codigo = ?"),
            {s.CurrentCompany})) {
        doc.settings.itbisShownApart = parameters->flag("par_transparentar_itbis");
        doc.settings.showOtherPrice = parameters->flag("par_presentar_precios");
        doc.settings.showCost = parameters->flag("par_presentar_costos");
        doc.settings.showStock = parameters->flag("par_presentar_existencia");
        state.stockControl = parameters->flag("par_controlar_existencia_pos");
        state.interestRate = parameters->number("par_porciento_interes");
    }
}

void PreInvoicePriceCurrency::noteCurrencyExit(const QString& currency)
{
    // Only the first currency that is not blank is kept; later calls do not replace it. The
    // entered prices are read as amounts in this currency, so changing it midway would give them
    // another meaning.
    if (m_code.isEmpty())
        m_code = currency.trimmed();
}

// ---------------------------------------------------------------------------
// Cells

std::optional<Row> PreInvoiceArticleLeave(SessionContext ctx, SaleDocument& doc, const PreInvoiceGridState& state,
                                          int row, const CellLeaveEntry& entry)
{
    if (GridLine(doc, row).art_codigo.trimmed().isEmpty()) {
        // A row without an article goes back to taxable, the value it holds until an article sets
        // its own.
        GridLine(doc, row).taxable = true;
        return std::nullopt;
    }
    if (doc.cpa_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Por favor, digite una condición de pago"))
            .withFocus(QStringLiteral("editCpa_Codigo"));
    if (ArticleOnAnotherLine(doc, row))
        throw Refusal(QStringLiteral("Este código ya fue digitado en esta transacción."));

    // A bar code or serial number becomes its article's code; an unknown code is
    // looked up starting from what was typed.
    std::optional<Row> article = ResolveRowArticle(ctx, doc, row, entry);
    if (!article)
        throw Refusal(QStringLiteral("Articulo no encontrado."));

    SaleLine& line = GridLine(doc, row);
    const QString code = article->text("art_codigo").trimmed();
    // Compares with the code the cell held before the edit. Confirming the same article can keep
    // the line's price, stock and cost, while a different one replaces the price and clears stock
    // and cost first.
    const bool sameArticle = code == entry.articleBeforeEdit.trimmed();
    line.art_codigo = code;
    // Has to be set before ReadWarehouseValues below, which looks up stock and cost by the line's
    // warehouse.
    line.alm_codigo = state.warehouse.trimmed();
    // For a customer without offers the search runs under the company code "-1" in place of the
    // current one, so the current company's offers are not applied.
    const QString offerCompany = doc.customerGetsOffers ? ctx.session.CurrentCompany : QStringLiteral("-1");
    const auto offer = FindArticleOffer(ctx, offerCompany, code, doc.fac_fecha, doc.fac_fecha, line.quantity);

    line.maximumDiscountPercent = article->number("art_descuento_maximo");
    line.art_descripcion = article->text("art_descripcion");
    line.art_referencia = article->text("art_referencia");
    line.priceChangeAllowed = IsYes(article->text("art_modificar_precio"));
    line.deliveredLater = state.delivery || IsYes(article->text("art_despacho_conduce"));
    line.unm_codigo = article->text("unm_codigo").trimmed();

    // The same article keeps a price it has, and any price when it is priced by unit.
    const bool pricedByBaseUnit = article->text("art_ind_precio_unm").trimmed().toUpper() == QLatin1String("N");
    // An article confirmed again at 95 stays at 95. At 0 it is priced anew if art_ind_precio_unm
    // is "N" and stays at 0 otherwise. A different article is always priced anew.
    const bool keepPrice = sameArticle && (line.price > 0 || !pricedByBaseUnit);
    if (!keepPrice) {
        // An offer's fixed price wins over its percentage: an offer with a price of 80 and 10
        // percent sets 80 and leaves the line's discount alone. With a price of 0, the same offer
        // gives the list price and a discount of 10.
        if (offer && offer->price > Money()) {
            SetPrice(line, offer->price.toDouble());
        } else {
            if (offer && offer->discountPercent > 0)
                line.discountPercent = TwoDecimals(offer->discountPercent);
            SetPrice(line, article->number("art_precio"));
        }
    }

    line.taxable = IsYes(article->text("art_ind_impuesto"));
    line.stockControlled = IsYes(article->text("art_controla_existencia"));
    // Another article starts without the stock and cost of the one it replaces.
    if (!sameArticle) {
        line.stock = 0;
        line.baseUnitCost = line.unitCost = 0;
    }
    if (const auto values = ReadWarehouseValues(ctx, doc, line)) {
        line.stock = values->stock;
        // Both costs start equal, per base unit. PreInvoiceQuantityLeave later derives unitCost
        // from baseUnitCost, which has to stay unconverted for that.
        if (values->baseUnitCost)
            line.baseUnitCost = line.unitCost = *values->baseUnitCost;
    }
    return article;
}

void PreInvoiceUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& unitBeforeEdit)
{
    SaleLine& line = GridLine(doc, row);
    const QString unit = line.unm_codigo.trimmed();
    if (unit.isEmpty() || !line.hasArticle())
        return;
    const auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        return;
    if (!ctx.db.row(QStringLiteral("SELECT unm_codigo FROM unidades_medidas WHERE unm_codigo = ?"), {unit}))
        throw Refusal(QStringLiteral("Unidad no encontrada.")).withFocus(LineFieldFocus(LineField::Quantity));
    // The unit may exist in the catalogue and still have no conversion for this article. It is
    // then cleared, so that the line does not keep a unit without a factor.
    if (!UnitFactor(ctx, line, *article)) {
        line.unm_codigo.clear();
        throw Refusal(QStringLiteral("Conversion no definida para esta unidad de medida."))
            .withFocus(LineFieldFocus(LineField::Quantity));
    }
    const double before = line.price;
    PriceOnUnitLeave(ctx, doc, row, *article, unitBeforeEdit);
    // The entered price follows only a real change. Otherwise, passing through the cell after a
    // currency change would replace the price as entered with the converted one, and the next
    // conversion would start from the wrong figure.
    if (line.price != before)
        line.enteredPrice = line.price;
}

std::optional<LineField> PreInvoiceQuantityLeave(SessionContext ctx, SaleDocument& doc, PreInvoiceGridState& state,
                                                 int row)
{
    CheckQuantityAboveZero(GridLine(doc, row), QStringLiteral("Debe especificar una cantidad."));
    if (!GridLine(doc, row).hasArticle())
        return std::nullopt;
    const Row article = RequiredArticle(ctx, GridLine(doc, row));
    // Remembered so that the entered price is renewed only if the quantity rule really changes the
    // price.
    const double before = GridLine(doc, row).price;
    PriceOnQuantityLeave(ctx, doc, row, article);

    SaleLine& line = GridLine(doc, row);
    if (line.price != before)
        line.enteredPrice = line.price;
    std::optional<LineField> cursorTo;
    double factor = 1;
    // A missing conversion does not stop the rule: the unit is cleared, the factor stays at 1, and
    // the remaining steps run before the cursor is sent to the unit.
    if (const auto unit = UnitFactor(ctx, line, article)) {
        factor = *unit;
    } else {
        line.unm_codigo.clear();
        ShowGridMessage(ctx, QStringLiteral("No ha definido las conversiones de unidades de medidas."));
        cursorTo = LineField::Unit;
    }
    // From the cost the article entered with, so that confirming the quantity again
    // does not convert it twice.
    line.unitCost = line.baseUnitCost * factor;
    // With a factor of 12, a base cost of 10 and a quantity of 3, the unit cost is 120 and the
    // base quantity 36.
    line.baseQuantity = line.quantity * factor;
    // A related party pays the cost plus 1, so a unit cost of 120 gives 121. This replaces
    // whatever price was set above and depends on the unit cost having been converted already.
    if (doc.customerIsRelatedParty)
        SetPrice(line, line.unitCost + 1);

    // The stock is compared in base units: 3 units of 12 need 36, so a stock of 30 is refused and
    // 36 is enough. Both the article and the company's setting have to ask for the control.
    if (line.stockControlled && state.stockControl && line.stock < line.baseQuantity) {
        // The quantity is zeroed and saving switched off before the throw, so the rejected amount
        // does not stay on the line. Saving comes back when a later quantity passes while the
        // state word is "P".
        line.quantity = 0;
        state.saveEnabled = false;
        throw Refusal(QStringLiteral("Esta cantidad es mayor que la existencia."))
            .withFocus(LineFieldFocus(LineField::Quantity));
    }
    if (state.stateWord == QLatin1String("P"))
        state.saveEnabled = true;
    return cursorTo;
}

void PreInvoicePriceLeave(SessionContext ctx, SaleDocument& doc, int row)
{
    SaleLine& line = GridLine(doc, row);
    // An empty row can be left freely; a price typed without an article is refused.
    if (!line.hasArticle()) {
        if (line.price != 0)
            throw Refusal(QStringLiteral("Articulo no encontrado."));
        return;
    }
    const Row article = RequiredArticle(ctx, line);
    // The article's cost markup is part of the minimum here, and a related party is exempt from
    // that minimum, though not from the rule that the price must exceed the cost.
    CheckPreInvoicePrice(line, article, article.number(MarginColumn(doc)),
                          QStringLiteral("STOP!!! Precio no válido."), article.number("art_markup_costo"),
                          doc.customerIsRelatedParty);
    line.netPrice = NetPrice(TaxView(doc), line);
    // A price that passed the check becomes the one later currency conversions start from. For a
    // refused price the check has already set this to the list price.
    line.enteredPrice = line.price;
}

void PreInvoiceDiscountLeave(SessionContext ctx, SaleDocument& doc, int row)
{
    SaleLine& line = GridLine(doc, row);
    CheckDiscountNotNegative(line, kLocationDiscount);
    if (line.discountPercent <= 0)
        return;
    // Going over the article's maximum shows a message and drops the discount to 0 instead of
    // refusing: with a maximum of 10, typing 15 leaves 0. A maximum of 0 means the article sets no
    // limit.
    if (line.maximumDiscountPercent > 0 && line.maximumDiscountPercent < line.discountPercent) {
        ShowGridMessage(
            ctx, QStringLiteral("STOP!!! Descuento no válido para este artículo. Verifique el descuento máximo"));
        line.discountPercent = 0;
    }
    // The location's limit is tested on what the article's limit left. Going over it is a refusal,
    // and the typed discount stays on the line.
    if (line.discountPercent > LocationMaximumDiscount(ctx))
        throw Refusal(kLocationDiscount).withFocus(LineFieldFocus(LineField::Discount));
}

// The checks run in the order article, quantity, price, discount, and the first that fails decides
// the message and the cell for the cursor.
void PreInvoiceRowComplete(SessionContext ctx, const SaleDocument& doc, int row, LineField priceField)
{
    const SaleLine& line = GridLine(doc, row);
    if (!line.hasArticle() || !ArticleRow(ctx, line.art_codigo))
        throw Refusal(QStringLiteral("Articulo no encontrado.")).withFocus(LineFieldFocus(LineField::Article));
    if (!(line.quantity > 0))
        throw Refusal(QStringLiteral("Debe especificar una cantidad.")).withFocus(LineFieldFocus(LineField::Quantity));
    // The caller names the price column it lets the user fill, so a grid that takes prices without
    // interest is checked, and its cursor placed, on that column.
    const double price = priceField == LineField::PriceWithoutInterest ? line.priceWithoutInterest : line.price;
    if (!(price > 0))
        throw Refusal(QStringLiteral("Debe especificar un precio.")).withFocus(LineFieldFocus(priceField));
    CheckDiscountNotNegative(line, kLocationDiscount);
}

std::optional<NextCell> PreInvoiceNextCell(SessionContext ctx, const SaleDocument& doc, const ItemGridLayout& layout,
                                           int row, int column)
{
    // The checks below run only when the row has no further cell to go to.
    if (const auto inRow = NextCellInRow(layout, row, column))
        return inRow;
    if (row < 0 || row >= doc.lines.size())
        return std::nullopt;
    const SaleLine& line = doc.lines.at(row);
    // Both messages can appear for one line, but only the quantity blocks the move. A price of 0
    // is just announced here, and PreInvoiceRowComplete and PreInvoiceGridExit are what stop it.
    if (line.quantity <= 0)
        ShowGridMessage(ctx, QStringLiteral("Debe especificar una cantidad."));
    if (line.price <= 0)
        ShowGridMessage(ctx, QStringLiteral("Debe especificar un precio."));
    if (line.quantity <= 0)
        throw Refusal(QStringLiteral("STOP!!! Cantidad no válidad.")).withFocus(LineFieldFocus(LineField::Quantity));
    // With three lines, leaving row 2 gives row 3 and last is true: the target lies past the
    // existing lines.
    const bool last = row >= doc.lines.size() - 1;
    return NextCell{row + 1, layout.requiredColumn(LineField::Article), last};
}

std::optional<GridExitStop> PreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row)
{
    // The empty column name lets the overload below choose the margin column by the payment term.
    return PreInvoiceGridExit(ctx, doc, row, QString(), QStringLiteral("STOP!!! Precio de venta no válido."));
}

std::optional<GridExitStop> PreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row,
                                               const QString& marginColumn, const QString& belowMinimum)
{
    // Only the row being left has its price checked against cost and margin. The loop further down
    // covers every line, but looks just for quantities and prices of zero or less.
    if (row >= 0 && row < doc.lines.size() && doc.lines.at(row).hasArticle()) {
        SaleLine& line = doc.lines[row];
        const auto article = ArticleRow(ctx, line.art_codigo);
        if (!article)
            return GridExitStop{QStringLiteral("Articulo no encontrado."), row, std::nullopt};
        // This check has neither the cost markup nor the related party's exemption.
        try {
            // The refusal is turned into a returned stop, but its effect on the line remains: a
            // rejected price has been set back to the list price. The minimum is also rewritten
            // without markup, so cost 100 and margin 20 give 120.
            CheckPreInvoicePrice(line, *article,
                                 article->number(marginColumn.isEmpty() ? MarginColumn(doc) : marginColumn),
                                 belowMinimum, 0, false);
        } catch (const Refusal& refusal) {
            return GridExitStop{refusal.text(), row, LineField::Price};
        }
    }
    for (int r = 0; r < doc.lines.size(); ++r) {
        const SaleLine& line = doc.lines.at(r);
        if (line.hasArticle() && (line.quantity <= 0 || line.price <= 0))
            return GridExitStop{QStringLiteral("STOP!!! Hay cantidades o precios en cero(0). Por favor, verifique y "
                                               "trate nuevamente."),
                                r, std::nullopt};
    }
    return std::nullopt;
}

bool PreInvoicePriceTypable(const SaleDocument& doc, int row)
{
    return row >= 0 && row < doc.lines.size() && doc.lines.at(row).priceChangeAllowed;
}

// ---------------------------------------------------------------------------
// Recalculation and currency

PreInvoiceRecalculation recalcular(SessionContext ctx, SaleDocument& doc, const PreInvoiceGridState& state,
                                   bool aMinimo)
{
    PreInvoiceRecalculation result;
    const SaleDocument view = TaxView(doc);
    // The net price comes first, because the line's amounts are worked out after it, and the
    // totals further down need every line finished.
    for (SaleLine& line : doc.lines) {
        line.netPrice = NetPrice(view, line);
        RecalculateLineAmounts(view, line);
    }

    const bool credit = doc.paymentTermDays > 0;
    // The expected net is worked out only on request and for credit sales; in other cases no
    // interest question arises.
    if (aMinimo && credit) {
        double expected = 0;
        const QString marginColumn = MarginColumn(doc);
        QStringList codes;
        for (const SaleLine& line : std::as_const(doc.lines))
            if (line.hasArticle())
                codes << line.art_codigo;
        // The articles read as they stand now, all in one statement.
        const QHash<QString, Row> articles = ArticleRows(ctx, codes);
        for (const SaleLine& line : std::as_const(doc.lines)) {
            if (!line.hasArticle())
                continue;
            const auto article = articles.constFind(line.art_codigo.trimmed());
            // An article that was not found counts as having no margin and adds nothing to the
            // expected net. The test for a margin above 0 therefore also protects the reads
            // through the iterator in the sum.
            const double margin = article != articles.cend() ? article->number(marginColumn) : 0;
            // Margin 20, cost 100, tax 18 and quantity 2 add 1.2 x 100 x 1.18 x 2 = 283.20.
            if (margin > 0)
                expected += (1 + margin / 100) * line.unitCost * (1 + article->number("art_porciento_itbis") / 100) *
                            line.quantity;
        }
        const FinancingBreakdown& plan = doc.financing;
        const double downPayment =
            (plan.initialPayment + plan.initialTopUp + plan.unpaidInitial).toDouble();
        // Simple interest on what the initial leaves to finance, once per instalment. An expected
        // 283.20 less 83.20 down leaves 200; at 2 percent over 3 instalments that adds 12, giving
        // 295.20. Rounding waits until the whole sum is done.
        expected += plan.instalments * (state.interestRate / 100 * (expected - downPayment));
        result.expected = Money::fromDouble(expected, Rounding::RoundTo2Decimals());
    }

    result.totals = RecalculatedTotals(doc);
    // A net equal to the expected one is enough, and a related party does not raise the question.
    result.interestBelowExpected =
        aMinimo && credit && result.totals.net < result.expected && !doc.customerIsRelatedParty;
    return result;
}

bool ConfirmPreInvoiceInterest(SessionContext ctx, const PreInvoiceRecalculation& recalculation)
{
    if (!recalculation.interestBelowExpected)
        return true;
    // The question waits for the user, and an open transaction would be held all that time. A call
    // from inside one is treated as a programming error, not as a refusal to show.
    if (ctx.db.inTransaction())
        throw std::logic_error("the pre-invoice's interest question asked inside a transaction");
    return ctx.prompt.confirm(
        QStringLiteral("Esta Pre-factura debe ser autorizada debido a que el interés es menor que el esperado. "
                       "¿Desea continuar de todos modos?"));
}

PreInvoiceRecalculation RecalcularTasa(SessionContext ctx, SaleDocument& doc, const PreInvoiceGridState& state,
                                       const PreInvoicePriceCurrency& priceCurrency)
{
    // Conversion comes first, so that the amounts and totals are computed from the converted
    // prices.
    ConvertPreInvoicePrices(ctx, doc, priceCurrency, &SaleLine::price);
    return recalcular(ctx, doc, state, false);
}

void ConvertPreInvoicePrices(SessionContext ctx, SaleDocument& doc, const PreInvoicePriceCurrency& priceCurrency,
                             double SaleLine::*shownPrice)
{
    const QString currency = doc.mon_codigo.trimmed();
    ExchangeRate rate;
    // The rate stays unset when no first currency was noted or the document is back in it. The
    // loop then writes the entered prices back unchanged, which undoes an earlier conversion.
    if (doc.exchangeRate > 0 && !priceCurrency.code().isEmpty() && currency != priceCurrency.code())
        rate = GetExchangeRate(ctx, currency, priceCurrency.code(), doc.fac_fecha);
    for (SaleLine& line : doc.lines) {
        if (!line.hasArticle())
            continue;
        // A line whose price was never confirmed converts the price it shows.
        const double entered = line.enteredPrice > 0 ? line.enteredPrice : line.*shownPrice;
        // An entered price of 100 with a rate of 50 becomes 5,000 when the rate is inverse and 2
        // when it is not. Each conversion starts from the entered price, so rounding does not
        // build up over several currency changes.
        double price = entered;
        // Without a rate between the two currencies the prices stay as entered.
        if (rate.found() && rate.rate > 0)
            price = rate.inverse() ? entered * rate.rate : entered / rate.rate;
        line.*shownPrice = TwoDecimals(price);
        // Stored back so that a line converted from its shown price has a fixed starting point
        // from now on, and the next change does not convert a converted figure.
        line.enteredPrice = entered;
        // The costs follow the document's new rate: converted once more from the
        // warehouse's, in the company's currency.
        if (const auto values = ReadWarehouseValues(ctx, doc, line); values && values->baseUnitCost) {
            line.baseUnitCost = *values->baseUnitCost;
            const auto article = ArticleRow(ctx, line.art_codigo);
            const std::optional<double> factor = article ? UnitFactor(ctx, line, *article) : std::nullopt;
            // Without an article or a conversion the factor is 1, and the unit cost equals the
            // base cost.
            line.unitCost = line.baseUnitCost * factor.value_or(1);
        }
    }
}

PreInvoiceRecalculation PreInvoiceCurrencyChanged(SessionContext ctx, SaleDocument& doc,
                                                  const PreInvoiceGridState& state,
                                                  PreInvoicePriceCurrency& priceCurrency)
{
    // Noted before converting: on the first call the current currency becomes the one prices were
    // entered in, so nothing is converted. A later call with another currency converts from that
    // first one.
    priceCurrency.noteCurrencyExit(doc.mon_codigo);
    return RecalcularTasa(ctx, doc, state, priceCurrency);
}

// ---------------------------------------------------------------------------
// Policy

ItemGridPolicy PreInvoiceItemGridPolicy(std::shared_ptr<PreInvoiceGridState> state, PriceEntryCheck priceCheck)
{
    if (!state)
        throw std::invalid_argument("a pre-invoice grid needs its window's state");
    // The lambdas hold the shared pointer by value, so the state lives at least as long as the
    // rules that use it.
    auto rules = std::make_shared<ItemGridRuleSet>();
    rules->leaveCell = [state, priceCheck](SessionContext ctx, SaleDocument& doc, int row, LineField field,
                               const CellLeaveEntry& entry) {
        CellLeaveOutcome outcome;
        switch (field) {
        case LineField::Article:
            // An emptied article cell brings no values to show, but the totals are still
            // recomputed below.
            if (const auto article = PreInvoiceArticleLeave(ctx, doc, *state, row, entry))
                ShowArticleValues(outcome, doc, row, *article);
            break;
        case LineField::Unit:
            PreInvoiceUnitLeave(ctx, doc, row, entry.unitBeforeEdit);
            // Leaves without recomputing: the outcome carries no new totals after a unit change,
            // unlike the article, quantity, price and discount cases.
            return outcome;
        case LineField::Quantity:
            outcome.cursorTo = PreInvoiceQuantityLeave(ctx, doc, *state, row);
            break;
        case LineField::Price:
            // The optional check runs before the standard one, so a refusal it throws keeps the
            // standard price check from running.
            if (priceCheck.cellLeft)
                priceCheck.cellLeft(ctx, doc, row);
            PreInvoicePriceLeave(ctx, doc, row);
            break;
        case LineField::Discount:
            PreInvoiceDiscountLeave(ctx, doc, row);
            break;
        default:
            return outcome;
        }
        outcome.totals = recalcular(ctx, doc, *state, false).totals;
        return outcome;
    };
    rules->priceKey = [priceCheck](SessionContext ctx, SaleDocument& doc, int row) {
        // A supplied key check replaces the user's right to change prices instead of adding to it.
        // The article's own permission is required in both cases.
        const bool approved =
            priceCheck.keyTyped ? priceCheck.keyTyped(ctx, doc, row) : doc.settings.userMayChangePrices;
        return approved && PreInvoicePriceTypable(doc, row);
    };
    rules->nextCell = [](SessionContext ctx, SaleDocument& doc, const ItemGridLayout& layout, int row, int column) {
        return PreInvoiceNextCell(ctx, doc, layout, row, column);
    };
    rules->exitGrid = [](SessionContext ctx, SaleDocument& doc, int row) { return PreInvoiceGridExit(ctx, doc, row); };
    rules->rowComplete = [](SessionContext ctx, const SaleDocument& doc, int row) {
        PreInvoiceRowComplete(ctx, doc, row);
    };
    // Recomputes without the expected-interest comparison; that needs a direct call to recalcular
    // with aMinimo set.
    rules->recalculate = [state](SessionContext ctx, SaleDocument& doc, bool) {
        RecalculationResult result;
        result.totals = recalcular(ctx, doc, *state, false).totals;
        return result;
    };

    ItemGridPolicy policy;
    policy.stock = LimitBreach::Refuse;
    policy.minimumPrice = LimitBreach::Refuse;
    policy.taxRate = LineTaxRate::Company;
    policy.discountLimit = DiscountLimit::Location;
    policy.deletionNeedsRight = false;
    policy.deliveredLaterToggles = true;
    policy.rules = std::move(rules);
    return policy;
}

}  // namespace quorbit
