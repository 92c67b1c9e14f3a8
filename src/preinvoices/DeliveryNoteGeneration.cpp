/*
 * Delivers goods of a saved invoice: finds its pending lines, checks what the user marked, and
 * writes the note. SearchPendingDeliveryLines fills the rows the window edits, CheckDeliveryNote
 * judges the request built from them, and GenerateDeliveryNote then wraps WriteDeliveryNote in a
 * transaction unless the caller already has one open. Within it the order is fixed: the number
 * first, then the conduces rows together with the invoice quantities, and last the inventory,
 * which is read back from those conduces rows. The session supplies company, location, inventory
 * type and note type throughout, so these must not change between the steps.
 */
#include "preinvoices/DeliveryNoteGeneration.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/TypedNumber.h"
#include "posting/PostingHelpers.h"
#include "posting/WarehouseStock.h"
#include "sales/DeliveryNoteRows.h"
#include "session/DocumentNumbering.h"
#include "session/ModuleParameters.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace quorbit {

namespace {

const QString kInvalidQuantity = QStringLiteral("Error!!! Cantidad no valida.");
const QString kGrid = QStringLiteral("sgTransacciones");

// Numbering, the conduces rows, the inventory key and FindDeliveryNote all take the type from
// here, so blanks around the session's value cannot make one step write under a key that another
// step fails to find.
QString NoteType(SessionContext ctx)
{
    return ctx.session.DeliveryNoteDocumentType.trimmed();
}

// Moves the delivered quantity from pending to delivered on the invoice line the row
// came from, in one statement whose condition requires the pending quantity to cover
// it: two workstations delivering the same line cannot both take what is pending.
// Returns the line as changed (dfa_entregadas, dfa_pendientes).
Row MoveInvoiceLine(SessionContext ctx, const DeliveryNoteRequest& request, const PendingDeliveryLine& line)
{
    const Session& s = ctx.session;
    // The values follow the placeholders: the quantity twice for the SET part, then the line's
    // key, then the quantity again for the pending condition. With 10 pending and a null delivered
    // quantity, delivering 4 leaves 6 pending and 4 delivered; a later delivery of 8 finds 6 >= 8
    // false and changes nothing. COALESCE is needed because null plus a number stays null in SQL.
    const std::optional<Row> changed = ctx.db.row(
        ctx.db.dialect().updateReturning(
            QStringLiteral("facturas_detalle"),
            QStringLiteral("dfa_pendientes = dfa_pendientes - ?, dfa_entregadas = COALESCE(dfa_entregadas, 0) + ?"),
            QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND "
                           "dfa_item = ? AND art_codigo = ? AND dfa_pendientes >= ?"),
            {QStringLiteral("dfa_entregadas"), QStringLiteral("dfa_pendientes")}),
        {line.quantity, line.quantity, s.CurrentCompany, s.CurrentLocation, request.invoiceType,
         request.invoiceNumber, line.dfa_item, line.art_codigo, line.quantity});
    // No row back means either that too little is pending or that the key matches no line; both
    // end in the same refusal. Throwing here keeps the note from recording goods the invoice line
    // did not give up.
    if (!changed)
        throw Refusal(QStringLiteral("La cantidad pendiente de la factura no cubre la entrega del artículo: '%1'")
                          .arg(line.art_codigo));
    return *changed;
}

