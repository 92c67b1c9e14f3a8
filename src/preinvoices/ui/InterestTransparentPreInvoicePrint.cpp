#include "preinvoices/ui/InterestTransparentPreInvoicePrint.h"

#include "platform/Prompt.h"
#include "session/DataModule.h"

namespace quorbit {

void PrintInterestTransparentPreInvoice(Tfdatamodulo& dm, const QString& type, qint64 number, bool printPrices,
                                        QWidget* parent)
{
    Q_UNUSED(type);
    Q_UNUSED(number);
    Q_UNUSED(printPrices);
    Q_UNUSED(parent);
    // The pre-invoice's print entry comes with the pre-invoice's layouts.
    dm.prompt().info(QString::fromUtf8("Opción no disponible."));
}

}  // namespace quorbit
