#include "posting/CashSaleAccountingLines.h"

#include "platform/Errors.h"
#include "posting/InvoicePostingSteps.h"
#include "session/AdvanceOffPayments.h"
#include "session/CurrencyConversion.h"
#include "session/Session.h"

#include <algorithm>

namespace quorbit {

namespace {

// One row per line code, sub-line and revenue account of the sale's lines; the
// header's, parameters' and customer type's columns are the same on every row.
const QString kGroupedQuery = QStringLiteral(
    "SELECT MAX(fac.fac_neto) AS fac_neto, MAX(fac.mon_codigo) AS mon_codigo, MAX(pc.cat_itbis_retenido) AS cat_itbis, "
    "MAX(pc.cat_descto_ventas) AS cat_descuento, MAX(pc.cat_efectivo) AS cat_efectivo, "
    "MAX(pc.cat_cxc_clientes) AS cat_cxc, MAX(pc.cat_inventario) AS cat_inventario, "
    "MAX(pc.cat_diferencia_redondeo) AS cat_redondeo, "
    "MAX(pc.cat_costo_ventas_credito) AS cat_costo_credito, MAX(pc.cat_costo_ventas_contado) AS cat_costo_contado, "
    "MAX(tcl.cat_codigo) AS clt_cuenta, MAX(tcl.cat_codigo_prima) AS clt_cuenta_prima, "
    "MAX(tdo.cat_codigo) AS tdo_cuenta, SUM(dfa.dfa_bruto) AS dfa_bruto, SUM(dfa.dfa_descuento) AS dfa_descuento, "
    "SUM(dfa.dfa_impuesto) AS dfa_impuesto, SUM(dfa.dfa_neto) AS dfa_neto, SUM(dfa.dfa_costo_total) AS dfa_costo, "
    "MAX(sbl.cat_inventario) AS art_cuenta, sbl.cat_ingreso AS cat_ingresos, MAX(sbl.cat_costo) AS cat_costo "
    "FROM facturas fac "
    "INNER JOIN facturas_detalle dfa ON dfa.cia_codigo = fac.cia_codigo AND dfa.loc_codigo = fac.loc_codigo AND "
    "dfa.tdo_codigo = fac.tdo_codigo AND dfa.fac_codigo = fac.fac_codigo "
    "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = fac.cia_codigo AND tdo.tdo_codigo = fac.tdo_codigo "
    "LEFT JOIN parametros_con pc ON pc.cia_codigo = fac.cia_codigo "
    "LEFT JOIN clientes clt ON clt.cia_codigo = fac.cia_codigo AND clt.clt_codigo = fac.clt_codigo "
    "LEFT JOIN tipos_clientes tcl ON tcl.cia_codigo = clt.cia_codigo AND tcl.tcl_codigo = clt.tcl_codigo "
    "LEFT JOIN sublineas sbl ON sbl.cia_codigo = dfa.cia_codigo AND sbl.lin_codigo = dfa.lin_codigo AND "
    "sbl.sbl_codigo = dfa.sbl_codigo "
    "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ? "
    "GROUP BY dfa.lin_codigo, dfa.sbl_codigo, sbl.cat_ingreso "
    "ORDER BY dfa.lin_codigo, dfa.sbl_codigo");

// The lines of the sale with their revenue account (the sub-line's, else the
// document type's): a sale in another currency books each line's revenue, discount
// and ITBIS in the company's currency (ConvertDocumentLine).
const QString kLinesQuery = QStringLiteral(
    "SELECT dfa.dfa_subtotal, dfa.dfa_descuento, dfa.dfa_impuesto, dfa.dfa_porciento_itbis, "
    "COALESCE(sbl.cat_ingreso, '') AS cat_ingresos, tdo.cat_codigo AS tdo_cuenta "
    "FROM facturas_detalle dfa "
    "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = dfa.cia_codigo AND tdo.tdo_codigo = dfa.tdo_codigo "
    "LEFT JOIN sublineas sbl ON sbl.cia_codigo = dfa.cia_codigo AND sbl.lin_codigo = dfa.lin_codigo AND "
    "sbl.sbl_codigo = dfa.sbl_codigo "
    "WHERE dfa.cia_codigo = ? AND dfa.loc_codigo = ? AND dfa.tdo_codigo = ? AND dfa.fac_codigo = ?");

// The payment rows of the document, in item order, with their method's account.
const QString kPaymentsQuery = QStringLiteral(
    "SELECT ffp.fpa_monto, ffp.fpa_monto_cargo, ffp.fpa_monto_itbis, ffp.mon_codigo, ffp.mon_tasa, "
    "COALESCE(fpa.cat_codigo, '') AS cat_codigo, pc.cat_cargo_tarjeta, pc.cat_itbis_tarjeta "
    "FROM facturas_formas_pago ffp "
    "LEFT JOIN formas_pago fpa ON fpa.cia_codigo = ffp.cia_codigo AND fpa.fpa_codigo = ffp.fpa_codigo "
    "LEFT JOIN parametros_con pc ON pc.cia_codigo = ffp.cia_codigo "
    "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.fac_codigo = ? "
    "ORDER BY ffp.fpa_item");

const QString kMainAccountBlank =
    QStringLiteral("Cuenta contable de Efectivo o Cuentas por cobrar no debe estar en blanco.");
const QString kPaymentAccountBlank = QStringLiteral("STOP!!! Cuenta contable de Forma de pago no válida !!!");

// The sums of one revenue account; `lines` those of its lines in the company's
// currency, for a sale in another currency.
struct RevenueGroup {
    QString account;
    Money discount;
    Money itbis;
    Money net;
    Money cost;
    LinesInCompanyCurrency lines;
};

// The revenue account of a line: its sub-line's, else the document type's.
QString RevenueAccount(const Row& r)
{
    const QString revenue = r.text("cat_ingresos").trimmed();
    return revenue.isEmpty() ? r.text("tdo_cuenta").trimmed() : revenue;
}

// The entry's lines in the company's currency: amounts of the sale's currency are
// converted at its rate as they are added, payment rows come converted at their own.
class Entry {
public:
    explicit Entry(const DocumentRate& rate) : m_rate(rate) {}

