/*
 * Reads stock and cost from articulos_almacen for the sale's articles, taking assembled ones apart
 * into their components. ReadPosLineStock serves a single line and throws a Refusal on a shortage,
 * while RecalculateStockAndCost goes over the whole sale, rewrites the rows' costs and collects
 * shortages and messages in a StockPass instead of throwing. Both go through PosWarehouseRow, and
 * a missing warehouse row counts as no stock and no cost. Only ReadPosLineStock divides by an
 * exchange rate.
 */
#include "pos/PosStock.h"

#include "pos/PosArticleLookup.h"
#include "platform/Errors.h"

namespace quorbit {

namespace {

const QString kStockShort = QStringLiteral("STOP!!! Cantidad mayor que la existencia.");

}  // namespace

std::optional<Row> PosWarehouseRow(SessionContext ctx, const QString& warehouse, const QString& article)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM articulos_almacen WHERE cia_codigo = ? AND alm_codigo = ? "
                                     "AND tpi_codigo = ? AND art_codigo = ?"),
                      {ctx.session.CurrentCompany, warehouse, ctx.session.CurrentInventoryType, article.trimmed()});
}

double CostByMethod(const Row& warehouseRow, const QString& costMethod)
{
    // Trimmed and upper-cased, so " p" selects the average cost just as "P" does.
    const QString method = costMethod.trimmed().toUpper();
    if (method == QLatin1String("P"))
        return warehouseRow.number("ara_costo_promedio");
    if (method == QLatin1String("U"))
        return warehouseRow.number("ara_ultimo_costo");
    if (method == QLatin1String("E"))
        return warehouseRow.number("ara_costo_estandar");
    return 0;
}

LineStock ReadPosLineStock(SessionContext ctx, const QString& warehouse, const Row& article, double quantity,
                           double exchangeRate, bool checkStock)
{
    const QString code = article.text("art_codigo");
    QList<AssemblyComponent> items;
    if (article.flag("art_ind_ensamblado")) {
        items = AssemblyComponents(ctx, code);
        if (items.isEmpty())
            throw Refusal(QStringLiteral("El Articulo no tiene componentes: '%1'").arg(code))
                .withFocus(QStringLiteral("editart_codigo"));
    } else {
        // A plain article is treated as an assembly of itself with quantity 1, so one loop serves
        // both kinds.
        items.append({code, 1, QStringLiteral("S")});
    }
    LineStock result;
    // A rate of 0 counts as 1, which keeps the division below from producing an infinite cost.
    const double rate = exchangeRate == 0 ? 1 : exchangeRate;
    for (const AssemblyComponent& item : items) {
        const auto row = PosWarehouseRow(ctx, warehouse, item.code);
        const double stock = row ? row->number("ara_existencia") : 0;
        if (row) {
            // Overwritten on each turn, so the last component with a warehouse row decides the
            // stock returned, while the cost adds up.
            result.stock = stock;
            // With a rate of 2, two units of a component costing 10 and one of a component costing
            // 4 give 10 / 2 * 2 + 4 / 2 * 1 = 12.
            result.unitCost += CostByMethod(*row, ctx.session.CostMethod) / rate * item.quantity;
        }
        if (checkStock && stock < quantity)
            throw Refusal(kStockShort).withFocus(QStringLiteral("editart_codigo"));
    }
    return result;
}

