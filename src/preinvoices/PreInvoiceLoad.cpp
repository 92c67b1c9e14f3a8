/*
 * Rebuilds a stored pre-invoice as a PreInvoice and fills a pre-invoice from a quotation. One
 * joined query yields a row per item line with the header repeated on each;
 * ReadPreInvoicePrintRows hands those rows out raw, while LoadPreInvoice takes the header from the
 * first and one SaleLine from each. TakeOverQuotation starts from the pre-invoice it is given and
 * replaces the parts the quotation supplies. Both build their result in a local value and report a
 * document that can't be used by throwing a Refusal, so the caller's own document is untouched
 * when that happens.
 */
#include "preinvoices/PreInvoiceLoad.h"

#include "platform/Errors.h"
#include "sales/ReferenceDocuments.h"

namespace quorbit {

namespace {

// Every join is an inner one, so a pre-invoice without item lines, or whose seller, location or
// document type row is absent, gives no rows at all, and a line whose article is absent drops out.
// The two unit columns get aliases because both tables name theirs unm_codigo: unm_prefactura is
// the unit stored on the line, unm_articulo the article's own. The number is cast to text before
// being joined to the type, and COALESCE keeps a null reference from making the joined description
// null. The four placeholders are positional: company, location, type, number.
QString PrintQuery(const SqlDialect& dialect)
{
    return QStringLiteral(
               "SELECT cia.cia_descripcion, cia.cia_rnc, cia.cia_slogan, loc.loc_descripcion, loc.loc_direccion, "
               "loc.loc_telefono, loc.loc_logo, loc.loc_email, loc.loc_fax, loc.loc_responsable, "
               "loc.responsable_puesto, loc.loc_indicador, loc.loc_rnc, tdo.tdo_descripcion, tdo.tdo_msg_pie_pagina, "
               "tdo.tdo_vista_previa, tdo.tdo_afecta_existencia, tdo.tdo_entrada_salida, tdo.tdo_ind_encabezados, "
               "tdo.tdo_ind_logo, ven.ven_nombre, "
               "prf.cia_codigo, prf.loc_codigo, prf.tdo_codigo, prf.prf_codigo, prf.idprefactura, "
               "prf.tdo_codigo_referencia, prf.prf_codigo_referencia, prf.prf_fecha, prf.clt_codigo, "
               "prf.nombre_cliente, prf.direccion_cliente, prf.telefono_cliente, prf.rnc_cliente, prf.ven_codigo, "
               "prf.cpa_codigo, prf.alm_codigo, prf.prf_concepto, prf.prf_bruto, prf.prf_descuento, "
               "prf.prf_subtotal, prf.prf_impuesto, prf.prf_neto, prf.prf_costo, prf.mon_codigo, prf.mon_tasa, "
               "prf.prf_estado, prf.prf_orden, prf.prf_indicador_autorizada, prf.caj_codigo, prf.prf_delivery, "
               "prf.prf_inicial, prf.prf_completivo_inicial, prf.prf_inicial_nopagado, prf.prf_monto_cuota, "
               "prf.prf_cantidad_cuotas, prf.prf_vence_completivo_inicial, prf.prf_vence_inicial_nopagado, "
               "prf.ncf_codigo, ") +
           dialect.concat({QStringLiteral("prf.tdo_codigo"), QStringLiteral("CAST(prf.prf_codigo AS VARCHAR(20))")}) +
           QStringLiteral(
               " prf_codigo_barra, "
               "dpf.dpf_item, dpf.dpf_fecha, dpf.tpi_codigo, dpf.art_codigo, dpf.art_descripcion, dpf.art_referencia, "
               "dpf.dpf_cantidad, dpf.dpf_precio, dpf.dpf_precio_minimo, dpf.dpf_precio_itbis, dpf.dpf_bruto, "
               "dpf.dpf_pdescuento, dpf.dpf_descuento, dpf.dpf_subtotal, dpf.dpf_impuesto, dpf.dpf_neto, "
               "dpf.dpf_costo_unitario, dpf.dpf_costo_total, dpf.dpf_estado, dpf.art_despacho_conduce, "
               "dpf.unm_codigo unm_prefactura, art.unm_codigo unm_articulo, art.art_ind_impuesto, "
               "art.art_controla_existencia, art.art_ind_ensamblado, art.art_descuento_maximo, "
               "art.art_modificar_precio, ") +
           dialect.concat({QStringLiteral("art.art_descripcion"), QStringLiteral("' '"),
                           QStringLiteral("COALESCE(art.art_referencia, '')")}) +
           QStringLiteral(
               " descripcion_articulo "
               "FROM prefacturas prf "
               "INNER JOIN companias cia ON cia.cia_codigo = prf.cia_codigo "
               "INNER JOIN localidades loc ON loc.cia_codigo = prf.cia_codigo AND loc.loc_codigo = prf.loc_codigo "
               "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = prf.cia_codigo AND tdo.tdo_codigo = prf.tdo_codigo "
               "INNER JOIN vendedores ven ON ven.cia_codigo = prf.cia_codigo AND ven.ven_codigo = prf.ven_codigo "
               "INNER JOIN prefacturas_detalle dpf ON dpf.cia_codigo = prf.cia_codigo AND dpf.loc_codigo = "
               "prf.loc_codigo AND dpf.tdo_codigo = prf.tdo_codigo AND dpf.prf_codigo = prf.prf_codigo "
               "INNER JOIN articulos art ON art.cia_codigo = dpf.cia_codigo AND art.tpi_codigo = dpf.tpi_codigo "
               "AND art.art_codigo = dpf.art_codigo "
               "WHERE prf.cia_codigo = ? AND prf.loc_codigo = ? AND prf.tdo_codigo = ? AND prf.prf_codigo = ? "
               "ORDER BY dpf.dpf_item, dpf.art_codigo");
}

// Trims and upper-cases first, so " s " counts as yes; an empty text or any other letter counts as
// no.
bool IsYes(const Row& r, const char* column)
{
    return r.text(QLatin1String(column)).trimmed().toUpper() == QLatin1String("S");
}

// Mixes two sources: description, unit, quantity, prices and amounts are those stored with the
// line, while the maximum discount and the tax, price-change and stock flags come from the
// article's row as it stands at loading. An article changed after the pre-invoice was stored
// therefore brings its new flags but not its new description.
SaleLine LoadedLine(const Row& r, const QString& warehouse)
{
    SaleLine line;
    line.alm_codigo = warehouse;
    line.art_codigo = r.text(QStringLiteral("art_codigo")).trimmed();
    line.maximumDiscountPercent = r.number(QStringLiteral("art_descuento_maximo"));
    line.art_descripcion = r.text(QStringLiteral("art_descripcion"));
    line.art_referencia = r.text(QStringLiteral("art_referencia"));
    line.deliveredLater = IsYes(r, "art_despacho_conduce");
    line.unm_codigo = r.text(QStringLiteral("unm_prefactura")).trimmed();
    line.quantity = r.number(QStringLiteral("dpf_cantidad"));
    // dpf_precio_itbis goes to price, the one the grid's price checks work on, and dpf_precio to
    // netPrice; the column names don't show this pairing.
    line.price = r.number(QStringLiteral("dpf_precio_itbis"));
    line.netPrice = r.number(QStringLiteral("dpf_precio"));
    line.dpf_precio_minimo = r.number(QStringLiteral("dpf_precio_minimo"));
    line.discountPercent = r.number(QStringLiteral("dpf_pdescuento"));
    line.itbis = r.money(QStringLiteral("dpf_impuesto"));
    line.total = r.money(QStringLiteral("dpf_neto"));
    line.taxable = IsYes(r, "art_ind_impuesto");
    line.priceChangeAllowed = IsYes(r, "art_modificar_precio");
    line.stockControlled = IsYes(r, "art_controla_existencia");
    // The cost comes back too, so that a document saved again keeps it.
    line.unitCost = r.number(QStringLiteral("dpf_costo_unitario"));
    line.baseUnitCost = line.unitCost;
    return line;
}

}  // namespace

// Company and location come from the session, so a number that exists only at another location
// gives an empty list. The values must stay in the order of the query's placeholders.
QList<Row> ReadPreInvoicePrintRows(SessionContext ctx, const QString& type, qint64 number)
{
    return ctx.db.rows(PrintQuery(ctx.db.dialect()),
                       {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type.trimmed(), number});
}

PreInvoiceLoadResult LoadPreInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    // A number of 0 or less skips the query and ends in the same refusal as a number that isn't
    // found.
    const QList<Row> rows = number > 0 ? ReadPreInvoicePrintRows(ctx, type, number) : QList<Row>();
    if (rows.isEmpty())
        throw Refusal(QStringLiteral("Número de Prefactura no Encontrado. Verifíque.!"))
            .withFocus(QStringLiteral("editPrf_Codigo"));