    void debit(const QString& account, const QString& blankText, Money amount)
    {
        add(account, blankText, InCompanyCurrency(amount, m_rate), {});
    }
    void credit(const QString& account, const QString& blankText, Money amount)
    {
        add(account, blankText, {}, InCompanyCurrency(amount, m_rate));
    }
    void debitInCompanyCurrency(const QString& account, const QString& blankText, Money amount)
    {
        add(account, blankText, amount, {});
    }
    void creditInCompanyCurrency(const QString& account, const QString& blankText, Money amount)
    {
        add(account, blankText, {}, amount);
    }
    QList<CashSaleAccountingLine>& lines() { return m_lines; }

private:
    void add(const QString& account, const QString& blankText, Money debit, Money credit)
    {
        if (account.trimmed().isEmpty())
            throw Refusal(blankText);
        m_lines << CashSaleAccountingLine{account.trimmed(), debit, credit};
    }

    DocumentRate m_rate;
    QList<CashSaleAccountingLine> m_lines;
};

// The sale's rows added up by revenue account, in the order the accounts first come;
// with `foreignRate` (a sale in another currency) each group also holds its lines in
// the company's currency.
QList<RevenueGroup> RevenueGroups(SessionContext ctx, const InvoiceEntryKey& key, const QList<Row>& rows,
                                  const DocumentRate* foreignRate)
{
    QList<RevenueGroup> groups;
    const auto groupOf = [&groups](const QString& revenue) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const RevenueGroup& g) { return g.account == revenue; });
        if (it == groups.end()) {
            groups << RevenueGroup{revenue, {}, {}, {}, {}, {}};
            it = groups.end() - 1;
        }
        return it;
    };
    for (const Row& r : rows) {
        auto it = groupOf(RevenueAccount(r));
        it->discount += r.money("dfa_descuento");
        it->itbis += r.money("dfa_impuesto");
        it->net += r.money("dfa_neto");
        it->cost += r.money("dfa_costo");
    }
    if (foreignRate) {
        for (const Row& r : ctx.db.rows(kLinesQuery, {key.company, key.location, key.documentType, key.number}))
            groupOf(RevenueAccount(r))
                ->lines.add(ConvertDocumentLine(r.money("dfa_subtotal"), r.money("dfa_descuento"),
                                                r.money("dfa_impuesto"), r.number("dfa_porciento_itbis"),
                                                *foreignRate));
    }
    return groups;
}

}  // namespace

