#pragma once

#include "platform/Database.h"
#include "sales/SaleDocument.h"
#include "sales/SaleRows.h"

#include <QList>
#include <optional>

namespace quorbit {

// Parts of a saved sale that every sales screen reads back alike. Every value is bound.

// The sale's financing breakdown (facturas_desglose); none when it has no row. Due
// dates are kept as "dd/mm/yyyy" and read as the posting reads them (ISO dates too);
// a blank or unreadable text is no date.
std::optional<FinancingBreakdown> LoadStoredFinancing(Database& db, const SaleKey& key);

// The advances applied to the sale (anticipo_aplicado), by document type and number.
QList<AppliedAdvance> LoadStoredAdvances(Database& db, const SaleKey& key);

}  // namespace quorbit
