/*
 * Opens the documents frame for the customer shown, once the record is saved and present.
 */
#include "receivables/ui/CustomerDocuments.h"

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "session/ui/Tframedocumentos.h"

namespace quorbit {

void ShowCustomerDocuments(Tframedocumentos& frame, QWidget* host, const DataSet& record, const QString& company,
                           const QString& type, const QString& number)
{
    if (record.isEditing())
        throw Refusal(QStringLiteral("STOP!!! Antes de continuar, debe grabar los datos de este cliente."));
    if (record.isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe elegir un cliente."));
    // The keys are set before OpenDocumento, which takes no arguments.
    frame.aCompania = company;
    frame.aLocalidad = company;
    frame.aTipo = type;
    frame.aNumero = number;
    frame.OpenDocumento();
    // The size is copied once here; this routine doesn't follow a later resize of the host.
    frame.setGeometry(host->rect());
    frame.raise();
    frame.show();
}

}  // namespace quorbit
