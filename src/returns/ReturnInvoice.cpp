/*
 * Reads the invoice a return refers to, works out how the return's net is divided over that
 * invoice, and reloads saved returns. LoadReferenceInvoice puts the state checks on top of
 * FindReferenceInvoice, which only reads. SplitOfReturn gathers the refundable amount and the room
 * left on each receivable row and hands both to SplitReturnNet; ReadInvoiceBalanceNow reuses that
 * same path to get a balance. Rows are keyed by company, location, document type and number, with
 * the first two taken from the session, so the session must be on the document's location.
 */
#include "returns/ReturnInvoice.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/ReturnSplit.h"
#include "sales/InstalmentOwed.h"
#include "session/CurrencyConversion.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// Serves invoices and returns, whose columns differ only by prefix: "fac" reads fac_bruto and
// "dev" reads dev_bruto. The cost is read as a plain number, unlike the other five amounts, which
// are read as Money.
ReturnTotals TotalsOf(const Row& row, const QString& prefix, const QString& costColumn)
{
    ReturnTotals totals;
    totals.gross = row.money(prefix + QStringLiteral("_bruto"));
    totals.discount = row.money(prefix + QStringLiteral("_descuento"));
    totals.subtotal = row.money(prefix + QStringLiteral("_subtotal"));
    totals.tax = row.money(prefix + QStringLiteral("_impuesto"));
    totals.net = row.money(prefix + QStringLiteral("_neto"));
    totals.cost = row.number(costColumn);
    return totals;
}

// A document's mon_tasa; 1 where none was stored.
double StoredRate(const Row& row)
{
    const double rate = row.number(QStringLiteral("mon_tasa"));
    return rate > 0 ? rate : 1.0;
}

// Expects a row of the detail query in FindReferenceInvoice: alm_detalle is an alias made there,
// and art_descripcion comes from the joined article, not from the invoice line.
InvoiceLineForReturn InvoiceLineOf(const Row& row)
{
    InvoiceLineForReturn line;
    line.warehouse = row.text(QStringLiteral("alm_detalle")).trimmed();
    line.article = row.text(QStringLiteral("art_codigo")).trimmed();
    line.description = row.text(QStringLiteral("art_descripcion"));
    line.unit = row.text(QStringLiteral("unm_codigo")).trimmed();
    line.quantity = row.number(QStringLiteral("dfa_cantidad"));
    line.returnedQuantity = row.number(QStringLiteral("dfa_cantidad_devuelta"));
    line.price = row.number(QStringLiteral("dfa_precio"));
    line.priceWithTax = row.number(QStringLiteral("dfa_precio_itbis"));
    line.discountPercent = row.number(QStringLiteral("dfa_pdescuento"));
    line.tax = row.money(QStringLiteral("dfa_impuesto"));
    line.net = row.money(QStringLiteral("dfa_neto"));
    line.unitCost = row.number(QStringLiteral("dfa_costo_unitario"));
    line.taxPercent = row.number(QStringLiteral("dfa_porciento_itbis"));
    return line;
}

}  // namespace

