/*
 * Takes a return's fiscal number by describing its sequence and the column where used numbers
 * stand, then leaving the search to TakeFiscalNumber and committing only when a number came back.
 */
#include "returns/ReturnNcf.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "session/FiscalNumbering.h"
#include "session/Session.h"

namespace quorbit {

QString NoReturnNcfText()
{
    return QStringLiteral("STOP!!! No se pudo asignar el eNCF: la localidad o el tipo de documento no tiene secuencia "
                          "de comprobantes fiscales.");
}

QString TakeNewReturnNcf(SessionContext ctx, Notices& notices, const ReturnNcfRequest& request)
{
    FiscalNumberRequest take;
    // Only the three leading characters select the sequence: an invoice number " E310000000001" is
    // trimmed, then cut to "E31".
    take.documentTypeSequence = FiscalNumberRequest::DocumentTypeSequence{
        request.location, request.documentType, request.receiptType.left(3), QStringLiteral("FAC"),
        request.invoiceNcf.trimmed().left(3)};
    take.usedTable = QStringLiteral("devoluciones_ventas");
    take.usedColumn = QStringLiteral("dev_ncf");
    // A refusal leaves nothing written, also when the transaction is this one's own.
    Transaction tx(ctx.db);
    const QString ncf = TakeFiscalNumber(ctx, take, &notices).ncf;
    // Throwing before the commit keeps a document without a number from leaving sequence changes
    // behind.
    if (ncf.isEmpty())
        throw Refusal(NoReturnNcfText()).withFocus(QStringLiteral("editncf_codigo"));
    tx.commit();
    return ncf;
}

}  // namespace quorbit
