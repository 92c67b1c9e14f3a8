/*
 * Holds the rules of a drawer's shift: what each step requires and writes, how a shift code is
 * built, and how a drawer is read under a lock. DrawerShiftOpenNow builds on LockDrawerNow and
 * turns its answer into a shift code or a refusal. LoadDrawerParameters leaves the balancing type
 * in the session, where later steps find it.
 */
#include "cash/DrawerShift.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/ModuleParameters.h"

namespace quorbit {

DrawerStepEffect DrawerStepEffectOf(DrawerStep step)
{
    const QString open = DrawerOpenState();
    const QString closed = DrawerClosedState();
    // The braces fill DrawerStepEffect in the order its fields are declared. Four of them are
    // strings, so reordering the fields would compile and still change what every step writes.
    switch (step) {
    case DrawerStep::Open:
        return {closed, open, open, QString(), CashierDrawer::Given};
    case DrawerStep::DocumentSaved:
        return {open, QString(), QString(), open, CashierDrawer::Kept};
    case DrawerStep::CountSaved:
        return {};
    case DrawerStep::PartialClose:
        // The drawer keeps its shift code, and the shift rows stay open to be counted.
        return {QString(), closed, QString(), closed, CashierDrawer::Emptied};
    case DrawerStep::ShiftClose:
        // The drawer itself closes only when the closed shift is its current one.
        return {QString(), closed, closed, closed, CashierDrawer::Kept};
    }
    return {};
}

QString DrawerShiftCode(int digit, const QDate& openingDate, bool dayInShiftCode)
{
    QString code = QString::number(digit);
    // The day is padded to two digits: digit 3 gives "305" on the 5th and "321" on the 21st.
    if (dayInShiftCode)
        code += QStringLiteral("%1").arg(openingDate.day(), 2, 10, QLatin1Char('0'));
    return code;
}

int ShiftDigit(const QString& typed)
{
    const QString text = typed.trimmed();
    // The length is tested first because an empty text has no character to read. The plain range 1
    // to 9 also keeps out digits of other scripts, which digitValue would accept.
    if (text.size() != 1 || text.at(0) < QLatin1Char('1') || text.at(0) > QLatin1Char('9'))
        throw Refusal(QStringLiteral("STOP!!! Este turno no es válido. Debe estar entre 1 y 9"))
            .withFocus(QStringLiteral("editcaj_turno"));
    return text.at(0).digitValue();
}

bool BalancesPerLocation(const QString& balancingType)
{
    return balancingType.trimmed().toLower() == QLatin1String("localidad");
}

DrawerParameters LoadDrawerParameters(SessionContext ctx)
{
    DrawerParameters p;
    if (const auto row = OpenModuleParameters(ctx, QStringLiteral("CAJ"))) {
        p.dayInShiftCode = row->text(QStringLiteral("par_dia_turno")) == QLatin1String("S");
        p.balancingType = row->text(QStringLiteral("par_tipo_cuadre"));
    }
    // Written even when there are no parameters, so that a type loaded earlier does not stay in
    // the session.
    ctx.session.DrawerBalancingType = p.balancingType;
    return p;
}

std::optional<DrawerNow> LockDrawerNow(Database& db, const QString& company, const QString& location,
                                       const QString& drawer)
{
    // Touching the row locks it; the same statement gives it back as it stands.
    const std::optional<Row> row = db.row(
        db.dialect().updateReturning(QStringLiteral("caja"), QStringLiteral("caj_estado = caj_estado"),
                                     QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND caj_codigo = ?"),
                                     {QStringLiteral("caj_estado"), QStringLiteral("caj_turno")}),
        {company, location, drawer.trimmed()});
    // No row came back, so no drawer matched and there is no drawer row to hold.
    if (!row)
        return std::nullopt;
    return DrawerNow{row->text(QStringLiteral("caj_estado")).trimmed() == DrawerOpenState(),
                     row->text(QStringLiteral("caj_turno")).trimmed()};
}

QString DrawerShiftOpenNow(Database& db, const QString& company, const QString& location, const QString& drawer)
{
    const QString code = drawer.trimmed();
    const std::optional<DrawerNow> now = LockDrawerNow(db, company, location, code);
    const QString named = QStringLiteral(" (caja %1)").arg(code);
    if (!now)
        throw Refusal(QStringLiteral("Caja no encontrada.") + named).withFocus(QStringLiteral("editcaj_codigo"));
    if (!now->open)
        throw Refusal(QStringLiteral("Esta caja no está abierta!!!") + named)
            .withFocus(QStringLiteral("editcaj_codigo"));
    return now->shift;
}

// The lock lasts as long as the transaction on ctx.db, so the caller needs one open there.
QString DrawerShiftOpenNow(SessionContext ctx, const QString& drawer)
{
    return DrawerShiftOpenNow(ctx.db, ctx.session.CurrentCompany, ctx.session.CurrentLocation, drawer);
}

}  // namespace quorbit
