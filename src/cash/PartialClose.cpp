/*
 * Closes a cashier's drawer while leaving its shift to be counted, and prepares the figures shown
 * beforehand. PreparePartialClose loads the parameters and the division, ShowLatestShift finds the
 * shift and sums its open movements, and ClosePartially checks the request, asks for confirmation
 * and writes. The session's balancing type, set during preparation, decides whether the close is
 * allowed, so preparation has to come first. All the writes are in WritePartialClose, in one
 * transaction.
 */
#include "cash/PartialClose.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/LoginRoutines.h"

namespace quorbit {

namespace {

const QString kDrawerField = QStringLiteral("editcaj_codigo");

// Inside the close's transaction: the audit rows around the drawer, the movements and
// the cashier.
void WritePartialClose(SessionContext ctx, const PartialCloseRequest& r, const QString& auditText)
{
    // The states written come from the step's table. It gives no shift state for this step, and
    // accordingly cuadre_caja_moneda is not touched here.
    const DrawerStepEffect closed = DrawerStepEffectOf(DrawerStep::PartialClose);
    const QString company = ctx.session.CurrentCompany;
    Transaction t(ctx.db);
    LogProcess(ctx, QStringLiteral("intentocerrrarcaja"), r.caj_codigo, QStringLiteral("1"), auditText, false);
    // The drawer keeps its shift code: the shift is still to be counted. The update
    // locks every drawer row it closes (at each location of the division) before the
    // movements are read: a save that has read the drawer is waited for, and one that
    // comes after finds the drawer closed (LockDrawerNow).
    const QString drawer = QStringLiteral("UPDATE caja SET caj_estado = ? WHERE cia_codigo = ? AND caj_codigo = ?");
    // With a location, only the drawer there is closed. Without one, the drawer of that code is
    // closed at each location of the division, and the company is passed twice because the
    // subquery has its own condition on it.
    if (!r.loc_codigo.isEmpty())
        ctx.db.execute(drawer + QStringLiteral(" AND loc_codigo = ?"),
                       {closed.drawerState, company, r.caj_codigo, r.loc_codigo});
    else
        ctx.db.execute(drawer + QStringLiteral(" AND loc_codigo IN (SELECT loc_codigo FROM localidades WHERE "
                                               "cia_codigo = ? AND div_codigo = ?)"),
                       {closed.drawerState, company, r.caj_codigo, company, r.div_codigo});
    const QString location = r.loc_codigo.isEmpty() ? ctx.session.CurrentLocation : r.loc_codigo;
    // A movement with no state counts as open. Without COALESCE the comparison with a null would
    // not be true in SQL, and that row would be left out of the close.
    ctx.db.execute(QStringLiteral("UPDATE cuadre_caja_detalle SET ccd_estado = ? WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND usr_codigo = ? AND caj_codigo = ? AND "
                                  "COALESCE(ccd_estado, 'A') <> ?"),
                   {closed.movementState, company, location, r.usr_codigo, r.caj_codigo, MovementVoidedState()});
    // This is the Emptied effect of the step, but it is written out here and not read from the
    // table, so a change to cashierDrawer there has to be repeated here.
    ctx.db.execute(QStringLiteral("UPDATE usuarios SET caj_codigo = '' WHERE cia_codigo = ? AND usr_codigo = ?"),
                   {company, r.usr_codigo});
    LogProcess(ctx, QStringLiteral("cajacerrada"), r.caj_codigo, QStringLiteral("1"), auditText, false);
    t.commit();
}

}  // namespace

// The division stays empty when the current location is not found; ClosePartially refuses a blank
// division, so one must then be supplied.
PartialCloseSetup PreparePartialClose(SessionContext ctx)
{
    PartialCloseSetup setup;
    setup.parameters = LoadDrawerParameters(ctx);
    if (const auto location = FindCompanyLocation(ctx, ctx.session.CurrentLocation))
        setup.division = location->text(QStringLiteral("div_codigo"));
    return setup;
}

// The total is the opening balance plus the net flow: 500 at opening, 300 in and 120 out give 680.
// With no movements at all the total stays empty instead of repeating the opening balance.
// Movements that are all in other currencies do give a total, equal to the opening balance.
PartialCloseCurrency SummarizeOpenMovements(const QString& currency, const Money& openingBalance,
                                            const QList<MovementClassTotal>& totals)
{
    PartialCloseCurrency s{currency, openingBalance, Money(), Money(), std::nullopt};
    if (totals.isEmpty())
        return s;
    DrawerFlow flow;
    // Several entries can share a class, and they add up. Amounts in another currency are skipped,
    // not converted, and codes match regardless of case and outer blanks.
    for (const MovementClassTotal& t : totals)
        if (t.mon_codigo.trimmed().compare(currency.trimmed(), Qt::CaseInsensitive) == 0)
            flow.add(t.tdo_tipo, t.amount);
    s.ingresos = flow.in;
    s.egresos = flow.out;
    s.total = s.balanceInicial + flow.net();
    return s;
}

// Reads without locking, so the figures are those of the moment. The drawer is checked first, then
// its shift row gives the cashier, and that cashier's movements are the ones summed.
PartialCloseShift ShowLatestShift(SessionContext ctx, const QString& drawer, const QString& division)
{
    const QString code = drawer.trimmed();
    if (code.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una caja.")).withFocus(kDrawerField);
    const LookupResult found = FindCashRegister(ctx, code);
    if (!found.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(kDrawerField);
    if (found.row->text(QStringLiteral("caj_estado")) != DrawerOpenState())
        throw Refusal(QStringLiteral("Esta caja no está abierta!!!")).withFocus(kDrawerField);
    const QString company = ctx.session.CurrentCompany;
    // Newest start date first, since a drawer has a row for each shift opened and the latest is
    // the one to show.
    const auto shift = ctx.db.row(QStringLiteral("SELECT * FROM cuadre_caja_moneda WHERE cia_codigo = ? AND "
                                                 "div_codigo = ? AND loc_codigo = ? AND caj_codigo = ? "
                                                 "ORDER BY cca_fecha_inicio DESC"),
                                  {company, division, ctx.session.CurrentLocation, code});
    if (!shift)
        throw Refusal(QStringLiteral("No se encontraron registros.")).withFocus(kDrawerField);

    PartialCloseShift s;
    s.description = found.text;
    s.usr_codigo = shift->text(QStringLiteral("usr_codigo"));
    s.startDate = shift->date(QStringLiteral("cca_fecha_inicio"));
    s.startTime = shift->text(QStringLiteral("cca_hora_inicio"));
    QList<MovementClassTotal> totals;
    // Grouping by document type as well as class can return the same class more than once;
    // SummarizeOpenMovements adds those rows together. The inner join leaves out a movement whose
    // document type is not registered for the company, and the state condition leaves out closed
    // and voided ones.
    const QList<Row> groups = ctx.db.rows(
        QStringLiteral("SELECT d.mon_codigo, t.tdo_tipo, SUM(d.trs_monto) AS monto FROM cuadre_caja_detalle d "
                       "JOIN tipos_documentos t ON t.cia_codigo = d.cia_codigo AND t.tdo_codigo = d.tdo_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.usr_codigo = ? AND d.caj_codigo = ? AND "
                       "d.ccd_estado = ? GROUP BY d.mon_codigo, t.tdo_codigo, t.tdo_tipo"),
        {company, ctx.session.CurrentLocation, s.usr_codigo, code, DrawerOpenState()});
    for (const Row& g : groups)
        totals << MovementClassTotal{g.text(QStringLiteral("mon_codigo")), g.text(QStringLiteral("tdo_tipo")),
                                     g.money(QStringLiteral("monto"))};
    // Only the currency of the shift row found is summarized, against that row's own opening
    // balance.
    s.summary = SummarizeOpenMovements(shift->text(QStringLiteral("mon_codigo")),
                                       shift->money(QStringLiteral("cca_balance_inicial")), totals);
    // With nothing moved, the period shown ends where it began.
    if (totals.isEmpty()) {
        s.endDate = s.startDate;
        s.endTime = s.startTime;
    }
    return s;
}

// A blank user is accepted without a check. Otherwise the user must exist, have access to the
// current location and hold no open balancing, tested in that order, so the first failure gives
// the message.
void AcceptPartialCloseUser(SessionContext ctx, const QString& user)
{
    const QString code = user.trimmed();
    if (code.isEmpty())
        return;
    const QString field = QStringLiteral("editusr_codigo");
    if (!FindUser(ctx, code).found())
        throw Refusal(QStringLiteral("Usuario no encontrado.")).withFocus(field);
    if (!UserHasLocation(ctx, ctx.session.CurrentCompany, ctx.session.CurrentLocation, code))
        throw Refusal(QStringLiteral("Este usuario no tiene acceo a la localidad actual.")).withFocus(field);
    if (ctx.db.row(QStringLiteral("SELECT usr_codigo FROM cuadre_caja WHERE usr_codigo = ? AND cca_estado = ?"),
                   {code, DrawerOpenState()}))
        throw Refusal(QStringLiteral("Este usuario ya tiene una caja abierta!!!.")).withFocus(field);
}

// Returns true once the close is committed and false when a question is declined, in which case
// nothing has been written. A broken rule or a failed write is thrown instead.
bool ClosePartially(SessionContext ctx, PartialCloseRequest& r, const QDateTime& now)
{
    // The close is one transaction of its own, and its questions come before it.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede cerrar la caja mientras otra transacción está en curso."));
    // The type is the one LoadDrawerParameters left in the session; "localidad" sends the cashier
    // to the detailed balancing.
    if (BalancesPerLocation(ctx.session.DrawerBalancingType))
        throw Refusal(QStringLiteral("STOP!!! No puede cerrar caja en esta opción. Por favor, hágalo por el cuadre "
                                     "de caja desglosado."));
    if (r.div_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una división.")).withFocus(QStringLiteral("editdiv_codigo"));
    // The location is optional. When given, it has to belong to the division, and the user is
    // warned that only its drawer will close.
    if (!r.loc_codigo.trimmed().isEmpty()) {
        const auto location = FindCompanyLocation(ctx, r.loc_codigo.trimmed());
        if (!location || location->text(QStringLiteral("div_codigo")) != r.div_codigo.trimmed())
            throw Refusal(QStringLiteral("STOP!!! Esta localidad no existe o no pertence a la división seleccionada."))
                .withFocus(QStringLiteral("editloc_codigo"));
        if (!ctx.prompt.confirm(QStringLiteral("Solo se cerrará la caja que corresponde a la localidad "
                                               "seleccionada. Desea continuar con el proceso?")))
            return false;
    }
    // A drawer without a shift row has nothing to close into a count: the close would
    // only mark it closed, for nobody, and leave its movements open.
    const QString location = r.loc_codigo.trimmed().isEmpty() ? ctx.session.CurrentLocation : r.loc_codigo.trimmed();
    if (!ctx.db.row(QStringLiteral("SELECT cca_turno FROM cuadre_caja_moneda WHERE cia_codigo = ? AND div_codigo = ? "
                                   "AND loc_codigo = ? AND caj_codigo = ?"),
                    {ctx.session.CurrentCompany, r.div_codigo.trimmed(), location, r.caj_codigo.trimmed()}))
        throw Refusal(QStringLiteral("STOP!!! La caja %1 no tiene un turno registrado. Ábrala con \"Abrir caja\" "
                                     "antes de cerrarla.")
                          .arg(r.caj_codigo.trimmed()))
            .withFocus(kDrawerField);
    // The second question appears only after a yes to the first.
    if (!ctx.prompt.confirm(QStringLiteral("¿Desea cerrar esta caja?")) ||
        !ctx.prompt.confirm(QStringLiteral("¿Está seguro(a) de cerrar esta caja?")))
        return false;
    // The request belongs to the caller, who gets the closing time back through it; a declined
    // question leaves it untouched.
    r.closedAt = now;
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // All the values go into a single arg call, so a code that itself contains "%1" is not taken
    // for a placeholder.
    const QString auditText =
        QStringLiteral("Caja: %1 | Usuario: %2 | Localidad: %3 | Division: %4 | Fecha inicio: %5 | Fecha fin: %6 | "
                       "Tipo de cuadre: Normal")
            .arg(r.caj_codigo, r.usr_codigo, r.loc_codigo, r.div_codigo, r.startDate.toString(dateFormat),
                 now.date().toString(dateFormat));
    try {
        WritePartialClose(ctx, r, auditText);
    } catch (const Refusal&) {
        // A Refusal passes on unchanged, keeping its own text and the field it points to. Only
        // other user errors get the "Proceso cancelado" prefix below.
        throw;
    } catch (const UserError& e) {
        throw Refusal(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + e.text());
    }
    return true;
}

}  // namespace quorbit
