/*
 * Runs an item grid where the price is typed without interest, while a hidden price with interest
 * feeds the amounts. The policy at the end copies the standard pre-invoice rules and replaces
 * those that depend on the price, mostly by swapping the two prices while a standard rule runs. An
 * accepted price re-prices the lines with the header's terms and records them in the shared state;
 * deleting a line or changing currency reuses the recorded terms, and a save returns to the
 * header's. Recalculation has to wait until a swap has ended, as it needs the prices with
 * interest.
 */
#include "preinvoices/InterestTransparentPreInvoiceGrid.h"

#include "platform/Errors.h"
#include "preinvoices/PreInvoicePaymentPlan.h"
#include "posting/WarehouseStock.h"
#include "sales/GridRuleSupport.h"
#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceLines.h"
#include "sales/ItemGridLayoutColumns.h"
#include "session/CodeLookups.h"

#include <stdexcept>

namespace quorbit {

namespace {

// Shared by the price cell and the grid exit, so both refuse with the same text.
const QString kBelowMinimumMargin = QStringLiteral("Precio de venta no válido. Verifique margen mínimo.");

// The pre-invoice's cell rules read and write the lines' `price`; on this grid the
// price typed is the price without interest. While one of those rules runs, the price
// without interest stands in that place; the price with interest comes back
// afterwards, also when the rule refuses.
class PricesWithoutInterestShown {
public:
    // Guards must not be nested: the inner one would save the swapped price as the one to restore,
    // and the outer one would then overwrite a price the rule had changed.
    explicit PricesWithoutInterestShown(SaleDocument& doc) : m_doc(doc)
    {
        for (SaleLine& line : m_doc.lines) {
            m_withInterest << line.price;
            line.price = line.priceWithoutInterest;
        }
    }
    // With price 110 and 100 without interest, a rule sees 100; if it sets 95, the line ends with
    // 95 without interest and 110 in price.
    ~PricesWithoutInterestShown()
    {
        // Prices are matched by position, so a rule run under the guard must not reorder or remove
        // lines. The double bound leaves lines added beyond the saved ones untouched.
        for (qsizetype i = 0; i < m_doc.lines.size() && i < m_withInterest.size(); ++i) {
            m_doc.lines[i].priceWithoutInterest = m_doc.lines[i].price;
            m_doc.lines[i].price = m_withInterest.at(i);
        }
    }
    // A copy would restore the prices a second time.
    PricesWithoutInterestShown(const PricesWithoutInterestShown&) = delete;
    PricesWithoutInterestShown& operator=(const PricesWithoutInterestShown&) = delete;

private:
    SaleDocument& m_doc;
    QList<double> m_withInterest;
};

// The price checks on the price without interest, whose refusal sends the cursor to it.
void CheckPriceWithoutInterest(SaleDocument& doc, int row, const Row& article, double markupPercent)
{
    // Declared outside the try, so the prices are swapped back after the handler too, and a price
    // the check has reset reaches priceWithoutInterest.
    PricesWithoutInterestShown shown(doc);
    try {
        CheckPreInvoicePrice(doc.lines[row], article, article.number("art_margen_minimo_venta"), kBelowMinimumMargin,
                             markupPercent, false);
    } catch (Refusal& refusal) {
        // The price column is hidden on this grid, so the focus must go to the cell where the
        // price was typed.
        throw refusal.withFocus(LineFieldFocus(LineField::PriceWithoutInterest));
    }
}

}  // namespace

const ItemGridLayout& InterestTransparentPreInvoiceItemGridLayout()
{
    // The pre-invoice's own columns in another order and with other headings; the
    // price typed is the price without interest, and the price with interest, the
    // initial's share and the reference are kept hidden.
    static const ItemGridLayout layout = [] {
        const ItemGridLayout& standard = PreInvoiceItemGridLayout();
        // Returns a copy of the standard column, so a new heading does not alter the standard
        // layout; without a caption the standard heading stays.
        const auto column = [&standard](LineField field, const QString& caption = QString()) {
            ItemGridColumn c = standard.column(standard.requiredColumn(field));
            if (!caption.isEmpty())
                c.caption = caption;
            return c;
        };
        ItemGridColumn price = column(LineField::Price);
        // Keeps the look of the standard price column but binds it to the other field.
        price.field = LineField::PriceWithoutInterest;
        QList<ItemGridColumn> columns{
            column(LineField::Article, QStringLiteral("Código")),
            column(LineField::Description),
            column(LineField::Unit),
            column(LineField::Quantity, QStringLiteral("Cant.")),
            price,
            column(LineField::Discount, QStringLiteral("%Descto")),
            column(LineField::Itbis, QStringLiteral("ITBIS")),
            column(LineField::Total),
            column(LineField::DeliveredLater),
        };
        for (LineField hidden : {LineField::StockControlled, LineField::Stock, LineField::UnitCost, LineField::Taxable,
                                 LineField::BaseQuantity, LineField::NetPrice, LineField::EnteredPrice,
                                 LineField::MaximumDiscount, LineField::PriceChangeAllowed})
            columns << column(hidden);
        // Price is added here as a hidden column because its visible place is bound to
        // PriceWithoutInterest.
        for (LineField hidden : {LineField::Price, LineField::InitialShare, LineField::Reference})
            columns << HiddenColumn(hidden);
        return ItemGridLayout(columns);
    }();
    return layout;
}

void PricePreInvoiceLinesWithInterest(SaleDocument& doc, InterestTransparentPreInvoiceGridState& state)
{
    const InterestTerms terms = state.terms();
    PriceLinesWithInterest(terms, doc.lines);
    // Recorded after pricing, from the same copy of the terms, so the state matches what the lines
    // were priced with.
    state.pricedTerms = terms;
}

void InterestTransparentPreInvoicePriceLeave(SessionContext ctx, SaleDocument& doc,
                                             InterestTransparentPreInvoiceGridState& state, int row)
{
    SaleLine& line = GridLine(doc, row);
    // An empty row can be left freely as long as no price was typed in it.
    if (!line.hasArticle()) {
        if (line.priceWithoutInterest != 0)
            throw Refusal(QStringLiteral("Articulo no encontrado."));
        return;
    }
    // The cost read again: one base unit in the document's currency, then the line's unit.
    const ArticleCostReading reading = ArticleCost(ctx, state.warehouse, line.art_codigo, QStringLiteral("COSTO"));
    const auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        throw Refusal(QStringLiteral("Articulo no encontrado."));
    line.baseUnitCost = CostInInvoiceCurrency(reading.amount().toDouble(), doc);
    // A base cost of 12.50 and a factor of 24 give 300.00; without a factor the base cost is used.
    // Both costs are set before the check and the interest rule, which depend on them.
    line.unitCost = TwoDecimals(line.baseUnitCost * UnitFactor(ctx, line, *article).value_or(1));
    // Rounded first, so the price that is checked is the one that is kept.
    line.priceWithoutInterest = TwoDecimals(line.priceWithoutInterest);
    CheckPriceWithoutInterest(doc, row, *article, article->number("art_markup_costo"));

    // All lines are priced again, not just this one, because the initial amount is spread by cost
    // and one line's new cost shifts the other shares. A refusal above skips this and leaves the
    // recorded terms as they were.
    PricePreInvoiceLinesWithInterest(doc, state);
    // A change of currency converts the price as typed, without interest.
    doc.lines[row].enteredPrice = doc.lines[row].priceWithoutInterest;
}

std::optional<GridExitStop> InterestTransparentPreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row)
{
    std::optional<GridExitStop> stop;
    {
        PricesWithoutInterestShown shown(doc);
        stop = PreInvoiceGridExit(ctx, doc, row, QStringLiteral("art_margen_minimo_venta"), kBelowMinimumMargin);
    }
    // The standard rule names the hidden price column, so the stop is redirected to the visible
    // one.
    if (stop && stop->field == LineField::Price)
        stop->field = LineField::PriceWithoutInterest;
    return stop;
}

