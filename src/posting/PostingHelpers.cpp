#include "posting/PostingHelpers.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"

namespace quorbit {

double UnitConversionFactor(SessionContext ctx, const QString& lineUnit, const QString& articleUnit)
{
    if (lineUnit.trimmed().isEmpty() || lineUnit == articleUnit)
        return 1;
    const auto conversion = ctx.db.row(
        QStringLiteral("SELECT unm_cantidad FROM unidades_medidas_conversion WHERE unm_codigo = ? AND unm_codigo_base = ?"),
        {lineUnit, articleUnit});
    if (!conversion)
        throw Refusal(QStringLiteral("No ha definido las conversiones de unidades de medidas."));
    return conversion->number(QStringLiteral("unm_cantidad"));
}

void UpsertRow(Database& db, const QString& table, const Row& key, const Row& values)
{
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
    if (m_foreign)
        m_rate = SavedDocumentRate(ctx.db, currency, ctx.session.CompanyCurrency, rate, date);
}

Money CostsInCompanyCurrency::amount(Money cost) const
{
    return m_foreign ? InCompanyCurrency(cost, m_rate) : cost;
}

Money CostsInCompanyCurrency::unitCost(const Row& row, const QString& column) const
{
    return m_foreign ? Money::fromDouble(InCompanyCurrency(row.number(column), m_rate), Rounding::TiesToEven())
                     : row.money(column);
}

}  // namespace quorbit
