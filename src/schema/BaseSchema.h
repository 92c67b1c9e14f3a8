#pragma once

#include "platform/TableDef.h"

#include <vector>

namespace quorbit {

class Database;

// Every table and view the program reads or writes, with primary keys on the
// document keys and the indexes of the lookups.
const std::vector<TableDef>& BaseTables();
// The base tables by name, for writing rows from their definitions
// (db.insert(BaseTable("facturas"), row)); an unknown name throws DatabaseError.
const TableCatalog& BaseCatalog();
const TableDef& BaseTable(const QString& name);
const std::vector<ViewDef>& BaseViews();
// The views as the engine of the dialect spells them.
std::vector<ViewDef> BaseViews(const SqlDialect& dialect);

// The width of a text column of the base schema (what an edit of it may hold); 0 for
// a column that is not text or not known.
int ColumnWidth(const QString& table, const QString& column);

// Creates what is missing of the base schema, the articles' trigram index among it
// (EnsureArticleTrigramIndex) and the e-CF monitor's (EnsureEcfStateSearchIndexes);
// safe to run on a database that has it.
void CreateBaseSchema(Database& db);

}  // namespace quorbit
