#pragma once

#include "platform/Row.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace quorbit {

class Database;
class Prompt;
struct Session;

// The defaults of a new row in the company setup, one routine per table.
void NewCompanyDefaults(Row& row);
void NewDivisionDefaults(Row& row);
void NewLocationGroupDefaults(Row& row);
void NewLocationDefaults(Row& row);

// How the check of an RNC typed into a company or a location ended.
struct RncCheckResult {
    bool accepted = true;  // false: the focus goes back to the RNC field
    // The taxpayer registry's name for the number; it replaces the row's description.
    std::optional<QString> registeredName;
};

// The check made when the user leaves an RNC field of a row being inserted or edited:
// a blank RNC passes; without its dashes it must have 9 or 11 characters, else
// "STOP!!! Este RNC no es válido". When the taxpayer registry is available the
// registered name is returned, and a number it does not hold is let through only
// when the user answers Yes to continuing anyway. Asks nothing inside a transaction.
RncCheckResult CheckTaxpayerRnc(const Session& session, Database* registry, Prompt& prompt, const QString& rnc);

// The warehouses of a company as (code, description) choices, by description.
QList<std::pair<QString, QString>> CompanyWarehouseChoices(Database& db, const QString& company);
// The location groups of a company as (code, description) choices, by description.
QList<std::pair<QString, QString>> CompanyLocationGroupChoices(Database& db, const QString& company);

}  // namespace quorbit
