#include "sales/InvoiceLines.h"

namespace quorbit {

namespace {

const struct {
    GridColumn column;
    const char* field;
} kGridColumnFields[] = {
    {GridColumn::Warehouse, "alm_codigo"},
    {GridColumn::Article, "art_codigo"},
    {GridColumn::Unit, "unm_codigo"},
    {GridColumn::Quantity, "dfa_cantidad"},
    {GridColumn::Price, "dfa_precio"},
    {GridColumn::Discount, "dfa_pdescuento"},
};

}  // namespace

QString GridColumnFocus(GridColumn column)
{
    for (const auto& c : kGridColumnFields) {
        if (c.column == column)
            return QString::fromLatin1(c.field);
    }
    return QString();
}

std::optional<GridColumn> GridColumnOfFocus(const QString& focus)
{
    for (const auto& c : kGridColumnFields) {
        if (focus == QLatin1String(c.field))
            return c.column;
    }
    return std::nullopt;
}

std::optional<Row> ArticleRow(SessionContext ctx, const QString& article)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, article.trimmed()});
}

std::optional<Row> WarehouseArticleRow(SessionContext ctx, const QString& warehouse, const QString& article)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM articulos_almacen WHERE cia_codigo = ? AND alm_codigo = ? "
                                     "AND tpi_codigo = ? AND art_codigo = ?"),
                      {ctx.session.CurrentCompany, warehouse.trimmed(), ctx.session.CurrentInventoryType,
                       article.trimmed()});
}

std::optional<double> UnitFactor(SessionContext ctx, const SaleLine& line, const Row& article)
{
    const QString unit = line.unm_codigo.trimmed();
    const QString base = article.text("unm_codigo").trimmed();
    if (unit.isEmpty() || unit == base)
        return 1.0;
    const auto conversion = ctx.db.row(QStringLiteral("SELECT unm_cantidad FROM unidades_medidas_conversion "
                                                      "WHERE unm_codigo = ? AND unm_codigo_base = ?"),
                                       {unit, base});
    if (!conversion)
        return std::nullopt;
    return conversion->number("unm_cantidad");
}

double TwoDecimals(double value)
{
    return Money::fromDouble(value, Rounding::RoundTo2Decimals()).toDouble();
}

}  // namespace quorbit
