/*
 * Stops a sale whose electronic receipt type has no e-CF writer, by throwing a Refusal.
 */
#include "sales/SaleEcfType.h"

#include "ecf/InvoiceEcfFiller.h"
#include "platform/Errors.h"

namespace quorbit {

void RefuseEcfTypeNotIssued(const QString& receiptType, const QString& focus)
{
    const QString type = receiptType.trimmed().toUpper();
    if (!type.startsWith(QLatin1Char('E')))
        return;
    bool number = false;
    // "E31" gives 31; a bare "E" or "EXX" gives no number and is refused like an unsupported type.
    const int ecfType = type.mid(1, 2).toInt(&number);
    if (number && InvoiceEcfFillerWritesType(ecfType))
        return;
    throw Refusal(QStringLiteral("STOP!!! El programa no emite comprobantes fiscales electrónicos del tipo ") + type +
                  QLatin1Char('.'))
        .withFocus(focus);
}

}  // namespace quorbit
