/*
 * Decides whether delivery notes may be printed again and records the print afterwards. The check
 * runs before output and hands back the keys of the notes whose requests are to be consumed,
 * without consuming them; the marking step takes that list once the paper is out, so an abandoned
 * print leaves the requests unused. Both paths that write open and commit a transaction of their
 * own, which is why they refuse to start inside another one.
 */
#include "preinvoices/DeliveryNoteMarks.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/AuditLog.h"

namespace quorbit {

namespace {

// The request frame's values for a note: its type, type description, number and
// date, and in the customer's place the invoice it came from.
ReprintRequest frameValues(const DeliveryNoteLine& l)
{
    ReprintRequest r;
    r.documentType = l.tdo_codigo;
    r.documentDescription = l.tdo_descripcion;
    r.number = l.con_numero;
    r.dateText = l.con_fecha.toString(QStringLiteral("dd/MM/yyyy"));
    // Invoice type FA with number 57 gives "FA - 57 D/F: " followed by the invoice date.
    r.customer = l.tdo_codigo_factura + QStringLiteral(" - ") + QString::number(l.fac_numero) + QStringLiteral(" D/F: ") +
                 l.fac_fecha.toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

// The first line of each note printed before, in the order of the result.
QList<DeliveryNoteLine> printedNotes(const QList<DeliveryNoteLine>& lines)
{
    QList<DeliveryNoteLine> printed;
    QList<DeliveryNoteKey> seen;
    for (const DeliveryNoteLine& l : lines) {
        const DeliveryNoteKey key{l.tdo_codigo, l.con_numero};
        // A note with several items has several rows: CO-1, CO-1, CO-2 leaves two entries, so a
        // note gets one audit row or one request check, not one per item.
        if (seen.contains(key))
            continue;
        seen << key;
        if (l.con_ind_impreso)
            printed << l;
    }
    return printed;
}

void refuseOpenTransaction(Database& db)
{
    if (db.inTransaction())
        throw UserError(QStringLiteral("No se pueden marcar los conduces mientras hay una transacción abierta."));
}

}  // namespace

DeliveryNoteReprintCheck CheckDeliveryNoteReprint(SessionContext ctx, const QList<DeliveryNoteLine>& lines)
{
    DeliveryNoteReprintCheck check;
    const QList<DeliveryNoteLine> printed = printedNotes(lines);
    if (printed.isEmpty())
        return check;
    if (ctx.session.UserIsAdministrator) {
        refuseOpenTransaction(ctx.db);
        Transaction tx(ctx.db);
        for (const DeliveryNoteLine& l : printed)
            LogProcess(ctx, QStringLiteral("reimpresion"), l.tdo_codigo, QString::number(l.con_numero), QString(), false);
        tx.commit();
        return check;
    }
    for (const DeliveryNoteLine& l : printed) {
        if (!GetSolicitudPendiente(ctx, l.tdo_codigo, l.con_numero)) {
            check.allowed = false;
            check.missingRequest = frameValues(l);
            // Keys collected from earlier notes are dropped: with CO-1 authorised and CO-2 not,
            // the answer names CO-2 and lists no request to use up.
            check.requestsToUse.clear();
            return check;
        }
        check.requestsToUse << DeliveryNoteKey{l.tdo_codigo, l.con_numero};
    }
    return check;
}

void MarkDeliveryNotesPrinted(SessionContext ctx, const QList<DeliveryNoteKey>& notes,
                              const QList<DeliveryNoteKey>& requestsToUse, bool logPrint)
{
    Database& db = ctx.db;
    // Stands before the try block, so its message reaches the caller without the "Proceso
    // cancelado" prefix.
    refuseOpenTransaction(db);
    const Session& s = ctx.session;
    QString failure;
    try {
        Transaction tx(db);
        for (const DeliveryNoteKey& note : notes) {
            db.execute(QStringLiteral("UPDATE conduces SET con_ind_impreso = 'S' WHERE cia_codigo = ? AND "
                                      "loc_codigo = ? AND tdo_codigo = ? AND con_numero = ?"),
                       {s.CurrentCompany, s.CurrentLocation, note.tdo_codigo, note.con_numero});
            if (logPrint)
                LogProcess(ctx, QStringLiteral("impresion"), note.tdo_codigo, QString::number(note.con_numero),
                           QString(), false);
        }
        for (const DeliveryNoteKey& request : requestsToUse)
            UpdateAutorizacionReImpresion(ctx, request.tdo_codigo, request.con_numero);
        tx.commit();
        return;
    } catch (const UserError& e) {
        // By the time the handler runs, tx has left its scope, so the uncommitted work is undone
        // before the Refusal is thrown below.
        failure = e.text();
    }
    throw Refusal(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + failure);
}

}  // namespace quorbit
