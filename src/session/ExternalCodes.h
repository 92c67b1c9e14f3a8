#pragma once

#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The location's external company and location codes into the session: the codes
// under which the location's stock and postings are known to the outside system,
// the current company and location when none are set.
void LoadExternalCodes(SessionContext ctx, const QString& location);

}  // namespace quorbit
