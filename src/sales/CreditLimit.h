#pragma once

#include "platform/Money.h"
#include "posting/CustomerBalance.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// A credit sale of `amount` may not take the customer's open balance above `limit`
// (clt_limite_credito; 0 or less: no limit): refused with "Limite de Credito
// Excedido." and the cursor on `focus`. Reaching the limit exactly is allowed. The
// amount is in the sale's `currency` at its `rate` on `date` (mon_codigo, mon_tasa)
// and counts in the company's currency, as the limit and the open balance do. The
// caller decides whether the sale is on credit; a cash sale has no limit.
void CheckCreditLimit(SessionContext ctx, const QString& customer, const Money& limit, const Money& amount,
                      const QString& currency, double rate, QDate date,
                      const QString& focus = QStringLiteral("editclt_codigo"));

}  // namespace quorbit