StockPass RecalculateStockAndCost(SessionContext ctx, const QString& warehouse, QList<PosLine>& lines)
{
    StockPass pass;
    // The components of every assembled article of the sale, read once.
    QHash<QString, QList<AssemblyComponent>> componentsOf;
    QHash<QString, std::optional<Row>> articles;
    // Caches absent articles too, so an unknown code is looked up once. The reference returned
    // points into the hash: use it before asking for a different code, since an insertion may move
    // the entries.
    auto articleRow = [&](const QString& code) -> const std::optional<Row>& {
        auto it = articles.find(code);
        if (it == articles.end())
            it = articles.insert(code, ArticleByCode(ctx, code));
        return *it;
    };
    // Plain and unknown articles are stored with an empty list, so the demand loop can ask for any
    // row's components without testing its kind first.
    auto components = [&](const QString& code) -> const QList<AssemblyComponent>& {
        auto it = componentsOf.find(code);
        if (it == componentsOf.end()) {
            const auto& article = articleRow(code);
            it = componentsOf.insert(code, article && article->flag("art_ind_ensamblado")
                                               ? AssemblyComponents(ctx, code)
                                               : QList<AssemblyComponent>());
        }
        return *it;
    };
    // Several rows can run short of the same article or component; the list names each code once.
    auto addShort = [&](const QString& code) {
        if (!pass.shortStockArticles.contains(code))
            pass.shortStockArticles.append(code);
    };

    for (int i = 0; i < lines.size(); ++i) {
        PosLine& line = lines[i];
        if (!line.hasArticle())
            continue;
        const QString code = line.articleCode;
        // The whole sale's demand of this article: its own rows and the rows of
        // assembled articles that hold it as a component.
        double demand = line.quantity;
        // For a row of 2 units of A, another row of 1 A and a row of 3 assemblies holding 2 A
        // each, the demand is 2 + 1 + 3 * 2 = 9. The row itself is skipped because its quantity is
        // the starting value. The assembled branch below uses this figure; the plain branch asks
        // GetCantidad.
        for (int j = 0; j < lines.size(); ++j) {
            if (j == i || !lines.at(j).hasArticle())
                continue;
            if (lines.at(j).articleCode == code)
                demand += lines.at(j).quantity;
            else
                for (const AssemblyComponent& c : components(lines.at(j).articleCode))
                    if (c.code == code)
                        demand += c.quantity * lines.at(j).quantity;
        }
        const auto& article = articleRow(code);
        // An unknown article keeps the cost and unit it had, and adds no shortage.
        if (!article)
            continue;
        if (!article->flag("art_ind_ensamblado")) {
            // An article without stock control costs 0 here and is never tested for a shortage
            // under its own code.
            if (!article->flag("art_controla_existencia")) {
                line.unitCost = 0;
            } else {
                const auto stockRow = PosWarehouseRow(ctx, warehouse, code);
                line.unitCost = stockRow ? CostByMethod(*stockRow, ctx.session.CostMethod) : 0;
                const double stock = stockRow ? stockRow->number("ara_existencia") : 0;
                if (GetCantidad(lines, code) > stock)
                    addShort(code);
            }
        } else {
            // Reset before the components are added up, otherwise each recalculation would pile
            // its cost on the previous one.
            line.unitCost = 0;
            for (const AssemblyComponent& c : components(code)) {
                // Components not marked 'S' are left out of both the shortage test and the cost.
                if (c.controlsStock.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) != 0)
                    continue;
                const auto stockRow = PosWarehouseRow(ctx, warehouse, c.code);
                const double stock = stockRow ? stockRow->number("ara_existencia") : 0;
                // With a demand of 3 assemblies and 2 units of the component in each, 6 are
                // needed, so a stock of 5 reports the component's code rather than the assembled
                // article's.
                if (stock < c.quantity * demand)
                    addShort(c.code);
                line.unitCost += c.quantity * (stockRow ? stockRow->number("ara_costo_promedio") : 0);
            }
        }
        // A blank unit or the article's own base unit leaves the cost unchanged.
        double factor = 1;
        const QString baseUnit = article->text("unm_codigo");
        if (!line.unit.trimmed().isEmpty() && line.unit != baseUnit) {
            const auto conversion = ctx.db.row(
                QStringLiteral("SELECT unm_cantidad FROM unidades_medidas_conversion "
                               "WHERE unm_codigo = ? AND unm_codigo_base = ?"),
                {line.unit, baseUnit});
            // Without a conversion the factor is 0, so the row's cost becomes 0. Clearing the unit
            // makes the next pass treat the row as being in the base unit, with factor 1.
            if (!conversion) {
                pass.messages.append(QStringLiteral("No ha definido las conversiones de unidades de medidas.!"));
                line.unit.clear();
            }
            factor = conversion ? conversion->number("unm_cantidad") : 0;
        }
        // The cost so far is per base unit: at 5 each, a unit worth 12 base units costs 60.
        line.unitCost *= factor;
    }
    return pass;
}

}  // namespace quorbit
