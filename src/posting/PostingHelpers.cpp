/*
 * Gives posting routines the factor between two units, an update-or-insert of one row, and amounts
 * turned into the company's currency. The throwing unit lookups rest on the one that may return
 * nothing, so the rule for blank and equal units stands in one place. The cost converter settles
 * its rate once, when it is built, and reuses it for that document's costs. The two line readers
 * differ in their query and share one loop that converts line by line.
 */
#include "posting/PostingHelpers.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"

namespace quorbit {

double UnitConversionFactor(SessionContext ctx, const QString& lineUnit, const QString& articleUnit)
{
    return UnitConversionFactor(ctx.db, lineUnit, articleUnit);
}

double UnitConversionFactor(Database& db, const QString& lineUnit, const QString& articleUnit)
{
    const std::optional<double> factor = FindUnitConversionFactor(db, lineUnit, articleUnit);
    if (!factor)
        throw Refusal(QStringLiteral("No ha definido las conversiones de unidades de medidas."));
    return *factor;
}

std::optional<double> FindUnitConversionFactor(Database& db, const QString& lineUnit, const QString& articleUnit)
{
    // The blank test ignores spaces but the comparison is exact: a code that differs from the
    // article's by one space goes on to the table.
    if (lineUnit.trimmed().isEmpty() || lineUnit == articleUnit)
        return 1;
    // Only the row from the line's unit to the article's is read, not the reverse one. With
    // unm_cantidad 12, a line of 3 counts as 36 base units.
    const auto conversion = db.row(
        QStringLiteral("SELECT unm_cantidad FROM unidades_medidas_conversion WHERE unm_codigo = ? AND unm_codigo_base = ?"),
        {lineUnit, articleUnit});
    if (!conversion)
        return std::nullopt;
    return conversion->number(QStringLiteral("unm_cantidad"));
}

void UpsertRow(Database& db, const QString& table, const Row& key, const Row& values)
{
    // The count of updated rows decides whether to insert. On an existing row, columns that are
    // not among the values keep their content.
    if (db.update(BaseTable(table), key, values) > 0)
        return;
    Row row = values;
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        row.insert(it.key(), it.value());
    db.insert(BaseTable(table), row);
}

CostsInCompanyCurrency::CostsInCompanyCurrency(SessionContext ctx, const QString& currency, double rate, QDate date)
    : m_foreign(IsForeignCurrency(currency, ctx.session.CompanyCurrency))
{
    // In the company's own currency no rate is looked up; m_rate keeps its default, and the
    // methods below do not read it.
    if (m_foreign)
        m_rate = SavedDocumentRate(ctx.db, currency, ctx.session.CompanyCurrency, rate, date);
}

Money CostsInCompanyCurrency::amount(Money cost) const
{
    return m_foreign ? InCompanyCurrency(cost, m_rate) : cost;
}

Money CostsInCompanyCurrency::unitCost(const Row& row, const QString& column) const
{
    // The column is read as a double and converted before it becomes Money, so the rounding comes
    // once, after the conversion.
    return m_foreign ? Money::fromDouble(InCompanyCurrency(row.number(column), m_rate), Rounding::TiesToEven())
                     : row.money(column);
}

namespace {

LinesInCompanyCurrency LinesInCompanyCurrencyOf(Database& db, const QString& sql, const QVariantList& key,
                                                const DocumentRate& rate)
{
    LinesInCompanyCurrency sums;
    // The query must name its columns subtotal, descuento, impuesto and porciento, whatever the
    // table calls them. Without lines the sums stay as they start.
    for (const Row& line : db.rows(sql, key))
        sums.add(ConvertDocumentLine(line.money(QStringLiteral("subtotal")), line.money(QStringLiteral("descuento")),
                                     line.money(QStringLiteral("impuesto")), line.number(QStringLiteral("porciento")),
                                     rate));
    return sums;
}

}  // namespace

LinesInCompanyCurrency InvoiceLinesInCompanyCurrency(Database& db, const QString& company, const QString& location,
                                                     const QString& documentType, qint64 number,
                                                     const DocumentRate& rate)
{
    return LinesInCompanyCurrencyOf(
        db,
        QStringLiteral("SELECT dfa_subtotal AS subtotal, dfa_descuento AS descuento, dfa_impuesto AS impuesto, "
                       "dfa_porciento_itbis AS porciento FROM facturas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        {company, location, documentType, number}, rate);
}

LinesInCompanyCurrency ReturnLinesInCompanyCurrency(Database& db, const QString& company, const QString& location,
                                                    const QString& documentType, qint64 number,
                                                    const DocumentRate& rate)
{
    return LinesInCompanyCurrencyOf(
        db,
        QStringLiteral("SELECT dde_subtotal AS subtotal, dde_descuento AS descuento, dde_impuesto AS impuesto, "
                       "dde_porciento_itbis AS porciento FROM devoluciones_ventas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
        {company, location, documentType, number}, rate);
}

}  // namespace quorbit
