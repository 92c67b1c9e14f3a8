#include "posting/InvoicePosting.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "posting/InvoiceAccountingEntries.h"
#include "posting/InvoiceReceivables.h"
#include "session/CurrencyConversion.h"
#include "session/ExternalCodes.h"
#include "session/ModuleParameters.h"
#include "posting/PostingHelpers.h"
#include "posting/WarehouseStock.h"

#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <vector>

namespace quorbit {

namespace {

const QString kNotFound = QStringLiteral("No se puede actualizar el registro porque no fue encontrado");
const QString kClosed = QStringLiteral("4");  // project and phase status: closed

// Below this a quantity left to move is nothing (quantities carry a few decimals).
constexpr double kNoQuantity = 0.000001;

QVariantList InvoiceKey(const PostingContext& pc)
{
    return {pc.company, pc.location, pc.tdo_codigo, pc.fac_codigo};
}

// Stages 1 to 3: billing and receivables parameters, external codes.
void ReadParameters(SessionContext ctx, PostingContext& pc)
{
    Session& s = ctx.session;
    const std::optional<Row> fac = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    s.ExternalCodesFlag = fac && fac->text(QStringLiteral("par_ind_tres_d")) == QLatin1String("S");
    pc.cashReceiptOn = fac && fac->text(QStringLiteral("par_desglozar_unm")).toUpper() == QLatin1String("S");
    pc.cashReceiptType = fac ? fac->text(QStringLiteral("par_tdo_iniciales")).toUpper() : QString();
    pc.billingStockControl = fac && fac->text(QStringLiteral("par_controlar_existencia_pos")) == QLatin1String("S");

    if (s.ExternalCodesFlag) {
        LoadExternalCodes(ctx, s.CurrentLocation);
    } else {
        s.ExternalCompanyCode = s.CurrentCompany;
        s.ExternalLocationCode = s.CurrentLocation;
    }
    pc.externalCompany = s.ExternalCompanyCode;
    pc.externalLocation = s.ExternalLocationCode;

    const auto cxc = ctx.db.row(QStringLiteral("SELECT par_cob_codigo, tdo_nc, tdo_nd FROM parametros_cxc WHERE cia_codigo = ?"),
                                {pc.company});
    pc.collector = cxc ? cxc->text(QStringLiteral("par_cob_codigo")).trimmed() : QString();
    pc.creditNoteType = cxc ? cxc->text(QStringLiteral("tdo_nc")) : QString();
    pc.debitNoteType = cxc ? cxc->text(QStringLiteral("tdo_nd")) : QString();
    if (pc.collector.isEmpty())
        throw Refusal(QStringLiteral("Debe definir un cobrador por defecto. En los parámetros de cuentas por cobrar."));
}

// Stage 4: the pending invoice with its term, document type and lines. The
// company's accounting parameters must exist, and so must every line's article: a
// line without its article is refused rather than left out of the stock movement.
void ReadInvoice(SessionContext ctx, PostingContext& pc)
{
    const auto invoice = ctx.db.row(
        QStringLiteral(
            "SELECT fac.*, cpa.cpa_dias, tdo.tdo_afecta_cxc, tdo.tdo_afecta_existencia, tdo.tdo_afecta_pagares, "
            "tdo.tdo_autorizar_imprimir, tdo.tdo_debito_credito, tdo.tdo_ediario_banco, tdo.tdo_entrada_salida, "
            "tdo.tdo_presentar_desglose, tdo.tdo_tipo "
            "FROM facturas fac "
            "JOIN condiciones_pago cpa ON cpa.cia_codigo = fac.cia_codigo AND cpa.cpa_codigo = fac.cpa_codigo "
            "JOIN tipos_documentos tdo ON tdo.cia_codigo = fac.cia_codigo AND tdo.tdo_codigo = fac.tdo_codigo "
            "JOIN parametros_con con ON con.cia_codigo = fac.cia_codigo "
            "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ? "
            "AND fac.fac_estado = ?"),
        InvoiceKey(pc) << QStringLiteral("P"));
    if (!invoice)
        throw UserError(kNotFound);
    pc.invoice = *invoice;
    pc.lines = ctx.db.rows(
        QStringLiteral(
            "SELECT dfa.dfa_item, dfa.art_codigo, dfa.tpi_codigo, dfa.dfa_cantidad, dfa.dfa_fecha, "
            "dfa.dfa_costo_unitario, dfa.dfa_costo_total, dfa.dfa_precio, dfa.dfa_bruto, dfa.dfa_descuento, "
            "dfa.dfa_impuesto, dfa.dfa_neto, dfa.dfa_subtotal, dfa.dfa_porciento_itbis, "
            "dfa.unm_codigo unm_factura, dfa.alm_codigo alm_detalle, dfa.art_despacho_conduce dfa_despacho_conduce, "
            "art.art_codigo art_encontrado, art.unm_codigo unm_articulo, art.art_controla_existencia, "
            "art.art_ind_ensamblado "
            "FROM facturas_detalle dfa "
            "LEFT JOIN articulos art ON art.cia_codigo = dfa.cia_codigo AND art.tpi_codigo = dfa.tpi_codigo "
            "AND art.art_codigo = dfa.art_codigo "
            "WHERE dfa.cia_codigo = ? AND dfa.loc_codigo = ? AND dfa.tdo_codigo = ? AND dfa.fac_codigo = ? "
            "ORDER BY dfa.dfa_item"),
        InvoiceKey(pc));
    if (pc.lines.isEmpty())
        throw UserError(kNotFound);
    for (const Row& line : pc.lines)
        if (line.text(QStringLiteral("art_encontrado")).isEmpty())
            throw UserError(kNotFound);
    pc.invoiceDate = pc.invoice.date(QStringLiteral("fac_fecha"));
    pc.termDays = int(pc.invoice.integer(QStringLiteral("cpa_dias")));
}

// Stage 5: a credit-fiscal invoice books its receivables at home.
void ReadCreditFiscal(SessionContext ctx, PostingContext& pc)
{
    const QString receiptType = pc.invoice.text(QStringLiteral("ncf_codigo")).trimmed();
    pc.creditFiscal = false;
    if (receiptType.isEmpty())
        return;
    const auto type = ctx.db.row(
        QStringLiteral("SELECT ncf_ind_credito_fiscal FROM comprobantes_fiscales WHERE cia_codigo = ? AND ncf_codigo = ?"),
        {pc.company, receiptType});
    if (!type)
        throw Refusal(QStringLiteral("Comprobante Fiscal no encontrado."));
    pc.creditFiscal = type->text(QStringLiteral("ncf_ind_credito_fiscal")).toLower() == QLatin1String("s");
    if (pc.creditFiscal) {
        ctx.session.ExternalCompanyCode = pc.externalCompany = pc.company;
        ctx.session.ExternalLocationCode = pc.externalLocation = pc.location;
    }
}

// Stage 6: an invoice made from a document whose type moved stock already (a
// pre-invoice posted to inventory) does not move it again; a reference type that
// is not found counts as having moved it.
bool DecideMoveStock(SessionContext ctx, const PostingContext& pc)
{
    if (pc.invoice.integer(QStringLiteral("fac_codigo_referencia")) <= 0)
        return true;
    const QString referenceType = pc.invoice.text(QStringLiteral("tdo_codigo_referencia")).trimmed();
    if (referenceType.isEmpty())
        return true;
    const QVariant affects = ctx.db.scalar(
        QStringLiteral("SELECT tdo_afecta_existencia FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {pc.company, referenceType});
    return affects.isValid() && affects.toString().trimmed() == QLatin1String("N");
}

// Stage 8: the projects named in the invoice's order field, one a line, are closed
// with their open phases at the current location. Codes are bound as typed.
void CloseProjects(SessionContext ctx, const PostingContext& pc)
{
    const QString orders = pc.invoice.text(QStringLiteral("fac_orden"));
    if (orders.trimmed().isEmpty())
        return;
    const QTime now = QTime::currentTime();
    const QTime hour(now.hour(), now.minute());
    for (const QString& line : orders.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString project = line.trimmed();
        if (project.isEmpty())
            continue;
        ctx.db.execute(QStringLiteral("UPDATE projecto SET codigo_status_projecto = ?, fecha_fin = ?, hora_fin = ?, "
                                      "fecha_fin_estimada = ?, hora_fin_estimada = ? "
                                      "WHERE codigo_compania = ? AND codigo_proyecto = ?"),
                       {kClosed, pc.invoiceDate, hour, pc.invoiceDate, hour, pc.company, project});
        ctx.db.execute(QStringLiteral("UPDATE projecto_fase SET codigo_status_fase = ?, fecha_fin = ?, hora_fin = ?, "
                                      "fecha_fin_estimada = ?, hora_fin_estimada = ? "
                                      "WHERE codigo_compania = ? AND codigo_localidad = ? AND codigo_projecto = ? "
                                      "AND codigo_status_fase <> ?"),
                       {kClosed, pc.invoiceDate, hour, pc.invoiceDate, hour, pc.company, pc.location, project, kClosed});
    }
}

// Stage 9: the credit application the invoice was made from is approved.
void ApproveCreditApplication(SessionContext ctx, const PostingContext& pc)
{
    const QVariant value = pc.invoice.valueOf(QStringLiteral("numero_solicitud_credito"));
    const Money number = Money::fromVariant(value);
    if (number.isZero())
        return;
    ctx.db.execute(QStringLiteral("UPDATE solicitud_credito SET clt_estado = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {QStringLiteral("A"), pc.company, number.toDecimalText()});
}

// Stage 10: the customer who owes the invoice. One that does not exist refuses the
// posting, so that no receivable row is written for nobody.
void FindPostingCustomer(SessionContext ctx, PostingContext& pc)
{
    const QString code = pc.invoice.text(QStringLiteral("clt_codigo"));
    const auto customer = ctx.db.row(
        QStringLiteral("SELECT clt_referencia FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"), {pc.company, code});
    if (!customer)
        throw Refusal(QStringLiteral("Cliente no encontrado. Por favor verifique."));
    const QString reference = customer->text(QStringLiteral("clt_referencia")).trimmed();
    pc.postingCustomer = reference.isEmpty() ? code : reference;
}

// Stage 16: the invoice, its lines and its accounting lines become applied.
void MarkPosted(SessionContext ctx, const PostingContext& pc)
{
    const QString where =
        QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");
    const QVariantList params = QVariantList{QStringLiteral("A")} + InvoiceKey(pc);
    ctx.db.execute(QStringLiteral("UPDATE facturas SET fac_estado = ?") + where, params);
    ctx.db.execute(QStringLiteral("UPDATE facturas_detalle SET dfa_estado = ?") + where, params);
    ctx.db.execute(QStringLiteral("UPDATE facturas_detalle_contable SET tdc_estado = ?") + where, params);
}

// What the authorised pre-invoices merged into the invoice took out of stock at
// their authorisation, for one warehouse and article: the quantity in base units and
// what it cost. Their movement stands for those goods, so that they leave the
// warehouse once.
struct StockTakenAlready {
    QString warehouse;
    QString article;
    QString inventoryType;
    QString unit;        // the article's base unit, in which the quantity is counted
    double quantity = 0;
    Money cost;          // in the company's currency, as the pre-invoices moved it
    double left = 0;     // what no line of the invoice has sold yet
};

// Every posting runs it, merged or not: it starts from the pre-invoices merged into
// the invoice (found by their index on the invoice they went into), then reads each
// one's stock lines by their key. The CROSS JOIN keeps SQLite to that order; left to
// itself it walks every stock line of the location and looks each one's pre-invoice
// up.
std::vector<StockTakenAlready> StockMovedByMergedPreInvoices(SessionContext ctx, const PostingContext& pc)
{
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT dti.alm_codigo, dti.art_codigo, MAX(dti.tpi_codigo) AS tpi_codigo, "
                       "MAX(dti.unm_codigo) AS unm_codigo, SUM(dti.dti_cantidad) AS dti_cantidad, "
                       "SUM(dti.dti_costo_total) AS dti_costo_total "
                       "FROM prefacturas prf "
                       "CROSS JOIN transacciones_inv_detalle dti "
                       "JOIN tipos_documentos tdo ON tdo.cia_codigo = prf.cia_codigo AND tdo.tdo_codigo = prf.tdo_codigo "
                       "WHERE dti.cia_codigo = prf.cia_codigo AND dti.loc_codigo = prf.loc_codigo "
                       "AND dti.tdo_codigo = prf.tdo_codigo AND dti.tri_codigo = prf.prf_codigo "
                       "AND prf.cia_codigo = ? AND prf.loc_codigo = ? AND prf.tdo_codigo_factura = ? "
                       "AND prf.numero_factura = ? AND prf.prf_indicador_autorizada = ? "
                       "AND tdo.tdo_afecta_existencia = ? AND dti.dti_estado = ? "
                       "GROUP BY dti.alm_codigo, dti.art_codigo ORDER BY dti.alm_codigo, dti.art_codigo"),
        {pc.company, pc.location, pc.tdo_codigo, pc.fac_codigo, QStringLiteral("S"), QStringLiteral("S"),
         QStringLiteral("A")});
    std::vector<StockTakenAlready> taken;
    for (const Row& row : rows) {
        const double quantity = row.number(QStringLiteral("dti_cantidad"));
        taken.push_back({row.text(QStringLiteral("alm_codigo")).trimmed(), row.text(QStringLiteral("art_codigo")).trimmed(),
                         row.text(QStringLiteral("tpi_codigo")), row.text(QStringLiteral("unm_codigo")), quantity,
                         row.money(QStringLiteral("dti_costo_total")), quantity});
    }
    return taken;
}

// What the pre-invoices took and the invoice does not sell (a line lowered or removed)
// comes back into the warehouse at the cost it left at: a line of its own in the
// invoice's movement, an exit of a negative quantity, so that the stock agrees with the
// invoice's cost in the books.
struct Surplus {
    const StockTakenAlready* taken = nullptr;
    double quantity = 0;
    Money cost;
};

std::vector<Surplus> SurplusesOf(const std::vector<StockTakenAlready>& movedAlready)
{
    std::vector<Surplus> surpluses;
    for (const StockTakenAlready& t : movedAlready) {
        if (t.left <= kNoQuantity || t.quantity <= kNoQuantity)
            continue;
        const Money cost =
            t.left >= t.quantity ? t.cost : t.cost.times(t.left / t.quantity, Rounding::RoundTo2Decimals());
        surpluses.push_back({&t, t.left, cost});
    }
    return surpluses;
}

// The surplus's line of the invoice's stock movement, as item `item`.
void WriteSurplusLine(SessionContext ctx, const Row& key, qint64 item, const QDate& date, const Surplus& surplus)
{
    const StockTakenAlready& t = *surplus.taken;
    Row lineKey = key;
    lineKey.insert(QStringLiteral("dti_item"), item);
    const Row values{{QStringLiteral("dti_fecha"), date},
                     {QStringLiteral("alm_codigo"), t.warehouse},
                     {QStringLiteral("tpi_codigo"), t.inventoryType},
                     {QStringLiteral("art_codigo"), t.article},
                     {QStringLiteral("unm_codigo"), t.unit},
                     {QStringLiteral("dti_cantidad"), -surplus.quantity},
                     {QStringLiteral("dti_costo_unitario"), t.cost.times(1 / t.quantity, Rounding::TiesToEven()).toVariant()},
                     {QStringLiteral("dti_costo_total"), (-surplus.cost).toVariant()},
                     {QStringLiteral("dti_costo_neto"), (-surplus.cost).toVariant()},
                     {QStringLiteral("dti_monto_descuento"), QStringLiteral("0")},
                     {QStringLiteral("dti_monto_itbis"), QStringLiteral("0")},
                     {QStringLiteral("dti_estado"), QStringLiteral("A")}};
    UpsertRow(ctx.db, QStringLiteral("transacciones_inv_detalle"), lineKey, values);
}

}  // namespace

void PostInventoryTransaction(SessionContext ctx, const PostingContext& pc)
{
    const Row& inv = pc.invoice;
    if (inv.text(QStringLiteral("tdo_afecta_existencia")) != QLatin1String("S") || !pc.moveStock)
        return;
    // The invoice keeps its costs in its own currency; the stock counts them in the
    // company's.
    const CostsInCompanyCurrency costs(ctx, inv.text(QStringLiteral("mon_codigo")),
                                       inv.number(QStringLiteral("mon_tasa")), pc.invoiceDate);
    Money invoiceCost = costs.amount(inv.money(QStringLiteral("fac_costo")));

    // The lines that move stock, with their quantity in base units and their cost.
    // What authorised pre-invoices merged into the invoice moved already is taken
    // off them, line by line, with its share of the cost.
    struct Movement {
        const Row* line = nullptr;
        QString warehouse;
        QString article;
        double quantity = 0;
        Money cost;
    };
    std::vector<StockTakenAlready> movedAlready = StockMovedByMergedPreInvoices(ctx, pc);
    const bool mergedMovedStock = !movedAlready.empty();
    std::vector<Movement> movements;
    qint64 lastItem = 0;
    for (const Row& line : pc.lines) {
        lastItem = std::max(lastItem, line.integer(QStringLiteral("dfa_item")));
        // Goods that leave with a delivery note are moved by the note.
        if (line.text(QStringLiteral("dfa_despacho_conduce")) == QLatin1String("S"))
            continue;
        // Services: neither stock-controlled nor assembled.
        if (line.text(QStringLiteral("art_controla_existencia")) != QLatin1String("S") &&
            line.text(QStringLiteral("art_ind_ensamblado")) != QLatin1String("S"))
            continue;
        Movement m{&line, line.text(QStringLiteral("alm_detalle")), line.text(QStringLiteral("art_codigo")),
                   line.number(QStringLiteral("dfa_cantidad")) *
                       UnitConversionFactor(ctx, line.text(QStringLiteral("unm_factura")),
                                            line.text(QStringLiteral("unm_articulo"))),
                   costs.amount(line.money(QStringLiteral("dfa_costo_total")))};
        const auto moved = std::find_if(movedAlready.begin(), movedAlready.end(), [&](const StockTakenAlready& t) {
            return t.warehouse == m.warehouse.trimmed() && t.article == m.article.trimmed();
        });
        if (moved != movedAlready.end() && moved->left > kNoQuantity && m.quantity > 0) {
            const double taken = std::min(moved->left, m.quantity);
            moved->left -= taken;
            const double rest = m.quantity - taken;
            const Money restCost =
                rest > kNoQuantity ? m.cost.times(rest / m.quantity, Rounding::RoundTo2Decimals()) : Money();
            invoiceCost -= m.cost - restCost;
            if (rest <= kNoQuantity)
                continue;
            m.quantity = rest;
            m.cost = restCost;
        }
        movements.push_back(m);
    }

    const std::vector<Surplus> surpluses = SurplusesOf(movedAlready);
    for (const Surplus& surplus : surpluses)
        invoiceCost -= surplus.cost;
    if (mergedMovedStock && movements.empty() && surpluses.empty())
        return;

    const QDateTime now = ctx.db.serverDateTime();
    const Row key{{QStringLiteral("cia_codigo"), pc.company},
                  {QStringLiteral("loc_codigo"), pc.location},
                  {QStringLiteral("tdo_codigo"), pc.tdo_codigo},
                  {QStringLiteral("tri_codigo"), pc.fac_codigo}};
    const Row header{{QStringLiteral("fecha_add"), now.date()},
                     {QStringLiteral("hora_add"), now.time()},
                     {QStringLiteral("tri_fecha"), pc.invoiceDate},
                     {QStringLiteral("alm_codigo"), pc.lines.first().text(QStringLiteral("alm_detalle"))},
                     {QStringLiteral("tri_costo_bruto"), invoiceCost.toVariant()},
                     {QStringLiteral("tri_costo_neto"), invoiceCost.toVariant()},
                     {QStringLiteral("tri_estado"), QStringLiteral("A")}};
    UpsertRow(ctx.db, QStringLiteral("transacciones_inv"), key, header);

    const QString kind = inv.text(QStringLiteral("tdo_entrada_salida"));
    // The stock-control switch is read once for the whole invoice, when its first
    // line moves stock.
    bool switchRead = false;
    auto readSwitch = [&] {
        if (!switchRead) {
            ctx.session.StockControlEnabled = StockControlSwitch(ctx, pc.billingStockControl);
            switchRead = true;
        }
    };
    for (const Movement& m : movements) {
        const Row& line = *m.line;
        readSwitch();
        MoveWarehouseStock(ctx, m.warehouse, m.article, kind, m.quantity, true);

        Row lineKey = key;
        lineKey.insert(QStringLiteral("dti_item"), line.integer(QStringLiteral("dfa_item")));
        const Row values{{QStringLiteral("dti_fecha"), line.date(QStringLiteral("dfa_fecha"))},
                         {QStringLiteral("alm_codigo"), m.warehouse},
                         {QStringLiteral("tpi_codigo"), line.text(QStringLiteral("tpi_codigo"))},
                         {QStringLiteral("art_codigo"), m.article},
                         {QStringLiteral("unm_codigo"), line.text(QStringLiteral("unm_articulo"))},
                         {QStringLiteral("dti_cantidad"), m.quantity},
                         {QStringLiteral("dti_costo_unitario"),
                          costs.unitCost(line, QStringLiteral("dfa_costo_unitario")).toVariant()},
                         {QStringLiteral("dti_costo_total"), m.cost.toVariant()},
                         {QStringLiteral("dti_costo_neto"), m.cost.toVariant()},
                         {QStringLiteral("dti_monto_descuento"), QStringLiteral("0")},
                         {QStringLiteral("dti_monto_itbis"), QStringLiteral("0")},
                         {QStringLiteral("dti_estado"), QStringLiteral("A")}};
        UpsertRow(ctx.db, QStringLiteral("transacciones_inv_detalle"), lineKey, values);
    }
    // The surplus lines follow the invoice's own, numbered after its last item.
    for (const Surplus& surplus : surpluses) {
        const StockTakenAlready& t = *surplus.taken;
        readSwitch();
        MoveWarehouseStock(ctx, t.warehouse, t.article, kind, -surplus.quantity, true);
        WriteSurplusLine(ctx, key, ++lastItem, pc.invoiceDate, surplus);
    }
}

void PostInvoice(SessionContext ctx, const QString& documentType, qint64 number)
{
    // The caller owns the transaction: it commits what this writes, or rolls it back.
    if (!ctx.db.inTransaction())
        throw UserError(QStringLiteral("La factura solo se puede registrar dentro de una transacción abierta."));

    PostingContext pc;
    pc.company = ctx.session.CurrentCompany;
    pc.location = ctx.session.CurrentLocation;
    pc.tdo_codigo = documentType;
    pc.fac_codigo = number;

    ReadParameters(ctx, pc);
    ReadInvoice(ctx, pc);
    ReadCreditFiscal(ctx, pc);
    pc.moveStock = DecideMoveStock(ctx, pc);
    CloseProjects(ctx, pc);
    ApproveCreditApplication(ctx, pc);
    FindPostingCustomer(ctx, pc);
    const ReceivableSchedule schedule = ReadReceivableSchedule(ctx, pc);

    PostInventoryTransaction(ctx, pc);

    const bool booksReceivables =
        pc.invoice.text(QStringLiteral("tdo_afecta_cxc")) == QLatin1String("S") && schedule.amount > Money();
    if (pc.cashReceiptOn && pc.invoice.text(QStringLiteral("tdo_afecta_cxc")).toUpper() == QLatin1String("N"))
        PostCashInvoiceReceipt(ctx, pc);
    if (booksReceivables)
        PostReceivables(ctx, pc, schedule);
    else
        SettlePendingAdvances(ctx, pc);
    PostBankTransactions(ctx, pc);

    MarkPosted(ctx, pc);
}

}  // namespace quorbit
