#pragma once

#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

// The reprint panel's checks of the sale it names: a sale of the current company and
// location, of the document type on screen and the number typed in the panel. A
// voided sale ('R') is never printed again from the panel.

// The last sale of the type: the next free number the window shows, minus one; none
// when that number is not above 0.
std::optional<qint64> LastSaleNumber(const QString& nextNumberText);

// Leaving the panel's number: the sale's net amount as "#,0.00". Refusals (focus):
// no type "Debe digitar un tipo de documento" (editTdo_codigo); no such sale "STOP!!!
// Factura no encontrada." and a voided one "STOP!!! Esta Factura está nula."
// (editfac_codigo2).
QString CheckReprintSale(SessionContext ctx, const QString& documentType, const QString& numberText);

// "ReImprimir": the number to print. Refusals: no type as above, no number "Debe
// digitar un número de factura." (editfac_codigo2), then those of CheckReprintSale.
qint64 CheckReprintRequest(SessionContext ctx, const QString& documentType, const QString& numberText);

}  // namespace quorbit
