/*
 * Turns what the cashier typed into a priced, stock-checked grid line and brings the sale's totals
 * up to date. PostEntryLine resolves the code to an article, settles price, discount and quantity
 * on sale.entry in a fixed order, and only then builds a PosLine from them. Refusals are thrown
 * along the way, so the entry and the form state may already have changed when one reaches the
 * caller. The quantity check is shared: posting runs it as one of its steps, CheckEntryQuantity
 * runs it alone when the quantity field is left. EntryPricing carries between steps which source
 * set the price.
 */
#include "pos/PosItemEntry.h"

#include "pos/PosAmounts.h"
#include "pos/PosArticleLookup.h"
#include "pos/PosRecalculation.h"
#include "pos/PosStock.h"
#include "pos/WeighedCode.h"
#include "platform/Errors.h"
#include "sales/InvoicePricing.h"

namespace quorbit {

namespace {

Refusal RefusalAt(const QString& text, const char* focus)
{
    return Refusal(text).withFocus(QLatin1String(focus));
}

double RoundedToCents(double value)
{
    return Money::fromDouble(value, Rounding::RoundToDecimals(2)).toDouble();
}

// Returns -1 when the customer has no price of its own for the article, so that a stored price of
// 0 stays distinguishable; callers must test for >= 0, not for > 0.
double CustomerPrice(SessionContext ctx, const QString& customer, const QString& article)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT art_precio_detalle FROM articulo_cliente "
                                               "WHERE cia_codigo = ? AND clt_codigo = ? AND art_codigo = ?"),
                                {ctx.session.CurrentCompany, customer, article});
    return row ? row->number("art_precio_detalle") : -1;
}

// The offer and the division price of the article a ring-up posts, each read from
// the database once: the article step and the quantity check both ask for them. An
// offer is read again only for another quantity, since its threshold depends on the
// quantity.
class RingUpPriceReads {
public:
    // Only the quantity is compared with the previous read, not the article or the date, so one
    // object must serve a single article and sale date. The reference points at the member and
    // shows the new offer after a read for another quantity.
    const std::optional<PosOffer>& offer(SessionContext ctx, const QString& article, const QDate& saleDate,
                                         double quantity)
    {
        // The flag is needed besides the quantity: m_offerQuantity starts at 0, and a first
        // question for quantity 0 would otherwise be answered without a read. "No offer" is a
        // remembered answer too.
        if (!m_offerRead || m_offerQuantity != quantity) {
            m_offer = FindPosOffer(ctx, article, saleDate, quantity);
            m_offerQuantity = quantity;
            m_offerRead = true;
        }
        return m_offer;
    }

    const std::optional<Row>& divisionPrice(SessionContext ctx, const QString& article)
    {
        // An article without a division price leaves the optional empty, so the flag, not the
        // optional, tells whether the read was done.
        if (!m_divisionRead) {
            m_division = FindDivisionPrice(ctx, article);
            m_divisionRead = true;
        }
        return m_division;
    }

private:
    std::optional<PosOffer> m_offer;
    double m_offerQuantity = 0;
    bool m_offerRead = false;
    std::optional<Row> m_division;
    bool m_divisionRead = false;
};

// The offer for the entry's quantity: an offer price fixes the price, a percentage
// becomes the entry's discount.
void ApplyOffer(SessionContext ctx, PosSale& sale, PosFormState& state, const QString& article,
                EntryPricing& pricing, RingUpPriceReads& reads)
{
    PosEntry& entry = sale.entry;
    const auto& offer = reads.offer(ctx, article, sale.header.saleDate, entry.quantity);
    if (!offer) {
        // Without an offer the discount already on the entry stands, and a minimum left by an
        // earlier quantity is cleared.
        state.entryDiscountPercent = entry.discountPercent;
        entry.offerMinimumQuantity = 0;
        return;
    }
    // The minimum is stored even when it is not reached. With a threshold of 3 and a quantity of 2
    // the entry gets the minimum 3, while its price and discount state stay as they were.
    entry.offerMinimumQuantity = offer->threshold;
    if (offer->threshold > entry.quantity)
        return;
    // An offer gives a price or a percentage, not both. An offer with price 80 and 10 percent sets
    // the price to 80.00 and the percentage to 0.
    if (offer->price > 0) {
        entry.price = RoundedToCents(offer->price);
        pricing.priceFixed = true;
        pricing.offerPriceApplied = true;
        state.entryDiscountPercent = 0;
    } else {
        state.entryDiscountPercent = offer->discountPercent > 0 ? offer->discountPercent : 0;
    }
}

