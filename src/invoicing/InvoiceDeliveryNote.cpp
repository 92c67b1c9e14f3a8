#include "invoicing/InvoiceDeliveryNote.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "sales/DeliveryNoteRows.h"
#include "session/DocumentNumbering.h"

#include <QTime>

namespace quorbit {

namespace {

const QString kCannotMake = QStringLiteral("STOP!!! No se puede generar el conduce debido al siguiente mensaje: ");

// Writes the note unless the invoice has one; inside the caller's transaction.
void WriteDeliveryNote(SessionContext ctx, const SaleDocument& doc)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    const QString invoiceType = doc.tdo_codigo.trimmed();

    // The invoice's row stays locked until the transaction ends: a second workstation
    // printing it waits here, then finds the note of the first.
    db.execute(QStringLiteral("UPDATE facturas SET fac_ind_impresa = fac_ind_impresa WHERE cia_codigo = ? AND "
                              "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
               {s.CurrentCompany, s.CurrentLocation, invoiceType, doc.fac_codigo});
    const QVariant found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM conduces WHERE cia_codigo = ? AND "
                                                    "loc_codigo = ? AND tdo_codigo_factura = ? AND fac_numero = ?"),
                                     {s.CurrentCompany, s.CurrentLocation, invoiceType, doc.fac_codigo});
    if (found.toInt() > 0)
        return;

    const QString noteType = s.DeliveryNoteDocumentType.trimmed();
    const qint64 noteNumber = AdvanceDocumentSequence(ctx, noteType, QString(), true).integer("tdo_secuencia");
    const QTime workstationTime = QTime::currentTime();
    const QTime serverTime = db.serverTime();

    QList<DeliveryNoteRow> rows;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const SaleLine& line = doc.lines.at(i);
        if (!line.hasArticle())
            continue;
        DeliveryNoteRow r;
        r.tdo_codigo = noteType;
        r.con_numero = noteNumber;
        r.con_item = i + 1;
        r.ven_codigo = doc.ven_codigo;
        r.tdo_codigo_factura = invoiceType;
        r.fac_numero = doc.fac_codigo;
        r.fac_fecha = doc.fac_fecha;
        r.con_fecha = doc.fac_fecha;
        r.clt_codigo = doc.clt_codigo;
        r.hora_add = workstationTime;
        r.alm_codigo = line.alm_codigo;
        r.art_codigo = line.art_codigo.trimmed();
        r.unm_codigo = line.unm_codigo;
        // Quantities stay as the grid read them ("1,234.00" is 1234); the whole line
        // is delivered.
        r.con_cantidad = line.quantity;
        r.con_entregadas = line.quantity;
        r.con_pendientes = 0;
        r.art_serie = QString("");
        r.mtr_codigo = QString("");
        r.cho_codigo = QString("");
        r.con_comentario = doc.fac_concepto;
        r.started = DeliveryNoteStamp{doc.fac_fecha, serverTime};
        rows << r;
    }
    InsertDeliveryNoteRows(ctx, rows);
}

}  // namespace

bool Generaconduce(SessionContext ctx, const SaleDocument& doc)
{
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede generar el conduce mientras hay una transacción abierta."));
    // The messages wait until the transaction has been rolled back.
    QString first;
    QString reason;
    try {
        Transaction tx(ctx.db);
        WriteDeliveryNote(ctx, doc);
        tx.commit();
        return true;
    } catch (const Refusal& r) {
        // The missing counter row: its own message, then the refusal without a reason.
        first = r.text();
    } catch (const UserError& e) {
        reason = e.text();
    }
    if (!first.isEmpty())
        ctx.prompt.warning(first);
    ctx.prompt.error(kCannotMake + reason);
    return false;
}

}  // namespace quorbit