// The note's rows and the invoice lines' quantities.
void WriteNoteRows(SessionContext ctx, const DeliveryNoteRequest& request, const DeliveryNoteOptions& options,
                   qint64 number)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    const QDate today = options.workstationNow.date();
    const QTime now = options.workstationNow.time();
    // Read once before the loop, so that the rows of one note share the same con_fecha even when
    // midnight passes. The document date comes from the server, while hora_add and the started and
    // sent stamps use the workstation's clock.
    const QDate serverDate = db.serverDate();
    for (int i = 0; i < request.lines.size(); ++i) {
        const PendingDeliveryLine& line = request.lines.at(i);
        // Unmarked rows stay in the request because the loop index becomes con_item.
        // CheckDeliveryNote already refuses a marked row with a quantity of 0 or less; a caller
        // that skips that check has such a row left out silently.
        if (!line.marked || line.quantity <= 0)
            continue;
        const QVariant unit = db.scalar(
            QStringLiteral("SELECT unm_codigo FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
            {s.CurrentCompany, s.CurrentInventoryType, line.art_codigo});
        // The invoice line moves before the note row is built, since the row stores the totals
        // this call returns. If WriteDeliveryNoteRow fails afterwards, only the rollback of the
        // surrounding transaction undoes the move.
        const Row moved = MoveInvoiceLine(ctx, request, line);

        DeliveryNoteRow r;
        r.tdo_codigo = NoteType(ctx);
        r.con_numero = number;
        // The item is the row's position in the grid, counted from 0 and not renumbered: with rows
        // 0 and 3 marked, the note has items 0 and 3.
        r.con_item = i;
        r.tdo_codigo_factura = request.invoiceType;
        r.fac_numero = request.invoiceNumber;
        r.fac_fecha = request.invoiceDate;
        r.ven_codigo = request.ven_codigo;
        r.clt_codigo = request.clt_codigo;
        r.con_fecha = serverDate;
        r.hora_add = now;
        r.alm_codigo = line.alm_codigo;
        r.art_codigo = line.art_codigo;
        // An article that yields no unit does not stop the note; its row is written with an empty
        // unit.
        r.unm_codigo = unit.isValid() ? unit.toString().trimmed() : QString();
        r.con_cantidad = line.quantity;
        // These two are the invoice line's running totals after this delivery, not figures of this
        // note alone. If 3 of 10 were delivered earlier and this row delivers 2, con_cantidad is
        // 2, con_entregadas 5 and con_pendientes 5.
        r.con_entregadas = moved.number(QStringLiteral("dfa_entregadas"));
        r.con_pendientes = moved.number(QStringLiteral("dfa_pendientes"));
        r.art_serie = line.serial;
        r.con_comentario = request.comment;
        r.con_direccion = request.address;
        r.mtr_codigo = request.mtr_codigo;
        r.cho_codigo = request.cho_codigo;
        // The two stamps are independent: a request can mark the note as started without marking
        // it as sent. A flag that is off leaves its stamp unassigned.
        if (request.started)
            r.started = DeliveryNoteStamp{today, now};
        if (request.sent)
            r.sent = DeliveryNoteStamp{today, now};
        WriteDeliveryNoteRow(ctx, r);
    }
}

// The inventory transaction of the note: its lines whose article controls stock, when
// the note's type affects stock, in article order, each taken out of its warehouse.
void WriteNoteInventory(SessionContext ctx, qint64 number)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    const QString type = NoteType(ctx);
    // Reads the note's own rows back, so WriteNoteRows must have run earlier in the same
    // transaction. The inner joins also drop a line whose article or document type row is missing.
    // Sorting by article and then con_item gives the detail lines a repeatable order when an
    // article appears twice.
    const QList<Row> lines = db.rows(
        QStringLiteral("SELECT con.con_fecha, con.alm_codigo, con.art_codigo, con.unm_codigo, con.con_cantidad "
                       "FROM conduces con "
                       "JOIN articulos art ON art.cia_codigo = con.cia_codigo AND art.tpi_codigo = con.tpi_codigo "
                       "AND art.art_codigo = con.art_codigo "
                       "JOIN tipos_documentos tdo ON tdo.cia_codigo = con.cia_codigo AND tdo.tdo_codigo = con.tdo_codigo "
                       "WHERE con.cia_codigo = ? AND con.loc_codigo = ? AND con.tdo_codigo = ? AND con.con_numero = ? "
                       "AND art.art_controla_existencia = ? AND tdo.tdo_afecta_existencia = ? "
                       "ORDER BY con.art_codigo, con.con_item"),
        {s.CurrentCompany, s.CurrentLocation, type, number, QStringLiteral("S"), QStringLiteral("S")});
    // With no line that affects stock there is no inventory transaction at all, not even a header
    // without details.
    if (lines.isEmpty())
        return;

    // The inventory transaction takes over the note's type and number as its own key, which is
    // what ties the two documents together. The detail lines copy this key and add dti_item.
    Row key;
    key.insert("cia_codigo", s.CurrentCompany);
    key.insert("loc_codigo", s.CurrentLocation);
    key.insert("tdo_codigo", type);
    key.insert("tri_codigo", number);
    // The header can hold one date and one warehouse, so it takes them from the first line in
    // article order. Each detail line carries its own warehouse, and that one decides where the
    // stock is taken from.
    const Row& first = lines.first();
    Row header;
    header.insert("tri_fecha", first.date(QStringLiteral("con_fecha")));
    header.insert("alm_codigo", first.text(QStringLiteral("alm_codigo")));
    header.insert("tri_costo_bruto", 0);
    header.insert("tri_costo_neto", 0);
    header.insert("tri_estado", QStringLiteral("A"));
    UpsertRow(db, QStringLiteral("transacciones_inv"), key, header);

    int item = 0;
    for (const Row& line : lines) {
        Row lineKey = key;
        // Numbered 1, 2, 3 without gaps in the order of the query, so dti_item does not match the
        // con_item of the same goods: note items 0 and 3 become details 1 and 2, or 2 and 1 if the
        // article of item 3 sorts first.
        lineKey.insert("dti_item", ++item);
        const double quantity = line.number(QStringLiteral("con_cantidad"));
        Row r;
        r.insert("dti_fecha", line.date(QStringLiteral("con_fecha")));
        r.insert("alm_codigo", line.text(QStringLiteral("alm_codigo")));
        r.insert("tpi_codigo", s.CurrentInventoryType);
        r.insert("art_codigo", line.text(QStringLiteral("art_codigo")));
        r.insert("unm_codigo", line.text(QStringLiteral("unm_codigo")));
        r.insert("dti_cantidad", quantity);
        r.insert("dti_costo_unitario", 0);
        r.insert("dti_costo_total", 0);
        r.insert("dti_costo_neto", 0);
        // Both are one-character columns of the table.
        r.insert("dti_monto_descuento", QStringLiteral("0"));
        r.insert("dti_monto_itbis", QStringLiteral("0"));
        r.insert("dti_estado", QStringLiteral("A"));
        UpsertRow(db, QStringLiteral("transacciones_inv_detalle"), lineKey, r);
        // Kind "S" takes the goods out, and the final false means a missing warehouse row is
        // refused instead of created. A refusal on a later line comes after earlier lines have
        // already moved stock, so the exception has to reach whoever rolls the transaction back.
        UpdateWarehouseStock(ctx, line.text(QStringLiteral("alm_codigo")), line.text(QStringLiteral("art_codigo")),
                             QStringLiteral("S"), quantity, false);
    }
}

}  // namespace

