#include "sales/InstalmentOwed.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"

#include <QPair>
#include <algorithm>

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The pending receipts', notes' and collectors' receipts' sums on a document's
// instalments at `location`, keyed by instalment code.
QHash<QString, Money> pendingApplicationsAt(SessionContext ctx, const QString& location, const QString& documentType,
                                            qint64 number, const std::optional<QString>& instalment,
                                            const QString& noteType, qint64 noteNumber)
{
    const bool ownLeftOut = !blank(noteType) && noteNumber > 0;
    const QString instalmentWhere = instalment ? QStringLiteral("AND d.pag_codigo_referencia = ? ") : QString();
    const QString groupBy = instalment ? QStringLiteral("GROUP BY tdo.tdo_debito_credito")
                                       : QStringLiteral("GROUP BY d.pag_codigo_referencia, tdo.tdo_debito_credito");
    const QString instalmentColumn = instalment ? QStringLiteral("'' AS pag") : QStringLiteral("d.pag_codigo_referencia AS pag");

    QString receivables = QStringLiteral("SELECT ") + instalmentColumn + QStringLiteral(
        ", tdo.tdo_debito_credito AS lado, SUM(d.dcc_monto + CASE WHEN tdo.tdo_tipo IN (?, ?) "
        "AND COALESCE(d.dcc_cargo, 0) > 0 THEN 0 ELSE COALESCE(d.dcc_descuento, 0) END) AS monto "
        "FROM transacciones_cxc_detalle d "
        "INNER JOIN transacciones_cxc h ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
        "AND h.tdo_codigo = d.tdo_codigo AND h.cxc_codigo = d.cxc_codigo AND h.cxc_item = 1 "
        "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = h.cia_codigo AND tdo.tdo_codigo = h.tdo_codigo "
        "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo_referencia = ? AND d.cxc_codigo_referencia = ? "
        "AND h.cxc_estado = 'P' ") + instalmentWhere;
    QString collectors = QStringLiteral("SELECT ") + instalmentColumn + QStringLiteral(
        ", tdo.tdo_debito_credito AS lado, SUM(COALESCE(d.crd_monto, 0) + COALESCE(d.crd_descuento, 0)) AS monto "
        "FROM cobrador_recibo_detalle d "
        "INNER JOIN cobrador_recibo c ON c.cia_codigo = d.cia_codigo AND c.loc_codigo = d.loc_codigo "
        "AND c.tdo_codigo = d.tdo_codigo AND c.cre_codigo = d.cre_codigo "
        "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = d.cia_codigo AND tdo.tdo_codigo = d.tdo_codigo "
        "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo_referencia = ? AND d.cxc_codigo_referencia = ? "
        "AND c.cre_estado = 'P' ") + instalmentWhere;
    QVariantList params{ctx.session.CurrentCompany, location.trimmed(), documentType.trimmed(), number};
    if (instalment)
        params << instalment->trimmed();
    QVariantList collectorParams = params;
    if (ownLeftOut) {
        receivables += QStringLiteral("AND NOT (d.tdo_codigo = ? AND d.cxc_codigo = ?) ");
        collectors += QStringLiteral("AND NOT (d.tdo_codigo = ? AND d.cre_codigo = ?) ");
        params << noteType.trimmed() << noteNumber;
        collectorParams << noteType.trimmed() << noteNumber;
    }
    QHash<QString, Money> out;
    const auto add = [&out](const QList<Row>& rows) {
        for (const Row& r : rows) {
            Money& sum = out[r.text(QStringLiteral("pag")).trimmed()];
            const Money amount = r.money(QStringLiteral("monto"));
            if (r.text(QStringLiteral("lado")).trimmed().toUpper() == u"C")
                sum -= amount;
            else
                sum += amount;
        }
    };
    // A note's line with a charge takes its discount off the charge, not off the instalment.
    add(ctx.db.rows(receivables + groupBy, QVariantList{QStringLiteral("NC"), QStringLiteral("ND")} + params));
    add(ctx.db.rows(collectors + groupBy, collectorParams));
    return out;
}