PreInvoiceRecalculation InterestTransparentPreInvoiceLineDeleted(SessionContext ctx, SaleDocument& doc,
                                                                 InterestTransparentPreInvoiceGridState& state)
{
    // If the lines were priced for 12 instalments and the header now says 18, the remaining lines
    // stay at 12 until a price is accepted or the document is saved.
    PriceLinesWithInterest(state.pricedTerms.value_or(state.terms()), doc.lines);
    return recalcular(ctx, doc, state, false);
}

PreInvoiceRecalculation InterestTransparentPreInvoiceCurrencyChanged(SessionContext ctx, SaleDocument& doc,
                                                                     InterestTransparentPreInvoiceGridState& state,
                                                                     PreInvoicePriceCurrency& priceCurrency)
{
    priceCurrency.noteCurrencyExit(doc.mon_codigo);
    // Only the price without interest is converted; the price with interest is rebuilt from it in
    // the next step, so the order matters.
    ConvertPreInvoicePrices(ctx, doc, priceCurrency, &SaleLine::priceWithoutInterest);
    PriceLinesWithInterest(state.pricedTerms.value_or(state.terms()), doc.lines);
    return recalcular(ctx, doc, state, false);
}

PreInvoiceRecalculation PrepareInterestTransparentPreInvoiceSave(SessionContext ctx, SaleDocument& doc,
                                                                 InterestTransparentPreInvoiceGridState& state)
{
    PriceLinesAgainWithTerms(state.terms(), state.pricedTerms, doc.lines);
    // Must come before the plan, which is computed on the new net total.
    PreInvoiceRecalculation result = recalcular(ctx, doc, state, false);
    // The plan stores the terms the lines were priced with, also when "Desglose" was
    // never opened: a load gives them back to the header's block.
    if (state.instalments > 0) {
        FinancingBreakdown& plan = doc.financing;
        // The header's initial amount is used only when all three parts are zero; a split already
        // entered is kept.
        if (plan.initialPayment.isZero() && plan.initialTopUp.isZero() && plan.unpaidInitial.isZero())
            plan.initialPayment = state.initialAmount;
        plan.instalments = int(state.instalments);
        // With external codes, 2 percent and 12 instalments give 1 + 0.02 × 12 = 1.24. Otherwise
        // the factor is 1, as the lines already carry the interest.
        const double balanceFactor = state.externalCodes ? 1 + state.interestPercent / 100 * state.instalments : 1;
        GetTotalDesglose(plan, result.totals.net, balanceFactor);
    }
    return result;
}

