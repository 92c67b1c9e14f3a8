/*
 * Hands CreateMissingTables the table and view lists, each a static built on first use and
 * returned by reference.
 */
#include "session/BaseSchema.h"

#include "platform/Database.h"

namespace quorbit {

const std::vector<TableDef>& BaseTables()
{
    static const std::vector<TableDef> tables;
    return tables;
}

const std::vector<ViewDef>& BaseViews()
{
    static const std::vector<ViewDef> views;
    return views;
}

void CreateBaseSchema(Database& db)
{
    CreateMissingTables(db, BaseTables(), BaseViews());
}

}  // namespace quorbit