    PreInvoiceLoadResult result;
    PreInvoice& pi = result.preInvoice;
    SaleDocument& doc = pi.sale;
    // Taking the first row relies on the refusal above for an empty list. The reference points
    // into rows, which must outlive its use.
    const Row& h = rows.first();
    doc.tdo_codigo = h.text(QStringLiteral("tdo_codigo")).trimmed();
    doc.fac_codigo = number;
    doc.loadedKey = InvoiceKey{doc.tdo_codigo, number};
    doc.loadedState = h.text(QStringLiteral("prf_estado")).trimmed().toUpper();
    // The three tests run in turn and a later one overwrites the state word while the messages add
    // up. An authorised pre-invoice whose stored state is "R" gives two messages and ends as "N";
    // "P" remains only when none of the tests applies.
    pi.header.stateWord = QStringLiteral("P");
    if (IsYes(h, "prf_indicador_autorizada")) {
        result.messages << QStringLiteral("Esta Pre-Factura está Autorizada.!");
        pi.header.stateWord = QStringLiteral("A");
    }
    if (doc.loadedState == QLatin1String("A")) {
        result.messages << QStringLiteral("Esta Pre-Factura está actualizada.!");
        pi.header.stateWord = QStringLiteral("A");
    }
    if (doc.loadedState == QLatin1String("R")) {
        result.messages << QStringLiteral("Este Pre-factura fué Rechazada.!");
        pi.header.stateWord = QStringLiteral("N");
    }
    // Must follow the three tests: a single message is enough to make the document read-only.
    result.readOnly = !result.messages.isEmpty();

