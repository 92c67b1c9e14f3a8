/*
 * Takes receipts waiting in a queue through to collection or rejection, for the session's company
 * and location. A receipt is listed, then read into a Receipt with its lines, checked against what
 * its instalments owe now, and finally marked collected; or it is rejected instead. Both endings
 * pass through leaveWaiting, whose conditional update is the one place that changes the state, so
 * a receipt leaves the waiting state once. Reading and checking change nothing and do not reserve
 * the receipt, so it may still be taken by another station until that update succeeds.
 */
#include "receivables/QueuedReceiptCollection.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "sales/InstalmentOwed.h"
#include "receivables/PaymentDistribution.h"
#include "receivables/ReceiptGridRules.h"
#include "receivables/ReceivableRules.h"

namespace quorbit {

namespace {

const QString kWaiting = QStringLiteral("P");

// The placeholders stand in the order in which keyParams supplies its values; change both
// together.
const QString kKeyWhere = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");

QVariantList keyParams(SessionContext ctx, const QueuedReceiptKey& key)
{
    return {ctx.session.CurrentCompany, ctx.session.CurrentLocation, key.tdo_codigo.trimmed(), key.cxc_codigo};
}

// The waiting queued receipt becomes `state` by one conditional update, so that of two
// stations only the first changes it; otherwise the refusal names the state it has.
void leaveWaiting(SessionContext ctx, const QueuedReceiptKey& key, const QString& state)
{
    // Parameters are bound by position: the new state for SET, the four key values, then the
    // waiting state that closes the WHERE clause.
    QVariantList params{state};
    params << keyParams(ctx, key) << kWaiting;
    if (ctx.db.execute(QStringLiteral("UPDATE transaccion_cxc_cola SET cxc_estado = ? WHERE ") + kKeyWhere
                           + QStringLiteral(" AND cxc_estado = ?"),
                       params)
        > 0)
        return;
    // Reached when the update changed no row. This read only chooses the refusal: no row means the
    // receipt does not exist, otherwise the message ends with the stored state, for example "A"
    // when it was already collected.
    const std::optional<Row> stored =
        ctx.db.row(QStringLiteral("SELECT cxc_estado FROM transaccion_cxc_cola WHERE ") + kKeyWhere, keyParams(ctx, key));
    if (!stored)
        throw Refusal(QStringLiteral("Recibo de cola no encontrado."));
    throw Refusal(QStringLiteral("STOP!!! Este recibo en cola ha cambiado de Status: ")
                  + stored->text(QStringLiteral("cxc_estado")).trimmed());
}

}  // namespace

// Customers are joined with LEFT JOIN so that a waiting receipt whose customer row is absent still
// shows, with blank names. Date, type and number fix the order, oldest first.
QList<QueuedReceiptListRow> ReadReceiptQueue(SessionContext ctx)
{
    QList<QueuedReceiptListRow> out;
    // The waiting state stands in the statement's text rather than as a parameter: the
    // server then plans for the few rows still waiting, and the kept statement's one plan
    // stays cheap however long the queue's history of collected and rejected rows grows
    // (with a parameter it re-planned on every refresh of a long history). It is kWaiting.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT q.cxc_fecha, q.tdo_codigo, q.cxc_codigo, q.clt_codigo, q.cxc_monto_original, "
                       "c.clt_nombres, c.clt_apellidos FROM transaccion_cxc_cola q LEFT JOIN clientes c ON "
                       "c.cia_codigo = q.cia_codigo AND c.clt_codigo = q.clt_codigo WHERE q.cia_codigo = ? AND "
                       "q.loc_codigo = ? AND q.cxc_estado = 'P' ORDER BY q.cxc_fecha, q.tdo_codigo, q.cxc_codigo"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation});
    out.reserve(rows.size());
    for (const Row& r : rows) {
        QueuedReceiptListRow row;
        row.cxc_fecha = r.date(QStringLiteral("cxc_fecha"));
        row.tdo_codigo = r.text(QStringLiteral("tdo_codigo")).trimmed();
        row.cxc_codigo = r.integer(QStringLiteral("cxc_codigo"));
        row.clt_codigo = r.text(QStringLiteral("clt_codigo")).trimmed();
        row.clt_nombres = r.text(QStringLiteral("clt_nombres")).trimmed();
        row.clt_apellidos = r.text(QStringLiteral("clt_apellidos")).trimmed();
        row.cxc_monto_original = r.money(QStringLiteral("cxc_monto_original"));
        out << row;
    }
    return out;
}

