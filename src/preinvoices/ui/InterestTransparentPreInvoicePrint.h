#pragma once

#include <QString>

class QWidget;

namespace quorbit {

class Tfdatamodulo;

// "Prefactura (F4)" of the interest-transparent pre-invoice: the saved document of
// `type` and `number`, its prices (with interest) printed when `printPrices`.
void PrintInterestTransparentPreInvoice(Tfdatamodulo& dm, const QString& type, qint64 number, bool printPrices,
                                        QWidget* parent);

}  // namespace quorbit
