/*
 * Reads the movements of a period with one query and computes the figures of the balancing by
 * document type in memory. A first loop over the sorted rows gathers the sums by type and the net
 * of each drawer; a second one over the drawers adds the opening floats and builds the currency
 * totals. The first loop depends on the sort order of the query.
 */
#include "cash/DocumentTypeBalancingReport.h"

#include "cash/ShiftBalancingReport.h"
#include "platform/Database.h"
#include "platform/Row.h"
#include "session/Session.h"

namespace quorbit {

// The pointer leads into the drawers list and holds only while that list is unchanged; null means
// the pair has no entry.
const DocumentTypeDrawer* DocumentTypeBalancingReport::drawer(const QString& currency, const QString& code) const
{
    for (const DocumentTypeDrawer& d : drawers)
        if (d.currency == currency && d.drawer == code)
            return &d;
    return nullptr;
}

// A combination without movements gives a default Money and adds no entry. The order of the four
// codes must match the one used when loading.
Money DocumentTypeBalancingReport::documentTypeSum(const QString& currency, const QString& drawer,
                                                   const QString& paymentForm, const QString& documentType) const
{
    return documentTypeSums.value(BalancingGroupKey({currency, drawer, paymentForm, documentType}));
}

DocumentTypeBalancingReport LoadDocumentTypeBalancing(SessionContext ctx,
                                                      const DocumentTypeBalancingCriteria& criteria)
{
    DocumentTypeBalancingReport report;
    report.criteria = criteria;
    const QString company = ctx.session.CurrentCompany;

    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {company});
    where.addIn(QStringLiteral("loc_codigo"), criteria.locations);
    where.add(QStringLiteral("trs_fecha >= ?"), {criteria.from});
    where.add(QStringLiteral("trs_fecha <= ?"), {criteria.to});
    // An empty currency, drawer or shift in the criteria means no restriction.
    if (!criteria.currency.isEmpty())
        where.add(QStringLiteral("mon_codigo = ?"), {criteria.currency});
    if (!criteria.drawer.isEmpty())
        where.add(QStringLiteral("caj_codigo = ?"), {criteria.drawer});
    if (!criteria.shift.isEmpty())
        where.add(QStringLiteral("ccd_turno = ?"), {criteria.shift});
    where.add(QStringLiteral("COALESCE(ccd_estado, '') <> ?"), {QStringLiteral("R")});
    // Movements without a state are listed too: a plain comparison with NULL would drop them,
    // which COALESCE prevents.
    const QList<Row> rows = ctx.db.rows(
        BalancingListingSelect() + where.sql
            + QStringLiteral(" ORDER BY cia_codigo, mon_codigo, caj_codigo, fpa_codigo, tdo_codigo, trs_numero"),
        where.params);
    if (rows.isEmpty())
        return report;
    report.printedAt = ctx.db.serverDateTime();
    report.rows.reserve(rows.size());

    for (const Row& row : rows) {
        const QString mon = row.text(QStringLiteral("mon_codigo"));
        const QString caj = row.text(QStringLiteral("caj_codigo"));
        const Money amount = row.money(QStringLiteral("trs_monto"));
        // Sums by type take the amount as stored, without the sign applied to the net below.
        report.documentTypeSums[BalancingGroupKey(
            {mon, caj, row.text(QStringLiteral("fpa_codigo")), row.text(QStringLiteral("tdo_codigo"))})] += amount;
        // Comparing with the last entry is enough to get one entry per pair, because the rows
        // arrive sorted by currency and drawer.
        if (report.drawers.isEmpty() || report.drawers.last().currency != mon || report.drawers.last().drawer != caj)
            report.drawers << DocumentTypeDrawer{mon, caj, {}, {}, {}};
        const int sign = DocumentTypeReportSign(row.text(QStringLiteral("tdo_tipo")));
        // An FT of 500.00 and a DV of 80.00 leave a net of 420.00. Classes with sign 0 are listed
        // but do not change it.
        report.drawers.last().net += sign > 0 ? amount : sign < 0 ? -amount : Money();
        report.rows.append(row);
    }

    // The float of a shift still open; no location, division or cashier condition.
    BalancingShiftRows shiftRows;
    shiftRows.company = company;
    shiftRows.divisionCondition = false;
    shiftRows.shift = criteria.shift;
    // Runs after the row loop, when each net is complete: a float of 1,000.00 and a net of 420.00
    // end at 1,420.00.
    for (DocumentTypeDrawer& d : report.drawers) {
        shiftRows.currency = d.currency;
        shiftRows.drawer = d.drawer;
        d.openingFloat = DrawerOpeningFloat(ctx.db, shiftRows, criteria.from, criteria.to, true);
        d.finalBalance = d.openingFloat + d.net;
        report.currencyTotals[d.currency] += d.finalBalance;
    }
    return report;
}

}  // namespace quorbit
