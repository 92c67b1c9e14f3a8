/*
 * Lists the reprint requests of one location and records the decision on one of them, all through
 * a single table. Both lists build on the same SELECT, which also returns the key and flag columns
 * that the window doesn't show. A row from either list can therefore be tested with
 * IsPendingReprintRequest and turned into a key with ReprintRequestKeyOf. DecideReprintRequest
 * takes that key, reads the flags afresh, asks its questions and writes with an UPDATE that tests
 * the flags once more. SQL text and parameter lists are built side by side, so the order of the
 * placeholders must match the order of the values.
 */
#include "cash/ReprintDecisions.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QTime>

namespace quorbit {

namespace {

// The value both flags hold while a request waits. It is bound in the pending list and the UPDATE,
// and compared with in IsPendingReprintRequest, so the three agree on what pending means.
const QString kPending = QStringLiteral("N");

// The shown columns, then what deciding a row needs.
const QString kSelect = QStringLiteral(
    "SELECT tdo_codigo, numero_transaccion, fecha_transaccion, cliente, monto_transaccion, solicitado_por, "
    "fecha_solicitud, autorizada_por, fecha_autorizacion, hora_autorizacion, causa_reimpresion, cia_codigo, "
    "loc_codigo, indicador_autorizada, indicador_impresa FROM autorizacion_reimpresion WHERE cia_codigo = ? AND "
    "loc_codigo = ?");
// Starts with a space because it is appended straight after the last condition.
const QString kOrder =
    QStringLiteral(" ORDER BY fecha_solicitud, fecha_transaccion, tdo_codigo, numero_transaccion, solicitado_por");

// The five placeholders take their values from KeyValues, in that order; a change to one needs the
// same change in the other.
const QString kKeyCondition = QStringLiteral(
    "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND numero_transaccion = ? AND solicitado_por = ?");

// The selection both lists share: company, location, and the type and number when given.
QString FilteredSelect(const ReprintRequestFilter& filter, const Session& session, QVariantList& params)
{
    // The base SELECT already ends in a WHERE with two conditions, so each further filter is
    // simply appended with AND and its value pushed at the same moment.
    QString sql = kSelect;
    params << session.CurrentCompany << filter.location;
    if (!filter.documentType.isEmpty()) {
        sql += QStringLiteral(" AND tdo_codigo = ?");
        params << filter.documentType;
    }
    // Tests whether a number was given, not whether it is nonzero, so 0 would be searched for like
    // any other number.
    if (filter.number) {
        sql += QStringLiteral(" AND numero_transaccion = ?");
        params << *filter.number;
    }
    return sql;
}

SearchResult ListOf(SessionContext ctx, const QString& sql, const QVariantList& params)
{
    return SearchResult{ReprintRequestListColumns(), ctx.db.rows(sql, params)};
}

// Values for kKeyCondition, in the order of its placeholders.
QVariantList KeyValues(const ReprintRequestKey& key)
{
    return {key.cia_codigo, key.loc_codigo, key.tdo_codigo, key.numero_transaccion, key.solicitado_por};
}

// Builds the refusal without throwing it. DecideReprintRequest throws it from two places: when the
// first read finds nothing pending, and when the UPDATE matches no row.
Refusal NotPending()
{
    return Refusal(QStringLiteral("Esta solicitud de ReImpresión ya no está pendiente: fue autorizada, cancelada o "
                                  "utilizada. No se puede decidir otra vez."));
}

}  // namespace

// These are the first eleven of the fifteen columns kSelect reads. The other four, company,
// location and the two flags, stay in the rows without being shown.
QStringList ReprintRequestListColumns()
{
    return {QStringLiteral("tdo_codigo"),         QStringLiteral("numero_transaccion"),
            QStringLiteral("fecha_transaccion"),  QStringLiteral("cliente"),
            QStringLiteral("monto_transaccion"),  QStringLiteral("solicitado_por"),
            QStringLiteral("fecha_solicitud"),    QStringLiteral("autorizada_por"),
            QStringLiteral("fecha_autorizacion"), QStringLiteral("hora_autorizacion"),
            QStringLiteral("causa_reimpresion")};
}

SearchResult PendingReprintRequests(SessionContext ctx, const ReprintRequestFilter& filter)
{
    // Trimming serves only this test, so a location of blanks is refused too; the query receives
    // the filter's text as it was given.
    if (filter.location.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una localidad.")).withFocus(QStringLiteral("editloc_codigo"));
    QVariantList params;
    // FilteredSelect fills params while it builds the text, so the two flag values can only be
    // added afterwards, behind its own.
    const QString sql = FilteredSelect(filter, ctx.session, params) +
                        QStringLiteral(" AND indicador_impresa = ? AND indicador_autorizada = ?") + kOrder;
    params << kPending << kPending;
    return ListOf(ctx, sql, params);
}

SearchResult ReprintRequestHistory(SessionContext ctx, const ReprintRequestFilter& filter, const QDate& from,
                                   const QDate& to)
{
    QVariantList params;
    // BETWEEN includes both end dates, and a range whose start is later than its end matches
    // nothing.
    const QString sql =
        FilteredSelect(filter, ctx.session, params) + QStringLiteral(" AND fecha_solicitud BETWEEN ? AND ?") + kOrder;
    params << from << to;
    return ListOf(ctx, sql, params);
}

ReprintRequestKey ReprintRequestKeyOf(const Row& row)
{
    // Needs the company and location columns, which are in the rows of both lists but not among
    // the shown columns.
    return {row.text(QStringLiteral("cia_codigo")), row.text(QStringLiteral("loc_codigo")),
            row.text(QStringLiteral("tdo_codigo")), row.integer(QStringLiteral("numero_transaccion")),
            row.text(QStringLiteral("solicitado_por"))};
}

bool IsPendingReprintRequest(const Row& row)
{
    // Trimmed so that a flag padded with blanks still compares equal to 'N'.
    return row.text(QStringLiteral("indicador_autorizada")).trimmed() == kPending &&
           row.text(QStringLiteral("indicador_impresa")).trimmed() == kPending;
}

bool DecideReprintRequest(SessionContext ctx, const ReprintRequestKey& key, ReprintRequestDecision decision,
                          const QDateTime& now)
{
    // The decision is a transaction of its own, and its questions come before it.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede decidir la solicitud de ReImpresión mientras otra transacción "
                                       "está en curso."));
    // Read before asking, so that nobody confirms twice for a request that is already settled. A
    // key that matches no row gets the same refusal as a decided request.
    const auto current = ctx.db.row(QStringLiteral("SELECT indicador_autorizada, indicador_impresa FROM "
                                                   "autorizacion_reimpresion WHERE ") +
                                        kKeyCondition,
                                    KeyValues(key));
    if (!current || !IsPendingReprintRequest(*current))
        throw NotPending();

