/*
 * Lists the pre-invoices still to be invoiced, after marking as applied those that an invoice
 * already refers to. A search checks the typed criteria and builds the list's statement, then runs
 * the marking, and reads the list last so that rows just marked drop out of it. The two statement
 * builders run nothing themselves: they return SQL with its bound values, which other functions
 * execute. A bad date or document type leaves as a Refusal that names the box for the cursor.
 */
#include "preinvoices/InvoiceGeneration.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "preinvoices/TypedCriteria.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

namespace {

const QString kApplied = QStringLiteral("A");
const QString kPending = QStringLiteral("P");
const QString kRejected = QStringLiteral("R");

bool filled(const QString& text) { return !text.trimmed().isEmpty(); }

// The control's name travels with the text so that one function serves both date boxes and the
// cursor still goes to the one that failed.
QDate criterionDate(const QString& typed, const QString& control)
{
    const QDate date = ParseTypedDate(typed);
    if (!date.isValid())
        throw Refusal(InvoiceGenerationMarkingFailure()).withFocus(control);
    return date;
}

PendingPreInvoice pendingOf(const Row& r)
{
    PendingPreInvoice p;
    p.tdo_codigo = r.text(QStringLiteral("tdo_codigo"));
    p.prf_codigo = r.integer(QStringLiteral("prf_codigo"));
    p.prf_fecha = r.date(QStringLiteral("prf_fecha"));
    p.prf_concepto = r.text(QStringLiteral("prf_concepto"));
    p.clt_codigo = r.text(QStringLiteral("clt_codigo"));
    p.nombre_cliente = r.text(QStringLiteral("nombre_cliente"));
    p.prf_neto = r.money(QStringLiteral("prf_neto"));
    return p;
}

}  // namespace

QString InvoiceGenerationMarkingFailure()
{
    return QStringLiteral("STOP!!! No se pueden revisar las prefacturas autorizadas.");
}

InvoiceGenerationDates CriteriaDates(const InvoiceGenerationCriteria& c)
{
    // The braces evaluate from left to right, so when both dates are wrong the refusal points at
    // the first box.
    return {criterionDate(c.fac_fechad, QStringLiteral("editfac_fechad")),
            criterionDate(c.fac_fechah, QStringLiteral("editfac_fechah"))};
}

QString CheckPreInvoiceType(SessionContext ctx, const QString& code)
{
    if (!filled(code))
        return QString();
    const LookupResult type = FindDocumentType(ctx, code.trimmed());
    // found() is tested first because the row is read only for a type that exists. The class is
    // compared without regard to case or outer blanks, so " pf " passes.
    if (!type.found() || type.row->text(QStringLiteral("tdo_tipo")).trimmed().toUpper() != QLatin1String("PF"))
        throw Refusal(QStringLiteral("Este documento debe ser tipo Prefactura."))
            .withFocus(QStringLiteral("edittdo_codigo"));
    return type.text;
}

// The values are bound in the order of the question marks: the new state, then the old one. A row
// already marked no longer has the old state, so running the statement again does not touch it.
InvoiceGenerationStatement InvoicedPreInvoiceMarking(const Session& session, const InvoiceGenerationDates& dates)
{
    // EXISTS, not a comparison with a sub-select: a pre-invoice that two invoices
    // refer to is still one pre-invoice to mark.
    return {QStringLiteral("UPDATE prefacturas SET prf_estado = ? "
                           "WHERE prf_estado = ? AND cia_codigo = ? AND loc_codigo = ? "
                           "AND prf_fecha BETWEEN ? AND ? "
                           "AND EXISTS (SELECT 1 FROM facturas f "
                           "WHERE f.cia_codigo = prefacturas.cia_codigo AND f.loc_codigo = prefacturas.loc_codigo "
                           "AND f.tdo_codigo_referencia = prefacturas.tdo_codigo "
                           "AND f.fac_codigo_referencia = prefacturas.prf_codigo)"),
            {kApplied, kPending, session.CurrentCompany, session.CurrentLocation, dates.from, dates.to}};
}

