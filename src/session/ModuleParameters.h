#pragma once

#include "session/SessionContext.h"

#include "platform/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace quorbit {


// Parameter table of a module code ("FAC" -> parametros_fac, "CAJ" -> parametro_caja);
// the code is compared exactly, in upper case. Empty for an unknown code.
QString ModuleParameterTable(const QString& moduleCode);

// The current company's row of the module's parameter table; no value when the
// company has none. An unknown module code throws DatabaseError.
std::optional<Row> OpenModuleParameters(SessionContext ctx, const QString& moduleCode);

// Required-field checks configured in campo_requerido (proceso, nombre_tabla,
// alias_tabla, nombre_campo). Both give the refusal text, empty when nothing is
// missing; callers put "STOP!!! " before a non-empty text. Table and column names
// read from campo_requerido are checked against the database's catalogue before
// they are used, and a name that is not there throws DatabaseError.

// The record being edited (column name -> value).
QString ListMissingRequiredFields(SessionContext ctx, const QString& process, const Row& record);

// Equality conditions on the stored rows, column -> value (for example
// {"clt_codigo", code}); each column must exist in the required table.
using RequiredFieldConditions = QList<QPair<QString, QVariant>>;

// The stored rows of the current company, restricted by the conditions.
QString CheckRequiredFields(SessionContext ctx, const QString& process,
                            const RequiredFieldConditions& conditions = {});

}  // namespace quorbit
