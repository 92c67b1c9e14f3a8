#include "posting/SalesReturnPosting.h"

#include "platform/Errors.h"
#include "platform/Money.h"
#include "schema/BaseSchema.h"
#include "posting/CustomerBalance.h"
#include "session/CurrencyConversion.h"
#include "session/ExternalCodes.h"
#include "session/ModuleParameters.h"
#include "posting/PostingHelpers.h"
#include "posting/ReturnSplit.h"
#include "posting/SalePools.h"
#include "posting/WarehouseStock.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace quorbit {

namespace {

const QString kApplied = QStringLiteral("A");

// The return being posted, its lines with their articles, and where the invoice
// it refers to booked its installments.
struct ReturnPosting {
    QString company;
    QString location;
    QString type;
    qint64 number = 0;
    Row header;        // the return's row with its document type and default collector
    QList<Row> lines;  // its lines with their articles, in dde_item order
    QString referenceType;
    qint64 referenceNumber = 0;
    QString receivablesCompany;
    QString receivablesLocation;
    // The return's amounts and costs are in its invoice's currency; the stock counts
    // its costs in the company's, converted at this rate.
    DocumentRate rate;
    bool foreign = false;
};

// The billing parameters decide whether installments are booked under the
// location's external codes.
void LoadPostingCodes(SessionContext ctx)
{
    Session& s = ctx.session;
    const std::optional<Row> fac = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    s.ExternalCodesFlag = fac && fac->text(QStringLiteral("par_ind_tres_d")) == QLatin1String("S");
    if (s.ExternalCodesFlag) {
        LoadExternalCodes(ctx, s.CurrentLocation);
    } else {
        s.ExternalCompanyCode = s.CurrentCompany;
        s.ExternalLocationCode = s.CurrentLocation;
    }
}

// The pending return with its document type, the company's default collector and
// its lines. Every line's article must exist: a line without one is refused rather
// than left out of the stock and of the invoice's returned quantities.
void ReadReturn(SessionContext ctx, ReturnPosting& rp)
{
    const QVariantList key{rp.company, rp.location, rp.type, rp.number};
    const auto header = ctx.db.row(
        QStringLiteral("SELECT dev.cia_codigo, dev.loc_codigo, dev.tdo_codigo, dev.dev_codigo, dev.dev_fecha, "
                       "dev.dev_neto, dev.dev_costo, dev.alm_codigo, dev.clt_codigo, dev.tdo_codigo_referencia, "
                       "dev.fac_codigo_referencia, dev.mon_codigo, dev.mon_tasa, tdo.tdo_afecta_existencia, tdo.tdo_entrada_salida, "
                       "par.par_cob_codigo "
                       "FROM devoluciones_ventas dev "
                       "JOIN condiciones_pago cpa ON cpa.cia_codigo = dev.cia_codigo AND cpa.cpa_codigo = dev.cpa_codigo "
                       "JOIN tipos_documentos tdo ON tdo.cia_codigo = dev.cia_codigo AND tdo.tdo_codigo = dev.tdo_codigo "
                       "JOIN parametros_cxc par ON par.cia_codigo = dev.cia_codigo "
                       "WHERE dev.cia_codigo = ? AND dev.loc_codigo = ? AND dev.tdo_codigo = ? AND dev.dev_codigo = ? "
                       "AND dev.dev_estado = ?"),
        QVariantList(key) << QStringLiteral("P"));
    rp.lines = header ? ctx.db.rows(QStringLiteral(
                                        "SELECT dde.dde_item, dde.dde_fecha, dde.tpi_codigo, dde.art_codigo, "
                                        "dde.unm_codigo, dde.dde_cantidad, dde.dde_precio, dde.dde_pdescuento, "
                                        "dde.dde_bruto, dde.dde_descuento, "
                                        "dde.dde_costo_unitario, dde.dde_costo_total, "
                                        "dde.alm_codigo alm_codigo_detalle, art.art_codigo art_encontrado, "
                                        "art.unm_codigo unm_articulo, art.art_controla_existencia, art.art_ind_ensamblado "
                                        "FROM devoluciones_ventas_detalle dde "
                                        "LEFT JOIN articulos art ON art.cia_codigo = dde.cia_codigo "
                                        "AND art.tpi_codigo = dde.tpi_codigo AND art.art_codigo = dde.art_codigo "
                                        "WHERE dde.cia_codigo = ? AND dde.loc_codigo = ? AND dde.tdo_codigo = ? "
                                        "AND dde.dev_codigo = ? ORDER BY dde.dde_item"),
                                    key)
                      : QList<Row>();
    if (!header || rp.lines.isEmpty())
        throw UserError(QStringLiteral("Devolución no encontrada para ser actualizada. Por favor verifique."));
    for (const Row& line : rp.lines)
        if (line.text(QStringLiteral("art_encontrado")).isEmpty())
            throw Refusal(QStringLiteral("Articulo no encontrado en el maestro: '") + line.text(QStringLiteral("art_codigo"))
                          + QLatin1Char('\''));
    rp.header = *header;
    rp.referenceType = header->text(QStringLiteral("tdo_codigo_referencia"));
    rp.referenceNumber = header->integer(QStringLiteral("fac_codigo_referencia"));
    rp.foreign = IsForeignCurrency(header->text(QStringLiteral("mon_codigo")), ctx.session.CompanyCurrency);
    rp.rate = SavedDocumentRate(ctx.db, header->text(QStringLiteral("mon_codigo")), ctx.session.CompanyCurrency,
                                header->number(QStringLiteral("mon_tasa")), header->date(QStringLiteral("dev_fecha")));
}

// Where the invoice's installments are: under the external codes, except for a
// credit-fiscal invoice, whose posting booked them at home.
void FindInvoiceReceivables(SessionContext ctx, ReturnPosting& rp)
{
    rp.receivablesCompany = ctx.session.ExternalCompanyCode;
    rp.receivablesLocation = ctx.session.ExternalLocationCode;
    const QVariant creditFiscal = ctx.db.scalar(
        QStringLiteral("SELECT ncf.ncf_ind_credito_fiscal FROM facturas fac "
                       "JOIN comprobantes_fiscales ncf ON ncf.cia_codigo = fac.cia_codigo AND ncf.ncf_codigo = fac.ncf_codigo "
                       "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ?"),
        {rp.company, rp.location, rp.referenceType, rp.referenceNumber});
    if (creditFiscal.toString().trimmed().toLower() == QLatin1String("s")) {
        rp.receivablesCompany = rp.company;
        rp.receivablesLocation = rp.location;
    }
}

// The return, its lines and its accounting lines (kept with the invoices' under the
// return's own type and number) become applied.
void MarkApplied(SessionContext ctx, const ReturnPosting& rp)
{
    const QVariantList params{kApplied, rp.company, rp.location, rp.type, rp.number};
    const QString where = QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND ");
    ctx.db.execute(QStringLiteral("UPDATE devoluciones_ventas SET dev_estado = ?") + where + QStringLiteral("dev_codigo = ?"),
                   params);
    ctx.db.execute(
        QStringLiteral("UPDATE devoluciones_ventas_detalle SET dde_estado = ?") + where + QStringLiteral("dev_codigo = ?"),
        params);
    ctx.db.execute(
        QStringLiteral("UPDATE facturas_detalle_contable SET tdc_estado = ?") + where + QStringLiteral("fac_codigo = ?"),
        params);
}

// The return's currency as stored: its invoice's (the company's when blank).
QString ReturnCurrency(SessionContext ctx, const Row& dev)
{
    const QString currency = dev.text(QStringLiteral("mon_codigo")).trimmed();
    return currency.isEmpty() ? ctx.session.CompanyCurrency : currency;
}

// What the return gives back beside its refund receipt (its split: SplitReturnNet,
// the refund being what its own refund receipt gives back) is applied to the
// invoice's installments from the last one back, each no more than it holds now (its
// stored balance with what the other pending documents do to it, `pending`); the down
// payment (INI) is never credited, and an installment with nothing left owing takes
// nothing. The return's own receivable row records the total applied.
void CreditInvoiceReceivables(SessionContext ctx, ReturnPosting& rp, const PendingOnInvoice& pending)
{
    const auto invoiceType = ctx.db.row(
        QStringLiteral("SELECT tdo_afecta_cxc, tdo_afecta_pagares FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {rp.company, rp.referenceType});
    if (!invoiceType || (invoiceType->text(QStringLiteral("tdo_afecta_cxc")) != QLatin1String("S") &&
                         invoiceType->text(QStringLiteral("tdo_afecta_pagares")) != QLatin1String("S")))
        return;

    FindInvoiceReceivables(ctx, rp);
    const Row& dev = rp.header;
    Money totalApplied;
    Money owedChange;
    const QList<Row> installments = ctx.db.rows(
        QStringLiteral("SELECT tdo_codigo, cxc_codigo, cxc_item, cxc_fecha, cxc_balance, pag_codigo, mon_codigo, mon_tasa "
                       "FROM transacciones_cxc "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
        {rp.receivablesCompany, rp.receivablesLocation, rp.referenceType, rp.referenceNumber});
    const QHash<QString, Money> others =
        pending ? pending(rp.referenceType, rp.referenceNumber) : QHash<QString, Money>();
    QList<InstalmentRoom> rooms;
    for (const Row& installment : installments) {
        const QString code = installment.text(QStringLiteral("pag_codigo")).trimmed();
        rooms << InstalmentRoom{code, installment.money(QStringLiteral("cxc_balance")) + others.value(code)};
    }
    const ReturnSplit split =
        SplitReturnNet(dev.money(QStringLiteral("dev_neto")),
                       ReadStoredRefund(ctx, rp.company, rp.location, rp.type, rp.number), rooms);
    for (qsizetype i = installments.size() - 1; i >= 0; --i) {
        const Row& installment = installments[i];
        const Money applied = split.credits[i];
        if (applied <= Money())
            continue;
        const qint64 item = installment.integer(QStringLiteral("cxc_item"));
        ctx.db.insert(BaseTable(QStringLiteral("transacciones_cxc_detalle")),
                      Row{{QStringLiteral("cia_codigo"), rp.receivablesCompany},
                          {QStringLiteral("loc_codigo"), rp.receivablesLocation},
                          {QStringLiteral("tdo_codigo"), rp.type},
                          {QStringLiteral("cxc_codigo"), rp.number},
                          {QStringLiteral("dcc_item"), item},
                          {QStringLiteral("dcc_fecha"), installment.date(QStringLiteral("cxc_fecha"))},
                          {QStringLiteral("dcc_monto"), applied.toVariant()},
                          {QStringLiteral("tdo_codigo_referencia"), installment.text(QStringLiteral("tdo_codigo"))},
                          {QStringLiteral("cxc_codigo_referencia"), installment.integer(QStringLiteral("cxc_codigo"))},
                          {QStringLiteral("pag_codigo_referencia"), installment.text(QStringLiteral("pag_codigo"))},
                          {QStringLiteral("dcc_estado"), kApplied}});
        // The balance is lowered in the database, not written back from what was read.
        ctx.db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_balance = ROUND(COALESCE(cxc_balance, 0) - ?, 2) "
                                      "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                                      "AND cxc_item = ?"),
                       {applied.toVariant(), rp.receivablesCompany, rp.receivablesLocation, rp.referenceType,
                        rp.referenceNumber, item});
        totalApplied += applied;
        owedChange -= AmountInCompanyCurrency(ctx, applied, installment.text(QStringLiteral("mon_codigo")),
                                              installment.number(QStringLiteral("mon_tasa")),
                                              installment.date(QStringLiteral("cxc_fecha")));
    }
    // What the customer owes falls by the credit given, at the current company, in
    // the company's currency (each installment at its invoice's rate).
    MoveCustomerBalance(ctx, rp.company, dev.text(QStringLiteral("clt_codigo")), owedChange);

    const QDate date = dev.date(QStringLiteral("dev_fecha"));
    ctx.db.insert(BaseTable(QStringLiteral("transacciones_cxc")),
                  Row{{QStringLiteral("cia_codigo"), rp.receivablesCompany},
                      {QStringLiteral("loc_codigo"), rp.receivablesLocation},
                      {QStringLiteral("tdo_codigo"), rp.type},
                      {QStringLiteral("cxc_codigo"), rp.number},
                      {QStringLiteral("cxc_item"), 1},
                      {QStringLiteral("clt_codigo"), dev.text(QStringLiteral("clt_codigo"))},
                      {QStringLiteral("cob_codigo"), dev.text(QStringLiteral("par_cob_codigo"))},
                      {QStringLiteral("cxc_referencia"), QString::number(rp.referenceNumber)},
                      {QStringLiteral("mon_codigo"), ReturnCurrency(ctx, dev)},
                      {QStringLiteral("mon_tasa"), ReturnCurrency(ctx, dev) == ctx.session.CompanyCurrency
                                                       ? 1.0
                                                       : dev.number(QStringLiteral("mon_tasa"))},
                      {QStringLiteral("cxc_fecha"), date},
                      {QStringLiteral("cxc_fecha_vence"), date},
                      {QStringLiteral("cxc_monto_original"), totalApplied.toVariant()},
                      {QStringLiteral("cxc_monto_pagado"), totalApplied.toVariant()},
                      {QStringLiteral("cxc_balance"), Money().toVariant()},
                      {QStringLiteral("cxc_estado"), kApplied}});
}

// The inventory transaction that brings the goods back, under the return's type and
// number, at its cost in the company's currency.
void WriteInventoryHeader(SessionContext ctx, const ReturnPosting& rp)
{
    const Row& dev = rp.header;
    const Money cost = InCompanyCurrency(dev.money(QStringLiteral("dev_costo")), rp.rate);
    const QDateTime now = ctx.db.serverDateTime();
    ctx.db.insert(BaseTable(QStringLiteral("transacciones_inv")),
                  Row{{QStringLiteral("cia_codigo"), rp.company},
                      {QStringLiteral("loc_codigo"), rp.location},
                      {QStringLiteral("tdo_codigo"), rp.type},
                      {QStringLiteral("tri_codigo"), rp.number},
                      {QStringLiteral("tri_fecha"), dev.date(QStringLiteral("dev_fecha"))},
                      {QStringLiteral("alm_codigo"), dev.text(QStringLiteral("alm_codigo"))},
                      {QStringLiteral("tri_costo_bruto"), cost.toVariant()},
                      {QStringLiteral("tri_costo_neto"), cost.toVariant()},
                      {QStringLiteral("fecha_add"), now.date()},
                      {QStringLiteral("hora_add"), now.time()},
                      {QStringLiteral("tri_estado"), kApplied}});
}

// An invoice line records `quantity` returned of it, in its own unit; what is returned
// beyond what was delivered counts as delivered and is no longer pending. Computed in
// one statement from the stored values, so two return lines of the same article both
// count. Returns that part beyond what was delivered: goods that never left the
// warehouse.
double RecordReturnedQuantity(SessionContext ctx, const ReturnPosting& rp, qint64 invoiceItem, double quantity)
{
    const QVariantList key{rp.company, rp.location, rp.referenceType, rp.referenceNumber, invoiceItem};
    const QString where =
        QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND dfa_item = ?");
    const std::optional<Row> before = ctx.db.row(
        QStringLiteral("SELECT COALESCE(dfa_cantidad_devuelta, 0) devuelta, COALESCE(dfa_entregadas, 0) entregadas "
                       "FROM facturas_detalle")
            + where,
        key);
    ctx.db.execute(
        QStringLiteral(
            "UPDATE facturas_detalle SET "
            "dfa_cantidad_devuelta = COALESCE(dfa_cantidad_devuelta, 0) + ?, "
            "dfa_pendientes = CASE WHEN COALESCE(dfa_cantidad_devuelta, 0) + ? > COALESCE(dfa_entregadas, 0) "
            "THEN COALESCE(dfa_pendientes, 0) - (COALESCE(dfa_cantidad_devuelta, 0) + ? - COALESCE(dfa_entregadas, 0)) "
            "ELSE dfa_pendientes END, "
            "dfa_entregadas = CASE WHEN COALESCE(dfa_cantidad_devuelta, 0) + ? > COALESCE(dfa_entregadas, 0) "
            "THEN COALESCE(dfa_cantidad_devuelta, 0) + ? ELSE dfa_entregadas END")
            + where,
        QVariantList{quantity, quantity, quantity, quantity, quantity} + key);
    if (!before)
        return 0;
    const double beyond =
        before->number(QStringLiteral("devuelta")) + quantity - before->number(QStringLiteral("entregadas"));
    return std::clamp(beyond, 0.0, quantity);
}

// One return line back into stock, `quantity` of it in the line's own unit: that
// quantity in the article's base unit moves the warehouse; the inventory line keeps
// it in the line's unit, with the line's cost in proportion.
void ReturnLineToStock(SessionContext ctx, const ReturnPosting& rp, const Row& line, double quantity)
{
    const QString unit = line.text(QStringLiteral("unm_codigo"));
    const double returned = line.number(QStringLiteral("dde_cantidad"));
    Money lineCost = InCompanyCurrency(line.money(QStringLiteral("dde_costo_total")), rp.rate);
    const QString unitCostColumn = QStringLiteral("dde_costo_unitario");
    const Money unitCost =
        rp.foreign ? Money::fromDouble(InCompanyCurrency(line.number(unitCostColumn), rp.rate), Rounding::TiesToEven())
                   : line.money(unitCostColumn);
    if (quantity != returned)
        lineCost = lineCost.times(quantity / returned, Rounding::TiesToEven()).roundTo2Decimals();
    const double factor = UnitConversionFactor(ctx, unit, line.text(QStringLiteral("unm_articulo")));
    const QString warehouse = line.text(QStringLiteral("alm_codigo_detalle"));
    const QString article = line.text(QStringLiteral("art_codigo"));
    UpdateWarehouseStock(ctx, warehouse, article, rp.header.text(QStringLiteral("tdo_entrada_salida")),
                         quantity * factor, false);
    ctx.db.insert(BaseTable(QStringLiteral("transacciones_inv_detalle")),
                  Row{{QStringLiteral("cia_codigo"), rp.company},
                      {QStringLiteral("loc_codigo"), rp.location},
                      {QStringLiteral("tdo_codigo"), rp.type},
                      {QStringLiteral("tri_codigo"), rp.number},
                      {QStringLiteral("dti_item"), line.integer(QStringLiteral("dde_item"))},
                      {QStringLiteral("dti_fecha"), line.date(QStringLiteral("dde_fecha"))},
                      {QStringLiteral("alm_codigo"), warehouse},
                      {QStringLiteral("alm_destino"), QString()},
                      {QStringLiteral("tpi_codigo"), line.text(QStringLiteral("tpi_codigo"))},
                      {QStringLiteral("art_codigo"), article},
                      {QStringLiteral("unm_codigo"), unit},
                      {QStringLiteral("dti_cantidad"), quantity},
                      {QStringLiteral("dti_costo_unitario"), unitCost.toVariant()},
                      {QStringLiteral("dti_costo_total"), lineCost.toVariant()},
                      {QStringLiteral("dti_monto_descuento"), QStringLiteral("0")},
                      {QStringLiteral("dti_monto_itbis"), QStringLiteral("0")},
                      {QStringLiteral("dti_costo_neto"), lineCost.toVariant()},
                      {QStringLiteral("dti_estado"), kApplied}});
}

// The invoice's lines as the posting records returned quantities on them.
struct InvoiceLineToRecord {
    qint64 item = 0;
    QString article;
    double unitFactor = 1;  // base units in one unit of the line
    double room = 0;        // dfa_cantidad less dfa_cantidad_devuelta
    bool onDeliveryNotes = false;
};

// A return line's quantity is recorded on the lines of the pool it takes from, the
// pool's lines in item order, or, for a line that names no pool, on the article's
// lines in item order: each in its own unit, never above what is left of its
// quantity. Returns what of it (in the return line's unit) had never been delivered.
double RecordReturnLine(SessionContext ctx, const ReturnPosting& rp, const SalePools& pools,
                        QHash<qint64, InvoiceLineToRecord>& invoiceLines, const QList<qint64>& articleItems,
                        const Row& line)
{
    const double returned = line.number(QStringLiteral("dde_cantidad"));
    const QString articleUnit = line.text(QStringLiteral("unm_articulo")).trimmed();
    const double lineFactor = UnitConversionFactor(ctx, line.text(QStringLiteral("unm_codigo")).trimmed(), articleUnit);
    const qsizetype pool = FindSalePoolOfReturnRow(pools, line);
    const QList<qint64>& items = pool >= 0 ? pools.at(pool).items : articleItems;
    double left = returned * lineFactor;  // in base units
    double undelivered = 0;
    for (const qint64 item : items) {
        if (left <= 0.0000001)
            break;
        InvoiceLineToRecord& invoiceLine = invoiceLines[item];
        const double factor = invoiceLine.unitFactor > 0 ? invoiceLine.unitFactor : 1;
        const double take = std::min(invoiceLine.room, left / factor);
        if (take <= 0)
            continue;
        const double beyond = RecordReturnedQuantity(ctx, rp, item, take);
        invoiceLine.room -= take;
        left -= take * factor;
        // Goods that go out on delivery notes left the warehouse only as far as they
        // were delivered: what is returned of the rest never came out of it.
        if (invoiceLine.onDeliveryNotes)
            undelivered += beyond * factor / lineFactor;
    }
    return undelivered;
}

void PostLines(SessionContext ctx, const ReturnPosting& rp)
{
    const bool movesStock = rp.header.text(QStringLiteral("tdo_afecta_existencia")) == QLatin1String("S");
    if (movesStock)
        WriteInventoryHeader(ctx, rp);

    const SalePools pools = ReadSalePools(ctx.db, rp.company, rp.location, rp.referenceType, rp.referenceNumber);
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT d.dfa_item, d.art_codigo, d.unm_codigo, d.dfa_cantidad, d.dfa_cantidad_devuelta, "
                       "d.art_despacho_conduce, a.unm_codigo unm_articulo FROM facturas_detalle d "
                       "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.art_codigo = d.art_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ? "
                       "ORDER BY d.dfa_item"),
        {rp.company, rp.location, rp.referenceType, rp.referenceNumber});
    QHash<qint64, InvoiceLineToRecord> invoiceLines;
    QHash<QString, QList<qint64>> itemsOfArticle;
    for (const Row& row : rows) {
        InvoiceLineToRecord l;
        l.item = row.integer(QStringLiteral("dfa_item"));
        l.article = row.text(QStringLiteral("art_codigo")).trimmed();
        const QString articleUnit = row.text(QStringLiteral("unm_articulo")).trimmed();
        l.unitFactor = articleUnit.isEmpty() ? 1
                                             : FindUnitConversionFactor(
                                                   ctx.db, row.text(QStringLiteral("unm_codigo")).trimmed(), articleUnit)
                                                   .value_or(1);
        l.room = std::max(0.0, row.number(QStringLiteral("dfa_cantidad")) -
                                   row.number(QStringLiteral("dfa_cantidad_devuelta")));
        l.onDeliveryNotes = row.text(QStringLiteral("art_despacho_conduce")) == QLatin1String("S");
        invoiceLines.insert(l.item, l);
        itemsOfArticle[l.article] << l.item;
    }
    for (const Row& line : rp.lines) {
        const double returned = line.number(QStringLiteral("dde_cantidad"));
        const double undelivered =
            RecordReturnLine(ctx, rp, pools, invoiceLines,
                             itemsOfArticle.value(line.text(QStringLiteral("art_codigo")).trimmed()), line);
        const double toStock = returned - undelivered;
        // Services (neither stock-controlled nor assembled) move no stock, nor does a
        // line whose goods all stayed in the warehouse.
        const bool nothingLeft = toStock <= 0.0000001 && returned > 0;
        if (movesStock && !nothingLeft &&
            (line.text(QStringLiteral("art_controla_existencia")) == QLatin1String("S") ||
             line.text(QStringLiteral("art_ind_ensamblado")) == QLatin1String("S")))
            ReturnLineToStock(ctx, rp, line, toStock);
    }
}

}  // namespace

void PostSalesReturn(SessionContext ctx, const QString& documentType, qint64 number, const PendingOnInvoice& pending)
{
    // The caller owns the transaction: it commits what this writes, or rolls it back.
    if (!ctx.db.inTransaction())
        throw UserError(QStringLiteral("La devolución solo se puede registrar dentro de una transacción abierta."));

    ReturnPosting rp;
    rp.company = ctx.session.CurrentCompany;
    rp.location = ctx.session.CurrentLocation;
    rp.type = documentType;
    rp.number = number;

    LoadPostingCodes(ctx);
    ReadReturn(ctx, rp);
    MarkApplied(ctx, rp);
    CreditInvoiceReceivables(ctx, rp, pending);
    PostLines(ctx, rp);
}

}  // namespace quorbit