// What the pending sales (invoices and counter sales not yet posted) that take the
// document as an advance apply of it: their anticipo_aplicado rows at the advance's
// location, the sale being saved left out. A posted sale's rows stay 'P' when its
// posting used up the advance with a debit note, so the sale's own state decides.
Money pendingAdvanceUseAt(SessionContext ctx, const QString& location, const QString& documentType, qint64 number,
                          const QString& savingType, qint64 savingNumber)
{
    QString sql = QStringLiteral(
        "SELECT SUM(ana.ana_monto) FROM anticipo_aplicado ana WHERE ana.cia_codigo = ? AND ana.loc_codigo = ? "
        "AND ana.tdo_codigo = ? AND ana.cxc_codigo = ? AND ana.ana_estado = 'P' AND EXISTS (SELECT 1 FROM facturas f "
        "WHERE f.cia_codigo = ana.cia_codigo AND f.tdo_codigo = ana.tdo_codigo_referencia "
        "AND f.fac_codigo = ana.cxc_codigo_referencia AND f.clt_codigo = ana.clt_codigo AND f.fac_estado = 'P')");
    QVariantList params{ctx.session.CurrentCompany, location.trimmed(), documentType.trimmed(), number};
    if (!blank(savingType) && savingNumber > 0) {
        sql += QStringLiteral(" AND NOT (ana.tdo_codigo_referencia = ? AND ana.cxc_codigo_referencia = ?)");
        params << savingType.trimmed() << savingNumber;
    }
    return Money::fromVariant(ctx.db.scalar(sql, params));
}

// The pending credit returns and credit notes on an invoice at `location`, in the
// order they were numbered, the one being saved left out.
QList<Row> pendingReturnsAt(SessionContext ctx, const QString& location, const QString& invoiceType, qint64 invoice,
                            const QString& savingType, qint64 savingNumber)
{
    QString sql = QStringLiteral(
        "SELECT tdo_codigo, dev_codigo, dev_neto, COALESCE(cxc_codigo, 0) AS recibo FROM devoluciones_ventas "
        "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo_referencia = ? AND fac_codigo_referencia = ? "
        "AND dev_estado = 'P'");
    QVariantList params{ctx.session.CurrentCompany, location.trimmed(), invoiceType.trimmed(), invoice};
    if (!blank(savingType) && savingNumber > 0) {
        sql += QStringLiteral(" AND NOT (tdo_codigo = ? AND dev_codigo = ?)");
        params << savingType.trimmed() << savingNumber;
    }
    return ctx.db.rows(sql + QStringLiteral(" ORDER BY tdo_codigo, dev_codigo"), params);
}

// What the pending credit returns on an invoice would credit each of its instalments
// when they post, as negative sums keyed by instalment code: each return's net less
// the down payment and advance its refund receipt gives back, applied from the last
// instalment back over what the stored balances leave after the returns before it;
// the down payment ("INI") and an instalment that owes nothing take nothing.
QHash<QString, Money> pendingReturnCreditsAt(SessionContext ctx, const QString& location, const QString& invoiceType,
                                             qint64 invoice, const QString& savingType, qint64 savingNumber)
{
    QHash<QString, Money> out;
    const QList<Row> returns = pendingReturnsAt(ctx, location, invoiceType, invoice, savingType, savingNumber);
    if (returns.isEmpty())
        return out;
    const QVariantList key{ctx.session.CurrentCompany, location.trimmed(), invoiceType.trimmed(), invoice};
    QList<QPair<QString, Money>> instalments;
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT pag_codigo, cxc_balance FROM transacciones_cxc WHERE "
                                                   "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                                                   "cxc_codigo = ? ORDER BY cxc_item"),
                                    key))
        instalments << qMakePair(r.text(QStringLiteral("pag_codigo")).trimmed(), r.money(QStringLiteral("cxc_balance")));
    const std::optional<Row> breakdown =
        ctx.db.row(QStringLiteral("SELECT fac_inicial, fac_anticipo FROM facturas_desglose WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                   key);
    const Money givenBack = breakdown ? breakdown->money(QStringLiteral("fac_inicial"))
                                            + breakdown->money(QStringLiteral("fac_anticipo"))
                                      : Money();
    for (const Row& r : returns) {
        Money left = r.money(QStringLiteral("dev_neto"));
        if (r.integer(QStringLiteral("recibo")) > 0)
            left -= givenBack;
        for (auto it = instalments.rbegin(); it != instalments.rend() && left > Money(); ++it) {
            if (it->first == QLatin1String("INI") || it->second <= Money())
                continue;
            const Money credited = std::min(left, it->second);
            it->second -= credited;
            left -= credited;
            out[it->first] -= credited;
        }
    }
    return out;
}

}  // namespace

