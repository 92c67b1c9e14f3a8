#pragma once

#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"

namespace quorbit::bench {

// Opens the benchmark's database and gives it the base schema, the sample company
// and a second location "02" of the sample's division, for the lists that cover
// every location or only the current one.
inline void OpenSampleWithSecondLocation(Database& db, const ConnectionSettings& settings)
{
    db.open(settings);
    CreateBaseSchema(db);
    CreateSampleData(db, {});
    db.insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "02"}, {"div_codigo", "01"},
                                            {"loc_descripcion", "SUCURSAL DE EJEMPLO"}, {"loc_estado", "A"}});
}

}  // namespace quorbit::bench
