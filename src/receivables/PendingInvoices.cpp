/*
 * Builds a customer's list of unpaid invoices with one grouped query, then copies each result row
 * into a PendingInvoice. The filter runs on instalment rows before they are grouped, so settled
 * instalments add nothing to any figure of their invoice.
 */
#include "receivables/PendingInvoices.h"

namespace quorbit {

QList<PendingInvoice> ListPendingInvoices(Database& db, const QString& company, const QString& customer)
{
    // An invoice with open instalments of 100.00 and 60.00 comes back once, owing 160.00. COALESCE
    // keeps rows whose pag_codigo is null, which a plain <> comparison would drop. MAX on the
    // location's description lets it be selected without joining the grouping key.
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, MIN(cxc_fecha) AS fecha_factura, "
                       "MAX(cxc_fecha_vence) AS fecha_vence_factura, SUM(cxc_balance) AS balance_pendiente, "
                       "MAX(loc_descripcion) AS descripcion_localidad, MAX(cxc_monto_original) AS monto_cuota "
                       "FROM vwtransacciones_cxc "
                       "WHERE cia_codigo = ? AND clt_codigo = ? AND cxc_balance > 0 AND tdo_tipo = ? "
                       "AND tdo_debito_credito = ? AND COALESCE(pag_codigo, '') <> ? "
                       "GROUP BY cia_codigo, loc_codigo, tdo_codigo, cxc_codigo "
                       "ORDER BY cia_codigo, loc_codigo, tdo_codigo, cxc_codigo"),
        {company, customer, QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("INI")});
    QList<PendingInvoice> list;
    list.reserve(rows.size());
    for (const Row& r : rows) {
        PendingInvoice p;
        p.cia_codigo = r.text(QStringLiteral("cia_codigo"));
        p.loc_codigo = r.text(QStringLiteral("loc_codigo"));
        p.tdo_codigo = r.text(QStringLiteral("tdo_codigo"));
        p.cxc_codigo = r.integer(QStringLiteral("cxc_codigo"));
        p.fecha_factura = r.date(QStringLiteral("fecha_factura"));
        p.fecha_vence_factura = r.date(QStringLiteral("fecha_vence_factura"));
        p.balance_pendiente = r.money(QStringLiteral("balance_pendiente"));
        p.descripcion_localidad = r.text(QStringLiteral("descripcion_localidad"));
        p.monto_cuota = r.money(QStringLiteral("monto_cuota"));
        list << p;
    }
    return list;
}

}  // namespace quorbit
