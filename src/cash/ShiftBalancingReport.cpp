#include "cash/ShiftBalancingReport.h"

#include "platform/Database.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// The listing's order: by group, then by number. Movements of one number in a group
// (the same document number in two locations, or several items of one document)
// follow the rest of the movement's key, so that the listing comes in one order on
// every engine and the summary's first and last movement of a group are the ones
// the listing shows there.
const QString kOrder = QStringLiteral(
    " ORDER BY cia_codigo, mon_codigo, caj_codigo, fpa_codigo, tdo_codigo, trs_numero, loc_codigo, ccd_item");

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
    // One row per group of the listing and location, in the listing's order of
    // groups and, within a group, of locations: the sum of its movements and its
    // lowest and highest number. A group's first movement in the listing (by number,
    // then location) is in the location whose lowest number is the group's lowest,
    // the earliest such location when several share it; its last, in the latest
    // location whose highest number is the group's highest. A plain grouping on the
    // table's own narrow columns (every condition names one of them), without
    // numbering the movements one by one; the company is one for every row, so it
    // is not a grouping column, and the descriptions the view would add are joined
    // to the few grouped rows, as the view joins them.
    const BoundConditions listing = listingConditions(company, criteria);
    st.listingGroups.sql =
        QStringLiteral(
            "SELECT g.mon_codigo, g.caj_codigo, g.fpa_codigo, g.tdo_codigo, tdo.tdo_tipo, mon.mon_descripcion, "
            "fpa.fpa_descripcion, tdo.tdo_descripcion, cia.cia_descripcion, g.loc_codigo, loc.loc_descripcion, "
            "loc.loc_telefono, g.unidades, g.trs_primero, g.trs_ultimo "
            "FROM (SELECT mon_codigo, caj_codigo, fpa_codigo, tdo_codigo, loc_codigo, "
            "SUM(CAST(ROUND(trs_monto * 10000, 0) AS BIGINT)) AS unidades, MIN(trs_numero) AS trs_primero, "
            "MAX(trs_numero) AS trs_ultimo FROM cuadre_caja_detalle")
        + listing.sql
        + QStringLiteral(
            " GROUP BY mon_codigo, caj_codigo, fpa_codigo, tdo_codigo, loc_codigo) g "
            "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = ? AND tdo.tdo_codigo = g.tdo_codigo "
            "LEFT JOIN formas_pago fpa ON fpa.cia_codigo = ? AND fpa.fpa_codigo = g.fpa_codigo "
            "LEFT JOIN monedas mon ON mon.mon_codigo = g.mon_codigo "
            "LEFT JOIN companias cia ON cia.cia_codigo = ? "
            "LEFT JOIN localidades loc ON loc.cia_codigo = ? AND loc.loc_codigo = g.loc_codigo "
            "ORDER BY g.mon_codigo, g.caj_codigo, g.fpa_codigo, g.tdo_codigo, g.loc_codigo");
    st.listingGroups.params = listing.params + QVariantList{company, company, company, company};

    // The nets of payment forms and drawers count every movement that is not voided,
    // also when the listing shows only closed ones. When the listing is exactly the
    // movements not voided, its groups give the nets and no second statement is run.
    if (criteria.stateFilter.isEmpty())
        return st;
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