std::optional<ReferenceInvoice> FindReferenceInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    const QString company = ctx.session.CurrentCompany;
    const QString location = ctx.session.CurrentLocation;
    // The left join keeps an invoice whose document type has no row; typeAffectsReceivables is
    // then false, and the invoice is still found.
    const std::optional<Row> header = ctx.db.row(
        QStringLiteral("SELECT f.*, t.tdo_afecta_cxc FROM facturas f LEFT JOIN tipos_documentos t "
                       "ON t.cia_codigo = f.cia_codigo AND t.tdo_codigo = f.tdo_codigo "
                       "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?"),
        {company, location, type, number});
    if (!header)
        return std::nullopt;
    ReferenceInvoice invoice;
    invoice.type = type;
    invoice.number = number;
    invoice.state = header->text(QStringLiteral("fac_estado")).trimmed();
    invoice.date = header->date(QStringLiteral("fac_fecha"));
    invoice.ncf = header->text(QStringLiteral("fac_ncf")).trimmed();
    invoice.customer = header->text(QStringLiteral("clt_codigo")).trimmed();
    invoice.seller = header->text(QStringLiteral("ven_codigo")).trimmed();
    invoice.paymentTerm = header->text(QStringLiteral("cpa_codigo")).trimmed();
    invoice.conceptText = header->text(QStringLiteral("fac_concepto"));
    invoice.totals = TotalsOf(*header, QStringLiteral("fac"), QStringLiteral("fac_costo"));
    invoice.currency = header->text(QStringLiteral("mon_codigo")).trimmed();
    invoice.rate = StoredRate(*header);
    invoice.typeAffectsReceivables = header->text(QStringLiteral("tdo_afecta_cxc")).trimmed() == QLatin1String("S");
    // The left join keeps lines whose article no longer has a row, so such a line can still be
    // returned. The order by dfa_item also matters, because the invoice's warehouse is taken from
    // the first line.
    const QList<Row> lines = ctx.db.rows(
        QStringLiteral("SELECT d.*, d.alm_codigo AS alm_detalle, a.art_descripcion, a.art_ind_impuesto "
                       "FROM facturas_detalle d LEFT JOIN articulos a "
                       "ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = d.tpi_codigo AND a.art_codigo = d.art_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ? "
                       "ORDER BY d.dfa_item"),
        {company, location, type, number});
    for (const Row& row : lines)
        invoice.lines << InvoiceLineOf(row);
    // The header warehouse is that of the first line. For an invoice in warehouses 01, 02 and 02
    // it is 01; one without lines keeps the default.
    if (!invoice.lines.isEmpty())
        invoice.warehouse = invoice.lines.first().warehouse;
    return invoice;
}

ReferenceInvoice LoadReferenceInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    const QString focus = QStringLiteral("editfac_codigo_referencia");
    std::optional<ReferenceInvoice> invoice = FindReferenceInvoice(ctx, type, number);
    if (!invoice)
        throw Refusal(QStringLiteral("Factura no encontrada.")).withFocus(focus);
    // Rejected and void invoices have their own messages and must be tested before the general
    // check, which catches every state other than "A", a blank one included.
    if (invoice->state == QLatin1String("R"))
        throw Refusal(QStringLiteral("Esta factura está Rechazada.")).withFocus(focus);
    if (invoice->state == QLatin1String("N"))
        throw Refusal(QStringLiteral("Esta factura está Nula.")).withFocus(focus);
    if (invoice->state != QLatin1String("A"))
        throw Refusal(QStringLiteral("Esta factura no ha sido actualizada.")).withFocus(focus);
    return *invoice;
}

void CheckDeliveryNote(SessionContext ctx, const QString& usesDeliveryNotes, const QString& invoiceType,
                       qint64 invoiceNumber)
{
    // The check applies only where delivery notes are in use; with any value but "S" the table is
    // not queried.
    if (usesDeliveryNotes.trimmed() != QLatin1String("S"))
        return;
    const QVariant found =
        ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM conduces WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                     "tdo_codigo_factura = ? AND fac_numero = ?"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentLocation, invoiceType, invoiceNumber});
    // One delivery note for the invoice is enough; neither its quantities nor its state are
    // compared.
    if (found.toLongLong() <= 0)
        throw Refusal(QStringLiteral("Antes de hacer una devolucion de ventas, debe generar el conduce "
                                     "correspondiente."))
            .withFocus(QStringLiteral("editfac_codigo_referencia"));
}

