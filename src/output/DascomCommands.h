#pragma once

#include "platform/Money.h"

#include <QString>

namespace quorbit {

// The DASCOM item command of the invoice's receipt and of the returns' credit note:
// '"', the price and the quantity in hundredths padded with zeros to 10 and 8 digits,
// then the article, its unit and its description, separated by '|'. An amount that
// does not fit its digits throws UserError (cutting it would print another amount).
QString DascomItemCommand(const Money& price, double quantity, const QString& article, const QString& unit,
                          const QString& description);

}  // namespace quorbit
