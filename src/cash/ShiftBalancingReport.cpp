#include "cash/ShiftBalancingReport.h"

#include "platform/Database.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

namespace {

const QString kOrder = QStringLiteral(" ORDER BY cia_codigo, mon_codigo, caj_codigo, fpa_codigo, tdo_codigo, trs_numero");

// Company, locations (or the division's), period, currency, user, drawers and shift:
// the conditions the listing and the payment-form and drawer nets share.
BoundConditions movementConditions(const QString& company, const ShiftBalancingCriteria& c)
{
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {company});
    if (!c.locations.isEmpty())
        where.addIn(QStringLiteral("loc_codigo"), c.locations);
    else if (!c.division.isEmpty())
        where.add(QStringLiteral("loc_codigo IN (SELECT l.loc_codigo FROM localidades l "
                                 "WHERE l.cia_codigo = ? AND l.div_codigo = ?)"),
                  {company, c.division});
    where.add(QStringLiteral("trs_fecha >= ?"), {c.from});
    where.add(QStringLiteral("trs_fecha <= ?"), {c.to});
    if (!c.currency.isEmpty())
        where.add(QStringLiteral("mon_codigo = ?"), {c.currency});
    if (!c.user.isEmpty())
        where.add(QStringLiteral("usr_codigo = ?"), {c.user});
    QStringList drawers = c.otherDrawers;
    if (!c.drawer.isEmpty())
        drawers << c.drawer;
    where.addIn(QStringLiteral("caj_codigo"), drawers);
    if (!c.shift.isEmpty())
        where.add(QStringLiteral("ccd_turno = ?"), {c.shift});
    return where;
}

void addNotVoided(BoundConditions& where)
{
    where.add(QStringLiteral("COALESCE(ccd_estado, '') <> ?"), {QStringLiteral("R")});
}

QList<QVariantMap> creditInvoicesOf(SessionContext ctx, const ShiftBalancingCriteria& c, const QString& currency,
                                    const QString& drawer)
{
    const QString company = ctx.session.CurrentCompany;
    BoundConditions where;
    where.add(QStringLiteral("fac.cia_codigo = ?"), {company});
    if (!c.locations.isEmpty())
        where.addIn(QStringLiteral("fac.loc_codigo"), c.locations);
    else if (!c.division.isEmpty())
        where.add(QStringLiteral("fac.loc_codigo IN (SELECT l.loc_codigo FROM localidades l "
                                 "WHERE l.cia_codigo = ? AND l.div_codigo = ?)"),
                  {company, c.division});
    where.add(QStringLiteral("fac.fac_fecha >= ?"), {c.from});
    where.add(QStringLiteral("fac.fac_fecha <= ?"), {c.to});
    where.add(QStringLiteral("fac.mon_codigo = ?"), {currency});
    where.add(QStringLiteral("fac.caj_codigo = ?"), {drawer});
    if (!c.user.isEmpty())
        where.add(QStringLiteral("fac.usr_codigo_add = ?"), {c.user});
    where.add(QStringLiteral("fac.fac_estado IN (?, ?)"), {QStringLiteral("P"), QStringLiteral("A")});
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT fac.* FROM facturas fac INNER JOIN tipos_documentos tdo "
                       "ON tdo.cia_codigo = fac.cia_codigo AND tdo.tdo_codigo = fac.tdo_codigo "
                       "AND tdo.tdo_afecta_cxc = ?")
            + where.sql
            + QStringLiteral(" ORDER BY fac.cia_codigo, fac.fac_fecha, fac.loc_codigo, fac.tdo_codigo, fac.fac_codigo"),
        QVariantList{QStringLiteral("S")} + where.params);
    return QList<QVariantMap>(rows.begin(), rows.end());
}

}  // namespace

QString BalancingGroupKey(const QStringList& codes) { return codes.join(QChar(0x1f)); }

const ShiftBalancingDrawer* ShiftBalancingReport::drawer(const QString& currency, const QString& code) const
{
    for (const ShiftBalancingDrawer& d : drawers)
        if (d.currency == currency && d.drawer == code)
            return &d;
    return nullptr;
}

const ShiftBalancingCurrency* ShiftBalancingReport::currency(const QString& code) const
{
    for (const ShiftBalancingCurrency& c : currencies)
        if (c.currency == code)
            return &c;
    return nullptr;
}

Money ShiftBalancingReport::paymentFormNet(const QString& currency, const QString& drawer,
                                           const QString& paymentForm) const
{
    return paymentFormNets.value(BalancingGroupKey({currency, drawer, paymentForm}));
}

Money ShiftBalancingReport::paymentFormSum(const QString& currency, const QString& drawer,
                                           const QString& paymentForm) const
{
    return paymentFormSums.value(BalancingGroupKey({currency, drawer, paymentForm}));
}

Money ShiftBalancingReport::documentTypeSum(const QString& currency, const QString& drawer,
                                            const QString& paymentForm, const QString& documentType) const
{
    return documentTypeSums.value(BalancingGroupKey({currency, drawer, paymentForm, documentType}));
}