namespace {

// What each of the invoice's receivable rows holds now, in item order: its stored
// balance with what the other pending documents do to it (UnpostedByInstalment, the
// return left out), when the invoice's type books receivables or promissory notes;
// none otherwise.
QList<InstalmentRoom> InvoiceRoomsNow(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                                      const QString& returnType, qint64 returnNumber)
{
    const QString company = ctx.session.CurrentCompany;
    const QString location = ctx.session.CurrentLocation;
    const std::optional<Row> type = ctx.db.row(
        QStringLiteral("SELECT tdo_afecta_cxc, tdo_afecta_pagares FROM tipos_documentos WHERE cia_codigo = ? AND "
                       "tdo_codigo = ?"),
        {company, invoiceType});
    // Either flag is enough. An invoice type with neither, or with no row at all, offers no rooms,
    // so nothing of a return can be set against its receivables.
    if (!type || (type->text(QStringLiteral("tdo_afecta_cxc")).trimmed() != QLatin1String("S")
                  && type->text(QStringLiteral("tdo_afecta_pagares")).trimmed() != QLatin1String("S")))
        return {};
    // Ordered by item because the rooms keep this order on their way into SplitReturnNet.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT cxc_balance, pag_codigo FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
        {company, location, invoiceType, invoiceNumber});
    QHash<QString, Money> others;
    if (!rows.isEmpty())
        others = UnpostedByInstalment(ctx, invoiceType, invoiceNumber, std::nullopt, returnType, returnNumber);
    QList<InstalmentRoom> rooms;
    // Two rows coded 01 with balances 100 and 50, and a pending effect of -30 on 01, give rooms of
    // 70 and 50. take() removes the entry on the first row and yields an empty amount on the
    // second; a plain lookup would apply the -30 twice.
    for (const Row& row : rows) {
        const QString code = row.text(QStringLiteral("pag_codigo")).trimmed();
        // What the others do to an instalment code is taken once, off its first row.
        rooms << InstalmentRoom{code, row.money(QStringLiteral("cxc_balance")) + others.take(code)};
    }
    return rooms;
}

}  // namespace

// Works from the document as it stands in memory, so it can run before the return is saved. The
// receivable rooms leave this return out by its type and number; otherwise saving a pending return
// again would count its earlier version against itself.
ReturnSplit SplitOfReturn(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc)
{
    const QString invoiceType = doc.tdo_codigo_referencia.trimmed();
    // A return without a reference invoice has nothing to refund against and no receivable rows,
    // so the whole net goes to the split with both empty.
    if (invoiceType.isEmpty())
        return SplitReturnNet(doc.totals.net, Money(), {});
    // A document without a currency is taken to be in the company's own.
    const QString currency = doc.mon_codigo.trimmed().isEmpty() ? ctx.session.CompanyCurrency : doc.mon_codigo.trimmed();
    const DocumentRate rate =
        SavedDocumentRate(ctx.db, currency, ctx.session.CompanyCurrency, doc.mon_tasa, doc.dev_fecha);
    // Stays at zero for a kind that writes no drawer movement or refund; its net can then only
    // meet the receivable rooms.
    Money refundable;
    if (kind.writesDrawerAndRefund)
        refundable = ReadRefundable(ctx,
                                    ReturnOfInvoice{ctx.session.CurrentCompany, ctx.session.CurrentLocation,
                                                    invoiceType, doc.fac_codigo_referencia, doc.tdo_codigo.trimmed(),
                                                    doc.dev_codigo},
                                    rate)
                         .amount;
    return SplitReturnNet(doc.totals.net, refundable,
                          InvoiceRoomsNow(ctx, invoiceType, doc.fac_codigo_referencia, doc.tdo_codigo.trimmed(),
                                          doc.dev_codigo));
}