QList<CashSaleAccountingLine> BuildCashSaleAccountingLines(SessionContext ctx, const InvoiceEntryKey& key,
                                                          const CashSaleAccountingTerms& terms)
{
    const QList<Row> rows =
        ctx.db.rows(kGroupedQuery, {key.company, key.location, key.documentType, key.number});
    if (rows.isEmpty())
        throw Refusal(QStringLiteral("No se puede generar el desglose contable."));
    const Row& first = rows.first();
    const auto account = [](const Row& r, const char* column, const char* fallback) {
        const QString own = r.text(column).trimmed();
        return own.isEmpty() ? r.text(fallback).trimmed() : own;
    };
    const QString mainAccount =
        terms.credit ? account(first, "clt_cuenta", "cat_cxc") : first.text("cat_efectivo").trimmed();
    const QString costAccount = account(first, "cat_costo", terms.credit ? "cat_costo_credito" : "cat_costo_contado");
    const QString inventoryAccount = account(first, "art_cuenta", "cat_inventario");
    const QString itbisAccount = first.text("cat_itbis");
    const QString discountAccount = first.text("cat_descuento");
    const Money net = first.money("fac_neto");
    const Money owed = net - terms.downPayment;
    const bool foreign = IsForeignCurrency(first.text("mon_codigo"), ctx.session.CompanyCurrency);
    const DocumentRate rate =
        SavedDocumentRate(ctx.db, first.text("mon_codigo"), ctx.session.CompanyCurrency, terms.rate, key.date);
    // Whether a rate may leave a residue of rounding: the sale's, or a payment row's.
    bool settles = foreign;

    const CashSaleAccountingOptions& options = terms.options;
    // The advances applied paid part of the sale: the payment rows keep its whole net
    // (as an invoice's do), so the advances come off the cash or receivable line, or
    // off the first payment rows, and are debited to the advances account.
    const Money advances = AdvancesAppliedToDocument(ctx, key.company, key.location, key.documentType, key.number);

    // The first line settles the sale: the receivable or cash line, or the first
    // payment row's.
    Entry entry(rate);
    if (options.debitEachPayment && !terms.credit) {
        const QList<Row> payments =
            ctx.db.rows(kPaymentsQuery, {key.company, key.location, key.documentType, key.number});
        // The advances come off the rows as the drawer takes them: each row debits
        // what it keeps.
        QList<StoredPaymentRow> stored;
        for (const Row& payment : payments)
            stored << StoredPaymentRow{payment.money("fpa_monto"), payment.text("mon_codigo"),
                                       payment.number("mon_tasa")};
        const QList<PaymentRowShare> shares = AdvanceOffPaymentRows(
            ctx.db, stored, {first.text("mon_codigo"), terms.rate, ctx.session.CompanyCurrency, key.date}, advances);
        for (qsizetype i = 0; i < payments.size(); ++i) {
            const Row& payment = payments.at(i);
            const QString own = payment.text("cat_codigo").trimmed();
            const QString currency = payment.text("mon_codigo").trimmed();
            // A row without a currency is in the sale's.
            const DocumentRate paymentRate =
                currency.isEmpty() ? rate
                                   : SavedDocumentRate(ctx.db, currency, ctx.session.CompanyCurrency,
                                                       payment.number("mon_tasa"), key.date);
            settles = settles || IsForeignCurrency(currency, ctx.session.CompanyCurrency);
            Money charge, chargeItbis;
            if (options.cardChargeApart) {
                charge = payment.money("fpa_monto_cargo");
                chargeItbis = payment.money("fpa_monto_itbis");
            }
            const PaymentRowShare& share = shares.at(i);
            const Money line = InCompanyCurrency(share.rest - (charge + chargeItbis), paymentRate);
            const bool coveredByAdvances = share.advance > Money() && !(share.rest > Money());
            // Each payment goes to its own method's account: one without an account
            // (or a method that is not there) is never booked to cash. A row the
            // advances cover whole has no line.
            if (!coveredByAdvances)
                entry.debitInCompanyCurrency(own, kPaymentAccountBlank, line);
            if (charge > Money())
                entry.debitInCompanyCurrency(payment.text("cat_cargo_tarjeta"),
                                             QStringLiteral("Cuenta contable de Cargo por tarjeta."),
                                             InCompanyCurrency(charge, paymentRate));
            if (chargeItbis > Money())
                entry.debitInCompanyCurrency(payment.text("cat_itbis_tarjeta"),
                                             QStringLiteral("Cuenta contable de Itbis de tarjeta."),
                                             InCompanyCurrency(chargeItbis, paymentRate));
        }
    } else {
        entry.debit(mainAccount, kMainAccountBlank, owed - advances);
    }
    if (advances > Money())
        entry.debit(AdvancesAccount(ctx.db, key.company),
                    QStringLiteral("Cuenta contable de Anticipos no debe estar en blanco."), advances);
    // The premium line bridged a main line in the sale's currency to the company's;
    // with every line converted it is 0, written only where the entry always has it.
    if (!options.premiumOnlyInOtherCurrency)
        entry.debitInCompanyCurrency(first.text("clt_cuenta_prima"),
                                     QStringLiteral("Cuenta contable de Prima en Cuentas por cobrar no debe estar en "
                                                    "blanco."),
                                     Money());

    const QList<RevenueGroup> groups = RevenueGroups(ctx, key, rows, foreign ? &rate : nullptr);
    // The down payment came in as cash: one line for the whole entry, whatever the
    // number of revenue accounts.
    if (terms.downPayment > Money())
        entry.debit(first.text("cat_efectivo"), kMainAccountBlank, terms.downPayment);
    const QString discountBlank = QStringLiteral("Cuenta contable de Descuento en ventas.");
    const QString itbisBlank = QStringLiteral("Cuenta contable de Itbis.");
    const QString revenueBlank = QStringLiteral("Cuenta contable de Ingreso.");
    for (const RevenueGroup& g : groups) {
        entry.debit(costAccount, QStringLiteral("Cuenta contable de costo de ventas."), g.cost);
        if (foreign) {
            // The lines' own figures in the company's currency, as the e-CF and the 607
            // declare them.
            if (g.lines.discount > Money())
                entry.debitInCompanyCurrency(discountAccount, discountBlank, g.lines.discount);
            if (g.lines.tax > Money())
                entry.creditInCompanyCurrency(itbisAccount, itbisBlank, g.lines.tax);
            entry.creditInCompanyCurrency(g.account, revenueBlank, g.lines.gross());
        } else {
            if (g.discount > Money())
                entry.debit(discountAccount, discountBlank, g.discount);
            if (g.itbis > Money())
                entry.credit(itbisAccount, itbisBlank, g.itbis);
            // The revenue is the gross: the discount, debited apart, is added back.
            entry.credit(g.account, revenueBlank, g.net - g.itbis + g.discount);
        }
        entry.credit(inventoryAccount, QStringLiteral("Cuenta contable de Inventario."), g.cost);
    }

    if (foreign) {
        // What the conversion leaves goes on a line of its own: the cash or receivable
        // line stays the sale's net at its rate.
        const Money residue = JournalResidue(entry.lines());
        const QString roundingBlank = QStringLiteral("Cuenta contable de Diferencia por redondeo "
                                                     "(cat_diferencia_redondeo) no debe estar en blanco.");
        if (residue.isNegative())
            entry.debitInCompanyCurrency(first.text("cat_redondeo"), roundingBlank, -residue);
        else if (!residue.isZero())
            entry.creditInCompanyCurrency(first.text("cat_redondeo"), roundingBlank, residue);
    } else if (settles) {
        SettleJournalResidue(entry.lines(), 0);
    }
    Money debits, credits;
    for (const CashSaleAccountingLine& l : entry.lines()) {
        debits += l.debit;
        credits += l.credit;
    }
    if (debits != credits)
        throw Refusal(QStringLiteral("El asiento contable de la factura %1-%2 no cuadra: débitos %3, créditos %4. "
                                     "No se generó el asiento.")
                          .arg(key.documentType)
                          .arg(key.number)
                          .arg(debits.toText(2), credits.toText(2)));
    return entry.lines();
}

void WriteCashSaleAccountingLines(SessionContext ctx, const InvoiceEntryKey& key, const CashSaleAccountingTerms& terms)
{
    const QList<CashSaleAccountingLine> lines = BuildCashSaleAccountingLines(ctx, key, terms);
    int item = 0;
    for (const CashSaleAccountingLine& l : lines)
        WriteInvoiceAccountingLine(ctx, key, ++item, l.account, QString(), l.debit, l.credit);
    const QVariantList sale{key.company, key.location, key.documentType, key.number};
    ctx.db.execute(QStringLiteral("UPDATE facturas_detalle_contable SET tdc_referencia = ? WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                   QVariantList{key.documentType + "-" + QString::number(key.number)} + sale);
    ctx.db.execute(QStringLiteral("DELETE FROM facturas_detalle_contable WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND fac_codigo = ? AND tdc_item > ?"),
                   sale + QVariantList{item});
}

}  // namespace quorbit
