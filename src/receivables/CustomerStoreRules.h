#pragma once

#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// What every store of a customer does with the identity numbers and the state: the
// customer window's save and the approval of a data change request both use these.

// A cédula or RNC as the customer's columns keep it: every '-' removed, blanks at
// either end trimmed.
QString IdentityWithoutDashes(const QString& typed);

// The state letter (clt_estado) that the customer status gives: its stc_condicion at
// the current company. An unknown status refuses with "Status de Cliente no
// encontrado. favor verifique." (focus DBEdit35): a customer stored with a status
// that does not exist would carry no state, and a blocking status would never block.
// Shows nothing, so it may run inside a transaction.
QString CustomerStateForStatus(SessionContext ctx, const QString& statusCode);

}  // namespace quorbit
