/*
 * Reads, checks, saves and closes quotations in cotizaciones and cotizaciones_detalle, keyed by
 * the session's company and location plus document type and number. A load runs through
 * ReadQuotationRecord, whose rows QuotationOfRecord turns into a Quotation; the loadedNumber set
 * there later tells SaveQuotation to rewrite that row instead of taking a new number.
 * SaveQuotation does not run CheckQuotationBeforeSave itself, so a caller has to do so first.
 * HeaderValues and LineValues write the columns that QuotationOfRecord reads back, so a change of
 * meaning on one side needs the other. StateMessages serves both the load's messages and the
 * save's refusal.
 */
#include "preinvoices/QuotationStore.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "preinvoices/QuotationRules.h"
#include "sales/InvoiceLines.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"

namespace quorbit {

namespace {

// Rounds to two decimals by way of Money before binding, so the column does not receive the binary
// tail of a double.
QVariant Amount(double value)
{
    return Money::fromDouble(value, Rounding::RoundTo2Decimals()).toVariant();
}

// The four columns that identify a quotation. SaveQuotation uses them as the key of an update and
// merges them into the row of an insert, and each line carries them too. The type goes in as
// given, so callers trim it first.
Row HeaderKey(SessionContext ctx, const QString& type, qint64 number)
{
    Row key;
    key.insert("cia_codigo", ctx.session.CurrentCompany);
    key.insert("loc_codigo", ctx.session.CurrentLocation);
    key.insert("tdo_codigo", type);
    key.insert("cot_codigo", number);
    return key;
}

// Fetches just the two columns that decide whether a quotation may change; no value means that the
// row does not exist. SaveQuotation calls it inside its transaction to judge the stored state
// rather than the one loaded earlier.
std::optional<Row> StoredHeader(SessionContext ctx, const QString& type, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT cot_estado, cot_ind_cerrada FROM cotizaciones WHERE cia_codigo = ? "
                                     "AND loc_codigo = ? AND tdo_codigo = ? AND cot_codigo = ?"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
}

// The messages of a quotation that may no longer change; none for a pending one.
QStringList StateMessages(const QString& state, bool closed)
{
    QStringList messages;
    // The closed message goes in first because SaveQuotation shows only the first one: a quotation
    // both closed and rejected yields two messages here, and its save is refused as "Cerrada".
    if (closed)
        messages << QStringLiteral("Esta cotización está Cerrada.");
    // Padding and case are ignored, so "r " counts as "R". A state other than A or R adds no
    // message and leaves the quotation editable unless it is closed.
    const QString s = state.trimmed().toUpper();
    if (s == QLatin1String("A"))
        messages << QStringLiteral("Esta cotización está actualizada.");
    else if (s == QLatin1String("R"))
        messages << QStringLiteral("Esta cotización está Rechazada.");
    return messages;
}

// Builds the header columns shared by insert and update. The key and the user and date stamps are
// left out because they differ between the two, and SaveQuotation adds them. The amounts come from
// the computed totals, not from fields of the quotation.
Row HeaderValues(const Quotation& q, const QuotationTotals& totals)
{
    Row r;
    r.insert("cot_fecha", q.cot_fecha);
    r.insert("clt_codigo", q.clt_codigo.trimmed());
    r.insert("clt_nombres", q.clt_nombres);
    r.insert("clt_direccion", q.clt_direccion);
    r.insert("clt_telefono", q.clt_telefono);
    r.insert("clt_contacto", q.clt_contacto);
    r.insert("ven_codigo", q.ven_codigo.trimmed());
    r.insert("ven_codigo_asesor", q.ven_codigo_asesor.trimmed());
    r.insert("cpa_codigo", q.cpa_codigo.trimmed());
    r.insert("alm_codigo", q.alm_codigo.trimmed());
    r.insert("cot_concepto", q.cot_concepto);
    r.insert("cot_bruto", totals.gross.toVariant());
    r.insert("cot_monto_descuento", totals.discount.toVariant());
    r.insert("cot_subtotal", totals.subtotal.toVariant());
    r.insert("cot_impuesto", totals.itbis.toVariant());
    r.insert("cot_neto", totals.net.toVariant());
    r.insert("cot_porciento_descuento", q.discountPercent);
    r.insert("mon_codigo", q.mon_codigo.trimmed());
    r.insert("mon_tasa", q.exchangeRate);
    // QuotationOfRecord takes "1" as wholesale and any other value as not, so these codes must
    // stay in step with it.
    r.insert("cot_tipo_precio", q.wholesale ? QStringLiteral("1") : QStringLiteral("2"));
    // An update writes these two values as well, putting the row back to open and pending. That is
    // why SaveQuotation must test the stored state before it applies them: otherwise saving would
    // reopen a closed or rejected quotation.
    r.insert("cot_ind_cerrada", QStringLiteral("N"));
    r.insert("cot_estado", QStringLiteral("P"));
    return r;
}

// Builds one detail row without its key and item number, which SaveQuotation adds once it knows
// the quotation's number and the line's position.
Row LineValues(SessionContext ctx, const Quotation& q, const QuotationLine& line)
{
    Row r;
    r.insert("dco_fecha", q.cot_fecha);
    r.insert("alm_codigo", q.alm_codigo.trimmed());
    // The inventory type is part of the article's identity: ReadQuotationRecord joins articulos on
    // company, inventory type and article code, so a line stored with another type would not find
    // its article again.
    r.insert("tpi_codigo", ctx.session.CurrentInventoryType);
    r.insert("art_codigo", line.art_codigo.trimmed());
    r.insert("art_descripcion", line.art_descripcion);
    r.insert("unm_codigo", line.unm_codigo.trimmed());
    r.insert("lin_codigo", line.lin_codigo.trimmed());
    r.insert("sbl_codigo", line.sbl_codigo.trimmed());
    r.insert("dco_cantidad", line.quantity);
    // The prices as computed, to the six decimals their columns keep: a price
    // without ITBIS cut to cents gives the invoice made from the quotation other
    // line amounts than the quotation's.
    r.insert("dco_precio", line.priceWithoutItbis);
    r.insert("dco_precio_itbis", line.price);
    // The amounts the totals add up, so that the lines add up to the header.
    const QuotationLineAmounts amounts = QuotationLineAmountsOf(line);
    r.insert("dco_bruto", amounts.gross.toVariant());
    // The discount percent belongs to the whole quotation and is repeated on each line; the
    // discount amount beside it is the line's own.
    r.insert("dco_porciento_descuento", q.discountPercent);
    r.insert("dco_monto_descuento", amounts.discount.toVariant());
    r.insert("dco_subtotal", amounts.subtotal.toVariant());
    r.insert("dco_impuesto", amounts.itbis.toVariant());
    r.insert("dco_neto", amounts.net.toVariant());
    r.insert("dco_estado", QStringLiteral("P"));
    // A unit cost keeps six decimals, as the invoice line that takes it over does.
    r.insert("dco_costo_unitario", SixDecimals(line.unitCost));
    r.insert("dco_costo_total", Amount(line.totalCost));
    return r;
}

}  // namespace

// Two queries make the record: one header row with its descriptive names, then the lines. Without
// a header the second query is not run and no value is returned, whereas a header without lines
// still gives a record with an empty list.
std::optional<QuotationRecord> ReadQuotationRecord(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    // The user's name is a subquery with MAX so that it yields a single value even when the view
    // holds several rows for that user; as a plain join, such rows would multiply the header.
    const auto header = ctx.db.row(
        QStringLiteral(
            "SELECT c.*, cia.cia_descripcion, cia.cia_rnc, cia.cia_slogan, "
            "l.loc_descripcion, l.loc_direccion, l.loc_telefono, l.loc_fax, l.loc_responsable, l.loc_rnc, "
            "l.loc_logo, l.loc_email, t.tdo_descripcion, t.tdo_msg_pie_pagina, t.tdo_ind_logo, "
            "t.tdo_ind_encabezados, cl.clt_rnc, v.ven_nombre, a.ven_nombre AS asesor_nombre, "
            "cp.cpa_descripcion, "
            "(SELECT MAX(u.usr_nombre) FROM viewcompania_usuario u WHERE u.cia_codigo = c.cia_codigo "
            "AND u.usr_codigo = c.usr_codigo_add) AS usr_nombre "
            "FROM cotizaciones c "
            "LEFT JOIN companias cia ON cia.cia_codigo = c.cia_codigo "
            "LEFT JOIN localidades l ON l.cia_codigo = c.cia_codigo AND l.loc_codigo = c.loc_codigo "
            "LEFT JOIN tipos_documentos t ON t.cia_codigo = c.cia_codigo AND t.tdo_codigo = c.tdo_codigo "
            "LEFT JOIN clientes cl ON cl.cia_codigo = c.cia_codigo AND cl.clt_codigo = c.clt_codigo "
            "LEFT JOIN vendedores v ON v.cia_codigo = c.cia_codigo AND v.ven_codigo = c.ven_codigo "
            "LEFT JOIN vendedores a ON a.cia_codigo = c.cia_codigo AND a.ven_codigo = c.ven_codigo_asesor "
            "LEFT JOIN condiciones_pago cp ON cp.cia_codigo = c.cia_codigo AND cp.cpa_codigo = c.cpa_codigo "
            "WHERE c.cia_codigo = ? AND c.loc_codigo = ? AND c.tdo_codigo = ? AND c.cot_codigo = ?"),
        {s.CurrentCompany, s.CurrentLocation, type.trimmed(), number});
    if (!header)
        return std::nullopt;
    QuotationRecord record;
    record.header = *header;
    record.lines = ctx.db.rows(
        QStringLiteral("SELECT d.*, ar.art_referencia, ar.art_ind_impuesto, ar.art_descripcion AS articulo_descripcion "
                       "FROM cotizaciones_detalle d "
                       "LEFT JOIN articulos ar ON ar.cia_codigo = d.cia_codigo AND ar.tpi_codigo = d.tpi_codigo "
                       "AND ar.art_codigo = d.art_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.cot_codigo = ? "
                       "ORDER BY d.dco_item"),
        {s.CurrentCompany, s.CurrentLocation, type.trimmed(), number});
    for (Row& line : record.lines) {
        // The article's current description wins over the one stored with the line, which is used
        // only when the former is blank. The result goes into a key of its own, leaving both
        // source columns as read.
        QString description = line.text("articulo_descripcion").trimmed();
        if (description.isEmpty())
            description = line.text("art_descripcion").trimmed();
        const QString reference = line.text("art_referencia").trimmed();
        // For example, description "Clavo" with reference "R10" becomes "Clavo R10"; a blank
        // reference adds no trailing space.
        line.insert("descripcion_articulo", reference.isEmpty() ? description : description + ' ' + reference);
    }
    return record;
}

QString QuotationNotFoundText(const QString& type, qint64 number)
{
    return QStringLiteral("La Cotización '") + type.trimmed() + '-' + QString::number(number) + '\'' +
           QStringLiteral(" no se encuentra. Asegúrese de que ha digitado correctamente") +
           QStringLiteral(" el tipo de documento y el número e inténtelo nuevamente.");
}

// Maps the stored columns back to the fields the screen edits. Codes are trimmed so that
// comparisons and lookups do not depend on column padding, while free text such as names and
// addresses is kept as stored.
LoadedQuotation QuotationOfRecord(SessionContext ctx, const QuotationRecord& record)
{
    const Row& h = record.header;
    LoadedQuotation loaded;
    Quotation& q = loaded.quotation;
    q.tdo_codigo = h.text("tdo_codigo").trimmed();
    // A number above 0 makes a later SaveQuotation rewrite this quotation; one left at 0 or below
    // would be saved as a new quotation.
    q.loadedNumber = h.integer("cot_codigo");
    q.cot_fecha = h.date("cot_fecha");
    q.clt_codigo = h.text("clt_codigo").trimmed();
    q.clt_nombres = h.text("clt_nombres");
    q.clt_direccion = h.text("clt_direccion");
    q.clt_telefono = h.text("clt_telefono");
    q.clt_contacto = h.text("clt_contacto");
    q.ven_codigo = h.text("ven_codigo").trimmed();
    q.ven_codigo_asesor = h.text("ven_codigo_asesor").trimmed();
    q.cpa_codigo = h.text("cpa_codigo").trimmed();
    q.alm_codigo = h.text("alm_codigo").trimmed();
    q.cot_concepto = h.text("cot_concepto");
    q.discountPercent = h.number("cot_porciento_descuento");
    q.mon_codigo = h.text("mon_codigo").trimmed();
    q.exchangeRate = h.number("mon_tasa");
    q.wholesale = h.text("cot_tipo_precio").trimmed() == QLatin1String("1");
    q.cot_estado = h.text("cot_estado").trimmed();
    q.closed = h.flag("cot_ind_cerrada");
    // Looked up for the customer now, not read from the header, so the flag can differ from what
    // applied when the quotation was saved.
    q.customerPaysItbis = CustomerPaysItbis(ctx, q.clt_codigo);
    for (const Row& r : record.lines) {
        QuotationLine line;
        line.art_codigo = r.text("art_codigo").trimmed();
        line.art_descripcion = r.text("art_descripcion");
        line.unm_codigo = r.text("unm_codigo").trimmed();
        line.lin_codigo = r.text("lin_codigo").trimmed();
        line.sbl_codigo = r.text("sbl_codigo").trimmed();
        line.quantity = r.number("dco_cantidad");
        // The naming is crossed with the columns: price includes ITBIS and comes from
        // dco_precio_itbis, while dco_precio holds the price without it. LineValues writes them
        // the same way round.
        line.price = r.number("dco_precio_itbis");
        line.priceWithoutItbis = r.number("dco_precio");
        line.gross = r.number("dco_bruto");
        line.discount = r.number("dco_monto_descuento");
        line.itbis = r.number("dco_impuesto");
        // A line whose article has gone keeps the taxed default of a row without one.
        line.taxed = r.valueOf("art_ind_impuesto").isNull() || r.flag("art_ind_impuesto");
        line.unitCost = r.number("dco_costo_unitario");
        line.totalCost = r.number("dco_costo_total");
        q.lines << line;
    }
    loaded.stateMessages = StateMessages(q.cot_estado, q.closed);
    return loaded;
}

// A type unknown to the current company counts as no quotation type, the same answer as for a type
// of another kind.
bool IsQuotationDocumentType(SessionContext ctx, const QString& type)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT tdo_tipo FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
                                {ctx.session.CurrentCompany, type.trimmed()});
    if (!row)
        return false;
    const QString kind = row->text("tdo_tipo").trimmed().toUpper();
    return kind == QLatin1String("CV") || kind == QLatin1String("CT");
}

