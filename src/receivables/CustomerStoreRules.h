#pragma once

#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The cédula or RNC as the customer record keeps it: every '-' removed, blanks trimmed.
QString IdentityWithoutDashes(const QString& typed);

// The customer state letter (`clt_estado`) that a customer status gives: the status's
// `stc_condicion`. An unknown status is refused.
QString CustomerStateForStatus(SessionContext ctx, const QString& statusCode);

}  // namespace quorbit