// Checks the limits before pricing, so a refused quantity never reaches the offer or the division
// price. It may rewrite entry.price, so PostEntryLine runs it before it tests the price and
// computes amounts.
void CheckQuantityWith(SessionContext ctx, PosSale& sale, PosFormState& state, const Row& article, bool cardTicked,
                       EntryPricing& pricing, RingUpPriceReads& reads)
{
    PosEntry& entry = sale.entry;
    // A maximum of 0 or less means no limit. The quantity is set to 0 before the refusal, so the
    // rejected number does not stay in the entry.
    if (state.maxLineQuantity > 0 && entry.quantity > state.maxLineQuantity) {
        entry.quantity = 0;
        throw RefusalAt(QStringLiteral("STOP!!! Esta cantidad no es válida. Por favor, revise y trate nuevamente."),
                        "editcantidad");
    }
    const QString code = article.text("art_codigo");
    // Stock limits the quantity only when the session, the document type and the article all ask
    // for it.
    if (ctx.session.StockControlEnabled && state.docTypeAffectsStock && article.flag("art_controla_existencia")) {
        const auto row = PosWarehouseRow(ctx, state.warehouse, code);
        // An article without a row in this warehouse counts as having no stock, so any positive
        // quantity is refused.
        const double stock = row ? row->number("ara_existencia") : 0;
        // With 5 in stock and 3 already in the grid, a quantity of 2 passes because 5 is not below
        // 5, and a quantity of 3 is refused.
        if (stock < entry.quantity + GetCantidad(sale.lines, code))
            throw RefusalAt(QStringLiteral("STOP!!! Cantidad mayor que la existencia."), "editart_codigo");
    }
    // Cleared first because the offer is judged anew: a quantity lowered below the threshold must
    // not keep the mark of the earlier offer price.
    pricing.offerPriceApplied = false;
    if (!cardTicked && state.customerTakesOffers)
        ApplyOffer(ctx, sale, state, code, pricing, reads);
    if (const auto& division = reads.divisionPrice(ctx, code))
        entry.price = RoundedToCents(division->number("art_precio"));
    else if (!pricing.offerPriceApplied && ctx.session.UserIsCashier && !article.flag("art_ind_generico"))
        entry.price = RoundedToCents(article.number("art_precio"));
}

}  // namespace

bool EntryPriceEditable(const PosFormState& state, const Row& article)
{
    return state.userMayChangePrice || article.flag("art_ind_generico");
}

bool EntryDiscountEditable(const PosFormState& state)
{
    return state.userMayChangePrice;
}

void CheckEntryQuantity(SessionContext ctx, PosSale& sale, PosFormState& state, const Row& article,
                        bool cardTicked, EntryPricing& pricing)
{
    // Starts with nothing remembered, so each separate check reads offer and division price
    // afresh; the caller's pricing is what carries over from the article step.
    RingUpPriceReads reads;
    CheckQuantityWith(ctx, sale, state, article, cardTicked, pricing, reads);
}

void CheckEntryPrice(const PosSale& sale, const PosFormState& state)
{
    // A maximum of 0 or less means no limit, and a price equal to the maximum passes.
    // PostEntryLine does not make this check itself.
    if (state.maxLinePrice > 0 && sale.entry.price > state.maxLinePrice)
        throw RefusalAt(QStringLiteral("STOP!!! Este precio no es válido. Por favor, revise y trate nuevamente."),
                        "editart_codigo");
}

