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

namespace {

// The listing's conditions: the state filter, or every movement not voided.
BoundConditions listingConditions(const QString& company, const ShiftBalancingCriteria& criteria)
{
    BoundConditions listing = movementConditions(company, criteria);
    if (!criteria.stateFilter.isEmpty())
        listing.add(QStringLiteral("ccd_estado = ?"), {criteria.stateFilter});
    else
        addNotVoided(listing);
    return listing;
}

// A sum of ten-thousandths as the engine returns it: an integer, or the text of a
// NUMERIC (PostgreSQL's sum of BIGINT).
Money unitsSum(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return Money::fromUnits(value.toLongLong());
    bool whole = false;
    const qint64 units = value.toString().trimmed().toLongLong(&whole);
    if (whole)
        return Money::fromUnits(units);
    return Money::fromUnits(Money::fromVariant(value).units() / Money::UnitsPerWhole);
}

// The columns of a group's first and last movement that the layouts print.
const char* const kGroupColumns[] = {"mon_codigo", "caj_codigo", "fpa_codigo", "tdo_codigo", "tdo_tipo",
                                     "mon_descripcion", "fpa_descripcion", "tdo_descripcion", "cia_descripcion"};
const char* const kMovementColumns[] = {"loc_codigo", "loc_descripcion", "loc_telefono"};

}  // namespace

ShiftBalancingStatements ShiftBalancingGroupStatements(const QString& company, const ShiftBalancingCriteria& criteria)
{
    ShiftBalancingStatements st;
    // Each group's sum, and which of its movements come first and last in the
    // listing (by number, as the listing orders them): the summary prints their
    // location where a page breaks at a group's header or footer. The movements are
    // numbered on the table's own narrow columns (every condition names one of
    // them); the descriptions the view would add are joined to the groups, as the
    // view joins them.
    const BoundConditions listing = listingConditions(company, criteria);
    const QString codes = QStringLiteral("mon_codigo, caj_codigo, fpa_codigo, tdo_codigo");
    st.listingGroups.sql =
        QStringLiteral(
            "SELECT g.mon_codigo, g.caj_codigo, g.fpa_codigo, g.tdo_codigo, tdo.tdo_tipo, mon.mon_descripcion, "
            "fpa.fpa_descripcion, tdo.tdo_descripcion, cia.cia_descripcion, g.unidades, "
            "g.loc_codigo_primero, lp.loc_descripcion AS loc_descripcion_primero, "
            "lp.loc_telefono AS loc_telefono_primero, g.loc_codigo_ultimo, "
            "lu.loc_descripcion AS loc_descripcion_ultimo, lu.loc_telefono AS loc_telefono_ultimo "
            "FROM (SELECT cia_codigo, %1, SUM(CAST(ROUND(trs_monto * 10000, 0) AS BIGINT)) AS unidades, "
            "MAX(CASE WHEN posicion = 1 THEN loc_codigo END) AS loc_codigo_primero, "
            "MAX(CASE WHEN posicion = cuantos THEN loc_codigo END) AS loc_codigo_ultimo "
            "FROM (SELECT cia_codigo, %1, trs_monto, loc_codigo, "
            "ROW_NUMBER() OVER (PARTITION BY %1 ORDER BY trs_numero) AS posicion, "
            "COUNT(*) OVER (PARTITION BY %1) AS cuantos FROM cuadre_caja_detalle")
            .arg(codes)
        + listing.sql
        + QStringLiteral(
            ") movimientos GROUP BY cia_codigo, %1) g "
            "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = g.cia_codigo AND tdo.tdo_codigo = g.tdo_codigo "
            "LEFT JOIN formas_pago fpa ON fpa.cia_codigo = g.cia_codigo AND fpa.fpa_codigo = g.fpa_codigo "
            "LEFT JOIN monedas mon ON mon.mon_codigo = g.mon_codigo "
            "LEFT JOIN companias cia ON cia.cia_codigo = g.cia_codigo "
            "LEFT JOIN localidades lp ON lp.cia_codigo = g.cia_codigo AND lp.loc_codigo = g.loc_codigo_primero "
            "LEFT JOIN localidades lu ON lu.cia_codigo = g.cia_codigo AND lu.loc_codigo = g.loc_codigo_ultimo "
            "ORDER BY g.mon_codigo, g.caj_codigo, g.fpa_codigo, g.tdo_codigo")
              .arg(codes);
    st.listingGroups.params = listing.params;

    // The nets of payment forms and drawers count every movement that is not voided,
    // also when the listing shows only closed ones.
    BoundConditions nets = movementConditions(company, criteria);
    addNotVoided(nets);
    st.drawerNets.sql = QStringLiteral("SELECT mon_codigo, caj_codigo, fpa_codigo, tdo_tipo, SUM(trs_monto) AS monto "
                                       "FROM viewcuadre_caja_detalle")
                        + nets.sql + QStringLiteral(" GROUP BY mon_codigo, caj_codigo, fpa_codigo, tdo_tipo");
    st.drawerNets.params = nets.params;
    return st;
}

