#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>
#include <QStringList>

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

// The customer columns that a change request and a credit application carry as a copy
// of the customer, in the order they are copied (lower case).
const QStringList& CustomerCopyColumns();

// The value a copy's column takes from the customer's: amounts and counts as numbers
// (blank as 0), dates as dates (blank stays blank), the rest as text.
QVariant CustomerCopyValue(const ColumnDef& column, const QVariant& value);

// Copies the customer `customerCode` of the current company into `target`, a row of
// `table` (every copied column but those in `keep`), over whatever it held. Refused
// (focus "DBEdit19") when the company has no such customer.
void CopyCustomerColumns(SessionContext ctx, const TableDef& table, const QString& customerCode, Row& target,
                         const QStringList& keep = {});

}  // namespace quorbit