PendingDeliverySearch SearchPendingDeliveryLines(SessionContext ctx, const QString& invoiceType,
                                                 std::optional<qint64> from, std::optional<qint64> to,
                                                 const QString& warehouse)
{
    const Session& s = ctx.session;
    const QString sql = QStringLiteral(
        "SELECT fac.tdo_codigo, fac.fac_codigo, fac.clt_codigo, fac.ven_codigo, fac.fac_fecha, tdo.tdo_afecta_cxc, "
        "fad.alm_codigo, fad.art_codigo, fad.dfa_entregadas, fad.dfa_entregar, fad.dfa_pendientes, fad.dfa_item, "
        "art.art_descripcion, art.art_referencia, art.art_control_serie_despacho "
        "FROM facturas fac "
        "JOIN tipos_documentos tdo ON tdo.cia_codigo = fac.cia_codigo AND tdo.tdo_codigo = fac.tdo_codigo "
        "JOIN facturas_detalle fad ON fad.cia_codigo = fac.cia_codigo AND fad.loc_codigo = fac.loc_codigo "
        "AND fad.tdo_codigo = fac.tdo_codigo AND fad.fac_codigo = fac.fac_codigo "
        "JOIN articulos art ON art.cia_codigo = fad.cia_codigo AND art.tpi_codigo = fad.tpi_codigo "
        "AND art.art_codigo = fad.art_codigo");
    // Each condition is added together with its values, which keeps the placeholders and the bound
    // values in step. The optional filters below add nothing when blank or unset; setting from and
    // to to the same number narrows the search to that invoice number.
    BoundConditions where;
    where.add(QStringLiteral("fac.cia_codigo = ?"), {s.CurrentCompany});
    where.add(QStringLiteral("fac.loc_codigo = ?"), {s.CurrentLocation});
    where.add(QStringLiteral("fac.fac_estado <> ?"), {QStringLiteral("R")});
    where.add(QStringLiteral("fad.dfa_pendientes > 0"));
    if (!invoiceType.trimmed().isEmpty())
        where.add(QStringLiteral("fac.tdo_codigo = ?"), {invoiceType.trimmed()});
    if (from)
        where.add(QStringLiteral("fac.fac_codigo >= ?"), {*from});
    if (to)
        where.add(QStringLiteral("fac.fac_codigo <= ?"), {*to});
    if (!warehouse.trimmed().isEmpty())
        where.add(QStringLiteral("fad.alm_codigo = ?"), {warehouse.trimmed()});
    const QList<Row> rows = ctx.db.rows(
        sql + where.sql + QStringLiteral(" ORDER BY fac.tdo_codigo, fac.fac_codigo, fad.dfa_item"), where.params);
    if (rows.isEmpty())
        throw Refusal(QStringLiteral("No se encontraron registros.!"));

    PendingDeliverySearch result;
    // Seller, customer, warehouse and date come from the first row alone, which the sort makes the
    // lowest invoice type and number. When the search spans several invoices, the header values
    // describe only that first one.
    const Row& first = rows.first();
    result.ven_codigo = first.text(QStringLiteral("ven_codigo"));
    result.clt_codigo = first.text(QStringLiteral("clt_codigo"));
    result.alm_codigo = first.text(QStringLiteral("alm_codigo"));
    result.fac_fecha = first.date(QStringLiteral("fac_fecha"));
    // Only a type that does not affect receivables is looked up among the walk-in customers.
    // Without such a row both optionals stay unset, which lets the caller tell "no walk-in data"
    // from an empty name.
    if (!first.flag(QStringLiteral("tdo_afecta_cxc"))) {
        const std::optional<Row> walkIn = ctx.db.row(
            QStringLiteral("SELECT clt_nombres, clt_direccion, clt_descripcion FROM facturas_clientes_contado "
                           "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, first.text(QStringLiteral("tdo_codigo")),
             first.integer(QStringLiteral("fac_codigo"))});
        if (walkIn) {
            result.walkInName = walkIn->text(QStringLiteral("clt_nombres"));
            result.walkInAddress =
                walkIn->text(QStringLiteral("clt_direccion")) + QLatin1Char(' ') +
                walkIn->text(QStringLiteral("clt_descripcion"));
        }
    }
    for (const Row& row : rows) {
        PendingDeliveryLine line;
        line.alm_codigo = row.text(QStringLiteral("alm_codigo"));
        line.art_codigo = row.text(QStringLiteral("art_codigo"));
        line.art_descripcion = row.text(QStringLiteral("art_descripcion"));
        line.art_referencia = row.text(QStringLiteral("art_referencia"));
        line.dfa_pendientes = row.number(QStringLiteral("dfa_pendientes"));
        line.dfa_entregadas = row.number(QStringLiteral("dfa_entregadas"));
        const double toDeliver = row.number(QStringLiteral("dfa_entregar"));
        // A planned quantity wins over the pending one: with 10 pending, dfa_entregar 4 proposes 4
        // and dfa_entregar 0 proposes 10. A plan above the pending quantity is not cut down here;
        // it is left for DeliveryQuantityValid to reject once the row is marked.
        line.quantity = toDeliver > 0 ? toDeliver : line.dfa_pendientes;
        // Together with the article code this is the row's link back to its invoice line. The row
        // does not carry the invoice's type and number, so MoveInvoiceLine takes those from the
        // request, which must name the invoice the rows came from.
        line.dfa_item = row.integer(QStringLiteral("dfa_item"));
        line.requiresSerial = row.flag(QStringLiteral("art_control_serie_despacho"));
        result.lines << line;
    }
    return result;
}

