/*
 * Stores a point of sale's sale as invoice rows and books its payments in the cash drawer.
 * WritePosSaleRows turns the screen's sale into the invoice structures and writes them group by
 * group, calling the stage hook along the way. ValidaCuadreCaja reads the stored payment rows
 * back, so it must run after them. The two are tied by the advance total: the save adds the
 * advances to the payment rows and the drawer takes them off again, so both need the same figure.
 */
#include "pos/PosSaleRows.h"

#include "cash/DrawerMovements.h"
#include "platform/Errors.h"
#include "pos/PosAdvances.h"
#include "pos/PosPayment.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoiceAdvances.h"
#include "session/AdvanceOffPayments.h"
#include "session/DocumentNumbering.h"

#include <QTime>

namespace quorbit {

namespace {

InvoiceTotals invoiceTotals(const PosTotals& t)
{
    InvoiceTotals totals;
    totals.gross = t.gross;
    totals.discount = t.discount;
    totals.subtotal = t.grossLessDiscount;
    totals.itbis = t.itbis;
    totals.net = t.total;
    totals.cost = t.cost;
    return totals;
}

// The payment rows the save stores: what the cashier collected in the payment panel
// with the advances added back, so that the rows add up to the sale's net total as an
// invoice's do (its e-CF and its 607 row declare them); the drawer takes the advances
// off again from the first rows on (AdvanceOffPaymentRows) and so books what was
// collected, once. The advances go on the first row when it is of the default method in the
// company's currency without a surcharge, else on a row of their own of that method,
// ahead of the others. A sale the advances pay whole collects nothing (no panel was
// shown) and keeps that row alone.
PaymentBreakdown paymentBreakdown(const PosSale& sale, const PosSaleRowsTerms& terms, const Money& advance)
{
    PaymentBreakdown b;
    if (PosAmountDue(sale) > Money()) {
        for (const PaymentItem& row : sale.payment.rows) {
            // A row without a payment method is not stored. The codes of the others are trimmed
            // and put in upper case, which the comparisons with the default method and the
            // company's currency below depend on.
            if (row.fpa_codigo.trimmed().isEmpty())
                continue;
            PaymentItem item = row;
            item.fpa_codigo = row.fpa_codigo.trimmed().toUpper();
            item.mon_codigo = row.mon_codigo.trimmed().toUpper();
            item.cardNumber = CardNumberKept(row.cardNumber);
            b.items << item;
        }
        b.amountReceived = sale.payment.received;
        b.change = sale.payment.change;
    }
    if (!(advance > Money()))
        return b;
    const QString method = terms.defaultPaymentMethod.trimmed().toUpper();
    const QString companyCurrency = terms.sale.companyCurrency.trimmed().toUpper();
    if (!b.items.isEmpty()) {
        PaymentItem& first = b.items.first();
        // A row with no currency code counts as one in the company's currency.
        const bool companyRow = first.mon_codigo.isEmpty() || first.mon_codigo == companyCurrency;
        // With a total of 1,000.00, advances of 300.00 and a plain first row of 700.00, that row
        // becomes 1,000.00. If the row carried a surcharge, it would stay at 700.00 and a row of
        // 300.00 would go ahead of it. A negative first row is not added to either.
        if (!method.isEmpty() && first.fpa_codigo == method && companyRow && first.chargePercent == 0 &&
            first.chargeItbisPercent == 0 && !first.amount.isNegative()) {
            first.amount += advance;
            return b;
        }
    }
    // Without a default method the advances have no row to go on, whatever the panel holds, so the
    // save is refused here.
    if (method.isEmpty())
        throw Refusal(QStringLiteral("Debe definir una forma de pago por defecto en los parametros.!"));
    PaymentItem own;
    own.fpa_codigo = method;
    own.amount = advance;
    own.mon_codigo = companyCurrency;
    own.exchangeRate = terms.sale.rate;
    // Placed first because the drawer takes the advances off from the first row on: it uses up
    // this row and leaves the collected ones whole.
    b.items.prepend(own);
    return b;
}

// The stored header's state, refused when it may no longer be rewritten.
void refuseClosedSale(Database& db, const SaleKey& key)
{
    // Only 'A' and 'R' block the save; any other state, an empty one included, lets it go on.
    const QString state = db.scalar(QStringLiteral("SELECT fac_estado FROM facturas WHERE cia_codigo = ? AND "
                                                   "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                                    {key.company, key.location, key.documentType, key.number})
                              .toString()
                              .trimmed()
                              .toUpper();
    if (state == QLatin1String("A"))
        throw Refusal(QStringLiteral("STOP!!! La factura %1-%2 ya fue aplicada y no puede modificarse.")
                          .arg(key.documentType)
                          .arg(key.number));
    if (state == QLatin1String("R"))
        throw Refusal(QStringLiteral("STOP!!! La factura %1-%2 fue anulada y no puede modificarse.")
                          .arg(key.documentType)
                          .arg(key.number));
}

}  // namespace

QList<SaleLine> PosInvoiceLines(const PosSale& sale, const QString& warehouse)
{
    // Receipt type "44" stores every line with zero ITBIS and as not taxable; its price, net
    // amount and ITBIS percent are still copied as they stand on the screen.
    const bool specialRegime = sale.header.receiptTypeDigits == QLatin1String("44");
    QList<SaleLine> lines;
    for (const PosLine& p : sale.lines) {
        SaleLine l;
        l.alm_codigo = warehouse;
        l.art_codigo = p.articleCode.trimmed();
        l.art_descripcion = p.description;
        l.art_referencia = p.reference;
        l.sar_codigo = p.serial;
        l.unm_codigo = p.unit;
        l.quantity = p.quantity;
        l.price = p.price;
        l.discountPercent = p.discountPercent;
        l.discount = p.discount;
        l.itbis = specialRegime ? Money() : p.itbis;
        l.itbisPercent = p.itbisPercent;
        l.total = p.net;
        l.stockControlled = p.controlsStock;
        l.stock = p.stock;
        l.unitCost = p.unitCost;
        l.taxable = p.taxed && !specialRegime;
        l.commissionPercent = p.commission;
        l.netPrice = p.priceWithoutItbis;
        l.lin_codigo = p.lineCode;
        l.sbl_codigo = p.sublineCode;
        l.comment = p.comment;
        lines << l;
    }
    return lines;
}

double PosHeaderCommission(const PosSale& sale)
{
    // The warehouse is left empty because these lines serve only the average and are not stored.
    return AverageLineCommission(PosInvoiceLines(sale, QString()));
}

// Adds up only the amounts above zero: advances of 200.00, 0.00 and -50.00 give 200.00.
Money PosAdvanceTotal(const PosSale& sale)
{
    Money total;
    for (const AppliedAdvance& a : PosAdvancesForSave(sale))
        if (a.amount > Money())
            total += a.amount;
    return total;
}

// A total of 1,000.00 with advances of 300.00 leaves 700.00 due; with advances of 1,200.00 it
// leaves zero, never a negative amount.
Money PosAmountDue(const PosSale& sale)
{
    const Money due = sale.totals.total - PosAdvanceTotal(sale);
    return due > Money() ? due : Money();
}

// Writes the rows under terms.key, which must already hold the sale's number, and returns what
// WriteSaleHeader reported. The hook is called after the header, lines, financing, advances and
// payments, so an exception thrown from it stops the save at that point.
bool WritePosSaleRows(SessionContext ctx, const PosSale& sale, const PosFormState& form, const PosSaleRowsTerms& terms,
                      const std::function<void(PosSaveStage)>& hook)
{
    Database& db = ctx.db;
    const SaleKey& key = terms.key;
    const PosHeader& ph = sale.header;
    // Comes before the first write, so that a refused sale keeps its stored rows untouched.
    refuseClosedSale(db, key);

    SaleHeader header;
    header.loaded = terms.loaded;
    header.customer = {ph.customerCode, ph.customerName, ph.rnc, form.walkInCustomer};
    header.ven_codigo = ph.sellerCode;
    header.cpa_codigo = form.defaultPaymentTerm;
    header.totals = invoiceTotals(sale.totals);
    header.provinceCode = form.walkInProvince;
    header.sectorCode = form.walkInSector;
    header.commissionPercent = terms.commissionPercent;
    header.priceType = PriceType::Retail;
    header.ncf_codigo = ph.receiptType;
    header.state = terms.held ? QStringLiteral("H") : QStringLiteral("P");
    const bool inserted = WriteSaleHeader(db, key, terms.sale, header);
    ReachPosSaveStage(hook, PosSaveStage::Header);

    WriteSaleWalkIn(db, key, header.customer, terms.credit);
    SaleLineTerms lineTerms;
    lineTerms.inventoryType = terms.inventoryType;
    // A counter sale's goods stay pending until posting takes them out of stock.
    lineTerms.pendingDelivery = true;
    // The same test as in PosInvoiceLines. The two must agree, or the terms would contradict lines
    // whose ITBIS was set to zero.
    lineTerms.specialRegime = ph.receiptTypeDigits == QLatin1String("44");
    lineTerms.companyTaxRate = terms.companyTaxRate;
    lineTerms.customerCommissionPercent = form.customerCommission;
    WriteSaleLines(db, key, terms.sale, lineTerms, PosInvoiceLines(sale, form.warehouse));
    ReachPosSaveStage(hook, PosSaveStage::Lines);
    // A held sale ends here: its financing, advances and payments are not written, and the hook
    // sees only the Header and Lines stages.
    if (terms.held)
        return inserted;

    const QList<AppliedAdvance> advances = PosAdvancesForSave(sale);
    const Money advanceTotal = PosAdvanceTotal(sale);
    // The receipt type's sequence is advanced inside the callback, so a number is taken only when
    // WriteSaleFinancing asks for one.
    if (sale.financingEnabled) {
        SaleFinancing financing;
        financing.onInstalments = true;
        financing.breakdown = sale.financing;
        financing.initialReceiptType = terms.initialReceiptType;
        financing.net = sale.totals.total;
        financing.advance = advanceTotal;
        WriteSaleFinancing(db, key, terms.sale, financing, [ctx](const QString& receiptType) {
            return AdvanceDocumentSequence(ctx, receiptType, QString(), true).integer("tdo_secuencia");
        });
    }
    ReachPosSaveStage(hook, PosSaveStage::Financing);

    if (advanceTotal > Money())
        CheckAdvancesWithinHeld(ctx, key.documentType, key.number, advances, terms.sale.currency);
    // Called even when nothing is applied, with an empty list, so that the writer is told the sale
    // has no advances now.
    WriteSaleAdvances(db, key, terms.sale, ph.customerCode, advanceTotal > Money() ? advances : QList<AppliedAdvance>());
    ReachPosSaveStage(hook, PosSaveStage::Advances);

    SalePayments payments;
    payments.presentsBreakdown = terms.presentsBreakdown;
    // Without a presented breakdown the rows on the panel are ignored, and WriteSalePayments
    // receives an empty breakdown with the default method, the totals and the advance.
    if (terms.presentsBreakdown)
        payments.breakdown = paymentBreakdown(sale, terms, advanceTotal);
    payments.defaultMethod = terms.defaultPaymentMethod;
    payments.countsInDrawer = terms.countsInDrawer;
    payments.advance = advanceTotal;
    payments.totals = header.totals;
    payments.cardTaxBase = terms.cardTaxBase;
    WriteSalePayments(db, key, terms.sale, payments);
    ReachPosSaveStage(hook, PosSaveStage::Payments);
    return inserted;
}

// Books the sale's stored payments in the drawer, less the advances. It does nothing for a
// document type that does not count in the drawer.
void ValidaCuadreCaja(SessionContext ctx, const SaleKey& key, const SaleContext& sale, bool countsInDrawer,
                      const Money& advanceTotal)
{
    if (!countsInDrawer)
        return;
    Database& db = ctx.db;
    const QVariantList params{key.company, key.location, key.documentType, key.number};
    const Money sum = Money::fromVariant(
        db.scalar(QStringLiteral("SELECT SUM(trs_monto) FROM cuadre_caja_detalle WHERE cia_codigo = ? AND "
                                 "loc_codigo = ? AND tdo_codigo = ? AND trs_numero = ?"),
                  params));
    // A positive sum means the sale is already in the drawer, so a repeated call does not book it
    // twice. A sum of zero or less does not count as booked.
    if (sum > Money())
        return;
    // The order by fpa_item decides which rows lose the advances first. COALESCE keeps rows whose
    // state is null, which NOT IN alone would drop.
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT fpa_codigo, fpa_monto, mon_codigo, mon_tasa FROM facturas_formas_pago WHERE "
                       "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND "
                       "COALESCE(fpa_estado, '') NOT IN ('N', 'R') ORDER BY fpa_item"),
        params);
    QList<StoredPaymentRow> stored;
    for (const Row& r : rows)
        stored << StoredPaymentRow{r.money("fpa_monto"), r.text("mon_codigo"), r.number("mon_tasa")};
    const QList<PaymentRowShare> shares =
        AdvanceOffPaymentRows(db, stored, {sale.currency, sale.rate, sale.companyCurrency, sale.date}, advanceTotal);
    // Read below by the index of the payment row, so the shares must come back one for each stored
    // row, in the same order.
    QList<Money> drawer;
    for (const PaymentRowShare& share : shares)
        drawer << share.rest;
    QList<DrawerMovement> movements;
    for (int i = 0; i < rows.size(); ++i) {
        // A payment the advances cover whole brings nothing into the drawer.
        if (!(drawer.at(i) > Money()))
            continue;
        const Row& r = rows.at(i);
        DrawerMovement m;
        m.cia_codigo = key.company;
        m.loc_codigo = key.location;
        m.tdo_codigo = key.documentType;
        m.trs_numero = key.number;
        // Numbered by the payment row's place in the query, so a skipped row leaves a gap: with
        // rows of 300.00 and 700.00 in the company's currency and an advance of 300.00, the first
        // is skipped and the second is booked as item 2.
        m.ccd_item = i + 1;
        m.usr_codigo = sale.user;
        m.caj_codigo = sale.cashBox;
        m.trs_fecha = sale.date;
        m.trs_hora = DrawerMovementTime(QTime::currentTime());
        m.trs_monto = drawer.at(i);
        m.mon_codigo = r.text("mon_codigo");
        m.mon_tasa = r.number("mon_tasa");
        m.fpa_codigo = r.text("fpa_codigo");
        m.cliente_suplidor_beneficiario = sale.customerName;
        movements << m;
    }
    // Reached with an empty list when the advances cover every payment.
    SaveDrawerMovements(db, {key.company, key.location, key.documentType, key.number}, movements);
}

}  // namespace quorbit