    const bool authorise = decision == ReprintRequestDecision::Authorise;
    const QString first = authorise ? QStringLiteral("Desea autorizar esta solicitud de ReImpresión?")
                                    : QStringLiteral("Desea cancelar esta solicitud de ReImpresión?");
    const QString second = authorise ? QStringLiteral("Está seguro(a) de autorizar esta solicitud de ReImpresión?")
                                     : QStringLiteral("Está seguro(a) de cancelar esta solicitud de ReImpresión?");
    // A No to the first question skips the second, and nothing has been written yet.
    if (!ctx.prompt.confirm(first) || !ctx.prompt.confirm(second))
        return false;

    // Rebuilt below from hour, minute and second to drop the milliseconds: 14:05:09.730 is stored
    // as 14:05:09.
    const QTime time = now.time();
    // Values for the SET clause, in its order. Authorising writes 'S' and 'N', leaving the printed
    // flag as it was; refusing writes 'X' to both.
    QVariantList params{authorise ? QStringLiteral("S") : QStringLiteral("X"),
                        authorise ? kPending : QStringLiteral("X"),
                        ctx.session.CurrentUser,
                        now.date(),
                        QTime(time.hour(), time.minute(), time.second())};
    // The WHERE part follows: five key values and the two expected flags, making twelve parameters
    // with the five of the SET clause.
    params << KeyValues(key) << kPending << kPending;
    // Opened only after the questions, so no transaction waits while the user makes up their mind.
    Transaction tx(ctx.db);
    // Another supervisor may have decided the request since it was read: only a
    // request still pending changes.
    const int changed = ctx.db.execute(
        QStringLiteral("UPDATE autorizacion_reimpresion SET indicador_autorizada = ?, indicador_impresa = ?, "
                       "autorizada_por = ?, fecha_autorizacion = ?, hora_autorizacion = ? WHERE ") +
            kKeyCondition + QStringLiteral(" AND indicador_autorizada = ? AND indicador_impresa = ?"),
        params);
    if (changed == 0)
        throw NotPending();
    // The key may match several pending rows. Throwing here leaves before the commit, so a
    // decision is committed only when exactly one row changed.
    if (changed > 1)
        throw UserError(QStringLiteral("Hay más de una solicitud de ReImpresión con los mismos datos; no se modificó "
                                       "ninguna."));
    tx.commit();
    return true;
}

}  // namespace quorbit