void RejectQueuedReceipt(SessionContext ctx, const QueuedReceiptKey& key)
{
    // The rejection commits a transaction of its own, so it refuses to start inside another one,
    // before the key is even looked at.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede rechazar el documento mientras otra transacción está en curso."));
    if (!key.isSet())
        throw Refusal(QStringLiteral("Recibo de cola no encontrado."));
    Transaction tx(ctx.db);
    // Throws when the receipt is no longer waiting, in which case the commit below is not reached.
    leaveWaiting(ctx, key, QStringLiteral("R"));
    tx.commit();
}

// Returns nothing for an unset key and also for a receipt without detail lines, because the detail
// is an inner join. The state is not tested here: a receipt already collected or rejected is read
// too, and CollectQueuedReceipt is what refuses it.
std::optional<Receipt> ReadQueuedReceiptForCollection(SessionContext ctx, const QueuedReceiptKey& key,
                                                      const ReceivableRuleSettings& settings)
{
    if (!key.isSet())
        return std::nullopt;
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT q.cxc_fecha, q.cxc_referencia, q.cxc_fecha_vence, q.cob_codigo, q.clt_codigo, "
                       "q.ven_codigo, q.cxc_concepto, q.caj_codigo, q.mon_codigo, q.mon_tasa, q.cxc_monto_original, "
                       "c.clt_nombres, c.clt_apellidos, d.tdo_codigo_referencia, d.cxc_codigo_referencia, "
                       "d.pag_codigo_referencia, d.dcc_fecha_vence, d.dcc_monto_pendiente, d.dcc_cargo, "
                       "d.dcc_descuento, d.dcc_monto, d.dcc_balance_actual "
                       "FROM transaccion_cxc_cola q "
                       "JOIN transaccion_cxc_cola_detalle d ON d.cia_codigo = q.cia_codigo AND d.loc_codigo = "
                       "q.loc_codigo AND d.tdo_codigo = q.tdo_codigo AND d.cxc_codigo = q.cxc_codigo "
                       "LEFT JOIN clientes c ON c.cia_codigo = q.cia_codigo AND c.clt_codigo = q.clt_codigo "
                       "WHERE q.cia_codigo = ? AND q.loc_codigo = ? AND q.tdo_codigo = ? AND q.cxc_codigo = ? "
                       "ORDER BY d.dcc_item"),
        keyParams(ctx, key));
    if (rows.isEmpty())
        return std::nullopt;
    // The header's columns repeat on every joined row, so the first one is enough for them.
    const Row& head = rows.first();
    Receipt r;
    r.tdo_codigo = key.tdo_codigo.trimmed();
    // Keeps the queue key with the receipt, so that it can still be traced to its queued row.
    r.queued = {r.tdo_codigo, key.cxc_codigo};
    r.cxc_fecha = head.date(QStringLiteral("cxc_fecha"));
    r.cxc_referencia = head.text(QStringLiteral("cxc_referencia"));
    r.cxc_fecha_vence = head.date(QStringLiteral("cxc_fecha_vence"));
    r.cob_codigo = head.text(QStringLiteral("cob_codigo")).trimmed();
    r.clt_codigo = head.text(QStringLiteral("clt_codigo")).trimmed();
    // The outer trim removes the joining space when either name is missing.
    r.clt_nombre = (head.text(QStringLiteral("clt_nombres")).trimmed() + QLatin1Char(' ')
                    + head.text(QStringLiteral("clt_apellidos")).trimmed())
                       .trimmed();
    r.ven_codigo = head.text(QStringLiteral("ven_codigo")).trimmed();
    r.cxc_concepto = head.text(QStringLiteral("cxc_concepto"));
    r.caj_codigo = head.text(QStringLiteral("caj_codigo")).trimmed();
    r.mon_codigo = head.text(QStringLiteral("mon_codigo")).trimmed();
    r.mon_tasa = head.value(QStringLiteral("mon_tasa")).toDouble();
    // The applied total is the stored header amount, while the net is added up from the lines
    // below; the two come from different columns.
    r.applied = head.money(QStringLiteral("cxc_monto_original")).roundTo2Decimals();
    for (const Row& d : rows) {
        ReceiptLine line;
        line.tdo_codigo = d.text(QStringLiteral("tdo_codigo_referencia")).trimmed();
        line.cxc_codigo = d.text(QStringLiteral("cxc_codigo_referencia")).trimmed();
        line.pag_codigo = d.text(QStringLiteral("pag_codigo_referencia")).trimmed();
        line.fecha_vence = d.date(QStringLiteral("dcc_fecha_vence"));
        line.balance = d.money(QStringLiteral("dcc_monto_pendiente")).roundTo2Decimals();
        line.lateFeeCollected = d.money(QStringLiteral("dcc_cargo")).roundTo2Decimals();
        line.capitalDiscount = d.money(QStringLiteral("dcc_descuento")).roundTo2Decimals();
        line.capital = d.money(QStringLiteral("dcc_monto")).roundTo2Decimals();
        line.balanceAfter = d.money(QStringLiteral("dcc_balance_actual")).roundTo2Decimals();
        line.authorisation = QStringLiteral("N");
        // The mark is worked out afresh from the discounts authorised now, not read from the
        // queue. A discount beyond the user's percent is marked "S" when it is also above the
        // authorised amount: 20.00 against 15.00 is, 20.00 against 20.00 is not.
        if (line.capitalDiscount > Money()) {
            const AuthorisedDiscount granted =
                GetDesctoAutorizado(ctx, r.clt_codigo, line.tdo_codigo, line.cxc_codigo, line.pag_codigo);
            if (CapitalDiscountNeedsAuthorisation(line, settings, granted.capital))
                line.authorisation = QStringLiteral("S");
        }
        // Adds the rounded amounts, so lines of 100.00 with a late fee of 5.00 and of 50.00
        // without one give a net of 155.00. Discounts are not money received and stay out.
        r.net += line.capital + line.lateFeeCollected;
        r.lines << line;
    }
    return r;
}

