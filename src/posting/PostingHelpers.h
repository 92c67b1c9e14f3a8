#pragma once

#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/CurrencyConversion.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

// Small steps that every posting routine (invoices, sales returns, pre-invoices)
// takes the same way.

namespace quorbit {

// Base units of the article in one unit of the line: 1 when the line's unit is
// blank or is the article's own unit; otherwise the conversion from the line's unit
// to exactly that base unit (unidades_medidas_conversion). A unit without that
// conversion throws Refusal "No ha definido las conversiones de unidades de medidas.".
double UnitConversionFactor(SessionContext ctx, const QString& lineUnit, const QString& articleUnit);
double UnitConversionFactor(Database& db, const QString& lineUnit, const QString& articleUnit);
// The same factor, nothing when the conversion is missing (a stored line read for
// what it holds, which must not stop a posting).
std::optional<double> FindUnitConversionFactor(Database& db, const QString& lineUnit, const QString& articleUnit);

// Updates the row with the key, or inserts it with the key and the values when
// there is none.
void UpsertRow(Database& db, const QString& table, const Row& key, const Row& values);

// The costs of a saved document, kept in its own currency, as the stock counts them:
// in the company's currency, at the document's rate (SavedDocumentRate). A document
// in the company's currency keeps them as they are.
class CostsInCompanyCurrency {
public:
    CostsInCompanyCurrency(SessionContext ctx, const QString& currency, double rate, QDate date);
    bool foreign() const { return m_foreign; }
    // A cost amount, to the cent.
    Money amount(Money cost) const;
    // A unit cost of the column of the row (kept to 1/10000, ties to even).
    Money unitCost(const Row& row, const QString& column) const;

private:
    bool m_foreign = false;
    DocumentRate m_rate;
};

// The lines of a saved invoice (facturas_detalle) or sales return
// (devoluciones_ventas_detalle) in another currency, each converted at the document's
// `rate` as its e-CF and its 607 row take it (ConvertDocumentLine), added up: what its
// journal books as its revenue, discount and ITBIS.
LinesInCompanyCurrency InvoiceLinesInCompanyCurrency(Database& db, const QString& company, const QString& location,
                                                     const QString& documentType, qint64 number,
                                                     const DocumentRate& rate);
LinesInCompanyCurrency ReturnLinesInCompanyCurrency(Database& db, const QString& company, const QString& location,
                                                    const QString& documentType, qint64 number,
                                                    const DocumentRate& rate);

}  // namespace quorbit
