/*
 * Keeps requests to print a document again in autorizacion_reimpresion, addressed by company,
 * location, document type, number and requesting user. SendReprintRequest writes a request as
 * neither authorised nor printed, and nothing here authorises it. GetSolicitudPendiente asks
 * whether one is open, and UpdateAutorizacionReImpresion uses it up at printing time. Company,
 * location and user come from the session, so users reach only their own requests.
 */
#include "output/ReprintAuthorisation.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/AuditLog.h"
#include "schema/BaseSchema.h"

#include <QDateTime>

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
    // The conditions and the change are one statement, so checking and marking cannot be separated
    // by another print. When two prints compete for one request, the second finds
    // indicador_impresa already 'S' and changes no row.
    const int used = ctx.db.execute(
        QStringLiteral("UPDATE autorizacion_reimpresion SET indicador_impresa = 'S' WHERE cia_codigo = ? "
                       "AND loc_codigo = ? AND tdo_codigo = ? AND numero_transaccion = ? AND "
                       "solicitado_por = ? AND indicador_impresa = 'N' AND indicador_autorizada = 'S'"),
        {s.CurrentCompany, s.CurrentLocation, documentType, number, s.CurrentUser});
    // The request was used by another print in the meantime: this one was not authorised.
    if (used != 1)
        throw Refusal(QStringLiteral("STOP!!! La solicitud de reimpresión del documento %1-%2 ya fue utilizada o no "
                                     "está autorizada.")
                          .arg(documentType)
                          .arg(number));
    tx.commit();
}

void SendReprintRequest(SessionContext ctx, const ReprintRequest& r)
{
    if (r.cause.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe especificar una causa!!!"));
    const Session& s = ctx.session;
    const Row key{{"cia_codigo", s.CurrentCompany},
                  {"loc_codigo", s.CurrentLocation},
                  {"tdo_codigo", r.documentType},
                  {"numero_transaccion", r.number},
                  {"solicitado_por", s.CurrentUser}};
    // The request is stamped with the database server's clock, not the workstation's.
    const QDateTime now = ctx.db.serverDateTime();
    // The date text is read day first; text in another form gives an invalid date. Both indicators
    // go back to 'N', so asking again also withdraws an earlier authorisation.
    Row values{{"causa_reimpresion", r.cause.trimmed()},
               {"cliente", r.customer},
               {"monto_transaccion", r.amount.toVariant()},
               {"fecha_transaccion", QDate::fromString(r.dateText.trimmed(), QStringLiteral("dd/MM/yyyy"))},
               {"fecha_solicitud", now.date()},
               {"hora_solicitud", now.time()},
               {"indicador_autorizada", QStringLiteral("N")},
               {"indicador_impresa", QStringLiteral("N")}};
    Transaction tx(ctx.db);
    const TableDef& table = BaseTable("autorizacion_reimpresion");
    // No row updated means there was no earlier request under this key. The key columns then join
    // the values, because an insert needs them as well.
    if (ctx.db.update(table, key, values) == 0) {
        for (auto it = key.begin(); it != key.end(); ++it)
            values.insert(it.key(), it.value());
        ctx.db.insert(table, values);
    }
    LogProcess(ctx, QStringLiteral("solicitudreimpresion"), r.documentType, QString::number(r.number), QString(), false);
    tx.commit();
}

}  // namespace quorbit