// Stops at the first failure by throwing, so the order of the tests decides which message and
// focus the user gets when several things are wrong. It writes nothing to the database.
void CheckQuotationBeforeSave(SessionContext ctx, const Quotation& q)
{
    if (q.ven_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un vendedor")).withFocus(QStringLiteral("editven_codigo"));
    if (q.cpa_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una condicion de pago")).withFocus(QStringLiteral("editcpa_codigo"));
    if (q.tdo_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un tipo de documento")).withFocus(QStringLiteral("editTdo_codigo"));
    // Comes after the empty test so that a blank code gets its own message instead of a lookup
    // that finds nothing.
    if (!IsQuotationDocumentType(ctx, q.tdo_codigo))
        throw Refusal(QStringLiteral("Este documento debe ser tipo Cotizacion de Ventas."))
            .withFocus(QStringLiteral("editTdo_codigo"));
    if (!q.cot_fecha.isValid())
        throw Refusal(QStringLiteral("Debe especificar una fecha.")).withFocus(QStringLiteral("editcot_fecha"));
    if (q.mon_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una moneda.")).withFocus(QStringLiteral("editmon_codigo"));
    // Written as a negated comparison so that a rate that is not a number is refused along with 0
    // and negative rates.
    if (!(q.exchangeRate > 0))
        throw Refusal(QStringLiteral("Debe especificar una tasa.")).withFocus(QStringLiteral("editmon_codigo"));
    CheckQuotationDiscountPercent(q.discountPercent);
    // Rows that hold nothing are passed over, so blank rows in the grid do not block a save. The
    // row's index is passed on, not the line alone.
    for (int row = 0; row < q.lines.size(); ++row)
        if (QuotationRowHoldsAnything(q.lines.at(row)))
            CheckQuotationRowComplete(ctx, q, row);
    // Rows without a gross are not stored; a row that holds an article must have one,
    // or the quotation would be stored without a line the grid shows.
    for (const QuotationLine& line : q.lines) {
        if (!line.hasArticle() || line.gross > 0)
            continue;
        // The quantity picks the message: a line with quantity 3 and gross 0 is blamed on its
        // price, one with quantity 0 and gross 0 on its quantity.
        throw Refusal(line.quantity > 0
                          ? QStringLiteral("STOP!!! Hay productos productos con precio cero (0) en esta factura.")
                          : QStringLiteral("STOP!!! Hay productos productos con cantidad cero (0) en esta factura."))
            .withFocus(QStringLiteral("sgDetalle"));
    }
}

// The order matters: the header is written first because it settles the number that the lines and
// the audit row carry. A throw at any step leaves before commit.
QuotationSaveResult SaveQuotation(SessionContext ctx, const Quotation& q)
{
    const QString type = q.tdo_codigo.trimmed();
    const QuotationTotals totals = QuotationTotalsOf(q);
    Transaction transaction(ctx.db);
    QuotationSaveResult result;
    // The database server's clock is read once, so the date and time stamps belong to the same
    // moment even around midnight, whatever the workstation's clock says.
    const QDateTime now = ctx.db.serverDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    Row values = HeaderValues(q, totals);
    if (q.loadedNumber > 0) {
        // Only the quotation on screen is rewritten, and only while it may change.
        const auto stored = StoredHeader(ctx, type, q.loadedNumber);
        // The row may have been deleted, closed, applied or rejected since it was loaded, so the
        // state carried in the quotation is not relied on here.
        if (!stored)
            throw Refusal(QuotationNotFoundText(type, q.loadedNumber));
        if (!StateMessages(stored->text("cot_estado"), stored->flag("cot_ind_cerrada")).isEmpty())
            throw Refusal(StateMessages(stored->text("cot_estado"), stored->flag("cot_ind_cerrada")).first());
        result.number = q.loadedNumber;
        values.insert("usr_codigo_mod", ctx.session.CurrentUser);
        values.insert("fecha_mod", date);
        values.insert("hora_mod", time);
        ctx.db.update(BaseTable(QStringLiteral("cotizaciones")), HeaderKey(ctx, type, result.number), values);
    } else {
        // A new quotation always gets a row of its own: a number already stored
        // fails the insert rather than overwriting another quotation.
        result.number = TakeNextDocumentNumber(ctx, type);
        result.created = true;
        const Row key = HeaderKey(ctx, type, result.number);
        // An insert takes one row holding everything, so the key is merged into the values; the
        // update above takes the key separately.
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            values.insert(it.key(), it.value());
        values.insert("usr_codigo_add", ctx.session.CurrentUser);
        values.insert("fecha_add", date);
        values.insert("hora_add", time);
        ctx.db.insert(BaseTable(QStringLiteral("cotizaciones")), values);
    }
    // The lines: every stored line goes, the lines with a gross above 0 are written
    // afresh as items 1..n.
    const Session& s = ctx.session;
    // Deleting first keeps a shortened quotation from retaining old items: going from five lines
    // to three would otherwise leave items 4 and 5 behind and make 1 to 3 collide or double.
    ctx.db.execute(QStringLiteral("DELETE FROM cotizaciones_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND cot_codigo = ?"),
                   {s.CurrentCompany, s.CurrentLocation, type, result.number});
    QList<Row> batch;
    int item = 0;
    for (const QuotationLine& line : q.lines) {
        // Skipped lines use up no item number: grosses of 100, 0 and 50 are stored as items 1 and
        // 2. The negated test also skips a gross that is not a number.
        if (!(line.gross > 0))
            continue;
        Row r = LineValues(ctx, q, line);
        const Row key = HeaderKey(ctx, type, result.number);
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            r.insert(it.key(), it.value());
        r.insert("dco_item", ++item);
        batch << r;
    }
    // With no line left to store, the header stands alone and the batch insert is not called with
    // an empty list.
    if (!batch.isEmpty())
        ctx.db.insertBatch(BaseTable(QStringLiteral("cotizaciones_detalle")), batch);
    // Logged before the commit, so the audit entry is part of the same unit of work as the
    // quotation it describes.
    LogProcess(ctx, result.created ? QStringLiteral("creada") : QStringLiteral("modificada"), type,
               QString::number(result.number), QString(), false);
    transaction.commit();
    return result;
}

bool CloseQuotation(SessionContext ctx, const QString& type, qint64 number)
{
    Transaction transaction(ctx.db);
    // Leaving here ends the transaction without a commit, and nothing has been written by then.
    if (!StoredHeader(ctx, type.trimmed(), number))
        return false;
    Row values;
    values.insert("cot_ind_cerrada", QStringLiteral("S"));
    values.insert("cot_fecha_cierre", QDate::currentDate());
    values.insert("usr_codigo_mod", ctx.session.CurrentUser);
    // Only the columns in values are written, so the amounts and cot_estado stay as they were. A
    // later SaveQuotation reads the closed flag from this row before it rewrites anything.
    ctx.db.update(BaseTable(QStringLiteral("cotizaciones")), HeaderKey(ctx, type.trimmed(), number), values);
    transaction.commit();
    return true;
}

}  // namespace quorbit