PostResult PostEntryLine(SessionContext ctx, PosSale& sale, PosFormState& state, int editRow, bool cardTicked)
{
    PosHeader& header = sale.header;
    // A reference into the sale, so each step below changes the entry the caller sees, and
    // resetting it at the end empties the real entry line.
    PosEntry& entry = sale.entry;
    // 1. The header a line needs.
    if (header.documentType.trimmed().isEmpty())
        throw RefusalAt(QStringLiteral("Debe especificar un tipo de documento."), "editTdo_codigo");
    if (header.customerCode.trimmed().isEmpty())
        throw RefusalAt(QStringLiteral("Digite un cliente"), "editclt_codigo");
    if (header.drawerCode.trimmed().isEmpty())
        throw RefusalAt(QStringLiteral("Debe especificar una caja."), "editcaj_codigo");
    // 2. A global discount is every line's discount.
    if (header.globalDiscountPercent > 0)
        entry.discountPercent = header.globalDiscountPercent;
    EntryPricing pricing;
    // Shared by the article step and the quantity check, so both judge the same offer when the
    // quantity has not changed between them.
    RingUpPriceReads reads;
    // 3. The code, possibly a weighed article's.
    if (entry.articleCode.trimmed().isEmpty())
        return {};
    // Must be cleared before the lookup, which sets it only on a match. A weight left from the
    // previous item would otherwise become this item's quantity in step 9.
    state.weighedQuantity = 0;
    // On a match the scanned code is replaced by the article code inside it, and the ordinary
    // lookup below goes on with that.
    if (const auto weighed = FindWeighedArticle(ctx, entry.articleCode, state.weighedCodeLayout)) {
        state.weighedArticleCode = weighed->articleCode;
        state.weighedQuantity = weighed->quantity;
        entry.articleCode = weighed->articleCode;
    }
    // 4. Article, bar code or serial.
    const auto found = FindPosArticle(ctx, entry.articleCode);
    if (!found)
        throw RefusalAt(QStringLiteral("Código no encontrado. Por favor, verifique y trate nuevamente."),
                        "editart_codigo");
    // Refers into found, which must therefore stay alive and unchanged to the end of the function.
    const Row& article = *found;
    // The lookup may have matched a bar code or a serial. From here on the article's own code is
    // used, since the price queries and the sum of quantities in the grid go by it.
    entry.articleCode = article.text("art_codigo");
    // 5.
    const bool byDimension = article.number("art_factor_dimension") == -1;
    // A generic article keeps a typed price, and when it ends without one the cashier is asked for
    // it instead of being refused.
    const bool generic = article.flag("art_ind_generico");
    // 6. Offer and customer price.
    if (cardTicked) {
        // A card sale takes neither offer nor customer price here; the discount already on the
        // entry is kept.
        state.entryDiscountPercent = entry.discountPercent;
        entry.offerMinimumQuantity = 0;
    } else {
        if (state.customerTakesOffers) {
            // A weighed article's offer is read for its weight, from which the line's
            // discount is taken.
            if (state.weighedQuantity > 0)
                entry.quantity = RoundedToCents(state.weighedQuantity);
            else if (entry.quantity <= 0)
                entry.quantity = 1;
            ApplyOffer(ctx, sale, state, entry.articleCode, pricing, reads);
        } else {
            state.entryDiscountPercent = entry.discountPercent;
            entry.offerMinimumQuantity = 0;
        }
        const double customerPrice = CustomerPrice(ctx, header.customerCode, entry.articleCode);
        // A customer price of 0 is accepted here and clears the percentage, but step 8 then fills
        // the price from the division or list price.
        if (customerPrice >= 0) {
            // Written after the offer, so at this step it replaces an offer price and drops the
            // offer's or the typed percentage.
            entry.price = RoundedToCents(customerPrice);
            pricing.priceFixed = true;
            state.entryDiscountPercent = 0;
        }
    }
    // 7.
    if (!article.flag("art_ind_facturable"))
        throw RefusalAt(QStringLiteral("STOP!!! Este artículo no puede ser facturado."), "editart_codigo");
    // 8. Division price, else the list price.
    if (const auto& division = reads.divisionPrice(ctx, entry.articleCode)) {
        // A division price replaces whatever stands in the price, including a price marked as
        // fixed.
        entry.price = RoundedToCents(division->number("art_precio"));
    } else if ((!pricing.priceFixed && !generic && ctx.session.UserIsCashier) || entry.price <= 0) {
        // For a cashier the list price replaces a typed price unless the price is fixed or the
        // article generic. For other users it only fills an empty price: a typed 95 stays 95, a 0
        // becomes the list price.
        entry.price = RoundedToCents(article.number("art_precio"));
    }
    // 9. Quantity.
    if (state.weighedQuantity > 0)
        entry.quantity = RoundedToCents(state.weighedQuantity);
    else if (entry.quantity <= 0 && !byDimension)
        entry.quantity = 1;
    // 10. Discount.
    entry.discountPercent = article.flag("art_aplica_descuento") ? RoundedToCents(state.entryDiscountPercent) : 0;
    // 11. Quantity check.
    CheckQuantityWith(ctx, sale, state, article, cardTicked, pricing, reads);
    // 13. A price is needed.
    if (entry.price <= 0) {
        if (!generic)
            throw RefusalAt(QStringLiteral("El precio debe ser mayor que cero(0)"), "editprecio");
        // Returns before a line is built, so the grid is unchanged and the entry keeps its values
        // for posting again once the price is typed.
        return {PostOutcome::NeedsPrice, editRow};
    }
    // 14. Unit amounts shown beside the entry.
    entry.unitDiscount = RoundedToCents(entry.discountPercent / 100 * entry.price);
    entry.netUnitPrice = RoundedToCents(entry.price - entry.unitDiscount);
    // Built on the rounded net unit price: 12.50 less 10 percent gives a discount of 1.25 and a
    // net of 11.25, and 3 units make 33.75.
    entry.subtotal = Money::fromProduct(entry.quantity, entry.netUnitPrice, Rounding::TiesToEven()).roundTo2Decimals();
    // 15. The line.
    const bool editing = editRow >= 0 && editRow < sale.lines.size();
    // An edited row is copied first so that fields not assigned below, such as its serial and
    // comment, survive. An editRow outside the grid, such as -1, starts a blank line.
    PosLine line = editing ? sale.lines.at(editRow) : PosLine();
    line.articleCode = entry.articleCode;
    line.description = article.text("art_descripcion");
    line.allowsDiscount = article.flag("art_aplica_descuento");
    line.reference = article.text("art_referencia");
    line.unit = article.text("unm_codigo");
    line.quantity = entry.quantity;
    line.discountPercent = entry.discountPercent;
    line.taxed = article.flag("art_ind_impuesto");
    line.controlsStock = article.flag("art_controla_existencia");
    line.commission = article.number("art_comision");
    line.lineCode = article.text("lin_codigo");
    line.sublineCode = article.text("sbl_codigo");
    line.itbisPercent = article.number("art_porciento_itbis");
    line.price = entry.price;
    // 16. Stock and cost.
    const bool stockedLine = line.controlsStock && state.docTypeAffectsStock;
    if (stockedLine) {
        // Only a stocked line gets stock and cost here, and only such a line is held to the price
        // floor below.
        const LineStock stock = ReadPosLineStock(ctx, state.warehouse, article, entry.quantity,
                                                 state.saleExchangeRate, ctx.session.StockControlEnabled);
        line.stock = stock.stock;
        line.unitCost = stock.unitCost;
    }
    // 17. Price without ITBIS and the price floor.
    const PosTaxRules rules = PosTaxRulesOf(ctx.session, sale, state);
    // The floor compares this price, not the one typed: with a unit cost of 100 a value of 99.99
    // is refused and 100 passes.
    line.priceWithoutItbis = PosPriceWithoutItbis(rules, line, line.price);
    if (stockedLine && line.priceWithoutItbis < line.unitCost) {
        entry.price = 0;
        if (editing) {
            // The refused row is emptied in place rather than removed, so the rows after it keep
            // their numbers.
            PosLine emptied;
            emptied.serial = line.serial;
            emptied.comment = line.comment;
            emptied.stock = line.stock;
            sale.lines[editRow] = emptied;
        }
        throw RefusalAt(QStringLiteral("STOP!!! Este precio no es válido para este producto."), "editart_codigo");
    }
    // 18. Amounts with the entry correction, then the totals.
    ComputePosLineAmounts(rules, line);
    // The amounts are worked out on the local copy, which enters the grid only afterwards, past
    // the last refusal.
    entry.subtotal = ApplyEntryCorrection(rules, line, entry.subtotal);
    int row = editRow;
    if (editing) {
        sale.lines[editRow] = line;
    } else {
        sale.lines.append(line);
        // The caller needs this index when a quantity is still missing: passing it back as editRow
        // fills the same row instead of appending a second one.
        row = int(sale.lines.size()) - 1;
    }
    // Summed again from all lines, so replacing an edited row needs no subtraction of its old
    // amounts.
    sale.totals = PosTotalsOf(sale.lines);
    // 19. A line without a quantity waits for one.
    if (!editing && entry.quantity <= 0)
        return {PostOutcome::NeedsQuantity, row};
    // 20. The entry line is ready for the next item.
    entry = PosEntry();
    // This percentage lives in the form state, so resetting the entry does not clear it. An offer
    // below its threshold leaves it alone, and a leftover would then become the next item's
    // discount.
    state.entryDiscountPercent = 0;
    return {PostOutcome::Posted, row};
}

}  // namespace quorbit