namespace {

// What the summary's groups add up beyond the report's own sums: the nets of each
// currency, payment form and drawer, and the drawers in listing order.
struct BalancingFlows {
    QHash<QString, Money> currencyNets;
    QHash<QString, DrawerFlow> paymentFormFlows;
    QHash<QString, DrawerFlow> drawerFlows;
    QStringList drawerOrder;  // currency and drawer keys in listing order
    QHash<QString, std::pair<QString, QString>> drawerCodes;
};

const QString kMonColumn = QStringLiteral("mon_codigo");
const QString kCajColumn = QStringLiteral("caj_codigo");
const QString kFpaColumn = QStringLiteral("fpa_codigo");
const QString kTdoColumn = QStringLiteral("tdo_codigo");
const QString kClassColumn = QStringLiteral("tdo_tipo");

// A group is a run of rows, one per location, with the same codes.
bool SameBalancingGroup(const Row& a, const Row& b)
{
    for (const QString& column : {kMonColumn, kCajColumn, kFpaColumn, kTdoColumn}) {
        const QVariant left = a.valueOf(column);
        const QVariant right = b.valueOf(column);
        if (left.isNull() != right.isNull() || left.toString() != right.toString())
            return false;
    }
    return true;
}

// The grouped rows into the report's sums and summary rows (each group's first and
// last movement), and into the flows; the drawer and payment-form nets too when
// `netsFromGroups`.
void AddBalancingGroups(const QList<Row>& rows, bool netsFromGroups, ShiftBalancingReport& report,
                        BalancingFlows& flows)
{
    const QString lowColumn = QStringLiteral("trs_primero");
    const QString highColumn = QStringLiteral("trs_ultimo");
    for (qsizetype begin = 0; begin < rows.size();) {
        const Row& group = rows.at(begin);
        Money amount;
        const Row* first = &group;
        const Row* last = &group;
        qint64 lowest = group.integer(lowColumn);
        qint64 highest = group.integer(highColumn);
        qsizetype end = begin;
        for (; end < rows.size() && SameBalancingGroup(rows.at(end), group); ++end) {
            const Row& location = rows.at(end);
            amount += unitsSum(location.valueOf(QStringLiteral("unidades")));
            // Locations come in the listing's order: the earliest one holding the
            // lowest number, the latest one holding the highest.
            if (location.integer(lowColumn) < lowest) {
                lowest = location.integer(lowColumn);
                first = &location;
            }
            if (location.integer(highColumn) >= highest) {
                highest = location.integer(highColumn);
                last = &location;
            }
        }
        begin = end;

        const QString mon = group.text(kMonColumn);
        const QString caj = group.text(kCajColumn);
        const QString fpa = group.text(kFpaColumn);
        const QString cls = group.text(kClassColumn);
        const int sign = ShiftReportSign(cls);
        const Money signedAmount = sign > 0 ? amount : sign < 0 ? -amount : Money();
        report.net += signedAmount;
        flows.currencyNets[mon] += signedAmount;
        report.paymentFormSums[BalancingGroupKey({mon, caj, fpa})] += amount;
        report.documentTypeSums[BalancingGroupKey({mon, caj, fpa, group.text(kTdoColumn)})] += amount;
        if (netsFromGroups) {
            flows.paymentFormFlows[BalancingGroupKey({mon, caj, fpa})].add(cls, amount);
            flows.drawerFlows[BalancingGroupKey({mon, caj})].add(cls, amount);
        }
        const QString drawerKey = BalancingGroupKey({mon, caj});
        if (!flows.drawerCodes.contains(drawerKey)) {
            flows.drawerCodes.insert(drawerKey, {mon, caj});
            flows.drawerOrder << drawerKey;
        }
        for (const Row* edge : {first, last}) {
            QVariantMap record;
            for (const char* c : kGroupColumns)
                record.insert(QString::fromLatin1(c), group.value(QString::fromLatin1(c)));
            for (const char* c : kMovementColumns)
                record.insert(QString::fromLatin1(c), edge->value(QString::fromLatin1(c)));
            report.summaryRows.append(record);
        }
    }
}

// Each drawer of the listing with its opening float, count and credit invoices, and
// each currency's totals over its drawers.
void ShiftBalancingDrawers(SessionContext ctx, const ShiftBalancingCriteria& criteria, bool creditInvoices,
                           const BalancingFlows& flows, ShiftBalancingReport& report)
{
    BalancingShiftRows shiftRows;
    shiftRows.company = ctx.session.CurrentCompany;
    shiftRows.locations = criteria.locations;
    shiftRows.division = criteria.division;
    shiftRows.shift = criteria.shift;
    for (const QString& key : flows.drawerOrder) {
        ShiftBalancingDrawer d;
        d.currency = flows.drawerCodes.value(key).first;
        d.drawer = flows.drawerCodes.value(key).second;
        shiftRows.currency = d.currency;
        shiftRows.drawer = d.drawer;
        d.net = flows.drawerFlows.value(key).net();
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
            c.net = flows.currencyNets.value(d.currency);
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
}

}  // namespace

ShiftBalancingReport LoadShiftBalancingFigures(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                               bool creditInvoices)
{
    ShiftBalancingReport report;
    report.criteria = criteria;
    const ShiftBalancingStatements statements = ShiftBalancingGroupStatements(ctx.session.CurrentCompany, criteria);

    const QList<Row> rows = ctx.db.rows(statements.listingGroups.sql, statements.listingGroups.params);
    if (rows.isEmpty())
        return report;
    report.printedAt = ctx.db.serverDateTime();

    const bool netsFromGroups = statements.drawerNets.sql.isEmpty();
    BalancingFlows flows;
    AddBalancingGroups(rows, netsFromGroups, report, flows);
    if (!netsFromGroups)
        for (const Row& row : ctx.db.rows(statements.drawerNets.sql, statements.drawerNets.params)) {
            const QString cls = row.text(kClassColumn);
            const Money amount = row.money(QStringLiteral("monto")).roundToDecimals(4);
            const QString mon = row.text(kMonColumn);
            const QString caj = row.text(kCajColumn);
            flows.paymentFormFlows[BalancingGroupKey({mon, caj, row.text(kFpaColumn)})].add(cls, amount);
            flows.drawerFlows[BalancingGroupKey({mon, caj})].add(cls, amount);
        }
    for (auto it = flows.paymentFormFlows.cbegin(); it != flows.paymentFormFlows.cend(); ++it)
        report.paymentFormNets.insert(it.key(), it.value().net());

    ShiftBalancingDrawers(ctx, criteria, creditInvoices, flows, report);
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