QHash<QString, Money> PendingApplicationsByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                                      const QString& savingType, qint64 savingNumber)
{
    return pendingApplicationsAt(ctx, ctx.session.CurrentLocation, documentType, number, std::nullopt, savingType,
                                 savingNumber);
}

Money PendingReturnsNet(SessionContext ctx, const QString& invoiceType, qint64 invoice, const QString& savingType,
                        qint64 savingNumber)
{
    Money total;
    for (const Row& r :
         pendingReturnsAt(ctx, ctx.session.CurrentLocation, invoiceType, invoice, savingType, savingNumber))
        total += r.money(QStringLiteral("dev_neto"));
    return total;
}

QHash<QString, Money> UnpostedByInstalmentAt(SessionContext ctx, const QString& location, const QString& documentType,
                                             qint64 number, const std::optional<QString>& instalment,
                                             const QString& savingType, qint64 savingNumber)
{
    QHash<QString, Money> out =
        pendingApplicationsAt(ctx, location, documentType, number, instalment, savingType, savingNumber);
    const QHash<QString, Money> returns =
        pendingReturnCreditsAt(ctx, location, documentType, number, savingType, savingNumber);
    for (auto it = returns.cbegin(); it != returns.cend(); ++it) {
        if (!instalment)
            out[it.key()] += it.value();
        else if (it.key() == instalment->trimmed())
            out[QString()] += it.value();
    }
    // A sale takes an advance off its first row (the posting lowers cxc_item 1), whatever
    // instalment code that row carries.
    const Money advance = pendingAdvanceUseAt(ctx, location, documentType, number, savingType, savingNumber);
    if (advance != Money()) {
        const QString first =
            ctx.db
                .scalar(ctx.db.dialect().selectFirst(
                            QStringLiteral("pag_codigo FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                                           "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
                            1),
                        {ctx.session.CurrentCompany, location.trimmed(), documentType.trimmed(), number})
                .toString()
                .trimmed();
        if (!instalment)
            out[first] -= advance;
        else if (blank(*instalment) || instalment->trimmed() == first)
            out[QString()] -= advance;
    }
    return out;
}

QHash<QString, Money> UnpostedByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                           const std::optional<QString>& instalment, const QString& noteType,
                                           qint64 noteNumber)
{
    return UnpostedByInstalmentAt(ctx, ctx.session.CurrentLocation, documentType, number, instalment, noteType,
                                  noteNumber);
}

Money UnpostedApplications(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                           const QString& noteType, qint64 noteNumber)
{
    const std::optional<QString> one = blank(instalment) ? std::nullopt : std::optional<QString>(instalment);
    Money total;
    for (const Money& sum : UnpostedByInstalment(ctx, documentType, number, one, noteType, noteNumber))
        total += sum;
    return total;
}

void LockCustomerForApplication(SessionContext ctx, const QString& customer)
{
    ctx.db.execute(QStringLiteral("UPDATE clientes SET clt_estado = clt_estado WHERE cia_codigo = ? AND "
                                  "clt_codigo = ?"),
                   {ctx.session.CurrentCompany, customer.trimmed()});
}

Money InstalmentOwedNowAt(SessionContext ctx, const QString& location, const QString& documentType, qint64 number,
                          const QString& instalment, const QString& savingType, qint64 savingNumber)
{
    QString sql = QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                 "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");
    QVariantList params{ctx.session.CurrentCompany, location.trimmed(), documentType.trimmed(), number};
    if (!instalment.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND pag_codigo = ?");
        params << instalment.trimmed();
    }
    const std::optional<QString> one = blank(instalment) ? std::nullopt : std::optional<QString>(instalment);
    Money owed = Money::fromVariant(ctx.db.scalar(sql, params));
    for (const Money& sum : UnpostedByInstalmentAt(ctx, location, documentType, number, one, savingType, savingNumber))
        owed += sum;
    return owed;
}

