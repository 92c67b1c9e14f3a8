#pragma once

#include <QString>
#include <QStringList>

namespace quorbit {

class Database;
class SqlDialect;

// What lets the e-CF monitor's searches of ecf_estados read few records:
//   - the index of the typed e-NCF: (cia_codigo, EcfComprobanteKey()), the e-NCF as
//     the searches compare it, without blanks around it and in upper case, so that a
//     typed e-NCF is found by its entry instead of by comparing every record's
//     (SQLite and PostgreSQL; SQL Server indexes columns, not expressions: none);
//   - on PostgreSQL, statistics of the expressions the searches filter by
//     (EcfStateFilterExpressions()): without them the planner takes any such
//     condition to keep one record in two hundred and sorts every record of a year
//     for a page that the walk along the list's order (ix_ecf_estados_5) fills after
//     a few hundred. PostgreSQL before 14 keeps no statistics of expressions; there
//     they are left out, a warning is logged, and the searches work as without them.
// An engine uses either only for the very expression the searches write: both come
// from the same dialect here and in the searches.
QString EcfComprobanteKey(const SqlDialect& dialect);
QString EcfComprobanteIndexName();
// The expressions of the monitor's filters other than the e-NCF: codes and flags as
// compared (upper case, no blanks around), texts as searched for a part.
QStringList EcfStateFilterExpressions(const SqlDialect& dialect);

// True when the database has the index and, on PostgreSQL, each statistics object
// (one read of the catalogue).
bool HasEcfStateSearchIndexes(Database& db);

// Creates what is missing of them, and on PostgreSQL fills new statistics (ANALYZE of
// ecf_estados). True when the index exists afterwards; a failure to create the
// index propagates with the database's text.
bool EnsureEcfStateSearchIndexes(Database& db);

}  // namespace quorbit