ItemGridPolicy InterestTransparentPreInvoiceItemGridPolicy(
    std::shared_ptr<InterestTransparentPreInvoiceGridState> state, PriceEntryCheck priceCheck)
{
    // Checked here because the rules below dereference the state only later, when the grid calls
    // them.
    if (!state)
        throw std::invalid_argument("an interest-transparent pre-invoice grid needs its window's state");
    ItemGridPolicy policy = PreInvoiceItemGridPolicy(state, priceCheck);
    // The rules are changed on a copy, and those not replaced below keep their standard behaviour.
    auto rules = std::make_shared<ItemGridRuleSet>(*policy.rules);
    // Captures the standard rule by value, as policy.rules is replaced at the end, and shares
    // ownership of the state so that it outlives this call.
    rules->leaveCell = [state, priceCheck, standard = policy.rules->leaveCell](
                           SessionContext ctx, SaleDocument& doc, int row, LineField field,
                           const CellLeaveEntry& entry) {
        CellLeaveOutcome outcome;
        // Handled completely here; the standard rule is not called for this cell.
        if (field == LineField::PriceWithoutInterest) {
            if (priceCheck.cellLeft)
                priceCheck.cellLeft(ctx, doc, row);
            InterestTransparentPreInvoicePriceLeave(ctx, doc, *state, row);
            outcome.totals = recalcular(ctx, doc, *state, false).totals;
            return outcome;
        }
        // Applies only when the row has an article, so an empty article cell can be left before a
        // payment condition is chosen.
        if (field == LineField::Article && GridLine(doc, row).hasArticle() && doc.cpa_codigo.trimmed().isEmpty())
            throw Refusal(QStringLiteral("Antes debe especificar una condicion de pago."))
                .withFocus(QStringLiteral("editCpa_Codigo"));
        {
            // The block closes before recalcular below, which would otherwise compute the amounts
            // from prices without interest.
            PricesWithoutInterestShown shown(doc);
            outcome = standard(ctx, doc, row, field, entry);
        }
        // The line amounts and totals come from the prices with interest.
        if (outcome.totals)
            outcome.totals = recalcular(ctx, doc, *state, false).totals;
        return outcome;
    };
    rules->nextCell = [](SessionContext ctx, SaleDocument& doc, const ItemGridLayout& layout, int row, int column) {
        PricesWithoutInterestShown shown(doc);
        return PreInvoiceNextCell(ctx, doc, layout, row, column);
    };
    // No guard here, since the called function opens its own and a second one would lose price
    // changes.
    rules->exitGrid = [](SessionContext ctx, SaleDocument& doc, int row) {
        return InterestTransparentPreInvoiceGridExit(ctx, doc, row);
    };
    // The document is const, so the prices cannot be swapped; the standard rule is told which
    // field holds the price instead.
    rules->rowComplete = [](SessionContext ctx, const SaleDocument& doc, int row) {
        PreInvoiceRowComplete(ctx, doc, row, LineField::PriceWithoutInterest);
    };
    rules->lineDeleted = [state](SessionContext ctx, SaleDocument& doc) {
        RecalculationResult result;
        result.totals = InterestTransparentPreInvoiceLineDeleted(ctx, doc, *state).totals;
        return result;
    };
    policy.rules = std::move(rules);
    return policy;
}

}  // namespace quorbit
