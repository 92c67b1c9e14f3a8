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
    Transaction tx(ctx.db);
    const QString reference = request.invoiceNcf.trimmed().left(3);
    for (;;) {
        // A number skipped repeats the sequence's warning: it is passed on once.
        Notices taken;
        const QString ncf = AssignNextNcf(ctx, taken, request.location, request.documentType,
                                          request.receiptType.left(3), QStringLiteral("FAC"), reference);
        for (const QString& text : taken.texts())
            if (!notices.texts().contains(text))
                notices.add(text);
        // Without a number the search for a free one would never end.
        if (ncf.isEmpty())
            throw Refusal(NoReturnNcfText()).withFocus(QStringLiteral("editncf_codigo"));
        if (!NcfUsedInRncLocations(ctx, ctx.session.CurrentCompany, ncf, QStringLiteral("devoluciones_ventas"),
                                   QStringLiteral("dev_ncf"))) {
            tx.commit();
            return ncf;
        }
    }
}

}  // namespace quorbit
