/*
 * Turns the values of a sale into rows of facturas and its dependent tables. The writers share the
 * four-column sale key: keyParams fills the kSaleKey condition and keyRow starts a new row. The
 * header is looked up first, then updated or inserted; the dependent writers delete what they find
 * under the sale's key and insert the current rows. Financing and payments also hand drawer
 * movements to SaveDrawerMovements, and payments end with an update of the header, which must
 * exist by then. StoredLineAmounts supplies the line amounts both for the stored lines and for the
 * converted net.
 */
#include "sales/SaleRows.h"

#include "cash/DrawerMovements.h"
#include "sales/InvoiceFinancing.h"
#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceLines.h"
#include "sales/PaymentMethods.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/AdvanceOffPayments.h"
#include "session/TextHelpers.h"

#include <QTime>
#include <optional>

namespace quorbit {

namespace {

// The placeholders are filled by position, so their order must stay that of keyParams; otherwise
// values would be compared with the wrong columns.
const QString kSaleKey = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");

QVariantList keyParams(const SaleKey& key) { return {key.company, key.location, key.documentType, key.number}; }

Row keyRow(const SaleKey& key)
{
    return {{"cia_codigo", key.company},
            {"loc_codigo", key.location},
            {"tdo_codigo", key.documentType},
            {"fac_codigo", key.number}};
}

// The buyer's address; a blank one is the country.
QString addressOf(const SaleCustomer& customer)
{
    const QString a = customer.walkIn.address.trimmed();
    // Only the blank test uses the trimmed text; a filled address is returned as typed, outer
    // spaces included.
    return a.isEmpty() ? QStringLiteral("Republica Dominicana") : customer.walkIn.address;
}

// Builds one movement without writing it. Type and number are passed apart from the sale's key
// because the initial receipt is recorded under its own document, while company and location still
// come from the sale. The date is the sale's, but the time is the workstation's clock at the
// moment of the call.
DrawerMovement drawerMovement(const SaleKey& key, const SaleContext& ctx, const QString& type, qint64 number,
                              int item, const Money& amount, const QString& currency, double rate,
                              const QString& method)
{
    DrawerMovement m;
    m.cia_codigo = key.company;
    m.loc_codigo = key.location;
    m.tdo_codigo = type;
    m.trs_numero = number;
    m.ccd_item = item;
    m.usr_codigo = ctx.user;
    m.caj_codigo = ctx.cashBox;
    m.trs_fecha = ctx.date;
    m.trs_hora = DrawerMovementTime(QTime::currentTime());
    m.trs_monto = amount;
    m.mon_codigo = currency;
    m.mon_tasa = rate;
    m.fpa_codigo = method;
    m.cliente_suplidor_beneficiario = ctx.customerName;
    return m;
}

// The id of a new sale (facturaid, which the card vouchers carry): the database
// numbers the row (an auto-numbered column, so that two workstations never draw the
// same one, also on an empty table); on SQLite, which numbers only a key column, the
// dialect's next number, taken inside the save's transaction, whose write lock keeps
// the saves to one at a time. Nothing when the database numbers it.
std::optional<qint64> NextSaleId(Database& db)
{
    const QString next = db.dialect().nextIdentityValueQuery(QStringLiteral("facturas"), QStringLiteral("facturaid"));
    if (next.isEmpty())
        return std::nullopt;
    return db.scalar(next).toLongLong();
}

}  // namespace

QString StoredSaleFiscalNumber(Database& db, const SaleKey& key)
{
    return db
        .scalar(QStringLiteral("SELECT fac_ncf FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                               "tdo_codigo = ? AND fac_codigo = ?"),
                {key.company, key.location, key.documentType, key.number})
        .toString()
        .trimmed();
}

bool WriteSaleHeader(Database& db, const SaleKey& key, const SaleContext& ctx, const SaleHeader& header)
{
    // Read before anything is written: whether the row exists decides between insert and update,
    // its state whether a change is allowed, and its token whether one must be created.
    const std::optional<Row> stored =
        db.row(QStringLiteral("SELECT fac_estado, token FROM facturas WHERE ") + kSaleKey, keyParams(key));
    // One reading of the clock serves both the date and the time column, so the pair cannot
    // straddle midnight. The sale's own date comes from ctx.date and does not depend on this
    // choice.
    const QDateTime now = header.clock == StampClock::Server ? db.serverDateTime() : QDateTime::currentDateTime();
    Row h;
    if (stored) {
        if (!header.loaded)
            throw Refusal(QStringLiteral("STOP!!! Ya existe la factura %1-%2. Cárguela en la pantalla antes de "
                                         "modificarla.")
                              .arg(key.documentType)
                              .arg(key.number));
        if (stored->text("fac_estado").trimmed().toUpper() == QLatin1String("A"))
            throw Refusal(QStringLiteral("STOP!!! La factura %1-%2 ya fue aplicada y no puede modificarse.")
                              .arg(key.documentType)
                              .arg(key.number));
        h.insert("usr_codigo_mod", ctx.user);
        h.insert("fecha_mod", now.date());
        h.insert("hora_mod", now.time());
        // An existing token survives later saves; only a blank one is filled.
        if (stored->text("token").trimmed().isEmpty())
            h.insert("token", NewGuidToken());
    }
    const SaleCustomer& c = header.customer;
    const WalkInCustomer& w = c.walkIn;
    h.insert("numero_solicitud_credito", header.creditApplicationNumber);
    if (header.referenceNumber > 0) {
        h.insert("tdo_codigo_referencia", header.referenceType);
        h.insert("fac_codigo_referencia", header.referenceNumber);
    } else {
        h.insert("tdo_codigo_referencia", QString(""));
    }
    h.insert("fac_fecha", ctx.date);
    h.insert("clt_codigo", c.code);
    h.insert("clt_nombres", c.name);
    h.insert("clt_apodo", w.alias);
    h.insert("clt_direccion", addressOf(c));
    h.insert("clt_descripcion", w.description);
    h.insert("clt_telefono", w.phone);
    h.insert("ven_codigo", header.ven_codigo);
    h.insert("cpa_codigo", header.cpa_codigo);
    h.insert("fac_concepto", header.fac_concepto);
    h.insert("fac_bruto", header.totals.gross.toVariant());
    h.insert("fac_descuento", header.totals.discount.toVariant());
    h.insert("fac_subtotal", header.totals.subtotal.toVariant());
    h.insert("fac_impuesto", header.totals.itbis.toVariant());
    h.insert("fac_neto", header.totals.net.toVariant());
    h.insert("fac_costo", header.totals.cost.toVariant());
    h.insert("fac_estado", header.state);
    h.insert("pro_codigo", header.provinceCode);
    h.insert("sec_codigo", header.sectorCode);
    h.insert("mon_codigo", ctx.currency);
    h.insert("mon_tasa", ctx.rate);
    h.insert("caj_codigo", ctx.cashBox);
    h.insert("usr_codigo", ctx.user);
    h.insert("ven_comision", header.commissionPercent);
    h.insert("fac_tipo_precio", header.priceType == PriceType::Wholesale ? "1" : "2");
    h.insert("fac_orden", header.orderNumbers);
    h.insert("fac_delivery", header.referenceDelivery);
    const SaleAgreementTerms& agreement = header.agreement;
    h.insert("fac_dias_acuerdo", agreement.days);
    // The due date counts only with days above 0 and a valid date. Otherwise a null of type date
    // is written, which on an update also clears the date of an earlier save.
    h.insert("fac_vence_acuerdo", agreement.days > 0 && agreement.due.isValid()
                                      ? QVariant(agreement.due)
                                      : QVariant(QMetaType::fromType<QDate>()));
    h.insert("fac_detalle_acuerdo", agreement.detail);
    h.insert("fac_monto_acuerdo", agreement.amount.toVariant());
    // Deferred so that each path can run it after its last standard column; run earlier, an extra
    // value would be overwritten by the standard one of the same name.
    const auto addExtraColumns = [&] {
        for (auto it = header.extraColumns.cbegin(); it != header.extraColumns.cend(); ++it)
            h.insert(it.key(), it.value());
    };
    if (stored) {
        addExtraColumns();
        db.update(BaseTable("facturas"), keyRow(key), h);
        return false;
    }
    // From here on only a new row is built. The print flag, the receipt type, the empty fiscal
    // number and the creation stamps belong to the first save; the update above leaves them alone
    // unless an extra column names them.
    const Row k = keyRow(key);
    for (auto it = k.cbegin(); it != k.cend(); ++it)
        h.insert(it.key(), it.value());
    h.insert("fac_ind_impresa", QStringLiteral("N"));
    h.insert("ncf_codigo", header.ncf_codigo.trimmed());
    h.insert("fac_ncf", QString(""));
    h.insert("usr_codigo_add", ctx.user);
    h.insert("fecha_add", now.date());
    h.insert("hora_add", now.time());
    h.insert("token", NewGuidToken());
    if (const std::optional<qint64> id = NextSaleId(db))
        h.insert("facturaid", *id);
    addExtraColumns();
    db.insert(BaseTable("facturas"), h);
    return true;
}

// Lines without an article or with a commission of 0 or less count neither in the sum nor in the
// divisor: commissions of 5, 0 and 2.5 give 7.5 / 2 = 3.75. When no line counts the result is 0,
// and the division is skipped.
double AverageLineCommission(const QList<SaleLine>& lines)
{
    double sum = 0;
    int count = 0;
    for (const SaleLine& l : lines)
        if (l.hasArticle() && l.commissionPercent > 0) {
            sum += l.commissionPercent;
            ++count;
        }
    return count > 0 ? qRound64(sum / count * 100) / 100.0 : 0.0;
}

void WriteSaleWalkIn(Database& db, const SaleKey& key, const SaleCustomer& customer, bool credit)
{
    // The delete comes before the credit test, so that a sale changed from cash to credit loses
    // the buyer row of its earlier save.
    db.execute(QStringLiteral("DELETE FROM facturas_clientes_contado WHERE ") + kSaleKey, keyParams(key));
    if (credit)
        return;
    const WalkInCustomer& w = customer.walkIn;
    Row r = keyRow(key);
    r.insert("clt_codigo", customer.code);
    r.insert("clt_nombres", customer.name);
    r.insert("clt_apodo", w.alias);
    r.insert("clt_direccion", addressOf(customer));
    r.insert("clt_descripcion", w.description);
    r.insert("clt_telefono", w.phone);
    r.insert("clt_cedula", w.idNumber.trimmed().isEmpty() ? customer.rnc : w.idNumber);
    db.insert(BaseTable("facturas_clientes_contado"), r);
}

StoredSaleLineAmounts StoredLineAmounts(const SaleLine& l, const SaleLineTerms& terms)
{
    StoredSaleLineAmounts a;
    // The gross and the discount to the cent, as the totals under the grid add them
    // up, and the subtotal their difference: the lines then add up to the invoice's
    // subtotal, and a line holds the same amounts on every engine.
    const LineGrossAndDiscount rounded = LineGrossAndDiscountOf(l.quantity, l.netPrice, l.discountPercent);
    a.gross = rounded.gross;
    // A discount set on the line itself replaces the computed one, and the subtotal is then taken
    // from it, so the three amounts agree in both cases. A gross of 100.00 with a set discount of
    // 7.50 gives 92.50, whatever discountPercent says.
    a.discount = l.discount ? *l.discount : rounded.discount;
    a.subtotal = a.gross - a.discount;
    a.tax = l.itbis;
    // A taxed line keeps its article's rate, or the company's when the article has none.
    const double rate = l.itbisPercent > 0 ? l.itbisPercent : terms.companyTaxRate;
    // The stored percent is a whole number, and 0 for a line without tax whatever rate its article
    // carries. With an article rate of 0 and a company rate of 18, a line with a tax of 1.80 is
    // stored with 18; under the special regime the percent is 0, though the tax amount itself is
    // kept.
    a.taxPercent = !terms.specialRegime && l.itbis > Money() ? qRound(rate) : 0;
    return a;
}

Money SaleNetInCompanyCurrency(const QList<SaleLine>& lines, const SaleLineTerms& terms, const QString& currency,
                               const QString& companyCurrency, const DocumentRate& rate, Money net)
{
    if (!IsForeignCurrency(currency, companyCurrency))
        return net;
    LinesInCompanyCurrency sums;
    for (const SaleLine& line : lines) {
        // Skips the same lines as WriteSaleLines, so the sum covers just the rows that will be
        // stored.
        if (!line.hasArticle())
            continue;
        const StoredSaleLineAmounts a = StoredLineAmounts(line, terms);
        // Each line is converted before it is added; converting the finished total once could
        // round to a different cent.
        sums.add(ConvertDocumentLine(a.subtotal, a.discount, a.tax, a.taxPercent, rate));
    }
    return sums.net();
}

void WriteSaleLines(Database& db, const SaleKey& key, const SaleContext& ctx, const SaleLineTerms& terms,
                    const QList<SaleLine>& lines)
{
    db.execute(QStringLiteral("DELETE FROM facturas_detalle WHERE ") + kSaleKey, keyParams(key));
    QList<Row> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const SaleLine& l = lines.at(i);
        if (!l.hasArticle())
            continue;
        // A withdrawn line is pending too, but a line can be pending without being withdrawn. For
        // 5 units, withdrawn stores 5 pending, 0 delivered and art_despacho_conduce "S"; pending
        // alone stores the same quantities with "N"; neither stores 0 pending and 5 delivered with
        // "N".
        const bool withdrawn = l.deliveredLater || terms.allWithdrawn;
        const bool pending = withdrawn || terms.pendingDelivery;
        const StoredSaleLineAmounts amounts = StoredLineAmounts(l, terms);
        Row r = keyRow(key);
        // The number comes from the position in the list, not from the count of rows written: when
        // the second of three lines has no article, the items are 1 and 3.
        r.insert("dfa_item", i + 1);
        r.insert("dfa_fecha", ctx.date);
        r.insert("alm_codigo", l.alm_codigo);
        r.insert("art_codigo", l.art_codigo);
        r.insert("sar_codigo", l.sar_codigo);
        r.insert("unm_codigo", l.unm_codigo);
        r.insert("tpi_codigo", terms.inventoryType);
        r.insert("dfa_cantidad", l.quantity);
        r.insert("dfa_cantidad_devuelta", 0);
        r.insert("dfa_pendientes", pending ? l.quantity : 0.0);
        r.insert("dfa_entregar", 0);
        r.insert("dfa_entregadas", pending ? 0.0 : l.quantity);
        // This is the price the gross and discount are computed from; the two columns after it
        // both take the line's other price field.
        r.insert("dfa_precio", l.netPrice);
        r.insert("dfa_precio_sin_interes", l.price);
        r.insert("dfa_precio_itbis", l.price);
        r.insert("dfa_bruto", amounts.gross.toVariant());
        r.insert("dfa_pdescuento", l.discountPercent);
        r.insert("dfa_descuento", amounts.discount.toVariant());
        r.insert("dfa_subtotal", amounts.subtotal.toVariant());
        r.insert("dfa_impuesto", amounts.tax.toVariant());
        r.insert("dfa_neto", l.total.toVariant());
        // Six decimals on every engine, as the column keeps them.
        r.insert("dfa_costo_unitario", SixDecimals(l.unitCost));
        // Multiplied from the line's own unit cost, not from the six-decimal value stored above,
        // and rounded with ties to even.
        r.insert("dfa_costo_total", Money::fromProduct(l.quantity, l.unitCost, Rounding::TiesToEven()).toVariant());
        r.insert("dfa_estado", QStringLiteral("P"));
        r.insert("ven_comision", l.commissionPercent);
        r.insert("dfa_clt_comision", terms.customerCommissionPercent);
        r.insert("lin_codigo", l.lin_codigo);
        r.insert("sbl_codigo", l.sbl_codigo);
        r.insert("dfa_comentario", l.comment);
        r.insert("art_despacho_conduce", withdrawn ? "S" : "N");
        r.insert("dfa_debajo_precio_minimo", l.outsideLimits ? "S" : "N");
        r.insert("dfa_sin_existencia", l.soldWithoutStock ? "S" : "N");
        r.insert("dfa_porciento_itbis", amounts.taxPercent);
        if (terms.lineExtras) {
            const Row extras = terms.lineExtras(l, i);
            for (auto it = extras.cbegin(); it != extras.cend(); ++it)
                r.insert(it.key(), it.value());
        }
        rows << r;
    }
    // When no line has an article the earlier rows are still gone, but no batch is sent.
    if (!rows.isEmpty())
        db.insertBatch(BaseTable("facturas_detalle"), rows);
}

void WriteSaleFinancing(Database& db, const SaleKey& key, const SaleContext& ctx, const SaleFinancing& financing,
                        const TakeDocumentNumber& takeNumber)
{
    // Must run before the delete below: the row about to be removed is where the receipt number of
    // an earlier save is found.
    const std::optional<Row> stored =
        db.row(QStringLiteral("SELECT cxc_tdo_codigo, cxc_codigo FROM facturas_desglose WHERE ") + kSaleKey,
               keyParams(key));
    db.execute(QStringLiteral("DELETE FROM facturas_desglose WHERE ") + kSaleKey, keyParams(key));
    // Tested after the delete, so a sale that is no longer on instalments keeps no breakdown row.
    if (!financing.onInstalments)
        return;
    const FinancingBreakdown& f = financing.breakdown;
    QString receiptType = financing.initialReceiptType;
    qint64 receipt = 0;
    // A stored receipt, say 57, is kept with its stored type even if the initial is now 0 or the
    // configured type has changed, so saving again consumes no second number. Without one, an
    // initial above 0 takes a new number; otherwise the receipt stays 0 and the drawer step at the
    // end is skipped.
    if (stored && stored->integer("cxc_codigo") > 0) {
        receiptType = stored->text("cxc_tdo_codigo");
        receipt = stored->integer("cxc_codigo");
    } else if (f.initialPayment > Money()) {
        receipt = takeNumber(receiptType);
    }
    // The breakdown keeps its due dates as "dd/mm/yyyy" texts, an empty one for none.
    const auto date = [](const QDate& d) { return QVariant(d.isValid() ? FinancingDateText(d) : QString("")); };
    Row r = keyRow(key);
    r.insert("cxc_tdo_codigo", receiptType);
    r.insert("cxc_codigo", receipt);
    r.insert("fac_fecha", ctx.date);
    r.insert("fac_dia_pago", f.paymentDay);
    r.insert("fac_fecha_vence", ctx.date);
    r.insert("fac_neto", financing.net.toVariant());
    r.insert("fac_inicial", f.initialPayment.toVariant());
    r.insert("fac_anticipo", financing.advance.toVariant());
    r.insert("fac_inicial_no_pagado", f.unpaidInitial.toVariant());
    // This due date and the top-up's are written only beside an amount above 0. The row is
    // inserted afresh, so a column left out carries nothing over from an earlier save.
    if (f.unpaidInitial > Money())
        r.insert("fac_vence_inicial_npag", date(f.unpaidInitialDue));
    r.insert("fac_completivo_inicial", f.initialTopUp.toVariant());
    if (f.initialTopUp > Money())
        r.insert("fac_vence_completivo", date(f.topUpDue));
    r.insert("fac_restante", f.remainder.toVariant());
    r.insert("fac_vence_pcuota", date(f.firstInstalmentDue));
    r.insert("fac_cuotas", f.instalments);
    r.insert("fac_monto_cuotas", f.instalmentAmount.toVariant());
    r.insert("des_estado", QStringLiteral("A"));
    r.insert("fac_porciento_financiamiento", f.financingPercent);
    r.insert("fpa_codigo", f.paymentMethod);
    if (financing.writesInstalmentParts) {
        r.insert("fac_gracia", f.graceInstalments);
        r.insert("fac_monto_capital", f.instalmentCapital.toVariant());
        r.insert("fac_monto_interes", f.instalmentInterest.toVariant());
    }
    db.insert(BaseTable("facturas_desglose"), r);

    // The receipt's drawer movement follows the initial as saved now: a re-save that
    // takes the initial away leaves no movement of it in the drawer.
    if (receipt > 0) {
        QList<DrawerMovement> movements;
        if (f.initialPayment > Money())
            movements << drawerMovement(key, ctx, receiptType, receipt, 1, f.initialPayment, ctx.companyCurrency,
                                        1.0, f.paymentMethod);
        SaveDrawerMovements(db, {key.company, key.location, receiptType, receipt}, movements);
    }
}

void WriteSaleAdvances(Database& db, const SaleKey& key, const SaleContext& ctx, const QString& customer,
                       const QList<AppliedAdvance>& advances)
{
    // Invoice numbers are per location: the sale's location keeps the advances that
    // another location's invoice of the same number applied. The rows are found
    // through the index on the invoice they refer to and deleted by their keys: one
    // DELETE with this condition makes SQLite walk every row of the location through
    // the primary key, whose first two columns the condition fills (the amount read
    // keeps that key from answering the query alone).
    const QList<Row> applied =
        db.rows(QStringLiteral("SELECT tdo_codigo, cxc_codigo, ana_monto FROM anticipo_aplicado WHERE cia_codigo = ? "
                               "AND loc_codigo = ? AND tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?"),
                {key.company, key.location, key.documentType, key.number});
    for (const Row& a : applied)
        db.execute(QStringLiteral("DELETE FROM anticipo_aplicado WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND cxc_codigo = ? AND cxc_codigo_referencia = ? AND "
                                  "tdo_codigo_referencia = ?"),
                   {key.company, key.location, a.valueOf("tdo_codigo"), a.valueOf("cxc_codigo"), key.number,
                    key.documentType});
    QList<Row> rows;
    for (const AppliedAdvance& a : advances) {
        // An amount of 0 or less gets no row, so an advance reduced to 0 is not written again.
        if (!(a.amount > Money()))
            continue;
        rows << Row{{"cia_codigo", key.company},
                    {"loc_codigo", a.loc_codigo.trimmed().isEmpty() ? key.location : a.loc_codigo},
                    {"tdo_codigo", a.tdo_codigo},
                    {"cxc_codigo", a.cxc_codigo},
                    {"tdo_codigo_referencia", key.documentType},
                    {"cxc_codigo_referencia", key.number},
                    {"ana_estado", QStringLiteral("P")},
                    {"ana_fecha", ctx.date},
                    {"clt_codigo", customer},
                    {"ana_monto", a.amount.toVariant()},
                    {"cxc_pendiente", a.maximum.toVariant()}};
    }
    for (const Row& r : rows)
        db.insert(BaseTable("anticipo_aplicado"), r);
}

void WriteSalePayments(Database& db, const SaleKey& key, const SaleContext& ctx, const SalePayments& payments)
{
    db.execute(QStringLiteral("DELETE FROM facturas_formas_pago WHERE ") + kSaleKey, keyParams(key));
    QList<DrawerMovement> movements;
    QList<PaymentItem> items;
    Money received, change;
    if (payments.presentsBreakdown) {
        // A missing breakdown means the dialog was cancelled. The refusal comes after the delete
        // above, as does the one for a missing default method, so the caller must roll its
        // transaction back to keep the earlier payment rows.
        if (!payments.breakdown)
            throw Refusal(QStringLiteral("Proceso cancelado en el desglose de pago."));
        items = payments.breakdown->items;
        received = payments.breakdown->amountReceived;
        change = payments.breakdown->change;
    } else {
        if (payments.defaultMethod.isEmpty())
            throw Refusal(QStringLiteral("Debe definir una forma de pago por defecto en los parametros.!"));
        // A single item pays the whole net in the sale's currency and rate. The amounts received
        // and returned stay at 0 on this path and are written to the header as such.
        PaymentItem item;
        item.fpa_codigo = payments.defaultMethod;
        item.amount = payments.totals.net;
        item.mon_codigo = ctx.currency;
        item.exchangeRate = ctx.rate;
        items << item;
    }
    // Each row as it is stored: its own currency and rate, the company's at 1 when it
    // names none.
    const auto storedCurrency = [&](const PaymentItem& p) {
        // The rate follows the currency: an item with a blank mon_codigo and an exchangeRate of 58
        // is stored in the company's currency at 1, not at 58.
        const bool ownCurrency = !p.mon_codigo.trimmed().isEmpty();
        return StoredPaymentRow{p.amount, ownCurrency ? p.mon_codigo.trimmed() : ctx.companyCurrency,
                                ownCurrency ? p.exchangeRate : 1.0};
    };
    // Built for every item, those without an amount included, because the loop below reads items,
    // stored and drawer at the same index.
    QList<StoredPaymentRow> stored;
    for (const PaymentItem& p : items)
        stored << storedCurrency(p);
    // The payment rows keep their full amounts; only the drawer movements use what is left after
    // the advances.
    const QList<PaymentRowShare> drawer = AdvanceOffPaymentRows(
        db, stored, {ctx.currency, ctx.rate, ctx.companyCurrency, ctx.date}, payments.advance);
    for (int i = 0; i < items.size(); ++i) {
        const PaymentItem& p = items.at(i);
        if (!(p.amount > Money()))
            continue;
        const QString currency = stored.at(i).currency;
        const double rate = stored.at(i).rate;
        Row r = keyRow(key);
        // Skipped items leave a gap in the numbering. The drawer movement below takes the same
        // number, so a payment row and its movement can be matched by item.
        r.insert("fpa_item", i + 1);
        r.insert("fpa_codigo", p.fpa_codigo);
        r.insert("fac_fecha", ctx.date);
        r.insert("fpa_monto", p.amount.toVariant());
        r.insert("fpa_porciento_cargo", p.chargePercent);
        // Recorded beside the payment, not added to it: 1000.00 at 5 percent keeps fpa_monto at
        // 1000.00 and stores a charge of 50.00.
        r.insert("fpa_monto_cargo", p.amount.times(p.chargePercent / 100.0, Rounding::TiesToEven()).toVariant());
        r.insert("fpa_porciento_itbis", p.chargeItbisPercent);
        r.insert("fpa_monto_itbis",
                 CardChargeItbis(p.amount, p.chargeItbisPercent, payments.totals, payments.cardTaxBase).toVariant());
        r.insert("mon_codigo", currency);
        r.insert("mon_tasa", rate);
        r.insert("usr_codigo", ctx.user);
        r.insert("caj_codigo", ctx.cashBox);
        // What is stored is the result of CardNumberKept; writing the item's card number directly
        // would bypass it.
        r.insert("fpa_numero_tarjeta", CardNumberKept(p.cardNumber));
        r.insert("fpa_numero_aprobacion", p.approvalNumber);
        r.insert("ban_codigo", p.ban_codigo);
        r.insert("cta_numero", p.cta_numero);
        r.insert("fpa_estado", QStringLiteral("P"));
        db.insert(BaseTable("facturas_formas_pago"), r);
        if (payments.countsInDrawer && drawer.at(i).rest > Money())
            // The movement is in the currency of the payment row it records, the default
            // payment's (the sale's own) included. A row the advances cover whole brings
            // nothing into the drawer and moves none.
            movements << drawerMovement(key, ctx, key.documentType, key.number, i + 1, drawer.at(i).rest, currency,
                                        rate, p.fpa_codigo);
    }
    // Called with an empty list too, when the document does not count in the drawer or the
    // advances cover every row, so that movements of an earlier save do not stay behind.
    SaveDrawerMovements(db, {key.company, key.location, key.documentType, key.number}, movements);
    db.update(BaseTable("facturas"), keyRow(key),
              {{"fac_monto_recibido", received.toVariant()}, {"fac_monto_devuelto", change.toVariant()}});
}

// With a subtotal of 1000.00 and a tax of 180.00 the ratio is 0.18. A payment of 1180.00 on the
// "subtotal" base is brought back to 1000.00, and 5 percent of it gives 50.00; with another card
// tax base the 5 percent is taken on 1180.00 and gives 59.00.
Money CardChargeItbis(const Money& payment, double percent, const InvoiceTotals& totals, const QString& cardTaxBase)
{
    double ratio = 0;
    // The ratio is that of the whole sale, not of one line: when only half of a subtotal of 1000
    // is taxed at 18 percent, it is 90 / 1000 = 0.09.
    if (totals.subtotal != Money())
        ratio = qRound64(totals.itbis.toDouble() / totals.subtotal.toDouble() * 100) / 100.0;
    const bool onSubtotal = cardTaxBase.trimmed().compare(QLatin1String("subtotal"), Qt::CaseInsensitive) == 0;
    const Money base = onSubtotal ? payment.times(1.0 / (1.0 + ratio), Rounding::TiesToEven()) : payment;
    return base.times(percent / 100.0, Rounding::RoundTo2Decimals());
}

}  // namespace quorbit
