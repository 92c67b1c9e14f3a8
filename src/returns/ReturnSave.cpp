#include "returns/ReturnSave.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "posting/InvoicePostingSteps.h"
#include "posting/PostingHelpers.h"
#include "returns/ReturnInvoice.h"
#include "returns/ReturnLines.h"
#include "returns/ReturnNcf.h"
#include "returns/ReturnNumbers.h"
#include "returns/ReturnSaveChecks.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoiceLines.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/CurrencyConversion.h"

namespace quorbit {

namespace {

const QString kPending = QStringLiteral("P");
const QString kKeyWhere = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?");

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The return's currency: its invoice's, or the company's for a return without one.
QString currencyOf(SessionContext ctx, const ReturnDocument& doc)
{
    return blank(doc.mon_codigo) ? ctx.session.CompanyCurrency : doc.mon_codigo.trimmed();
}

// An amount of the return (in its invoice's currency) in the company's currency.
Money inCompanyCurrency(SessionContext ctx, const ReturnDocument& doc, Money amount)
{
    return InCompanyCurrency(amount, SavedDocumentRate(ctx.db, currencyOf(ctx, doc), ctx.session.CompanyCurrency,
                                                       doc.mon_tasa, doc.dev_fecha));
}

// The tax of a line is taken out for an invoice whose NCF is of type 44 (characters 2
// and 3): its percent is stored as 0.
bool invoiceOfType44(const QString& invoiceNcf)
{
    return invoiceNcf.trimmed().mid(1, 2) == u"44";
}

// The document type's settings the save itself reads.
struct ReturnTypeSettings {
    bool ownJournal = false;  // tdo_ediario_banco 'E'
};

ReturnTypeSettings readType(SessionContext ctx, const QString& type)
{
    ReturnTypeSettings out;
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT tdo_ediario_banco FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {ctx.session.CurrentCompany, type});
    if (row)
        out.ownJournal = row->text(QStringLiteral("tdo_ediario_banco")).toUpper() == u"E";
    return out;
}

// The invoice a return gives back of, locked until the save's transaction ends: the
// returns of one invoice, credit or cash, from any workstation, are checked and
// written one after another.
void lockReturnedInvoice(SessionContext ctx, const ReturnDocument& doc)
{
    if (blank(doc.tdo_codigo_referencia))
        return;
    ctx.db.execute(QStringLiteral("UPDATE facturas SET fac_estado = fac_estado WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation, doc.tdo_codigo_referencia.trimmed(),
                    doc.fac_codigo_referencia});
}

std::optional<Row> storedReturn(SessionContext ctx, const QString& type, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT dev_estado, cxc_codigo, tdo_codigo_recibo FROM devoluciones_ventas WHERE ")
                          + kKeyWhere,
                      {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
}

Row returnKey(SessionContext ctx, const QString& type, qint64 number)
{
    return Row{{"cia_codigo", ctx.session.CurrentCompany},
               {"loc_codigo", ctx.session.CurrentLocation},
               {"tdo_codigo", type},
               {"dev_codigo", number}};
}

// Each row keeps the discount percent it was priced at: that of the sale's pool it
// gives back of (`sold`), or the line's own for a line that names none; later returns
// and the posting find its pool by it.
void writeLines(SessionContext ctx, const ReturnDocument& doc, const QString& type, qint64 number,
                const SoldArticles& sold)
{
    const bool type44 = invoiceOfType44(doc.fac_ncf);
    int item = 0;
    for (const ReturnLine& line : doc.lines) {
        if (blank(line.article))
            continue;
        const qsizetype pool = PoolOfReturnLine(line, sold);
        const double discountPercent = pool >= 0 ? sold.at(pool).discountPercent : line.discountPercent;
        Row key = returnKey(ctx, type, number);
        key.insert("dde_item", ++item);
        const Money gross = line.gross;
        const Money discount = line.discount;
        UpsertRow(ctx.db, QStringLiteral("devoluciones_ventas_detalle"), key,
                  Row{{"dde_fecha", doc.dev_fecha},
                      {"alm_codigo", line.warehouse.trimmed()},
                      {"tpi_codigo", ctx.session.CurrentInventoryType},
                      {"art_codigo", line.article.trimmed()},
                      {"unm_codigo", line.unit.trimmed()},
                      {"dde_cantidad", line.quantity},
                      {"dde_precio", line.price},
                      {"dde_bruto", gross.toVariant()},
                      {"dde_descuento", discount.toVariant()},
                      {"dde_pdescuento", discountPercent},
                      {"dde_subtotal", (gross - discount).toVariant()},
                      {"dde_impuesto", line.tax.toVariant()},
                      {"dde_neto", line.net.toVariant()},
                      // The cost keeps the decimals of the invoice's, so that a unit
                      // comes back at the cost it left at.
                      {"dde_costo_unitario", SixDecimals(line.unitCost)},
                      {"dde_costo_total",
                       Money::fromProduct(line.quantity, line.unitCost, Rounding::TiesToEven()).toVariant()},
                      {"dde_porciento_itbis", type44 ? 0.0 : line.taxPercent},
                      {"dde_estado", kPending}});
    }
    // A return saved again with fewer lines loses the items it no longer has.
    ctx.db.execute(QStringLiteral("DELETE FROM devoluciones_ventas_detalle WHERE ") + kKeyWhere
                       + QStringLiteral(" AND dde_item > ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number, item});
}

// The cash a cash return gives back, out of its drawer (`cash`, in the company's
// currency; SaveDrawerMovements). A return saved again unchanged keeps its movement
// as stored; a changed one keeps the shift its movement was first written in (refused
// once a close closed it); a return's first movement enters the shift its drawer has
// open now, read inside the save's transaction: the window's shift may belong to a drawer closed since, from
// this workstation or another.
void writeDrawerMovement(SessionContext ctx, const ReturnDocument& doc, const QString& type, qint64 number,
                         const QTime& workstationTime, const QString& paymentMethod, const Money& cash)
{
    const Session& s = ctx.session;
    const DrawerDocument document{s.CurrentCompany, s.CurrentLocation, type, number};
    if (cash <= Money()) {
        SaveDrawerMovements(ctx.db, document, {});
        return;
    }
    DrawerMovement movement;
    movement.cia_codigo = s.CurrentCompany;
    movement.loc_codigo = s.CurrentLocation;
    movement.tdo_codigo = type;
    movement.trs_numero = number;
    movement.ccd_item = 1;
    movement.usr_codigo = s.CurrentUser;
    movement.caj_codigo = doc.caj_codigo.trimmed();
    movement.trs_fecha = doc.dev_fecha;
    movement.trs_hora = DrawerMovementTime(workstationTime);
    movement.trs_monto = cash;
    movement.mon_codigo = s.CompanyCurrency;
    movement.mon_tasa = 1;
    movement.fpa_codigo = paymentMethod;
    SaveDrawerMovements(ctx.db, document, {movement});
}

// The refund receipt of a return: a receivable of the refund-receipt type
// (parametros_fac.tdo_recibo_devolucion) of what its split gives back of the invoice's
// down payment and advances (`amount`, in the company's currency), numbered once, on
// the first save that gives something back, and rewritten under that number by every
// later save. Returns the refund's number (0 without one).
qint64 writeRefundReceivable(SessionContext ctx, const ReturnDocument& doc, const QString& type, qint64 number,
                             const Row& header, const Money& amount)
{
    const Session& s = ctx.session;
    qint64 refund = header.integer(QStringLiteral("cxc_codigo"));
    QString refundType = header.text(QStringLiteral("tdo_codigo_recibo")).trimmed();
    if (refund <= 0 && amount <= Money())
        return 0;
    if (refund <= 0) {
        // Without a refund-receipt type there is no counter: the save is refused
        // rather than left without the refund it owes.
        refundType = ctx.db
                         .scalar(QStringLiteral("SELECT tdo_recibo_devolucion FROM parametros_fac WHERE "
                                                "cia_codigo = ?"),
                                 {s.CurrentCompany})
                         .toString()
                         .trimmed();
        refund = TakeReturnNumber(ctx, refundType);
        ctx.db.update(BaseTable("devoluciones_ventas"), returnKey(ctx, type, number),
                      Row{{"cxc_codigo", refund}, {"tdo_codigo_recibo", refundType}});
    }
    if (refundType.isEmpty())
        return 0;
    UpsertRow(ctx.db, QStringLiteral("transacciones_cxc"),
              Row{{"cia_codigo", s.CurrentCompany},
                  {"loc_codigo", s.CurrentLocation},
                  {"tdo_codigo", refundType},
                  {"cxc_codigo", refund},
                  {"cxc_item", 1}},
              Row{{"cxc_concepto", QStringLiteral("Devolucion de Venta: ") + type + QLatin1Char('-')
                                       + QString::number(number)},
                  {"mon_codigo", s.CompanyCurrency},
                  {"mon_tasa", 1},
                  {"cxc_fecha", doc.dev_fecha},
                  {"cxc_fecha_vence", doc.dev_fecha},
                  {"clt_codigo", doc.clt_codigo.trimmed()},
                  {"caj_codigo", doc.caj_codigo.trimmed()},
                  {"cxc_monto_original", amount.toVariant()},
                  {"cxc_monto_pagado", Money().toVariant()},
                  {"cxc_balance", amount.toVariant()},
                  {"cxc_estado", QStringLiteral("A")}});
    return refund;
}

}  // namespace

ReturnTaxSettings ReturnSaveTaxSettings(const ReturnDocumentKind& kind, const ReturnState& state,
                                        const QString& invoiceNcf)
{
    ReturnTaxSettings settings;
    settings.customerPaysTax = state.CustomerPaysTax.trimmed().toUpper() == u"S";
    settings.locationIssuesNcf = state.LocationIssuesNcf;
    settings.typeIssuesNcf = state.lbTdoNcf;
    settings.invoiceOfType44 = kind.recomputeUntaxesType44 && invoiceOfType44(invoiceNcf);
    return settings;
}

void RecomputeForSave(const ReturnDocumentKind& kind, const ReturnState& state, ReturnDocument& doc)
{
    if (!kind.linesCarryCost)
        for (ReturnLine& line : doc.lines)
            line.unitCost = 0;
    RecomputeReturn(doc.lines, ReturnSaveTaxSettings(kind, state, doc.fac_ncf), doc.totals, state.InvoiceSales);
}

ReturnSaveResult SaveReturn(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc,
                            const ReturnState& state, const QTime& workstationTime, Notices& notices,
                            const ReturnSaveHook& hook)
{
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede grabar el documento mientras otra transacción está en curso."));
    const auto at = [&hook](ReturnSaveStage stage) {
        if (hook)
            hook(stage);
    };
    const Session& s = ctx.session;

    // What is stored is what is computed here, not the amounts last shown: a quantity
    // changed and saved at once would otherwise keep the net of the line before.
    ReturnDocument saved = doc;
    ReturnState current = state;

    const QString type = saved.tdo_codigo.trimmed();
    const ReturnTypeSettings typeSettings = readType(ctx, type);
    const bool countsInDrawer = state.TypeCountsInDrawer == u"S";

    // The e-NCF's warnings are kept apart until the commit: a save rolled back shows none.
    Notices ncfNotices;
    ReturnSaveResult result;
    Transaction tx(ctx.db);
    // What the invoice's lines can still give back, its balance and what its other
    // returns took are moved by other workstations too: a return that credits its
    // invoice locks the customer first, every return then locks the invoice, both
    // before the drawer is read, and all of it is read and checked under those locks.
    if (state.bAfectaCXC)
        LockCustomerForApplication(ctx, saved.clt_codigo);
    lockReturnedInvoice(ctx, saved);
    // A line gives back its share of the invoice as the invoice and its other returns
    // stand now, not as they stood when the invoice was called up.
    if (kind.linesFromInvoice)
        current.InvoiceSales = ReadSoldArticles(
            ctx.db, {s.CurrentCompany, s.CurrentLocation, saved.tdo_codigo_referencia.trimmed(),
                     saved.fac_codigo_referencia, saved.tdo_codigo.trimmed(), saved.dev_codigo});
    RecomputeForSave(kind, current, saved);
    CheckReturnForSave(ctx, kind, saved, state);
    if (state.bAfectaCXC)
        CheckReturnWithinBalanceNow(ctx, kind, saved, state);

    at(ReturnSaveStage::Number);
    result.number = saved.dev_codigo;
    if (result.number <= 0) {
        // A counter behind the saved returns must not hand out the number of one of
        // them: the new return would be written over it.
        do {
            result.number = TakeReturnNumber(ctx, type);
        } while (storedReturn(ctx, type, result.number).has_value());
    }

    at(ReturnSaveStage::Header);
    std::optional<Row> stored = storedReturn(ctx, type, result.number);
    if (stored) {
        const QString storedState = stored->text(QStringLiteral("dev_estado"));
        if (storedState != kPending)
            throw Refusal(kind.savedStateText
                          + (storedState == u"A" ? QStringLiteral("'Actualizada'") : QStringLiteral("'Nula'"))
                          + QLatin1Char(']'));
        CheckStoredReturnUnissued(ctx, kind, type, result.number);
    }
    const Row key = returnKey(ctx, type, result.number);
    Row header{{"dev_fecha", saved.dev_fecha},
               {"clt_codigo", saved.clt_codigo.trimmed()},
               {"ven_codigo", saved.ven_codigo.trimmed()},
               {"cpa_codigo", saved.cpa_codigo.trimmed()},
               {"alm_codigo", saved.alm_codigo.trimmed()},
               {"dev_concepto", saved.dev_concepto},
               {"dev_bruto", saved.totals.gross.toVariant()},
               {"dev_descuento", saved.totals.discount.toVariant()},
               {"dev_subtotal", saved.totals.subtotal.toVariant()},
               {"dev_impuesto", saved.totals.tax.toVariant()},
               {"dev_neto", saved.totals.net.toVariant()},
               {"dev_costo", Money::fromDouble(saved.totals.cost, Rounding::TiesToEven()).toVariant()},
               {"dev_estado", kPending},
               {"dev_impresa", QStringLiteral("N")},
               {"mon_codigo", currencyOf(ctx, saved)},
               {"mon_tasa", blank(saved.mon_codigo) ? 1.0 : saved.mon_tasa},
               {"fpa_codigo", saved.fpa_codigo.trimmed()},
               {"caj_codigo", countsInDrawer ? saved.caj_codigo.trimmed() : QString()},
               {"usr_codigo", s.CurrentUser}};
    if (!blank(saved.tdo_codigo_referencia)) {
        header.insert("tdo_codigo_referencia", saved.tdo_codigo_referencia.trimmed());
        header.insert("fac_codigo_referencia", saved.fac_codigo_referencia);
        header.insert("fac_ncf", saved.fac_ncf.trimmed());
    }
    QString auditWord = QStringLiteral("modificando");
    if (stored) {
        ctx.db.update(BaseTable("devoluciones_ventas"), key, header);
    } else {
        auditWord = QStringLiteral("insertando");
        result.inserted = true;
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            header.insert(it.key(), it.value());
        header.insert("dev_entrada_generada", QStringLiteral("N"));
        header.insert("usr_codigo_add", s.CurrentUser);
        ctx.db.insert(BaseTable("devoluciones_ventas"), header);
    }
    stored = storedReturn(ctx, type, result.number);

    at(ReturnSaveStage::Lines);
    writeLines(ctx, saved, type, result.number, current.InvoiceSales);

    at(ReturnSaveStage::DrawerOrReceivable);
    // What the return gives back, split once: its refund receipt (whatever the type
    // counts in the drawer), its credits to the instalments at its posting, and, for a
    // cash return, the rest paid out of the drawer. The drawer counts pesos: a return
    // of an invoice in another currency pays at the invoice's rate.
    Money receivable;  // the refund receipt and the instalment credits, in the company's currency
    if (kind.writesDrawerAndRefund) {
        saved.dev_codigo = result.number;
        const ReturnSplit split = SplitOfReturn(ctx, kind, saved);
        const Money refund = inCompanyCurrency(ctx, saved, split.refund);
        ReturnDocument refundOf = saved;
        if (!countsInDrawer)
            refundOf.caj_codigo.clear();
        result.refundNumber = writeRefundReceivable(ctx, refundOf, type, result.number, *stored, refund);
        receivable = refund + inCompanyCurrency(ctx, saved, split.credited);
        const Money net = inCompanyCurrency(ctx, saved, saved.totals.net);
        receivable = std::min(receivable, net);
        if (countsInDrawer && !state.bAfectaCXC)
            writeDrawerMovement(ctx, saved, type, result.number, workstationTime, state.DrawerPaymentMethod,
                                net - receivable);
    }

    at(ReturnSaveStage::Ncf);
    result.ncf = saved.ncf_codigo.trimmed();
    if (result.ncf.size() == 3) {
        result.ncf = TakeNewReturnNcf(ctx, ncfNotices,
                                      ReturnNcfRequest{s.CurrentLocation, type, result.ncf, saved.fac_ncf});
        ctx.db.update(BaseTable("devoluciones_ventas"), key,
                      Row{{"ncf_codigo", result.ncf.left(3)}, {"dev_ncf", result.ncf}});
    }

    at(ReturnSaveStage::Journal);
    if (typeSettings.ownJournal)
        result.journal = WriteReturnJournal(
            ctx, ReturnJournalKey{s.CurrentCompany, s.CurrentLocation, type, result.number, saved.dev_fecha},
            receivable);

    at(ReturnSaveStage::Audit);
    LogProcess(ctx, auditWord, type, QString::number(result.number), QString(), false);
    tx.commit();
    for (const QString& text : ncfNotices.texts())
        notices.add(text);
    return result;
}

}  // namespace quorbit