    pi.header.delivery = IsYes(h, "prf_delivery");
    doc.tdo_codigo_referencia = h.text(QStringLiteral("tdo_codigo_referencia")).trimmed();
    // Read as text and then converted, so an empty or non-numeric reference becomes 0.
    doc.fac_codigo_referencia = h.text(QStringLiteral("prf_codigo_referencia")).trimmed().toLongLong();
    doc.fac_fecha = h.date(QStringLiteral("prf_fecha"));
    doc.clt_codigo = h.text(QStringLiteral("clt_codigo")).trimmed();
    doc.customerName = h.text(QStringLiteral("nombre_cliente"));
    pi.header.phone = h.text(QStringLiteral("telefono_cliente"));
    doc.clt_rnc = h.text(QStringLiteral("rnc_cliente")).trimmed();
    pi.header.address = h.text(QStringLiteral("direccion_cliente"));
    doc.ven_codigo = h.text(QStringLiteral("ven_codigo")).trimmed();
    doc.caj_codigo = h.text(QStringLiteral("caj_codigo")).trimmed();
    doc.cpa_codigo = h.text(QStringLiteral("cpa_codigo")).trimmed();
    pi.header.alm_codigo = h.text(QStringLiteral("alm_codigo")).trimmed();
    doc.fac_concepto = h.text(QStringLiteral("prf_concepto"));
    doc.mon_codigo = h.text(QStringLiteral("mon_codigo")).trimmed();
    doc.exchangeRate = h.number(QStringLiteral("mon_tasa"));
    doc.orderNumbers = h.text(QStringLiteral("prf_orden"));
    doc.ncf_codigo = h.text(QStringLiteral("ncf_codigo")).trimmed();
    FinancingBreakdown& plan = doc.financing;
    plan.initialPayment = h.money(QStringLiteral("prf_inicial"));
    plan.initialTopUp = h.money(QStringLiteral("prf_completivo_inicial"));
    plan.unpaidInitial = h.money(QStringLiteral("prf_inicial_nopagado"));
    plan.instalmentAmount = h.money(QStringLiteral("prf_monto_cuota"));
    plan.instalments = int(h.integer(QStringLiteral("prf_cantidad_cuotas")));
    plan.topUpDue = h.date(QStringLiteral("prf_vence_completivo_inicial"));
    plan.unpaidInitialDue = h.date(QStringLiteral("prf_vence_inicial_nopagado"));