QString CheckInvoiceType(SessionContext ctx, const QString& invoiceType)
{
    const std::optional<Row> type =
        ctx.db.row(QStringLiteral("SELECT tdo_descripcion, tdo_tipo FROM tipos_documentos WHERE cia_codigo = ? AND "
                                  "tdo_codigo = ?"),
                   {ctx.session.CurrentCompany, invoiceType.trimmed()});
    if (!type || type->text(QStringLiteral("tdo_tipo")).trimmed() != QLatin1String("FT"))
        throw Refusal(QStringLiteral("Este documento debe ser de tipo Factura.!")).withFocus(QStringLiteral("edittdo_codigo"));
    return type->text(QStringLiteral("tdo_descripcion"));
}

SavedDeliveryNote FindDeliveryNote(SessionContext ctx, qint64 number)
{
    const Session& s = ctx.session;
    // WriteNoteRows puts the same invoice, seller and customer on each row of a note, so one row
    // is enough to answer; the sort makes it the one with the lowest item.
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT tdo_codigo_factura, fac_numero, ven_codigo, clt_codigo FROM conduces "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND con_numero = ? "
                       "ORDER BY con_item"),
        {s.CurrentCompany, s.CurrentLocation, NoteType(ctx), number});
    if (!row)
        throw Refusal(QStringLiteral("Conduce no encontrado.")).withFocus(QStringLiteral("editConduce"));
    SavedDeliveryNote note;
    note.tdo_codigo_factura = row->text(QStringLiteral("tdo_codigo_factura"));
    note.fac_numero = row->integer(QStringLiteral("fac_numero"));
    note.ven_codigo = row->text(QStringLiteral("ven_codigo"));
    note.clt_codigo = row->text(QStringLiteral("clt_codigo"));
    return note;
}

