/*
 * Rebuilds two parts of a saved sale from their tables, both looked up by the same four-part sale
 * key. The financing breakdown is a single optional row, while the advances are a list that is
 * empty when none were applied. Both functions only read, keep no state between calls and can be
 * called in either order.
 */
#include "sales/StoredSaleParts.h"

#include "sales/InvoiceFinancing.h"

namespace quorbit {

namespace {

// Tries the financing format first and ISO second: "2024-03-05" fails the first reading and is
// then parsed as 5 March 2024. When both fail the result is an invalid QDate, so callers must test
// isValid().
QDate StoredDueDate(const QString& text)
{
    const QDate date = FinancingDateFromText(text);
    return date.isValid() ? date : QDate::fromString(text.trimmed(), Qt::ISODate);
}

}  // namespace

std::optional<FinancingBreakdown> LoadStoredFinancing(Database& db, const SaleKey& key)
{
    const std::optional<Row> row = db.row(
        QStringLiteral("SELECT fac_inicial, fac_dia_pago, fac_inicial_no_pagado, fac_completivo_inicial, "
                       "fac_restante, fac_cuotas, fac_monto_cuotas, fac_vence_completivo, fac_vence_inicial_npag, "
                       "fac_vence_pcuota, fac_porciento_financiamiento, fpa_codigo "
                       "FROM facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                       "AND fac_codigo = ?"),
        {key.company, key.location, key.documentType, key.number});
    // A missing row stays distinct from a stored breakdown whose amounts are all zero.
    if (!row)
        return std::nullopt;
    const Row& r = *row;
    FinancingBreakdown f;
    f.initialPayment = r.money(QStringLiteral("fac_inicial"));
    f.paymentDay = static_cast<int>(r.integer(QStringLiteral("fac_dia_pago")));
    f.unpaidInitial = r.money(QStringLiteral("fac_inicial_no_pagado"));
    f.initialTopUp = r.money(QStringLiteral("fac_completivo_inicial"));
    f.remainder = r.money(QStringLiteral("fac_restante"));
    f.instalments = static_cast<int>(r.integer(QStringLiteral("fac_cuotas")));
    f.instalmentAmount = r.money(QStringLiteral("fac_monto_cuotas"));
    f.topUpDue = StoredDueDate(r.text(QStringLiteral("fac_vence_completivo")));
    f.unpaidInitialDue = StoredDueDate(r.text(QStringLiteral("fac_vence_inicial_npag")));
    f.firstInstalmentDue = StoredDueDate(r.text(QStringLiteral("fac_vence_pcuota")));
    f.financingPercent = r.number(QStringLiteral("fac_porciento_financiamiento"));
    f.paymentMethod = r.text(QStringLiteral("fpa_codigo")).trimmed();
    return f;
}

QList<AppliedAdvance> LoadStoredAdvances(Database& db, const SaleKey& key)
{
    QList<AppliedAdvance> advances;
    // The _referencia columns identify the sale, while tdo_codigo and cxc_codigo identify the
    // advance document itself. loc_codigo is both filtered and selected, so each advance carries
    // the sale's location. The ordering keeps row positions stable between loads.
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT loc_codigo, tdo_codigo, cxc_codigo, ana_monto, cxc_pendiente FROM anticipo_aplicado "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo_referencia = ? "
                       "AND cxc_codigo_referencia = ? ORDER BY tdo_codigo, cxc_codigo"),
        {key.company, key.location, key.documentType, key.number});
    for (const Row& r : rows) {
        AppliedAdvance advance;
        advance.loc_codigo = r.text(QStringLiteral("loc_codigo")).trimmed();
        advance.tdo_codigo = r.text(QStringLiteral("tdo_codigo")).trimmed();
        advance.cxc_codigo = r.integer(QStringLiteral("cxc_codigo"));
        advance.amount = r.money(QStringLiteral("ana_monto"));
        // The ceiling is the balance stored with the application, not one recalculated here.
        advance.maximum = r.money(QStringLiteral("cxc_pendiente"));
        advances << advance;
    }
    return advances;
}

}  // namespace quorbit
