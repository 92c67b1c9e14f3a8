#pragma once

#include <QString>
#include <optional>

namespace quorbit {

class Database;

// The taxpayer registry: table identificacion (identificacion: RNC or cédula
// without dashes; descripcion: the registered name), in the business database or
// in a registry database of its own (the data module's registry()).

// The id as the registry keeps it: every '-' removed.
QString TaxpayerIdWithoutDashes(const QString& id);

// The registered name of the RNC or cédula (dashes ignored); no value when the id is
// not registered, or when there is no registry (nullptr). Database errors propagate.
std::optional<QString> RegisteredTaxpayerName(Database* registry, const QString& id);

// True when the registry holds the RNC or cédula (dashes ignored); false without a
// registry.
bool TaxpayerIdExists(Database* registry, const QString& id);

}  // namespace quorbit