// Time passes between queueing and collection, and other payments may have lowered the instalments
// meanwhile, so the stored pending amounts are not relied on. The balances are looked up again and
// checked in two steps: first that each instalment has a balance, then that the takes fit within
// what is owed.
void CheckQueuedReceiptStillOwed(SessionContext ctx, const Receipt& queued)
{
    QList<InstalmentTake> takes;
    for (const ReceiptLine& line : queued.lines) {
        // A line without an instalment code names no instalment to compare with, so it takes no
        // part in either check.
        if (line.pag_codigo.trimmed().isEmpty())
            continue;
        // What a line takes from its instalment is capital plus discount: 95.00 and 5.00 take
        // 100.00. The late fee is left out because it does not lower the balance.
        takes << InstalmentTake{line.tdo_codigo, line.cxc_codigo, line.pag_codigo,
                                line.capital + line.capitalDiscount};
    }
    for (const Money& owed : InstalmentsOwedNow(ctx, takes, QString(), 0))
        CheckInstalmentHasBalance(owed);
    CheckTakesWithinOwed(ctx, takes, QString(), 0, QStringLiteral("el recibo en cola"));
}

// Opens no transaction, unlike the rejection, so the new state stands or falls with the
// transaction the caller holds. The state changes first: if the receipt is no longer waiting, the
// refusal is thrown before the user is read. The result is the user code stored in the queued
// row's usr_codigo_add.
QString CollectQueuedReceipt(SessionContext ctx, const QueuedReceiptKey& key)
{
    leaveWaiting(ctx, key, QStringLiteral("A"));
    return ctx.db.scalar(QStringLiteral("SELECT usr_codigo_add FROM transaccion_cxc_cola WHERE ") + kKeyWhere,
                         keyParams(ctx, key))
        .toString()
        .trimmed();
}

}  // namespace quorbit
