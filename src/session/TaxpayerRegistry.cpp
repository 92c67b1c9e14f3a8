/*
 * Looks up a taxpayer's registered name by id, stripping dashes first because the table stores ids
 * without them. TaxpayerIdExists goes through the same lookup, so both treat dashes and a null
 * registry alike.
 */
#include "session/TaxpayerRegistry.h"

#include "platform/Database.h"

namespace quorbit {

QString TaxpayerIdWithoutDashes(const QString& id)
{
    QString plain = id;
    plain.remove(QLatin1Char('-'));
    return plain;
}

std::optional<QString> RegisteredTaxpayerName(Database* registry, const QString& id)
{
    if (registry == nullptr)
        return std::nullopt;
    const std::optional<Row> row =
        registry->row(QStringLiteral("SELECT descripcion FROM identificacion WHERE identificacion = ?"),
                      {TaxpayerIdWithoutDashes(id)});
    if (!row)
        return std::nullopt;
    return row->text(QStringLiteral("descripcion"));
}

bool TaxpayerIdExists(Database* registry, const QString& id)
{
    // The row decides: an id registered with an empty name still exists.
    return RegisteredTaxpayerName(registry, id).has_value();
}

}  // namespace quorbit
