#include "sales/InstalmentOwed.h"

#include "platform/Database.h"
#include "platform/Errors.h"

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

}  // namespace

QHash<QString, Money> UnpostedByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                           const std::optional<QString>& instalment, const QString& noteType,
                                           qint64 noteNumber)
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
    QVariantList params{ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType.trimmed(), number};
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

Money InstalmentOwedNow(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                        const QString& savingType, qint64 savingNumber)
{
    QString sql = QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                 "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");
    QVariantList params{ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType.trimmed(), number};
    if (!instalment.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND pag_codigo = ?");
        params << instalment.trimmed();
    }
    const Money stored = Money::fromVariant(ctx.db.scalar(sql, params));
    return stored + UnpostedApplications(ctx, documentType, number, instalment, savingType, savingNumber);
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

}  // namespace quorbit