// Adds the refundable amount to the customer's stored receivable balances. Unlike
// ReadInvoiceBalanceNow, it takes the cxc_balance values as stored, without what pending documents
// do to them.
Money ReadInvoiceBalance(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                         const QString& customer)
{
    const QString type = invoiceType.trimmed();
    const std::optional<Row> invoice = ctx.db.row(
        QStringLiteral("SELECT mon_codigo, mon_tasa, fac_fecha FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, invoiceNumber});
    // Converts at the invoice's own currency, rate and date. When the invoice is not found, a
    // default DocumentRate is used and the reading goes on.
    const DocumentRate rate =
        invoice ? SavedDocumentRate(ctx.db, invoice->text(QStringLiteral("mon_codigo")).trimmed(),
                                    ctx.session.CompanyCurrency, invoice->number(QStringLiteral("mon_tasa")),
                                    invoice->date(QStringLiteral("fac_fecha")))
                : DocumentRate{};
    // The blank return type and number 0 mean that no particular return is named here.
    Money balance = ReadRefundable(ctx,
                                   ReturnOfInvoice{ctx.session.CurrentCompany, ctx.session.CurrentLocation, type,
                                                   invoiceNumber, {}, 0},
                                   rate)
                        .amount;
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT cxc_balance, pag_codigo FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND cxc_codigo = ? AND clt_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, invoiceNumber, customer});
    // Rows coded INI are left out of the sum. With a refundable amount of 30 and rows 01 = 200 and
    // INI = 50, the balance is 230.
    for (const Row& row : rows)
        if (row.text(QStringLiteral("pag_codigo")).trimmed() != QLatin1String("INI"))
            balance += row.money(QStringLiteral("cxc_balance"));
    return balance;
}