QList<ListChoice> TransportVehicles(SessionContext ctx)
{
    QList<ListChoice> list;
    for (const Row& row : ctx.db.rows(QStringLiteral("SELECT mtr_codigo, mtr_descripcion FROM medios_transporte "
                                                     "WHERE cia_codigo = ? ORDER BY mtr_descripcion"),
                                      {ctx.session.CurrentCompany}))
        list << ListChoice{row.text(QStringLiteral("mtr_codigo")), row.text(QStringLiteral("mtr_descripcion"))};
    return list;
}

QList<ListChoice> Drivers(SessionContext ctx)
{
    QList<ListChoice> list;
    for (const Row& row : ctx.db.rows(QStringLiteral("SELECT cho_codigo, cho_nombres FROM choferes "
                                                     "WHERE cia_codigo = ? ORDER BY cho_nombres"),
                                      {ctx.session.CurrentCompany}))
        list << ListChoice{row.text(QStringLiteral("cho_codigo")), row.text(QStringLiteral("cho_nombres"))};
    return list;
}

bool DeliveryGridColumnTakesTyping(int column)
{
    return column == kColReference || column == kColSerial || column == kColQuantity || column == kColItem;
}

QString ToggledDeliveryMark(const QString& mark)
{
    return mark.isEmpty() ? QStringLiteral("#") : QString();
}

bool DeliveryQuantityValid(double quantity, double pending)
{
    // Delivering exactly what is pending is allowed. With 5 pending, 5 is valid, while 0 and 5.01
    // are not.
    return quantity > 0 && quantity <= pending;
}

int FirstInvalidDeliveryRow(const QList<PendingDeliveryLine>& lines)
{
    // Unmarked rows are passed over whatever their quantity, since they are not written. Row 0 is
    // a real result, so callers must test for >= 0 and not for a nonzero value.
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).marked && !DeliveryQuantityValid(lines.at(i).quantity, lines.at(i).dfa_pendientes))
            return i;
    return -1;
}

QString FormatDeliveryQuantity(double quantity)
{
    // The locale is fixed so that the separators do not follow the workstation's regional
    // settings. Only two decimals are shown, so 1.239 appears as 1.24, and reading the cell back
    // gives the rounded figure.
    return QLocale(QLocale::English).toString(quantity, 'f', 2);
}

double ParseDeliveryQuantity(const QString& text)
{
    return AmountTextToNumber(text);
}

