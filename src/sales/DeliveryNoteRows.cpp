/*
 * Turns delivery-note lines into rows of `conduces`. KeyOf and ValuesOf split each line into its
 * key and its remaining columns, taking company, location, inventory type and user from the
 * session. The batch insert joins both halves into one row, while the single write passes them
 * separately so that an existing row can be found by its key.
 */
#include "sales/DeliveryNoteRows.h"

#include "platform/Database.h"
#include "posting/PostingHelpers.h"
#include "schema/BaseSchema.h"

namespace quorbit {

namespace {

// These five columns identify a row. A column added here must stay out of ValuesOf, or the two
// halves would both supply it.
Row KeyOf(SessionContext ctx, const DeliveryNoteRow& line)
{
    Row key;
    key.insert("cia_codigo", ctx.session.CurrentCompany);
    key.insert("loc_codigo", ctx.session.CurrentLocation);
    key.insert("tdo_codigo", line.tdo_codigo);
    key.insert("con_numero", line.con_numero);
    key.insert("con_item", line.con_item);
    return key;
}

// Every column but the key.
Row ValuesOf(SessionContext ctx, const DeliveryNoteRow& line)
{
    const Session& s = ctx.session;
    Row r;
    r.insert("tdo_codigo_factura", line.tdo_codigo_factura);
    r.insert("fac_numero", line.fac_numero);
    r.insert("fac_fecha", line.fac_fecha);
    r.insert("ven_codigo", line.ven_codigo);
    r.insert("clt_codigo", line.clt_codigo);
    r.insert("con_fecha", line.con_fecha);
    r.insert("hora_add", line.hora_add);
    r.insert("usr_codigo_add", s.CurrentUser);
    r.insert("alm_codigo", line.alm_codigo);
    r.insert("tpi_codigo", s.CurrentInventoryType);
    r.insert("art_codigo", line.art_codigo);
    r.insert("unm_codigo", line.unm_codigo);
    r.insert("con_cantidad", line.con_cantidad);
    r.insert("con_entregadas", line.con_entregadas);
    r.insert("con_pendientes", line.con_pendientes);
    r.insert("art_serie", line.art_serie);
    r.insert("mtr_codigo", line.mtr_codigo);
    r.insert("cho_codigo", line.cho_codigo);
    r.insert("con_comentario", line.con_comentario);
    // Left out of the row when unset, which is different from an empty address: that one is
    // written.
    if (line.con_direccion)
        r.insert("con_direccion", *line.con_direccion);
    // Fixed on every write, so writing over an existing row also sets it to active and not
    // delivered.
    r.insert("con_estado", QStringLiteral("A"));
    r.insert("con_ind_entregado", QStringLiteral("N"));
    r.insert("con_ind_iniciado", line.started ? QStringLiteral("S") : QStringLiteral("N"));
    // The stamp's columns go in only with the 'S'; an unset stamp writes the 'N' alone and
    // supplies no date, time or user.
    if (line.started) {
        r.insert("con_fecha_iniciado", line.started->date);
        r.insert("con_hora_iniciado", line.started->time);
        r.insert("usr_iniciado_por", s.CurrentUser);
    }
    r.insert("con_ind_enviado", line.sent ? QStringLiteral("S") : QStringLiteral("N"));
    if (line.sent) {
        r.insert("con_fecha_enviado", line.sent->date);
        r.insert("con_hora_enviado", line.sent->time);
        r.insert("usr_enviado_por", s.CurrentUser);
    }
    return r;
}

}  // namespace

void InsertDeliveryNoteRows(SessionContext ctx, const QList<DeliveryNoteRow>& rows)
{
    QList<Row> batch;
    for (const DeliveryNoteRow& line : rows) {
        Row r = ValuesOf(ctx, line);
        const Row key = KeyOf(ctx, line);
        // An insert needs the key columns in the row itself, so they are merged into the values.
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            r.insert(it.key(), it.value());
        batch << r;
    }
    ctx.db.insertBatch(BaseTable(QStringLiteral("conduces")), batch);
}

void WriteDeliveryNoteRow(SessionContext ctx, const DeliveryNoteRow& row)
{
    // Key and values stay apart: the first finds the row, the second is what gets set on it.
    UpsertRow(ctx.db, QStringLiteral("conduces"), KeyOf(ctx, row), ValuesOf(ctx, row));
}

}  // namespace quorbit
