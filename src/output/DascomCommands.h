#pragma once

#include "platform/Money.h"

#include <QString>

namespace quorbit {

// A text field of a DASCOM command: printable text only (PrintableText: no ESC, CR,
// LF, TAB or other control character reaches the printer), and a '|', which
// separates the item command's fields, becomes a space.
QString DascomField(const QString& text);

// The DASCOM item command of the invoice's receipt and of the returns' credit note:
// '"', the price and the quantity in hundredths padded with zeros to 10 and 8 digits,
// then the article, its unit and its description (each a DascomField), separated by
// '|'. An amount that does not fit its digits throws UserError (cutting it would
// print another amount).
QString DascomItemCommand(const Money& price, double quantity, const QString& article, const QString& unit,
                          const QString& description);

// Whether a receipt goes out on the DASCOM printer as a tax-credit receipt: only an
// NCF of the B01 series does (its "B01" wherever it starts, or its first three
// characters); an e-NCF, E31 included, goes out as a consumer one. The invoice's
// receipt and its credit note follow the same rule, so both go out as the same kind.
bool DascomTaxCreditSeries(const QString& ncf);

}  // namespace quorbit