void CheckDeliveryNote(SessionContext ctx, const DeliveryNoteRequest& request)
{
    if (request.invoiceType.trimmed().isEmpty())
        throw Refusal(QString()).withFocus(QStringLiteral("edittdo_codigo"));
    if (request.invoiceNumber <= 0)
        throw Refusal(QString()).withFocus(QStringLiteral("editfad_codigod"));
    if (request.mtr_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un transporte.")).withFocus(QStringLiteral("dblmedio"));
    if (request.cho_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un chofer")).withFocus(QStringLiteral("dblChofer"));

    // The codes are collected before anything is thrown, so one message names every article that
    // lacks its serial instead of stopping at the first.
    QStringList withoutSerial;
    for (const PendingDeliveryLine& line : request.lines)
        if (line.requiresSerial && line.serial.trimmed().isEmpty())
            withoutSerial << line.art_codigo;
    if (!withoutSerial.isEmpty())
        throw Refusal(QStringLiteral("Estos productos: ") + withoutSerial.join(QStringLiteral(", ")) +
                      QStringLiteral(", requieren serie para el conduce."));

    // With nothing marked this finds no invalid row, so that case falls through to the check for a
    // marked row below and gets its own message.
    if (FirstInvalidDeliveryRow(request.lines) >= 0)
        throw Refusal(kInvalidQuantity).withFocus(kGrid);
    const bool anyMarked =
        std::any_of(request.lines.cbegin(), request.lines.cend(), [](const PendingDeliveryLine& l) { return l.marked; });
    if (!anyMarked)
        throw Refusal(QStringLiteral("Debe marcar al menos un producto para el conduce.")).withFocus(kGrid);

    // The only check that reads the database comes last, after those that need just the request.
    // Missing billing parameters and a blank note type are refused alike.
    const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    if (!billing || billing->text(QStringLiteral("par_tdo_codigo_conduces")).trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe definir el tipo de documento para los conduces.!"));
}

qint64 WriteDeliveryNote(SessionContext ctx, const DeliveryNoteRequest& request, const DeliveryNoteOptions& options)
{
    qint64 number = 0;
    try {
        // The number is taken first because each conduces row, and later the inventory key,
        // carries it. The call sits inside the try, so a UserError from the counter is also
        // reported as a DeliveryNoteRowsError.
        number = AdvanceDocumentSequence(ctx, NoteType(ctx), QString(), true).integer(QStringLiteral("tdo_secuencia"));
        WriteNoteRows(ctx, request, options, number);
    } catch (const UserError& e) {
        throw DeliveryNoteRowsError(e.text());
    }
    // Kept outside the try so that a stock refusal keeps its own type, which GenerateDeliveryNote
    // uses to choose its messages. An informative note skips only this step; the invoice
    // quantities have already moved.
    if (!options.informative)
        WriteNoteInventory(ctx, number);
    return number;
}

std::optional<qint64> GenerateDeliveryNote(SessionContext ctx, const DeliveryNoteRequest& request,
                                           const DeliveryNoteOptions& options)
{
    // Inside a transaction of the caller's, the caller commits or rolls back and shows
    // the failure after its rollback.
    if (ctx.db.inTransaction())
        return WriteDeliveryNote(ctx, request, options);
    // The text is copied out of the exception so that the message can wait until the try block has
    // ended. Leaving that block by an exception destroys tx before commit is reached, and the
    // prompts, which may stay open for long, come only after that.
    QString reason;
    bool rowsFailed = false;
    try {
        Transaction tx(ctx.db);
        const qint64 number = WriteDeliveryNote(ctx, request, options);
        tx.commit();
        return number;
    } catch (const DeliveryNoteRowsError& e) {
        // DeliveryNoteRowsError derives from UserError, so its handler has to stand before the
        // general one; in the other order rowsFailed would never be set. Exceptions of other types
        // are not caught here and go on to the caller.
        rowsFailed = true;
        reason = e.text();
    } catch (const UserError& e) {
        reason = e.text();
    }
    // The guard has rolled back: the messages no longer hold any row locked.
    if (rowsFailed)
        ctx.prompt.error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + reason);
    ctx.prompt.error(QStringLiteral("Proceso Cancelado debido al siguiente mensaje: ") + reason);
    return std::nullopt;
}

DeliveryNoteSettings ReadDeliveryNoteSettings(SessionContext ctx)
{
    DeliveryNoteSettings settings;
    // Without billing parameters both settings stay false, which means notes that do write
    // inventory. Only "S", ignoring blanks around it, turns a setting on.
    if (const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC"))) {
        settings.informative = billing->text(QStringLiteral("par_conduce_informativo")).trimmed() == QLatin1String("S");
        settings.stockControl =
            billing->text(QStringLiteral("par_controlar_existencia_pos")).trimmed() == QLatin1String("S");
    }
    return settings;
}

DeliveryNotePrintHandover DeliveryNotePrintValues(const QString& invoiceType, const QString& invoiceNumber,
                                                  const QString& noteNumber)
{
    const QString refusal = QStringLiteral("Debe especificar el número de factura y el número de conduce.");
    bool ok = false;
    DeliveryNotePrintHandover handover;
    handover.invoiceType = invoiceType.trimmed();
    // Text that is blank, not a whole number or too large for an int sets ok to false. The flag is
    // reused for the note number, so it must be tested before the next conversion; this also puts
    // the focus on the invoice number when both are wrong. The invoice type is passed on without a
    // check.
    handover.invoiceNumber = invoiceNumber.trimmed().toInt(&ok);
    if (!ok || handover.invoiceNumber <= 0)
        throw Refusal(refusal).withFocus(QStringLiteral("editfad_codigod"));
    handover.noteNumber = noteNumber.trimmed().toInt(&ok);
    if (!ok || handover.noteNumber <= 0)
        throw Refusal(refusal).withFocus(QStringLiteral("editConduce"));
    return handover;
}

}  // namespace quorbit
