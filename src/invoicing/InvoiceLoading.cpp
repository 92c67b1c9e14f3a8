#include "invoicing/InvoiceLoading.h"

#include "sales/InvoiceGridRules.h"
#include "sales/StoredSaleParts.h"
#include "platform/Prompt.h"
#include "posting/WarehouseStock.h"

#include <cmath>

namespace quorbit {

namespace {

const QString kNumberBox = QStringLiteral("editfac_codigo");

// The header of the invoice with what the lines need of its document type. A missing
// stock flag of the type reads as affecting stock: only an explicit "N" takes the
// stock control off the lines.
const QString kHeaderSql = QStringLiteral(
    "SELECT f.*, t.tdo_afecta_existencia AS tdo_afecta_existencia "
    "FROM facturas f "
    "LEFT JOIN tipos_documentos t ON t.cia_codigo = f.cia_codigo AND t.tdo_codigo = f.tdo_codigo "
    "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?");

// The lines in item order with their articles. A line saved without its inventory
// type takes the session's.
const QString kLinesSql = QStringLiteral(
    "SELECT d.dfa_item, d.alm_codigo AS alm_detalle, d.art_codigo, d.sar_codigo, d.unm_codigo, d.dfa_cantidad, "
    "d.dfa_precio_itbis, d.dfa_pdescuento, d.dfa_impuesto, d.dfa_neto, d.art_despacho_conduce, "
    "d.dfa_costo_unitario, d.ven_comision AS art_comision, d.dfa_precio, d.lin_codigo, d.sbl_codigo, "
    "d.dfa_comentario, d.dfa_debajo_precio_minimo, "
    "a.art_descripcion, a.art_referencia, a.art_ind_impuesto, a.art_controla_existencia, a.art_porciento_estandar "
    "FROM facturas_detalle d "
    "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) "
    "AND a.art_codigo = d.art_codigo "
    "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ? "
    "ORDER BY d.dfa_item");

SaleLine LineOf(SessionContext ctx, const Row& r, bool typeAffectsStock)
{
    SaleLine line;
    line.alm_codigo = r.text(QStringLiteral("alm_detalle")).trimmed();
    line.art_codigo = r.text(QStringLiteral("art_codigo")).trimmed();
    line.art_descripcion = r.text(QStringLiteral("art_descripcion"));
    line.art_referencia = r.text(QStringLiteral("art_referencia"));
    line.sar_codigo = r.text(QStringLiteral("sar_codigo")).trimmed();
    line.unm_codigo = r.text(QStringLiteral("unm_codigo")).trimmed();
    line.quantity = r.number(QStringLiteral("dfa_cantidad"));
    line.price = r.number(QStringLiteral("dfa_precio_itbis"));
    line.discountPercent = r.number(QStringLiteral("dfa_pdescuento"));
    line.itbis = r.money(QStringLiteral("dfa_impuesto"));
    line.total = r.money(QStringLiteral("dfa_neto"));
    line.deliveredLater = r.flag(QStringLiteral("art_despacho_conduce"));
    line.stockControlled = typeAffectsStock && r.flag(QStringLiteral("art_controla_existencia"));
    line.unitCost = r.number(QStringLiteral("dfa_costo_unitario"));
    line.taxable = r.flag(QStringLiteral("art_ind_impuesto"));
    line.commissionPercent = r.number(QStringLiteral("art_comision"));
    line.netPrice = r.number(QStringLiteral("dfa_precio"));
    line.lin_codigo = r.text(QStringLiteral("lin_codigo")).trimmed();
    line.sbl_codigo = r.text(QStringLiteral("sbl_codigo")).trimmed();
    line.comment = r.text(QStringLiteral("dfa_comentario"));
    line.standardCostFraction = r.number(QStringLiteral("art_porciento_estandar")) / 100;
    line.outsideLimits = r.flag(QStringLiteral("dfa_debajo_precio_minimo"));
    // A back order: more is sold than the line's warehouse holds, where back orders
    // are allowed. The stock itself is not kept in the line.
    if (ctx.session.BackorderAllowed && line.hasArticle()) {
        const double stock =
            ArticleCost(ctx, line.alm_codigo, line.art_codigo, QStringLiteral("ara_existencia")).number();
        line.soldWithoutStock = line.quantity > stock;
    }
    line.baseUnitCost = BaseUnitCostOf(line);
    return line;
}

}  // namespace

QString NcfSequenceOf(const QString& ncf)
{
    return ncf.trimmed().isEmpty() ? QString() : ncf.mid(3, 10);
}

std::optional<StoredInvoice> ReadSavedInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, type, number};
    const auto h = ctx.db.row(kHeaderSql, key);
    if (!h)
        return std::nullopt;

    StoredInvoice saved;
    saved.key = {type, number};
    saved.state = h->text(QStringLiteral("fac_estado")).trimmed();
    saved.fac_fecha = h->date(QStringLiteral("fac_fecha"));
    saved.clt_codigo = h->text(QStringLiteral("clt_codigo")).trimmed();
    saved.customerName = h->text(QStringLiteral("clt_nombres"));
    saved.ven_codigo = h->text(QStringLiteral("ven_codigo")).trimmed();
    saved.cpa_codigo = h->text(QStringLiteral("cpa_codigo")).trimmed();
    saved.caj_codigo = h->text(QStringLiteral("caj_codigo")).trimmed();
    saved.mon_codigo = h->text(QStringLiteral("mon_codigo")).trimmed();
    saved.exchangeRate = h->number(QStringLiteral("mon_tasa"));
    saved.ncf_codigo = h->text(QStringLiteral("ncf_codigo")).trimmed();
    saved.fac_ncf = h->text(QStringLiteral("fac_ncf")).trimmed();
    saved.tdo_codigo_referencia = h->text(QStringLiteral("tdo_codigo_referencia")).trimmed();
    saved.fac_codigo_referencia = h->integer(QStringLiteral("fac_codigo_referencia"));
    saved.referenceDelivery = h->text(QStringLiteral("fac_delivery"));
    if (!h->valueOf(QStringLiteral("numero_solicitud_credito")).isNull())
        saved.creditApplicationNumber = h->money(QStringLiteral("numero_solicitud_credito")).toDecimalText();
    saved.fac_concepto = h->text(QStringLiteral("fac_concepto"));
    saved.orderNumbers = h->text(QStringLiteral("fac_orden"));
    saved.agreement.days = static_cast<int>(h->integer(QStringLiteral("fac_dias_acuerdo")));
    saved.agreement.due = h->date(QStringLiteral("fac_vence_acuerdo"));
    saved.agreement.detail = h->text(QStringLiteral("fac_detalle_acuerdo"));
    saved.agreement.amount = h->money(QStringLiteral("fac_monto_acuerdo"));
    saved.priceType =
        h->text(QStringLiteral("fac_tipo_precio")).trimmed() == QLatin1String("1") ? PriceType::Wholesale
                                                                                   : PriceType::Retail;
    saved.totals.gross = h->money(QStringLiteral("fac_bruto"));
    saved.totals.discount = h->money(QStringLiteral("fac_descuento"));
    saved.totals.subtotal = h->money(QStringLiteral("fac_subtotal"));
    saved.totals.itbis = h->money(QStringLiteral("fac_impuesto"));
    saved.totals.net = h->money(QStringLiteral("fac_neto"));
    saved.totals.cost = h->money(QStringLiteral("fac_costo"));

    const bool typeAffectsStock = h->text(QStringLiteral("tdo_afecta_existencia")).trimmed() != QLatin1String("N");
    const QList<Row> lines = ctx.db.rows(kLinesSql, QVariantList{s.CurrentInventoryType} + key);
    for (const Row& line : lines)
        saved.lines << LineOf(ctx, line, typeAffectsStock);

    const SaleKey saleKey{s.CurrentCompany, s.CurrentLocation, type, number};
    if (const auto financing = LoadStoredFinancing(ctx.db, saleKey))
        saved.financing = *financing;
    saved.advances = LoadStoredAdvances(ctx.db, saleKey);
    return saved;
}