InvoiceGenerationStatement PendingPreInvoiceQuery(const Session& session, const InvoiceGenerationCriteria& c)
{
    const InvoiceGenerationDates dates = CriteriaDates(c);
    BoundConditions where;
    where.add(QStringLiteral("fac.cia_codigo = ?"), {session.CurrentCompany});
    where.add(QStringLiteral("fac.loc_codigo = ?"), {session.CurrentLocation});
    if (filled(c.tdo_codigo))
        where.add(QStringLiteral("fac.tdo_codigo = ?"), {c.tdo_codigo.trimmed()});
    // Both number limits are inclusive and independent: 100 and 200 keep both ends, and 100 alone
    // leaves the upper end open.
    if (filled(c.fac_codigod))
        where.add(QStringLiteral("fac.prf_codigo >= ?"),
                  {CriterionWholeNumber(c.fac_codigod, QStringLiteral("número desde"),
                                        QStringLiteral("editfac_codigod"))});
    if (filled(c.fac_codigoh))
        where.add(QStringLiteral("fac.prf_codigo <= ?"),
                  {CriterionWholeNumber(c.fac_codigoh, QStringLiteral("número hasta"),
                                        QStringLiteral("editfac_codigoh"))});
    where.add(QStringLiteral("fac.prf_fecha >= ?"), {dates.from});
    where.add(QStringLiteral("fac.prf_fecha <= ?"), {dates.to});
    if (filled(c.clt_codigo))
        where.add(QStringLiteral("fac.clt_codigo = ?"), {c.clt_codigo.trimmed()});
    where.add(QStringLiteral("fac.prf_estado NOT IN (?, ?)"), {kRejected, kApplied});
    // The state condition is wider than the marking's: any state other than 'R' and 'A' is listed,
    // not just 'P'. A null state is left out, because NOT IN is not true for null in SQL.
    return {QStringLiteral("SELECT fac.tdo_codigo, fac.prf_codigo, fac.prf_fecha, fac.prf_concepto, fac.clt_codigo, "
                           "fac.nombre_cliente, fac.prf_neto FROM prefacturas fac")
                + where.sql
                + QStringLiteral(" ORDER BY fac.cia_codigo, fac.loc_codigo, fac.tdo_codigo, fac.prf_codigo"),
            where.params};
}

int MarkInvoicedPreInvoices(SessionContext ctx, const InvoiceGenerationDates& dates)
{
    if (ctx.db.inTransaction())
        throw UserError(
            QStringLiteral("No se pueden revisar las prefacturas mientras otra transacción está en curso."));
    const InvoiceGenerationStatement marking = InvoicedPreInvoiceMarking(ctx.session, dates);
    try {
        // The transaction lives inside the try block, so when the statement fails it is destroyed
        // uncommitted before the handler below builds the refusal.
        Transaction tx(ctx.db);
        const int marked = ctx.db.execute(marking.sql, marking.params);
        tx.commit();
        return marked;
    } catch (const DatabaseError& e) {
        throw Refusal(InvoiceGenerationMarkingFailure(), e.text());
    }
}

QList<PendingPreInvoice> SearchPendingPreInvoices(SessionContext ctx, const InvoiceGenerationCriteria& c)
{
    // Called for its refusal alone; the description it returns is not needed here.
    CheckPreInvoiceType(ctx, c.tdo_codigo);
    // Building the statement is what checks the dates and numbers, so it has to come before the
    // marking.
    const InvoiceGenerationStatement list = PendingPreInvoiceQuery(ctx.session, c);
    // The marking takes just the dates: it covers the location's pending pre-invoices of those
    // days whatever type, number or customer was typed.
    MarkInvoicedPreInvoices(ctx, CriteriaDates(c));
    QList<PendingPreInvoice> found;
    for (const Row& r : ctx.db.rows(list.sql, list.params))
        found << pendingOf(r);
    return found;
}

}  // namespace quorbit
