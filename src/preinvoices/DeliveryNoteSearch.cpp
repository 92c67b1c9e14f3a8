/*
 * Finds delivery-note lines of the current company and location and turns each database row into a
 * DeliveryNoteLine. SearchDeliveryNotes checks that enough criteria are filled,
 * BuildDeliveryNoteQuery makes the statement with its bound values, and lineOf copies the columns.
 * The flat list that results can then be split by note: DeliveryNotesOf gives the distinct keys
 * and LinesOfDeliveryNote the lines of one key. Refusals carry the control to focus when a typed
 * value is at fault.
 */
#include "preinvoices/DeliveryNoteSearch.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "preinvoices/TypedCriteria.h"

#include <QStringList>

namespace quorbit {

// Spaces and case do not matter: " p " counts as P. Any other value, blank included, gives false.
bool DeliveryNoteLine::printsOnTicket() const { return tdo_formato_impresion.trimmed().toUpper() == QStringLiteral("P"); }

namespace {

// Everything but the conditions of the filled fields and the order.
const QString kSelect = QStringLiteral(
    "SELECT cia.cia_descripcion, cia.cia_slogan, "
    "loc.loc_descripcion, loc.loc_direccion, loc.loc_telefono, loc.loc_fax, "
    "con.*, "
    "tdo.tdo_descripcion, tdo.tdo_ind_encabezados, tdo.tdo_msg_encabezado, tdo.tdo_msg_pie_pagina, "
    "tdo.tdo_vista_previa, "
    "tdf.tdo_descripcion AS tdo_descripcion_factura, tdf.tdo_afecta_cxc, tdo.tdo_formato_impresion, "
    "alm.alm_descripcion, "
    "art.art_descripcion, art.mod_codigo, art.art_referencia, "
    "mtr.mtr_descripcion, mtr.mtr_placa, "
    "cho.cho_nombres, ven.ven_nombre, "
    "COALESCE(fde.fac_completivo_inicial, 0) AS fac_completivo_inicial, "
    "fde.fac_vence_completivo, COALESCE(fde.fac_inicial_no_pagado, 0) AS fac_inicial_nopagado, "
    "fde.fac_vence_inicial_npag "
    "FROM companias cia INNER JOIN localidades loc ON cia.cia_codigo = loc.cia_codigo "
    "INNER JOIN conduces con ON loc.cia_codigo = con.cia_codigo AND loc.loc_codigo = con.loc_codigo "
    "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = con.cia_codigo AND tdo.tdo_codigo = con.tdo_codigo "
    "INNER JOIN tipos_documentos tdf ON tdf.cia_codigo = con.cia_codigo AND tdf.tdo_codigo = con.tdo_codigo_factura "
    "INNER JOIN almacenes alm ON alm.cia_codigo = con.cia_codigo AND alm.alm_codigo = con.alm_codigo "
    "INNER JOIN articulos art ON art.cia_codigo = con.cia_codigo AND art.tpi_codigo = con.tpi_codigo "
    "AND art.art_codigo = con.art_codigo "
    "LEFT JOIN medios_transporte mtr ON mtr.cia_codigo = con.cia_codigo AND mtr.mtr_codigo = con.mtr_codigo "
    "LEFT JOIN choferes cho ON cho.cia_codigo = con.cia_codigo AND cho.cho_codigo = con.cho_codigo "
    "LEFT JOIN vendedores ven ON ven.cia_codigo = con.cia_codigo AND ven.ven_codigo = con.ven_codigo "
    "LEFT JOIN facturas_desglose fde ON fde.cia_codigo = con.cia_codigo AND fde.loc_codigo = con.loc_codigo "
    "AND fde.tdo_codigo = con.tdo_codigo_factura AND fde.fac_codigo = con.fac_numero");

// The line order is kept by the item too, so that a note's lines print as entered.
const QString kOrder = QStringLiteral(" ORDER BY con.cia_codigo, con.loc_codigo, con.tdo_codigo, con.con_numero, con.con_item");

// Text made of spaces counts as blank, so it neither satisfies a required criterion nor adds a
// condition.
bool filled(const QString& text) { return !text.trimmed().isEmpty(); }

// Callers test filled() first, so a blank date means no bound and does not get here to be refused.
QDate dateOf(const QString& text, const QString& control)
{
    const QDate date = ParseTypedDate(text);
    if (!date.isValid())
        throw Refusal(QStringLiteral("Fecha no válida: %1").arg(text.trimmed())).withFocus(control);
    return date;
}

// Columns are fetched by name, so each name here must match a column or alias of kSelect. The
// note's own columns arrive through con.*, while those of the joined tables are listed one by one
// and must be added there before they can be read here.
DeliveryNoteLine lineOf(const Row& r)
{
    DeliveryNoteLine l;
    l.cia_codigo = r.text("cia_codigo");
    l.loc_codigo = r.text("loc_codigo");
    l.tdo_codigo = r.text("tdo_codigo");
    l.con_numero = r.integer("con_numero");
    l.con_item = r.integer("con_item");
    l.con_fecha = r.date("con_fecha");
    l.tdo_codigo_factura = r.text("tdo_codigo_factura");
    l.fac_numero = r.integer("fac_numero");
    l.fac_fecha = r.date("fac_fecha");
    l.clt_codigo = r.text("clt_codigo");
    l.alm_codigo = r.text("alm_codigo");
    l.tpi_codigo = r.text("tpi_codigo");
    l.art_codigo = r.text("art_codigo");
    l.unm_codigo = r.text("unm_codigo");
    l.con_cantidad = r.number("con_cantidad");
    l.con_comentario = r.text("con_comentario");
    l.cho_codigo = r.text("cho_codigo");
    l.mtr_codigo = r.text("mtr_codigo");
    l.art_serie = r.text("art_serie");
    // The time may arrive as a time, as a date with time, or as text. For text the first eight
    // characters are parsed, so "14:05:09.123" gives 14:05:09; a null value or text in another
    // form gives an invalid time.
    const QVariant time = r.valueOf(QStringLiteral("hora_add"));
    l.hora_add = time.typeId() == QMetaType::QTime ? time.toTime()
                 : time.typeId() == QMetaType::QDateTime
                     ? time.toDateTime().time()
                     : QTime::fromString(time.toString().left(8), QStringLiteral("hh:mm:ss"));
    l.con_direccion = r.text("con_direccion");
    l.ven_codigo = r.text("ven_codigo");
    l.con_ind_impreso = r.flag("con_ind_impreso");
    l.con_entregado_a = r.text("con_entregado_a");

    l.cia_descripcion = r.text("cia_descripcion");
    l.cia_slogan = r.text("cia_slogan");
    l.loc_descripcion = r.text("loc_descripcion");
    l.loc_direccion = r.text("loc_direccion");
    l.loc_telefono = r.text("loc_telefono");
    l.loc_fax = r.text("loc_fax");

    // These describe the note's own document type, from the join tdo. The two fields that close
    // the group come from a second join of the same table, tdf, on the invoice's type.
    l.tdo_descripcion = r.text("tdo_descripcion");
    l.tdo_ind_encabezados = r.text("tdo_ind_encabezados");
    l.tdo_msg_encabezado = r.text("tdo_msg_encabezado");
    l.tdo_msg_pie_pagina = r.text("tdo_msg_pie_pagina");
    l.tdo_vista_previa = r.flag("tdo_vista_previa");
    l.tdo_formato_impresion = r.text("tdo_formato_impresion");
    // Renamed in the query, as both joins have a tdo_descripcion and the two would otherwise share
    // one name.
    l.tdo_descripcion_factura = r.text("tdo_descripcion_factura");
    l.tdo_afecta_cxc = r.text("tdo_afecta_cxc");

    l.alm_descripcion = r.text("alm_descripcion");
    l.art_descripcion = r.text("art_descripcion");
    l.mod_codigo = r.text("mod_codigo");
    l.art_referencia = r.text("art_referencia");
    // Vehicle, driver and seller are left joins: a note without them is still found, with these
    // columns null. The warehouse, the article and both document types are inner joins, so a line
    // missing one of those does not appear.
    l.mtr_descripcion = r.text("mtr_descripcion");
    l.mtr_placa = r.text("mtr_placa");
    l.cho_nombres = r.text("cho_nombres");
    l.ven_nombre = r.text("ven_nombre");

    // COALESCE makes both amounts zero when the invoice has no breakdown row, but the two due
    // dates stay null then. Test the amount before using its date.
    l.fac_completivo_inicial = r.money("fac_completivo_inicial");
    l.fac_vence_completivo = r.date("fac_vence_completivo");
    l.fac_inicial_nopagado = r.money("fac_inicial_nopagado");
    l.fac_vence_inicial_npag = r.date("fac_vence_inicial_npag");
    return l;
}

}  // namespace

// Builds the statement without running it. It does not ask for the required criteria, which is
// left to SearchDeliveryNotes, but it does refuse a number or date that cannot be read. With all
// criteria blank, company and location alone limit the result.
DeliveryNoteQuery BuildDeliveryNoteQuery(const Session& session, const DeliveryNoteCriteria& c)
{
    BoundConditions where;
    where.add(QStringLiteral("cia.cia_codigo = ?"), {session.CurrentCompany});
    where.add(QStringLiteral("loc.cia_codigo = cia.cia_codigo"));
    where.add(QStringLiteral("loc.loc_codigo = ?"), {session.CurrentLocation});
    where.add(QStringLiteral("con.cia_codigo = loc.cia_codigo"));
    where.add(QStringLiteral("con.loc_codigo = loc.loc_codigo"));
    // The typed type is the invoice's, so it is compared with tdo_codigo_factura and not with the
    // note's own tdo_codigo.
    if (filled(c.tdo_codigo))
        where.add(QStringLiteral("con.tdo_codigo_factura = ?"), {c.tdo_codigo.trimmed()});
    if (filled(c.fac_numero))
        where.add(QStringLiteral("con.fac_numero = ?"),
                  {CriterionWholeNumber(c.fac_numero, QStringLiteral("número de factura"),
                                        QStringLiteral("editfad_codigod"))});
    // The business type changes just the wording passed to the number check; the column and the
    // condition are the same.
    if (filled(c.con_numero)) {
        // A hardware store calls its delivery notes withdrawals, as the window's caption does.
        const QString what = session.CompanyBusinessType.trimmed().toUpper() == QStringLiteral("FERRETERIA")
                                 ? QStringLiteral("número de retiro")
                                 : QStringLiteral("número de conduce");
        where.add(QStringLiteral("con.con_numero = ?"),
                  {CriterionWholeNumber(c.con_numero, what, QStringLiteral("editcon_numero"))});
    }
    // Each bound stands alone and includes the day typed, so the same date in both selects the
    // invoices of that day.
    if (filled(c.fac_fechad))
        where.add(QStringLiteral("con.fac_fecha >= ?"), {dateOf(c.fac_fechad, QStringLiteral("editFAD_Fechad"))});
    if (filled(c.fac_fechah))
        where.add(QStringLiteral("con.fac_fecha <= ?"), {dateOf(c.fac_fechah, QStringLiteral("editFAD_fechah"))});
    if (filled(c.alm_codigo))
        where.add(QStringLiteral("con.alm_codigo = ?"), {c.alm_codigo.trimmed()});
    if (filled(c.clt_codigo))
        where.add(QStringLiteral("con.clt_codigo = ?"), {c.clt_codigo.trimmed()});
    // Parameters are bound by position. kSelect and kOrder hold no placeholders, so the values of
    // `where` match the statement in the order they were added.
    return {kSelect + where.sql + kOrder, where.params};
}

QList<DeliveryNoteLine> SearchDeliveryNotes(SessionContext ctx, const DeliveryNoteCriteria& c)
{
    // A note number is enough by itself; without one, both the invoice type and the invoice number
    // are needed. Note 45 alone passes, invoice 120 alone is refused here for its type, and type
    // FA alone passes here and is refused by the next check.
    if (!filled(c.tdo_codigo) && !filled(c.con_numero))
        throw Refusal(QStringLiteral("Debe especificar un tipo de factura.!")).withFocus(QStringLiteral("edittdo_codigo"));
    if (!filled(c.fac_numero) && !filled(c.con_numero))
        throw Refusal(QStringLiteral("Debe especificar un número de factura.!")).withFocus(QStringLiteral("editfad_codigod"));
    const DeliveryNoteQuery q = BuildDeliveryNoteQuery(ctx.session, c);
    QList<DeliveryNoteLine> lines;
    for (const Row& r : ctx.db.rows(q.sql, q.params))
        lines << lineOf(r);
    // An empty result is refused, so a caller that gets a list back can count on at least one
    // line.
    if (lines.isEmpty())
        throw Refusal(QStringLiteral("No se encontraron registros con estos criterios.!"));
    return lines;
}

// Keeps the order in which notes first appear. Lines of CD 7, CD 7 and CD 8 give the keys CD 7 and
// CD 8. The key needs no location because a search covers a single one.
QList<DeliveryNoteKey> DeliveryNotesOf(const QList<DeliveryNoteLine>& lines)
{
    QList<DeliveryNoteKey> notes;
    for (const DeliveryNoteLine& l : lines) {
        const DeliveryNoteKey key{l.tdo_codigo, l.con_numero};
        if (!notes.contains(key))
            notes << key;
    }
    return notes;
}

// Keeps the order of the input, which the query sorts by item within a note. A key that matches no
// line gives an empty list.
QList<DeliveryNoteLine> LinesOfDeliveryNote(const QList<DeliveryNoteLine>& lines, const DeliveryNoteKey& note)
{
    QList<DeliveryNoteLine> of;
    for (const DeliveryNoteLine& l : lines)
        if (l.tdo_codigo == note.tdo_codigo && l.con_numero == note.con_numero)
            of << l;
    return of;
}

}  // namespace quorbit