CustomerExitOutcome ApplySavedInvoice(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                      const StoredInvoice& saved, const CustomerScreenState& screen)
{
    // The invoice is called up into a copy of the document and its header: an exit
    // that refuses leaves the document on screen as it was (its number, customer,
    // lines and the pre-invoices it merged, together); one taken replaces them all.
    SaleDocument loading = doc;
    InvoiceHeaderView shown = view;
    // The copy holds the saved invoice's key before the exits run: they accept a
    // closed cash box and switch no document type for a saved invoice.
    loading.tdo_codigo = saved.key.tdo_codigo;
    loading.fac_codigo = saved.key.fac_codigo;
    loading.loadedKey = InvoiceKey();
    loading.loadedState.clear();
    loading.documentLocation = ctx.session.CurrentLocation;
    // A saved invoice marked what it was made from when it was saved.
    loading.preInvoicePick.clear();
    loading.referenceLocation.clear();
    loading.customerName.clear();
    loading.walkIn = WalkInCustomer();

    loading.interestTotal = saved.totals.net.toText(2);
    loading.creditApplicationNumber = saved.creditApplicationNumber;
    loading.tdo_codigo_referencia = saved.tdo_codigo_referencia;
    ReferenceTypeExit(ctx, loading, shown);
    loading.fac_codigo_referencia = saved.fac_codigo_referencia;
    loading.referenceDelivery = saved.referenceDelivery;
    loading.fac_fecha = saved.fac_fecha;
    loading.clt_codigo = saved.clt_codigo;
    loading.customerName = saved.customerName;
    const CustomerExitOutcome customer = CustomerExit(ctx, loading, shown, screen);
    loading.ven_codigo = saved.ven_codigo;
    SellerExit(ctx, loading, shown);
    loading.cpa_codigo = saved.cpa_codigo;
    PaymentTermExit(ctx, loading, shown);
    loading.fac_concepto = saved.fac_concepto;
    loading.ncf_codigo = saved.ncf_codigo;
    if (!saved.fac_ncf.isEmpty())
        loading.ncf_secuencia = NcfSequenceOf(saved.fac_ncf);
    loading.caj_codigo = saved.caj_codigo;
    CashBoxExit(ctx, loading, shown);
    loading.mon_codigo = saved.mon_codigo;
    loading.exchangeRate = saved.exchangeRate;
    loading.orderNumbers = saved.orderNumbers;
    loading.agreement = saved.agreement;
    loading.priceType = saved.priceType;
    loading.receiptType = ReceiptTypeOfNcf(loading.ncf_codigo);

    // The grid ends with an empty row for the next line.
    loading.lines = saved.lines;
    // The re-issue screen shows the stored price without ITBIS with two decimals.
    if (loading.mode == InvoiceMode::Reissue) {
        for (SaleLine& line : loading.lines)
            line.netPrice = std::round(line.netPrice * 100) / 100;
    }
    loading.lines << SaleLine();
    if (saved.financing)
        loading.financing = *saved.financing;
    if (!saved.advances.isEmpty())
        loading.advances = saved.advances;

    loading.loadedKey = saved.key;
    loading.loadedState = saved.state;
    doc = std::move(loading);
    view = shown;
    return customer;
}

