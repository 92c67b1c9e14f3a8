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

const QString kBelowMinimumMargin = QStringLiteral("Precio de venta no válido. Verifique margen mínimo.");

// The pre-invoice's cell rules read and write the line's `price`; on this grid the
// price typed is the price without interest. While one of those rules runs, the
// price without interest stands in that place; the price with interest comes back
// afterwards, also when the rule refuses.
class PriceWithoutInterestShown {
public:
    PriceWithoutInterestShown(SaleDocument& doc, int row) : m_doc(doc), m_row(row)
    {
        SaleLine& line = GridLine(doc, row);
        m_withInterest = line.price;
        line.price = line.priceWithoutInterest;
    }
    ~PriceWithoutInterestShown()
    {
        SaleLine& line = m_doc.lines[m_row];
        line.priceWithoutInterest = line.price;
        line.price = m_withInterest;
    }
    PriceWithoutInterestShown(const PriceWithoutInterestShown&) = delete;
    PriceWithoutInterestShown& operator=(const PriceWithoutInterestShown&) = delete;

private:
    SaleDocument& m_doc;
    int m_row;
    double m_withInterest = 0;
};

// The price checks on the price without interest, whose refusal sends the cursor to it.
void CheckPriceWithoutInterest(SaleDocument& doc, int row, const Row& article, double markupPercent)
{
    PriceWithoutInterestShown shown(doc, row);
    try {
        CheckPreInvoicePrice(doc.lines[row], article, article.number("art_margen_minimo_venta"), kBelowMinimumMargin,
                             markupPercent, false);
    } catch (Refusal& refusal) {
        throw refusal.withFocus(LineFieldFocus(LineField::PriceWithoutInterest));
    }
}

}  // namespace

const ItemGridLayout& InterestTransparentPreInvoiceItemGridLayout()
{
    static const ItemGridLayout layout = [] {
        ItemGridColumn price = FigureColumn(ShownColumn(LineField::PriceWithoutInterest, QStringLiteral("Precio"), 70),
                                            WidestAmountFigure());
        price.price = PriceRule::Checked;
        // The unit is changed through the lookup only.
        const ItemGridColumn unit = WrittenColumn(LineField::Unit, QStringLiteral("UNM"), 39);
        // "RETIRO" takes no editor: a double click marks it.
        ItemGridColumn deliveredLater = ShownColumn(LineField::DeliveredLater, QStringLiteral("RETIRO"), 58);
        deliveredLater.readOnly = true;
        return ItemGridLayout({
            ShownColumn(LineField::Article, QStringLiteral("Código"), 80),
            ShownColumn(LineField::Description, QStringLiteral("Descripción del Artículo"), 220),
            unit,
            FigureColumn(ShownColumn(LineField::Quantity, QStringLiteral("Cant."), 60), WidestQuantityFigure()),
            price,
            FigureColumn(ShownColumn(LineField::Discount, QStringLiteral("%Descto"), 50), WidestPercentFigure()),
            FigureColumn(WrittenColumn(LineField::Itbis, QStringLiteral("ITBIS"), 60), WidestAmountFigure()),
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
            HiddenColumn(LineField::Price),
            HiddenColumn(LineField::InitialShare),
            HiddenColumn(LineField::Reference),
        });
    }();
    return layout;
}

void PricePreInvoiceLinesWithInterest(SaleDocument& doc, InterestTransparentPreInvoiceGridState& state)
{
    const InterestTerms terms = state.terms();
    PriceLinesWithInterest(terms, doc.lines);
    state.pricedTerms = terms;
}

void InterestTransparentPreInvoicePriceLeave(SessionContext ctx, SaleDocument& doc,
                                             InterestTransparentPreInvoiceGridState& state, int row)
{
    SaleLine& line = GridLine(doc, row);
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
    line.unitCost = TwoDecimals(line.baseUnitCost * UnitFactor(ctx, line, *article).value_or(1));
    line.priceWithoutInterest = TwoDecimals(line.priceWithoutInterest);
    CheckPriceWithoutInterest(doc, row, *article, article->number("art_markup_costo"));

    PricePreInvoiceLinesWithInterest(doc, state);
    // A change of currency converts the price as typed, without interest.
    doc.lines[row].enteredPrice = doc.lines[row].priceWithoutInterest;
}

std::optional<GridExitStop> InterestTransparentPreInvoiceGridExit(SessionContext ctx, SaleDocument& doc, int row)
{
    if (row >= 0 && row < doc.lines.size() && doc.lines.at(row).hasArticle()) {
        const auto article = ArticleRow(ctx, doc.lines.at(row).art_codigo);
        if (!article)
            return GridExitStop{QStringLiteral("Articulo no encontrado."), row, std::nullopt};
        // Here the minimum has no cost markup.
        try {
            CheckPriceWithoutInterest(doc, row, *article, 0);
        } catch (const Refusal& refusal) {
            return GridExitStop{refusal.text(), row, LineField::PriceWithoutInterest};
        }
    }
    for (int r = 0; r < doc.lines.size(); ++r) {
        const SaleLine& line = doc.lines.at(r);
        if (line.hasArticle() && (line.quantity <= 0 || line.priceWithoutInterest <= 0))
            return GridExitStop{QStringLiteral("STOP!!! Hay cantidades o precios en cero(0). Por favor, verifique y "
                                               "trate nuevamente."),
                                r, std::nullopt};
    }
    return std::nullopt;
}