    // The totals are taken as stored, not added up from the lines, so loading shows the amounts
    // the document was saved with.
    pi.totals.gross = h.money(QStringLiteral("prf_bruto"));
    pi.totals.discount = h.money(QStringLiteral("prf_descuento"));
    pi.totals.subtotal = h.money(QStringLiteral("prf_subtotal"));
    pi.totals.itbis = h.money(QStringLiteral("prf_impuesto"));
    pi.totals.net = h.money(QStringLiteral("prf_neto"));
    pi.totals.cost = h.money(QStringLiteral("prf_costo"));
    // The query orders by dpf_item, so the lines keep their stored order. Each takes the header's
    // warehouse, which has to be read before this loop.
    for (const Row& r : rows)
        doc.lines << LoadedLine(r, pi.header.alm_codigo);
    return result;
}

// A quotation is refused when it isn't found, is in state "R" or is in state "A"; the "R" refusal
// sets no focus.
PreInvoice TakeOverQuotation(SessionContext ctx, const PreInvoice& current, const QString& type, qint64 number)
{
    const QString numberBox = QStringLiteral("editPrf_Codigo_Referencia");
    const std::optional<ReferenceDocument> ref =
        number > 0 ? ReadQuotation(ctx, type.trimmed(), number) : std::nullopt;
    if (!ref)
        throw Refusal(QStringLiteral("Transacción no encontrada.!")).withFocus(numberBox);
    if (ref->state == QLatin1String("R"))
        throw Refusal(QStringLiteral("Esta cotización está Rechazada."));
    if (ref->state == QLatin1String("A"))
        throw Refusal(QStringLiteral("Esta Cotización ya fue convertida en factura anteriormente."))
            .withFocus(numberBox);

    // Working on a copy keeps what the quotation doesn't supply, such as the pre-invoice's own
    // type, number and date.
    PreInvoice pi = current;
    SaleDocument& doc = pi.sale;
    doc.tdo_codigo_referencia = type.trimmed();
    doc.fac_codigo_referencia = number;
    doc.clt_codigo = ref->clt_codigo;
    doc.customerName = ref->customerName;
    doc.walkIn.address = ref->address;
    doc.walkIn.phone = ref->phone;
    doc.ven_codigo = ref->ven_codigo;
    doc.cpa_codigo = ref->cpa_codigo;
    // A quotation without a warehouse leaves the current one in place, and the lines below then
    // take that one.
    if (!ref->alm_codigo.isEmpty())
        pi.header.alm_codigo = ref->alm_codigo;
    doc.fac_concepto = ref->concepto;
    doc.mon_codigo = ref->mon_codigo;
    doc.exchangeRate = ref->exchangeRate;
    pi.totals = ref->totals;
    // The quotation's lines replace those already entered, so taking one over twice doesn't double
    // them.
    doc.lines.clear();
    // Each line is copied so that its warehouse can be set to the header's, whatever the
    // quotation's line held.
    for (SaleLine line : ref->lines) {
        line.alm_codigo = pi.header.alm_codigo;
        doc.lines << line;
    }
    return pi;
}

}  // namespace quorbit