Money InstalmentOwedNow(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                        const QString& savingType, qint64 savingNumber)
{
    return InstalmentOwedNowAt(ctx, ctx.session.CurrentLocation, documentType, number, instalment, savingType,
                               savingNumber);
}

void CheckTakesWithinOwed(SessionContext ctx, const QList<InstalmentTake>& takes, const QString& savingType,
                          qint64 savingNumber, const QString& applier)
{
    // Lines on one instalment are summed, in the order of their first line.
    QList<InstalmentTake> byInstalment;
    for (const InstalmentTake& take : takes) {
        if (take.amount <= Money())
            continue;
        bool merged = false;
        for (InstalmentTake& seen : byInstalment)
            if (seen.tdo_codigo == take.tdo_codigo.trimmed() && seen.cxc_codigo == take.cxc_codigo.trimmed()
                && seen.pag_codigo == take.pag_codigo.trimmed()) {
                seen.amount += take.amount;
                merged = true;
            }
        if (!merged)
            byInstalment << InstalmentTake{take.tdo_codigo.trimmed(), take.cxc_codigo.trimmed(),
                                           take.pag_codigo.trimmed(), take.amount};
    }
    for (const InstalmentTake& take : byInstalment) {
        bool whole = false;
        const qint64 number = take.cxc_codigo.toLongLong(&whole);
        if (!whole)
            continue;
        const Money owed = InstalmentOwedNow(ctx, take.tdo_codigo, number, take.pag_codigo, savingType, savingNumber);
        // A cent of rounding between the line and the instalment is let through.
        if (take.amount - owed <= Money::fromUnits(100))
            continue;
        const QString document = take.tdo_codigo + QLatin1Char('-') + take.cxc_codigo;
        if (take.pag_codigo.isEmpty())
            throw Refusal(QStringLiteral("STOP!!! El documento %1 debe ahora %2; %3 le aplica %4.")
                              .arg(document, owed.toText(), applier, take.amount.toText()));
        throw Refusal(QStringLiteral("STOP!!! El pagaré %1 del documento %2 debe ahora %3; %4 le aplica %5.")
                          .arg(take.pag_codigo, document, owed.toText(), applier, take.amount.toText()));
    }
}


void CheckAdvancesWithinHeld(SessionContext ctx, const QString& saleType, qint64 saleNumber,
                             const QList<AppliedAdvance>& advances)
{
    // Rows on one advance are summed, in the order of their first row.
    QList<AppliedAdvance> byAdvance;
    for (const AppliedAdvance& a : advances) {
        if (a.amount <= Money())
            continue;
        const QString location = blank(a.loc_codigo) ? ctx.session.CurrentLocation : a.loc_codigo.trimmed();
        bool merged = false;
        for (AppliedAdvance& seen : byAdvance)
            if (seen.loc_codigo == location && seen.tdo_codigo == a.tdo_codigo.trimmed()
                && seen.cxc_codigo == a.cxc_codigo) {
                seen.amount += a.amount;
                merged = true;
            }
        if (!merged)
            byAdvance << AppliedAdvance{location, a.tdo_codigo.trimmed(), a.cxc_codigo, a.amount, a.maximum};
    }
    for (const AppliedAdvance& a : byAdvance) {
        const Money held =
            InstalmentOwedNowAt(ctx, a.loc_codigo, a.tdo_codigo, a.cxc_codigo, QString(), saleType, saleNumber);
        if (a.amount - held <= Money::fromUnits(100))
            continue;
        throw Refusal(QStringLiteral("STOP!!! El anticipo %1-%2 tiene ahora %3; la factura %4-%5 le aplica %6.")
                          .arg(a.tdo_codigo, QString::number(a.cxc_codigo), std::max(held, Money()).toText(),
                               saleType.trimmed(), QString::number(saleNumber), a.amount.toText()));
    }
}

}  // namespace quorbit