PreInvoiceRecalculation InterestTransparentPreInvoiceLineDeleted(SessionContext ctx, SaleDocument& doc,
                                                                 InterestTransparentPreInvoiceGridState& state)
{
    PriceLinesWithInterest(state.pricedTerms.value_or(state.terms()), doc.lines);
    return recalcular(ctx, doc, state, false);
}

PreInvoiceRecalculation InterestTransparentPreInvoiceCurrencyChanged(SessionContext ctx, SaleDocument& doc,
                                                                     InterestTransparentPreInvoiceGridState& state,
                                                                     PreInvoicePriceCurrency& priceCurrency)
{
    priceCurrency.noteCurrencyExit(doc.mon_codigo);
    ConvertPreInvoicePrices(ctx, doc, priceCurrency, &SaleLine::priceWithoutInterest);
    PriceLinesWithInterest(state.pricedTerms.value_or(state.terms()), doc.lines);
    return recalcular(ctx, doc, state, false);
}

PreInvoiceRecalculation PrepareInterestTransparentPreInvoiceSave(SessionContext ctx, SaleDocument& doc,
                                                                 InterestTransparentPreInvoiceGridState& state)
{
    if (!state.pricedTerms || *state.pricedTerms != state.terms())
        PricePreInvoiceLinesWithInterest(doc, state);
    PreInvoiceRecalculation result = recalcular(ctx, doc, state, false);
    // The plan stores the terms the lines were priced with, also when "Desglose" was
    // never opened: a load gives them back to the header's block.
    if (state.instalments > 0) {
        FinancingBreakdown& plan = doc.financing;
        if (plan.initialPayment.isZero() && plan.initialTopUp.isZero() && plan.unpaidInitial.isZero())
            plan.initialPayment = Money::fromDouble(state.initialAmount, Rounding::RoundTo2Decimals());
        plan.instalments = int(state.instalments);
        const double balanceFactor = state.externalCodes ? 1 + state.interestPercent / 100 * state.instalments : 1;
        GetTotalDesglose(plan, result.totals.net, balanceFactor);
    }
    return result;
}

ItemGridPolicy InterestTransparentPreInvoiceItemGridPolicy(
    std::shared_ptr<InterestTransparentPreInvoiceGridState> state, PriceEntryCheck priceCheck)
{
    if (!state)
        throw std::invalid_argument("an interest-transparent pre-invoice grid needs its window's state");
    ItemGridPolicy policy = PreInvoiceItemGridPolicy(state, priceCheck);
    auto rules = std::make_shared<ItemGridRuleSet>(*policy.rules);
    rules->leaveCell = [state, priceCheck](SessionContext ctx, SaleDocument& doc, int row, LineField field,
                                           const CellLeaveEntry& entry) {
        CellLeaveOutcome outcome;
        switch (field) {
        case LineField::Article: {
            if (!GridLine(doc, row).hasArticle()) {
                GridLine(doc, row).taxable = true;
                break;
            }
            if (doc.cpa_codigo.trimmed().isEmpty())
                throw Refusal(QStringLiteral("Antes debe especificar una condicion de pago."))
                    .withFocus(QStringLiteral("editCpa_Codigo"));
            std::optional<Row> article;
            {
                PriceWithoutInterestShown shown(doc, row);
                article = PreInvoiceArticleLeave(ctx, doc, *state, row, entry);
            }
            if (article)
                ShowArticleValues(outcome, doc, row, *article);
            break;
        }
        case LineField::Unit: {
            PriceWithoutInterestShown shown(doc, row);
            PreInvoiceUnitLeave(ctx, doc, row, entry.unitBeforeEdit);
            return outcome;
        }
        case LineField::Quantity: {
            PriceWithoutInterestShown shown(doc, row);
            outcome.cursorTo = PreInvoiceQuantityLeave(ctx, doc, *state, row);
            break;
        }
        case LineField::PriceWithoutInterest:
            if (priceCheck.cellLeft)
                priceCheck.cellLeft(ctx, doc, row);
            InterestTransparentPreInvoicePriceLeave(ctx, doc, *state, row);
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
    rules->nextCell = [](SessionContext ctx, SaleDocument& doc, const ItemGridLayout& layout, int row, int column) {
        if (row < 0 || row >= doc.lines.size())
            return PreInvoiceNextCell(ctx, doc, layout, row, column);
        PriceWithoutInterestShown shown(doc, row);
        return PreInvoiceNextCell(ctx, doc, layout, row, column);
    };
    rules->exitGrid = [](SessionContext ctx, SaleDocument& doc, int row) {
        return InterestTransparentPreInvoiceGridExit(ctx, doc, row);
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