ShiftBalancingReport LoadShiftBalancing(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                        bool creditInvoices)
{
    ShiftBalancingReport report;
    report.criteria = criteria;
    const QString company = ctx.session.CurrentCompany;

    BoundConditions listing = movementConditions(company, criteria);
    if (!criteria.stateFilter.isEmpty())
        listing.add(QStringLiteral("ccd_estado = ?"), {criteria.stateFilter});
    else
        addNotVoided(listing);
    const QList<Row> rows =
        ctx.db.rows(BalancingListingSelect() + listing.sql + kOrder, listing.params);
    if (rows.isEmpty())
        return report;
    report.printedAt = ctx.db.serverDateTime();
    report.rows.reserve(rows.size());

    const QString monColumn = QStringLiteral("mon_codigo");
    const QString cajColumn = QStringLiteral("caj_codigo");
    const QString fpaColumn = QStringLiteral("fpa_codigo");
    const QString tdoColumn = QStringLiteral("tdo_codigo");
    const QString classColumn = QStringLiteral("tdo_tipo");
    const QString amountColumn = QStringLiteral("trs_monto");
    QHash<QString, Money> currencyNets;
    QStringList drawerOrder;  // currency and drawer keys in listing order
    QHash<QString, std::pair<QString, QString>> drawerCodes;
    for (const Row& row : rows) {
        const QString mon = row.text(monColumn);
        const QString caj = row.text(cajColumn);
        const QString fpa = row.text(fpaColumn);
        const Money amount = row.money(amountColumn);
        const int sign = ShiftReportSign(row.text(classColumn));
        const Money signedAmount = sign > 0 ? amount : sign < 0 ? -amount : Money();
        report.net += signedAmount;
        currencyNets[mon] += signedAmount;
        report.paymentFormSums[BalancingGroupKey({mon, caj, fpa})] += amount;
        report.documentTypeSums[BalancingGroupKey({mon, caj, fpa, row.text(tdoColumn)})] += amount;
        const QString drawerKey = BalancingGroupKey({mon, caj});
        if (!drawerCodes.contains(drawerKey)) {
            drawerCodes.insert(drawerKey, {mon, caj});
            drawerOrder << drawerKey;
        }
        report.rows.append(row);
    }

    // The nets of payment forms and drawers count every movement that is not voided,
    // also when the listing shows only closed ones.
    BoundConditions nets = movementConditions(company, criteria);
    addNotVoided(nets);
    QHash<QString, DrawerFlow> paymentFormFlows;
    QHash<QString, DrawerFlow> drawerFlows;
    for (const Row& row : ctx.db.rows(
             QStringLiteral("SELECT mon_codigo, caj_codigo, fpa_codigo, tdo_tipo, SUM(trs_monto) AS monto "
                            "FROM viewcuadre_caja_detalle")
                 + nets.sql + QStringLiteral(" GROUP BY mon_codigo, caj_codigo, fpa_codigo, tdo_tipo"),
             nets.params)) {
        const QString cls = row.text(classColumn);
        const Money amount = row.money(QStringLiteral("monto")).roundToDecimals(4);
        const QString mon = row.text(monColumn);
        const QString caj = row.text(cajColumn);
        paymentFormFlows[BalancingGroupKey({mon, caj, row.text(fpaColumn)})].add(cls, amount);
        drawerFlows[BalancingGroupKey({mon, caj})].add(cls, amount);
    }
    for (auto it = paymentFormFlows.cbegin(); it != paymentFormFlows.cend(); ++it)
        report.paymentFormNets.insert(it.key(), it.value().net());

    BalancingShiftRows shiftRows;
    shiftRows.company = company;
    shiftRows.locations = criteria.locations;
    shiftRows.division = criteria.division;
    shiftRows.shift = criteria.shift;
    for (const QString& key : drawerOrder) {
        ShiftBalancingDrawer d;
        d.currency = drawerCodes.value(key).first;
        d.drawer = drawerCodes.value(key).second;
        shiftRows.currency = d.currency;
        shiftRows.drawer = d.drawer;
        d.net = drawerFlows.value(key).net();
        d.openingFloat = DrawerOpeningFloat(ctx.db, shiftRows, criteria.from, criteria.to);
        d.finalBalance = d.openingFloat + d.net;
        d.counted = DrawerCountedTotal(ctx.db, shiftRows, criteria.user, criteria.from);
        d.count = CompareWithCount(d.counted, d.finalBalance);
        if (creditInvoices) {
            d.creditInvoices = creditInvoicesOf(ctx, criteria, d.currency, d.drawer);
            for (const QVariantMap& invoice : d.creditInvoices)
                d.creditTotal += Row(invoice).money(QStringLiteral("fac_neto"));
        }
        report.drawers << d;

        if (report.currencies.isEmpty() || report.currencies.last().currency != d.currency) {
            ShiftBalancingCurrency c;
            c.currency = d.currency;
            c.net = currencyNets.value(d.currency);
            report.currencies << c;
        }
        ShiftBalancingCurrency& c = report.currencies.last();
        c.openingFloat += d.openingFloat;
        c.counted += d.counted;
    }
    for (ShiftBalancingCurrency& c : report.currencies) {
        c.finalBalance = c.openingFloat + c.net;
        c.count = CompareWithCount(c.counted, c.finalBalance);
    }

    for (const QString& location : criteria.locations)
        if (const std::optional<Row> found = FindCompanyLocation(ctx, location))
            report.locationNames << found->text(QStringLiteral("loc_descripcion"));
    return report;
}

}  // namespace quorbit
