#pragma once

#include "platform/Database.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>

// Small steps that every posting routine (invoices, sales returns, pre-invoices)
// takes the same way.

namespace quorbit {

// Base units of the article in one unit of the line: 1 when the line's unit is
// blank or is the article's own unit; otherwise the conversion from the line's unit
// to exactly that base unit (unidades_medidas_conversion). A unit without that
// conversion throws Refusal "No ha definido las conversiones de unidades de medidas.".
double UnitConversionFactor(SessionContext ctx, const QString& lineUnit, const QString& articleUnit);

// Updates the row with the key, or inserts it with the key and the values when
// there is none.
void UpsertRow(Database& db, const QString& table, const Row& key, const Row& values);

}  // namespace quorbit