BoundStatement ShiftBalancingListingStatement(const QString& company, const ShiftBalancingCriteria& criteria)
{
    const BoundConditions listing = listingConditions(company, criteria);
    return {BalancingListingSelect() + listing.sql + kOrder, listing.params};
}

ShiftBalancingReport LoadShiftBalancingFigures(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                               bool creditInvoices)
{
    ShiftBalancingReport report;
    report.criteria = criteria;
    const QString company = ctx.session.CurrentCompany;
    const ShiftBalancingStatements statements = ShiftBalancingGroupStatements(company, criteria);

    const QList<Row> groups = ctx.db.rows(statements.listingGroups.sql, statements.listingGroups.params);
    if (groups.isEmpty())
        return report;
    report.printedAt = ctx.db.serverDateTime();
    report.summaryRows.reserve(groups.size() * 2);

    const QString monColumn = QStringLiteral("mon_codigo");
    const QString cajColumn = QStringLiteral("caj_codigo");
    const QString fpaColumn = QStringLiteral("fpa_codigo");
    const QString tdoColumn = QStringLiteral("tdo_codigo");
    const QString classColumn = QStringLiteral("tdo_tipo");
    QHash<QString, Money> currencyNets;
    QStringList drawerOrder;  // currency and drawer keys in listing order
    QHash<QString, std::pair<QString, QString>> drawerCodes;
    for (const Row& group : groups) {
        const QString mon = group.text(monColumn);
        const QString caj = group.text(cajColumn);
        const QString fpa = group.text(fpaColumn);
        const Money amount = unitsSum(group.valueOf(QStringLiteral("unidades")));
        const int sign = ShiftReportSign(group.text(classColumn));
        const Money signedAmount = sign > 0 ? amount : sign < 0 ? -amount : Money();
        report.net += signedAmount;
        currencyNets[mon] += signedAmount;
        report.paymentFormSums[BalancingGroupKey({mon, caj, fpa})] += amount;
        report.documentTypeSums[BalancingGroupKey({mon, caj, fpa, group.text(tdoColumn)})] += amount;
        const QString drawerKey = BalancingGroupKey({mon, caj});
        if (!drawerCodes.contains(drawerKey)) {
            drawerCodes.insert(drawerKey, {mon, caj});
            drawerOrder << drawerKey;
        }
        for (const char* edge : {"_primero", "_ultimo"}) {
            QVariantMap record;
            for (const char* c : kGroupColumns)
                record.insert(QString::fromLatin1(c), group.value(QString::fromLatin1(c)));
            for (const char* c : kMovementColumns)
                record.insert(QString::fromLatin1(c), group.value(QString::fromLatin1(c) + QLatin1String(edge)));
            report.summaryRows.append(record);
        }
    }

    QHash<QString, DrawerFlow> paymentFormFlows;
    QHash<QString, DrawerFlow> drawerFlows;
    for (const Row& row : ctx.db.rows(statements.drawerNets.sql, statements.drawerNets.params)) {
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

RowCursor OpenShiftBalancingListing(SessionContext ctx, const ShiftBalancingCriteria& criteria)
{
    const BoundStatement listing = ShiftBalancingListingStatement(ctx.session.CurrentCompany, criteria);
    return ctx.db.cursor(listing.sql, listing.params);
}

ShiftBalancingReport LoadShiftBalancing(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                        bool creditInvoices)
{
    ShiftBalancingReport report = LoadShiftBalancingFigures(ctx, criteria, creditInvoices);
    if (report.isEmpty())
        return report;
    RowCursor listing = OpenShiftBalancingListing(ctx, criteria);
    Row row;
    while (listing.next(row))
        report.rows.append(row);
    return report;
}

}  // namespace quorbit
