/*
 * Looks up what the two drawer balancing windows need: their starting options and the drawer,
 * shift and cashier behind a typed code. Both drawer checks begin with the same register lookup
 * and refuse an unknown code, then part ways. The report by shift accepts a closed drawer or one
 * without open movements and returns what it found, while the report by document type refuses
 * both. Refusals carry the name of the drawer field, so that the window can put the cursor there.
 */
#include "cash/BalancingWindowChecks.h"

#include "cash/DrawerBalancing.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"
#include "session/ModuleParameters.h"
#include "session/Session.h"

namespace quorbit {

namespace {

const QString kDrawerField = QStringLiteral("editcaj_codigo");

}  // namespace

ShiftBalancingSetup PrepareShiftBalancing(SessionContext ctx)
{
    ShiftBalancingSetup setup;
    // Without a CAJ parameter record the option keeps its default, false.
    if (const auto p = OpenModuleParameters(ctx, QStringLiteral("CAJ")))
        setup.creditInvoices = p->text(QStringLiteral("par_show_ftcredito")) == QLatin1String("S");
    const auto company = ctx.db.row(QStringLiteral("SELECT cia_pago_intertienda FROM companias WHERE cia_codigo = ?"),
                                    {ctx.session.CurrentCompany});
    // A company row that is not found counts as one without inter-store payments, so the
    // location's division is still looked up below.
    setup.interStorePayments = company && company->text(QStringLiteral("cia_pago_intertienda")) == QLatin1String("S");
    if (!setup.interStorePayments)
        if (const auto location = FindCompanyLocation(ctx, ctx.session.CurrentLocation))
            setup.division = location->text(QStringLiteral("div_codigo"));
    return setup;
}

std::optional<QString> BalancingDivision(SessionContext ctx, const QString& code)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT div_descripcion FROM divisiones WHERE cia_codigo = ? AND div_codigo = ?"),
                                {ctx.session.CurrentCompany, code});
    // A missing division gives nullopt, which the caller can tell from a division whose
    // description is empty.
    if (!row)
        return std::nullopt;
    return row->text(QStringLiteral("div_descripcion"));
}

ShiftReportDrawer CheckShiftReportDrawer(SessionContext ctx, const QString& code, const QStringList& otherDrawers,
                                         const QStringList& locations, const QString& division,
                                         const QString& typedUser)
{
    const LookupResult drawer = FindCashRegister(ctx, code);
    if (!drawer.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(kDrawerField);
    ShiftReportDrawer result;
    result.description = drawer.text;
    // Only reported, not refused: the caller decides what to do about a drawer in another state.
    result.open = drawer.row->text(QStringLiteral("caj_estado")) == QLatin1String("A");
    result.shift = drawer.row->text(QStringLiteral("caj_turno"));
    // A typed user makes the search for a cashier needless; the result's user stays empty, so the
    // caller must keep the typed one.
    if (!typedUser.isEmpty())
        return result;

    // Conditions and their values are added together, which keeps the placeholders and parameters
    // in the same order. The checked drawer is appended to a copy of the other drawers, so it is
    // searched even when that list is empty.
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {ctx.session.CurrentCompany});
    // Chosen locations win over the division: with locations 01 and 02 and a division given, only
    // the two locations limit the search. With neither, the movements of the whole company are
    // searched.
    if (!locations.isEmpty())
        where.addIn(QStringLiteral("loc_codigo"), locations);
    else if (!division.isEmpty())
        where.add(QStringLiteral("loc_codigo IN (SELECT l.loc_codigo FROM localidades l "
                                 "WHERE l.cia_codigo = ? AND l.div_codigo = ?)"),
                  {ctx.session.CurrentCompany, division});
    where.addIn(QStringLiteral("caj_codigo"), QStringList(otherDrawers) << code);
    where.add(QStringLiteral("ccd_estado = ?"), {QStringLiteral("A")});
    // The order decides whose name is proposed: of open movements on the same date at 08:15 and
    // 08:20, the cashier of the 08:15 one is taken. Document type and number settle equal times.
    const auto first = ctx.db.row(QStringLiteral("SELECT usr_codigo FROM cuadre_caja_detalle") + where.sql
                                      + QStringLiteral(" ORDER BY trs_fecha, trs_hora, tdo_codigo, trs_numero"),
                                  where.params);
    if (first)
        result.user = first->text(QStringLiteral("usr_codigo"));
    return result;
}

DocumentTypeReportDrawer CheckDocumentTypeReportDrawer(SessionContext ctx, const QString& code)
{
    const LookupResult drawer = FindCashRegister(ctx, code);
    if (!drawer.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(kDrawerField);
    // Tested before the movements are searched, so a closed drawer gets this message even when it
    // has no open movements either.
    if (drawer.row->text(QStringLiteral("caj_estado")) != QLatin1String("A"))
        throw Refusal(QStringLiteral("Esta caja no está abierta!!!")).withFocus(kDrawerField);
    // Same order as in the report by shift, but limited to this one drawer and without a condition
    // on location or division.
    const auto first = ctx.db.row(
        QStringLiteral("SELECT usr_codigo FROM cuadre_caja_detalle WHERE cia_codigo = ? AND caj_codigo = ? "
                       "AND ccd_estado = ? ORDER BY trs_fecha, trs_hora, tdo_codigo, trs_numero"),
        {ctx.session.CurrentCompany, code, QStringLiteral("A")});
    if (!first)
        throw Refusal(QStringLiteral("No se encontraron registros.")).withFocus(kDrawerField);
    return {drawer.text, first->text(QStringLiteral("usr_codigo"))};
}

}  // namespace quorbit