void PrepareNewInvoice(SessionContext ctx, SaleDocument& doc)
{
    doc.fac_codigo = 0;
    doc.loadedKey = InvoiceKey();
    doc.loadedState.clear();
    doc.ncf_secuencia.clear();
    doc.fac_fecha = ctx.db.serverDate();
    doc.tdo_codigo_referencia.clear();
    doc.fac_codigo_referencia = 0;
    doc.preInvoicePick.clear();
    doc.referenceLocation.clear();
    doc.advances.clear();
    ctx.session.DownPaymentAmount = Money();
    doc.financing = FinancingBreakdown();
}

InvoiceNumberOutcome InvoiceNumberExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                       const InvoiceNumberScreenState& screen)
{
    Session& s = ctx.session;
    InvoiceNumberOutcome outcome;
    if (doc.fac_codigo <= 0) {
        PrepareNewInvoice(ctx, doc);
        return outcome;
    }

    const QString type = doc.tdo_codigo.trimmed();
    const qint64 number = doc.fac_codigo;
    if (screen.netTotalShown > Money()) {
        const bool showsThisInvoice = screen.handedOver && doc.loadedKey == InvoiceKey{type, number};
        if (showsThisInvoice)
            outcome.invoice = ReadSavedInvoice(ctx, type, number);
        if (!outcome.invoice || outcome.invoice->totals.net != screen.netTotalShown) {
            // The typed number never stays over what the screen shows: the invoice
            // loaded before keeps its own number, a new one none.
            doc.fac_codigo = doc.loadedKey.tdo_codigo == type ? doc.loadedKey.fac_codigo : 0;
            throw Refusal(QStringLiteral("STOP!!! Antes de traer una factura, se debe limpiar la pantalla."))
                .withFocus(kNumberBox);
        }
    }
    if (!outcome.invoice)
        outcome.invoice = ReadSavedInvoice(ctx, type, number);
    if (!outcome.invoice) {
        s.SystemMessageText = QStringLiteral("La factura '") + type + QStringLiteral("-") + QString::number(number) +
                              QStringLiteral("'") +
                              QStringLiteral(" no se encuentra. Asegúrese de que ha digitado correctamente") +
                              QStringLiteral(" el tipo de documento y número e inténtelo nuevamente.");
        outcome.result = InvoiceNumberResult::NotFound;
        return outcome;
    }
    if (outcome.invoice->state == QLatin1String("A"))
        ctx.prompt.info(QStringLiteral("Esta factura está actualizada.!"));
    else if (outcome.invoice->state == QLatin1String("R"))
        ctx.prompt.info(QStringLiteral("Esta factura está Rechazada.!"));
    // A call-up refused leaves the invoice on screen whole, under its own number (the
    // invoice loaded before its own, a new one none), not the one typed.
    const qint64 ownNumber = doc.loadedKey.tdo_codigo == type ? doc.loadedKey.fac_codigo : 0;
    try {
        outcome.customer = ApplySavedInvoice(ctx, doc, view, *outcome.invoice, screen.customer);
    } catch (...) {
        doc.fac_codigo = ownNumber;
        throw;
    }
    outcome.result = InvoiceNumberResult::Loaded;
    return outcome;
}

}  // namespace quorbit
