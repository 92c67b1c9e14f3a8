/*
 * Reads the article, stock and unit-conversion rows that the rules of a sale line work from, and
 * rounds values to the decimals a line keeps. The article lookups take the company and inventory
 * type from the session and trim the codes they are given. UnitFactor expects an article row its
 * caller has already read, and compares the line's unit with it. Nothing here writes to the
 * database or keeps state between calls.
 */
#include "sales/InvoiceLines.h"

#include <cmath>

namespace quorbit {

std::optional<Row> ArticleRow(SessionContext ctx, const QString& article)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, article.trimmed()});
}

QHash<QString, Row> ArticleRows(SessionContext ctx, const QStringList& articles)
{
    // Blank and repeated codes are dropped, so " A1", "A1" and "" ask for one article. When no
    // code is left the loop below runs no statement.
    QStringList codes;
    for (const QString& code : articles)
        if (const QString trimmed = code.trimmed(); !trimmed.isEmpty() && !codes.contains(trimmed))
            codes << trimmed;
    QHash<QString, Row> found;
    constexpr qsizetype kChunk = 500;  // well under either engine's limit of bound values
    for (qsizetype from = 0; from < codes.size(); from += kChunk) {
        const QStringList chunk = codes.mid(from, kChunk);
        // Company and type fill the first two marks, so the codes must follow them. With 1200
        // codes the chunks hold 500, 500 and 200, and a full one binds 502 values.
        QVariantList params{ctx.session.CurrentCompany, ctx.session.CurrentInventoryType};
        QStringList marks;
        for (const QString& code : chunk) {
            params << code;
            marks << QStringLiteral("?");
        }
        const QList<Row> rows = ctx.db.rows(
            QStringLiteral("SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo IN (%1)")
                .arg(marks.join(QStringLiteral(", "))),
            params);
        for (const Row& row : rows)
            found.insert(row.text(QStringLiteral("art_codigo")).trimmed(), row);
    }
    return found;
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
    // Only the row from the line's unit to the base unit counts; a row defined the other way round
    // is not inverted.
    if (!conversion)
        return std::nullopt;
    return conversion->number("unm_cantidad");
}

double TwoDecimals(double value)
{
    return Money::fromDouble(value, Rounding::RoundTo2Decimals()).toDouble();
}

double SixDecimals(double value)
{
    return std::round(value * 1e6) / 1e6;
}

}  // namespace quorbit
