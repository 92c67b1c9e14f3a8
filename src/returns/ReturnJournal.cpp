#include "returns/ReturnJournal.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/PostingHelpers.h"
#include "schema/BaseSchema.h"
#include "session/CurrencyConversion.h"

#include <algorithm>

namespace quorbit {

namespace {

// The return's amounts and every account its lines may use, one row for the return:
// the lines and their articles are joined so that a return without lines, or with an
// article unknown to the company, gives no row.
const QString kJournalQuery = QStringLiteral(
    "SELECT p.cat_efectivo, p.cat_cxc_clientes, p.cat_inventario, p.cat_costo_ventas_contado,"
    " p.cat_costo_ventas_credito, p.cat_descto_ventas, p.cat_itbis_retenido, p.cat_diferencia_redondeo,"
    " c.cat_codigo AS cat_cliente, t.cat_codigo AS cat_documento, t.tdo_afecta_cxc,"
    " h.dev_bruto, h.dev_descuento, h.dev_subtotal, h.dev_impuesto, h.dev_neto, h.dev_costo,"
    " h.mon_codigo, h.mon_tasa, h.dev_fecha"
    " FROM devoluciones_ventas h"
    " JOIN parametros_con p ON p.cia_codigo = h.cia_codigo"
    " JOIN clientes c ON c.cia_codigo = h.cia_codigo AND c.clt_codigo = h.clt_codigo"
    " JOIN tipos_documentos t ON t.cia_codigo = h.cia_codigo AND t.tdo_codigo = h.tdo_codigo"
    " JOIN devoluciones_ventas_detalle d ON d.cia_codigo = h.cia_codigo AND d.loc_codigo = h.loc_codigo"
    " AND d.tdo_codigo = h.tdo_codigo AND d.dev_codigo = h.dev_codigo"
    " JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = d.tpi_codigo AND a.art_codigo = d.art_codigo"
    " WHERE h.cia_codigo = ? AND h.loc_codigo = ? AND h.tdo_codigo = ? AND h.dev_codigo = ?"
    " GROUP BY p.cat_efectivo, p.cat_cxc_clientes, p.cat_inventario, p.cat_costo_ventas_contado,"
    " p.cat_costo_ventas_credito, p.cat_descto_ventas, p.cat_itbis_retenido, p.cat_diferencia_redondeo,"
    " c.cat_codigo, t.cat_codigo,"
    " t.tdo_afecta_cxc, h.dev_bruto, h.dev_descuento, h.dev_subtotal, h.dev_impuesto, h.dev_neto, h.dev_costo,"
    " h.mon_codigo, h.mon_tasa, h.dev_fecha");

}  // namespace

QList<ReturnJournalLine> WriteReturnJournal(SessionContext ctx, const ReturnJournalKey& key, Money receivable)
{
    const QVariantList keyParams{key.company, key.location, key.documentType, key.number};
    const std::optional<Row> found = ctx.db.row(kJournalQuery, keyParams);
    if (!found)
        throw Refusal(QStringLiteral("No se puede generar el desglose contable."));
    const Row& r = *found;
    const bool credit = r.text(QStringLiteral("tdo_afecta_cxc")).toUpper() == u"S";
    QString counterAccount = r.text(QStringLiteral("cat_efectivo"));
    if (credit) {
        counterAccount = r.text(QStringLiteral("cat_cliente"));
        if (counterAccount.isEmpty())
            counterAccount = r.text(QStringLiteral("cat_cxc_clientes"));
    }
    const QString costAccount =
        r.text(credit ? QStringLiteral("cat_costo_ventas_credito") : QStringLiteral("cat_costo_ventas_contado"));
    Money gross = r.money(QStringLiteral("dev_bruto"));
    Money discount = r.money(QStringLiteral("dev_descuento"));
    Money tax = r.money(QStringLiteral("dev_impuesto"));
    Money net = r.money(QStringLiteral("dev_neto"));
    Money cost = r.money(QStringLiteral("dev_costo"));

    // The entry is kept in the company's currency. A return of an invoice in another
    // currency books its goods, discount and ITBIS as its lines give them in the
    // company's currency, as its e-CF and its 607 row declare them; what is given back
    // to the customer (the receivable or the cash) and its cost (kept in the invoice's
    // currency as the invoice's) are converted at the return's rate, and what the
    // conversion leaves goes on a line of its own to the rounding-difference account.
    const QString currency = r.text(QStringLiteral("mon_codigo"));
    const bool foreign = IsForeignCurrency(currency, ctx.session.CompanyCurrency);
    if (foreign) {
        const DocumentRate rate = SavedDocumentRate(ctx.db, currency, ctx.session.CompanyCurrency,
                                                    r.number(QStringLiteral("mon_tasa")),
                                                    r.date(QStringLiteral("dev_fecha")));
        const LinesInCompanyCurrency lines = ReturnLinesInCompanyCurrency(ctx.db, key.company, key.location,
                                                                          key.documentType, key.number, rate);
        gross = lines.gross();
        discount = lines.discount;
        tax = lines.tax;
        net = InCompanyCurrency(net, rate);
        cost = InCompanyCurrency(cost, rate);
    } else {
        // The cost is kept to four decimals; the goods come back into stock at it to
        // the cent, and the inventory account moves by the same figure.
        cost = cost.roundTo2Decimals();
    }

    // The goods and their tax come back (debits) against what is given back to the
    // customer, the cost of sale undone and the discount (credits).
    QList<ReturnJournalLine> lines;
    const auto add = [&lines](const QString& account, Money debit, Money credit) {
        lines.append({int(lines.size()) + 1, account, debit, credit});
    };
    // A cash return credits cash by what the drawer pays out, and the customer's
    // account by what its refund receipt and its instalment credits move.
    const Money toCustomer = credit ? Money() : std::clamp(receivable, Money(), std::max(net, Money()));
    add(counterAccount, Money(), net - toCustomer);
    if (toCustomer > Money()) {
        QString customerAccount = r.text(QStringLiteral("cat_cliente"));
        if (customerAccount.isEmpty())
            customerAccount = r.text(QStringLiteral("cat_cxc_clientes"));
        add(customerAccount, Money(), toCustomer);
    }
    add(costAccount, Money(), cost);
    if (discount > Money())
        add(r.text(QStringLiteral("cat_descto_ventas")), Money(), discount);
    if (tax > Money())
        add(r.text(QStringLiteral("cat_itbis_retenido")), tax, Money());
    add(r.text(QStringLiteral("cat_documento")), gross, Money());
    add(r.text(QStringLiteral("cat_inventario")), cost, Money());
    if (foreign) {
        const Money residue = JournalResidue(lines);
        if (!residue.isZero()) {
            const QString rounding = r.text(QStringLiteral("cat_diferencia_redondeo")).trimmed();
            if (rounding.isEmpty())
                throw Refusal(QStringLiteral("No se ha definido la cuenta contable 'cat_diferencia_redondeo': no se "
                                             "generó el asiento de la devolución %1-%2.")
                                  .arg(key.documentType)
                                  .arg(key.number));
            if (residue.isNegative())
                add(rounding, -residue, Money());
            else
                add(rounding, Money(), residue);
        }
    }

    const QString reference = key.documentType + QLatin1Char('-') + QString::number(key.number);
    for (const ReturnJournalLine& line : lines) {
        const Row rowKey{{"cia_codigo", key.company},
                         {"loc_codigo", key.location},
                         {"tdo_codigo", key.documentType},
                         {"fac_codigo", key.number},
                         {"tdc_item", line.item}};
        UpsertRow(ctx.db, QStringLiteral("facturas_detalle_contable"), rowKey,
                  Row{{"tdc_fecha", key.date},
                      {"cat_codigo", line.account},
                      {"cco_codigo", QString()},
                      {"tdc_debito", line.debit.toVariant()},
                      {"tdc_credito", line.credit.toVariant()},
                      {"tdc_referencia", reference},
                      {"tdc_estado", QStringLiteral("P")}});
    }
    ctx.db.execute(QStringLiteral("DELETE FROM facturas_detalle_contable WHERE cia_codigo = ? AND loc_codigo = ?"
                                  " AND tdo_codigo = ? AND fac_codigo = ? AND tdc_item > ?"),
                   QVariantList(keyParams) << int(lines.size()));
    return lines;
}

}  // namespace quorbit