// Builds a stand-alone return document that carries only its keys and the invoice's currency data,
// and runs it through SplitOfReturn for the held figure. The balance shown and the split made on
// saving therefore come from the same calculation; a change to SplitOfReturn changes both.
Money ReadInvoiceBalanceNow(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                            const QString& customer, const QString& returnType, qint64 returnNumber)
{
    ReturnDocument doc;
    doc.tdo_codigo = returnType;
    doc.dev_codigo = returnNumber;
    doc.tdo_codigo_referencia = invoiceType;
    doc.fac_codigo_referencia = invoiceNumber;
    doc.clt_codigo = customer;
    const std::optional<Row> invoice = ctx.db.row(
        QStringLiteral("SELECT mon_codigo, mon_tasa, fac_fecha FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, invoiceType.trimmed(), invoiceNumber});
    // The invoice's date stands in for the return date, so the rate is looked up with the same
    // inputs as in ReadInvoiceBalance. Without an invoice row, SplitOfReturn falls back to the
    // company currency if the document's is blank.
    if (invoice) {
        doc.mon_codigo = invoice->text(QStringLiteral("mon_codigo")).trimmed();
        doc.mon_tasa = invoice->number(QStringLiteral("mon_tasa"));
        doc.dev_fecha = invoice->date(QStringLiteral("fac_fecha"));
    }
    return SplitOfReturn(ctx, SalesReturnKind(), doc).held;
}

// Rebuilds a stored return in three steps: header, lines, drawer movement. Only a missing header
// is refused; a return with no lines or no movement still loads. The state is returned beside the
// document and not judged here, which is left to SavedReturnStateText.
SavedReturn ReadSavedReturn(SessionContext ctx, const ReturnDocumentKind& kind, const QString& type, qint64 number)
{
    const QString company = ctx.session.CurrentCompany;
    const QString location = ctx.session.CurrentLocation;
    // Shared by the three queries below, whose placeholders must keep this order: company,
    // location, type, number.
    const QVariantList key{company, location, type, number};
    const std::optional<Row> header =
        ctx.db.row(QStringLiteral("SELECT * FROM devoluciones_ventas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND dev_codigo = ?"),
                   key);
    if (!header)
        throw Refusal(kind.notFoundText).withFocus(QStringLiteral("editdev_codigo"));
    SavedReturn saved;
    ReturnDocument& doc = saved.document;
    doc.tdo_codigo = type;
    doc.dev_codigo = number;
    doc.dev_fecha = header->date(QStringLiteral("dev_fecha"));
    doc.tdo_codigo_referencia = header->text(QStringLiteral("tdo_codigo_referencia")).trimmed();
    doc.fac_codigo_referencia = header->integer(QStringLiteral("fac_codigo_referencia"));
    doc.fac_ncf = header->text(QStringLiteral("fac_ncf")).trimmed();
    // The stored receipt number goes into the same field that holds a bare receipt type on a new
    // return; ReturnNcfField tells the two apart by length.
    doc.ncf_codigo = header->text(QStringLiteral("dev_ncf")).trimmed();
    doc.clt_codigo = header->text(QStringLiteral("clt_codigo")).trimmed();
    doc.ven_codigo = header->text(QStringLiteral("ven_codigo")).trimmed();
    doc.cpa_codigo = header->text(QStringLiteral("cpa_codigo")).trimmed();
    doc.alm_codigo = header->text(QStringLiteral("alm_codigo")).trimmed();
    doc.dev_concepto = header->text(QStringLiteral("dev_concepto"));
    doc.fpa_codigo = header->text(QStringLiteral("fpa_codigo")).trimmed();
    doc.caj_codigo = header->text(QStringLiteral("caj_codigo")).trimmed();
    doc.totals = TotalsOf(*header, QStringLiteral("dev"), QStringLiteral("dev_costo"));
    doc.mon_codigo = header->text(QStringLiteral("mon_codigo")).trimmed();
    doc.mon_tasa = StoredRate(*header);
    saved.state = header->text(QStringLiteral("dev_estado")).trimmed();

    // The left join keeps lines whose article has no row, and the order by dde_item restores the
    // lines in their stored order.
    const QList<Row> lines = ctx.db.rows(
        QStringLiteral("SELECT d.*, d.alm_codigo AS alm_codigo_detalle, a.art_descripcion "
                       "FROM devoluciones_ventas_detalle d LEFT JOIN articulos a "
                       "ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = d.tpi_codigo AND a.art_codigo = d.art_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.dev_codigo = ? "
                       "ORDER BY d.dde_item"),
        key);
    for (const Row& row : lines) {
        StoredReturnLine line;
        line.warehouse = row.text(QStringLiteral("alm_codigo_detalle")).trimmed();
        line.article = row.text(QStringLiteral("art_codigo")).trimmed();
        line.description = row.text(QStringLiteral("art_descripcion"));
        line.unit = row.text(QStringLiteral("unm_codigo")).trimmed();
        line.quantity = row.number(QStringLiteral("dde_cantidad"));
        line.price = row.number(QStringLiteral("dde_precio"));
        line.discount = row.money(QStringLiteral("dde_descuento"));
        // A null percentage is skipped, so the line keeps its default; a stored 0 is copied as a
        // value. Reading the column unconditionally would blur the two.
        if (!row.valueOf(QStringLiteral("dde_pdescuento")).isNull())
            line.discountPercent = row.number(QStringLiteral("dde_pdescuento"));
        line.tax = row.money(QStringLiteral("dde_impuesto"));
        line.net = row.money(QStringLiteral("dde_neto"));
        line.unitCost = row.number(QStringLiteral("dde_costo_unitario"));
        line.taxPercent = row.number(QStringLiteral("dde_porciento_itbis"));
        saved.storedLines << line;
    }
    // Counted from the lines just read, since TotalsOf fills the amounts only.
    doc.totals.itemCount = int(saved.storedLines.size());

    // The shift the drawer movement was written with: the drawer exit is not run on
    // loading, and a re-save records the movement in the shift it was first made in.
    const std::optional<Row> movement =
        ctx.db.row(QStringLiteral("SELECT ccd_turno FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND trs_numero = ? ORDER BY ccd_item"),
                   key);
    // Without a movement the shift keeps its default and the load goes on.
    if (movement)
        saved.storedDrawerShift = movement->text(QStringLiteral("ccd_turno")).trimmed();
    return saved;
}

// Only "A" and "R" have a text; any other state gives nullopt. The comparison is exact, so the
// state must arrive trimmed, as ReadSavedReturn leaves it.
std::optional<QString> SavedReturnStateText(const ReturnDocumentKind& kind, const QString& state)
{
    if (state == QLatin1String("A"))
        return kind.postedStateText;
    if (state == QLatin1String("R"))
        return kind.rejectedStateText;
    return std::nullopt;
}

}  // namespace quorbit
