/*
 * Builds what a sale's promissory notes print, from the document type and the number as typed. The
 * stored note row comes first, since the sector, the payment term and the due dates are all read
 * from it; without that row the plan is refused.
 */
#include "pos/PosPromissoryNotePlan.h"

#include "output/PosPromissoryNote.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

#include <optional>

namespace quorbit {

PosPromissoryNotePlan PlanPosPromissoryNotes(SessionContext ctx, const QString& documentType,
                                             const QString& numberText)
{
    // Text that is not a whole number skips the load and ends in the same refusal as a sale
    // without a note row.
    bool whole = false;
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    std::optional<QVariantMap> note;
    if (whole)
        note = LoadPosPromissoryNote(ctx, documentType.trimmed(), number);
    if (!note)
        throw Refusal(QStringLiteral("Por favor verifíque haber hecho el desglose de pagos correctamente y haber "
                                     "salvado el documento.!"));

    PosPromissoryNotePlan plan;
    plan.note = *note;
    const Row row(*note);
    const QString sector = row.text(QStringLiteral("sec_codigo")).trimmed();
    if (!sector.isEmpty()) {
        const std::optional<Row> found = ctx.db.row(
            QStringLiteral("SELECT sec_descripcion FROM sectores WHERE cia_codigo = ? AND pro_codigo = ? AND "
                           "sec_codigo = ?"),
            {ctx.session.CurrentCompany, row.text(QStringLiteral("pro_codigo")), row.text(QStringLiteral("sec_codigo"))});
        if (found)
            plan.sectorDescription = found->text(QStringLiteral("sec_descripcion"));
    }

    const LookupResult term = FindPaymentTerm(ctx, row.text(QStringLiteral("cpa_codigo")).trimmed(), false);
    const qint64 termDays = term.value(QStringLiteral("cpa_dias")).toLongLong();
    QDate due = row.date(QStringLiteral("fac_fecha_vence"));
    const qint64 count = row.integer(QStringLiteral("fac_cuotas"));
    // With fac_cuotas 3 and cpa_dias 30, the dates are the first due date, then 30 and 60 days
    // after it. A count of 0 gives no dates.
    for (qint64 n = 0; n < count; ++n) {
        plan.dueDates << due;
        due = due.addDays(termDays);
    }
    return plan;
}

}  // namespace quorbit
