#include "output/ReprintAuthorisation.h"

#include "platform/Database.h"

namespace quorbit {

bool GetSolicitudPendiente(SessionContext ctx, const QString& documentType, qint64 number)
{
    const Session& s = ctx.session;
    return ctx.db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM autorizacion_reimpresion WHERE cia_codigo = ? AND loc_codigo = ? "
                               "AND tdo_codigo = ? AND numero_transaccion = ? AND solicitado_por = ? AND "
                               "indicador_impresa = 'N' AND COALESCE(indicador_autorizada, '') <> 'N'"),
                {s.CurrentCompany, s.CurrentLocation, documentType, number, s.CurrentUser})
        .toInt() > 0;
}

void UpdateAutorizacionReImpresion(SessionContext ctx, const QString& documentType, qint64 number)
{
    const Session& s = ctx.session;
    Transaction tx(ctx.db);
    ctx.db.execute(QStringLiteral("UPDATE autorizacion_reimpresion SET indicador_impresa = 'S' WHERE cia_codigo = ? "
                                  "AND loc_codigo = ? AND tdo_codigo = ? AND numero_transaccion = ? AND "
                                  "solicitado_por = ? AND indicador_impresa = 'N' AND indicador_autorizada = 'S'"),
                   {s.CurrentCompany, s.CurrentLocation, documentType, number, s.CurrentUser});
    tx.commit();
}

}  // namespace quorbit
