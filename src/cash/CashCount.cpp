/*
 * Saves the cash counted for a drawer shift and closes that shift. The criteria typed in the
 * window become SQL filters with bound values, used first to look up the shift row and the count
 * row and then to choose the rows written. Saving runs its checks and questions, adds up the count
 * and writes both rows in one transaction; closing is a separate step that marks the drawer, the
 * movements and the shift rows. Both refuse to start inside another transaction and lock the
 * drawer before they touch shift data. A closed shift takes no more counts, so the count must be
 * saved before the close.
 */
#include "cash/CashCount.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

// Serves both to parse typed dates and to write the server's date into the criteria, so a date
// filled in by SaveCashCount reads back through TypedDate.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kCancelled = QStringLiteral("Proceso cancelado debido al siguiente mensaje: ");

// A date field's text as a date; "Fecha no válida." with the focus on the field when
// it holds something else.
QDate TypedDate(const QString& text, const QString& field)
{
    // fromString gives an invalid date for blank text and for days that do not exist, such as 31
    // February, so one test covers them all.
    const QDate date = QDate::fromString(text.trimmed(), kDateFormat);
    if (!date.isValid())
        throw Refusal(QStringLiteral("Fecha no válida.")).withFocus(field);
    return date;
}

// The filters that the shift row, the count row and the open shift share.
struct Filter {
    // Must already hold a WHERE with at least one condition before the first add, because each
    // addition starts with AND.
    QString sql;
    // One value for each question mark in sql, in the same order. The marks are matched by
    // position, so text and values have to grow together.
    QVariantList params;

    void add(const QString& condition, const QVariant& value)
    {
        sql += QStringLiteral(" AND ") + condition;
        params << value;
    }
    // Takes a condition that brings its own leading AND, unlike the overload above. An empty one
    // adds neither text nor values.
    void add(const SqlCondition& condition)
    {
        sql += condition.sql;
        params << condition.params;
    }
};

// Questions asked when no user is typed; false when either is answered No.
bool ConfirmWithoutUser(Prompt& prompt)
{
    // The second question is asked only after a Yes to the first, as && stops at the first No.
    return prompt.confirm(QStringLiteral("NO HA DIGITADO NINGÚN USUARIO, desea continuar de todos modos?")) &&
           prompt.confirm(QStringLiteral("Está seguro(a) de continuar SIN DIGITAR NINGÚN USUARIO?"));
}

// A failure inside a drawer transaction, shown after the rollback in the window's words.
[[noreturn]] void Cancelled(const UserError& e)
{
    throw Refusal(kCancelled + e.text());
}

// The shift row of the criteria for the save: company, division, location list,
// drawer, shift code, currency and opening date.
Filter ShiftRowFilter(SessionContext ctx, const CashCountCriteria& c, const QDate& from)
{
    Filter f;
    f.sql = QStringLiteral(" WHERE cia_codigo = ?");
    f.params << ctx.session.CurrentCompany;
    if (!c.div_codigo.isEmpty())
        f.add(QStringLiteral("div_codigo = ?"), c.div_codigo);
    // The false argument means an empty location list adds no condition here, even with a division
    // given. The filter can then match shift rows at several locations, which WriteCashCount
    // detects from the number of rows updated.
    f.add(LocationCondition(QStringLiteral("loc_codigo"), c.locations(), ctx.session.CurrentCompany, QString(), false));
    f.add(QStringLiteral("caj_codigo = ?"), c.caj_codigo);
    f.add(QStringLiteral("cca_turno = ?"), c.turno);
    f.add(QStringLiteral("mon_codigo = ?"), c.mon_codigo);
    f.add(QStringLiteral("cca_fecha_inicio = ?"), from);
    return f;
}

// The count rows of the criteria for the count's user.
Filter CountRowFilter(SessionContext ctx, const CashCountCriteria& c, const QDate& from)
{
    Filter f;
    f.sql = QStringLiteral(" WHERE cia_codigo = ? AND usr_codigo = ?");
    // The user is part of the count row's key, and a blank one becomes the logged-in user.
    // Reading, deleting and inserting all go through countUser, so they agree on whose count it
    // is.
    f.params << ctx.session.CurrentCompany << c.countUser(ctx.session);
    if (!c.div_codigo.isEmpty())
        f.add(QStringLiteral("div_codigo = ?"), c.div_codigo);
    f.add(LocationCondition(QStringLiteral("loc_codigo"), c.locations(), ctx.session.CurrentCompany, QString(), false));
    f.add(QStringLiteral("caj_codigo = ?"), c.caj_codigo);
    // The count table calls the shift code and opening date turno and fecha, where the shift row
    // has cca_turno and cca_fecha_inicio.
    f.add(QStringLiteral("turno = ?"), c.turno);
    f.add(QStringLiteral("fecha = ?"), from);
    f.add(QStringLiteral("mon_codigo = ?"), c.mon_codigo);
    return f;
}

// The rows of the counted drawer (at the locations of the condition) locked before the
// shift's movements are read or closed: a save that has read the drawer is waited for,
// and one that comes after sees the drawer as the close leaves it (LockDrawerNow).
void LockCountedDrawers(SessionContext ctx, const CashCountCriteria& c, const SqlCondition& where)
{
    // Setting caj_estado to itself changes no data; the statement is there for the row lock it
    // takes, which lasts until the transaction ends. The two values here must come before those of
    // the location condition, as in the SQL.
    QVariantList params{ctx.session.CurrentCompany, c.caj_codigo};
    ctx.db.execute(QStringLiteral("UPDATE caja SET caj_estado = caj_estado WHERE cia_codigo = ? AND caj_codigo = ?") +
                       where.sql,
                   params << where.params);
}

// Inside the save's transaction: the count row replaced, the one shift row written.
void WriteCashCount(SessionContext ctx, const CashCountCriteria& c, const CashCountAmounts& a, const QDate& from,
                    const QDate& to)
{
    Transaction t(ctx.db);
    // With no location typed, the lock covers the drawers with this code at the division's
    // locations, or throughout the company when the division is empty too.
    LockCountedDrawers(ctx, c,
                       LocationCondition(QStringLiteral("loc_codigo"), c.locations(), ctx.session.CurrentCompany,
                                         c.div_codigo, true));
    const Filter count = CountRowFilter(ctx, c, from);
    // Deleting before the insert lets a count be saved again and again and still leave a single
    // row for the same criteria.
    ctx.db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle_efectivo") + count.sql, count.params);

    // Only an open row takes the count, and only one: criteria that name no open
    // shift, or several, are refused.
    const Filter shift = ShiftRowFilter(ctx, c, from);
    // The values follow the order of the marks: nine for SET, then those of the shift filter, then
    // the closed state for the last condition. A new column in SET needs its value at the same
    // place in this list.
    QVariantList params{to,
                        a.efectivo.toVariant(),
                        a.tarjeta.toVariant(),
                        a.cheque.toVariant(),
                        a.transferencia.toVariant(),
                        a.otros.toVariant(),
                        a.total.toVariant(),
                        a.totalUs.toVariant(),
                        a.totalEu.toVariant()};
    params << shift.params << DrawerClosedState();
    // COALESCE makes a row with no state count as open. Without it the comparison with NULL would
    // not be true and such a row would be passed over.
    const int updated = ctx.db.execute(
        QStringLiteral("UPDATE cuadre_caja_moneda SET cca_fecha_fin = ?, efectivo = ?, tarjeta = ?, cheque = ?, "
                       "transferencia = ?, otros = ?, total = ?, total_us = ?, total_eu = ?") +
            shift.sql + QStringLiteral(" AND COALESCE(cca_estado, 'A') <> ?"),
        params);
    // A shift closed by someone else after SaveCashCount checked it also ends here, since the
    // update skips closed rows.
    if (updated == 0)
        throw Refusal(QStringLiteral("STOP!!! No hay un turno abierto con los datos digitados."));
    // All the matching rows have been changed by this point. Throwing before the commit is what
    // undoes them, and brings back the count row deleted above.
    if (updated > 1)
        throw Refusal(QStringLiteral("STOP!!! Los datos digitados corresponden a más de un turno abierto. "
                                     "Especifique la localidad o la división."));

    const QStringList locations = c.locations();
    // The row is filed under the first listed location, or with a null location when none was
    // typed. The same criteria find it again, because CountRowFilter accepts any listed location
    // and sets no location condition for an empty list.
    Row row{{"cia_codigo", ctx.session.CurrentCompany},
            {"div_codigo", c.div_codigo},
            {"loc_codigo", locations.isEmpty() ? QVariant() : QVariant(locations.first())},
            {"usr_codigo", c.countUser(ctx.session)},
            {"caj_codigo", c.caj_codigo},
            {"turno", c.turno},
            {"fecha", from},
            {"mon_codigo", c.mon_codigo}};
    const QList<int>& denominations = CashDenominations();
    // The index ties each denomination to its quantity and row total: at i = 2 the denomination is
    // 500, so the values go to cantidad_500 and total_500.
    for (int i = 0; i < denominations.size(); ++i) {
        const QString suffix = QString::number(denominations.at(i));
        row.insert(QStringLiteral("cantidad_") + suffix, a.quantities.value(i));
        row.insert(QStringLiteral("total_") + suffix, a.rowTotals.value(i).toVariant());
    }
    ctx.db.insert(BaseTable(QStringLiteral("cuadre_caja_detalle_efectivo")), row);
    t.commit();
}

// Inside the close's transaction: the audit rows around the drawer, the movements and
// the shift rows.
void WriteShiftClose(SessionContext ctx, const CashCountCriteria& c, const QDate& from, const QString& auditText)
{
    // The drawer, movement and shift states written below all come from this one step, so the
    // three tables are closed consistently.
    const DrawerStepEffect closed = DrawerStepEffectOf(DrawerStep::ShiftClose);
    const QString company = ctx.session.CurrentCompany;
    // One condition serves the lock and the three updates, so they cover the same locations. It
    // works unchanged because each of those tables has a loc_codigo column.
    const SqlCondition where =
        LocationCondition(QStringLiteral("loc_codigo"), c.locations(), company, c.div_codigo, true);
    Transaction t(ctx.db);
    LogProcess(ctx, QStringLiteral("intentocerrrarcaja"), c.caj_codigo, c.turno, auditText, false);
    LockCountedDrawers(ctx, c, where);
    // Closing an older shift must not close a drawer that has moved on: with the drawer on shift
    // 13, closing shift 12 updates the movements and shift rows but leaves the drawer alone. Both
    // codes are trimmed so that padding does not make them differ.
    if (c.turno.trimmed() == c.currentShift.trimmed()) {
        // The new state comes first because its mark is in SET, ahead of the WHERE values.
        QVariantList params{closed.drawerState, company, c.caj_codigo};
        ctx.db.execute(QStringLiteral("UPDATE caja SET caj_estado = ?, caj_turno = '' WHERE cia_codigo = ? AND "
                                      "caj_codigo = ?") +
                           where.sql,
                       params << where.params);
    }
    {
        // Every movement of the shift closes with it, whatever its date: a document
        // dated before the opening, or an opening typed a day ahead, leaves none open in
        // a counted shift.
        QVariantList params{closed.movementState, company, c.caj_codigo, c.turno, c.mon_codigo};
        // The voided state goes last, to match the final mark of the statement. Voided movements
        // keep their state, while those with a null state are treated as open and closed.
        params << where.params << MovementVoidedState();
        ctx.db.execute(QStringLiteral("UPDATE cuadre_caja_detalle SET ccd_estado = ? WHERE cia_codigo = ? AND "
                                      "caj_codigo = ? AND ccd_turno = ? AND mon_codigo = ?") +
                           where.sql + QStringLiteral(" AND COALESCE(ccd_estado, 'A') <> ?"),
                       params);
    }
    {
        // This update is narrower than the one for movements: it also asks for the user and the
        // opening date, so the same shift code opened on another day or by another user is not
        // touched.
        QString sql = QStringLiteral("UPDATE cuadre_caja_moneda SET cca_estado = ? WHERE cia_codigo = ?");
        QVariantList params{closed.shiftState, company};
        // The division is compared with the shift row's own column here, besides any location
        // condition taken from the division. Its value is added now because its mark comes before
        // the location marks.
        if (!c.div_codigo.isEmpty()) {
            sql += QStringLiteral(" AND div_codigo = ?");
            params << c.div_codigo;
        }
        sql += where.sql + QStringLiteral(" AND usr_codigo = ? AND caj_codigo = ? AND cca_turno = ? AND "
                                          "mon_codigo = ? AND cca_fecha_inicio = ?");
        params << where.params << c.countUser(ctx.session) << c.caj_codigo << c.turno << c.mon_codigo << from;
        ctx.db.execute(sql, params);
    }
    LogProcess(ctx, QStringLiteral("cajacerrada"), c.caj_codigo, c.turno, auditText, false);
    t.commit();
}

}  // namespace

const QList<int>& CashDenominations()
{
    // Changing this list affects more than the sums. Typed quantities are matched to it by
    // position, and the save builds column names from its values, so a new denomination needs its
    // two columns in the count table.
    static const QList<int> denominations{2000, 1000, 500, 200, 100, 50, 25, 20, 10, 5, 1};
    return denominations;
}

QStringList CashCountCriteria::locations() const
{
    QStringList lines;
    // Splitting on the line feed and trimming also removes the carriage return of Windows line
    // ends. A list with 01, an empty line and 02 gives two codes, in the order typed, and repeated
    // codes are kept.
    for (const QString& line : locationText.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

QString CashCountCriteria::countUser(const Session& session) const
{
    // A user field holding only spaces counts as blank, and a typed code is trimmed, so both the
    // filters and the saved row use the bare code.
    return usr_codigo.trimmed().isEmpty() ? session.CurrentUser : usr_codigo.trimmed();
}

SqlCondition LocationCondition(const QString& column, const QStringList& locations, const QString& company,
                               const QString& division, bool divisionLocations)
{
    SqlCondition c;
    // A typed list wins over the division: when there are locations, the division is not used at
    // all.
    if (!locations.isEmpty()) {
        QStringList marks;
        for (const QString& location : locations) {
            marks << QStringLiteral("?");
            c.params << location;
        }
        // Two locations give " AND loc_codigo IN (?, ?)" with two values. The column name goes
        // into the text as it is, so callers pass a fixed name, while the codes are always bound.
        c.sql = QStringLiteral(" AND %1 IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
    } else if (divisionLocations && !division.isEmpty()) {
        // The division is resolved through localidades, so this also works on tables that are
        // filtered only by location.
        c.sql = QStringLiteral(" AND %1 IN (SELECT loc_codigo FROM localidades WHERE cia_codigo = ? AND "
                               "div_codigo = ?)")
                    .arg(column);
        c.params << company << division;
    }
    return c;
}

CashCountSetup PrepareCashCount(SessionContext ctx)
{
    CashCountSetup setup;
    const auto company = ctx.db.row(QStringLiteral("SELECT cia_pago_intertienda FROM companias WHERE cia_codigo = ?"),
                                    {ctx.session.CurrentCompany});
    // A company row that is not found leaves this false, which makes the division compulsory when
    // the count is saved.
    setup.interStorePayments = company && company->text(QStringLiteral("cia_pago_intertienda")) == QLatin1String("S");
    setup.parameters = LoadDrawerParameters(ctx);
    if (!ctx.session.CurrentUser.isEmpty()) {
        const auto user = ctx.db.row(QStringLiteral("SELECT caj_codigo, usr_cerrar_caja FROM usuarios WHERE "
                                                    "usr_codigo = ?"),
                                     {ctx.session.CurrentUser});
        // With nobody logged in or no matching user row, the drawer stays empty and mayClose stays
        // false, so CloseCashShift refuses.
        if (user) {
            setup.userDrawer = user->text(QStringLiteral("caj_codigo"));
            setup.mayClose = user->text(QStringLiteral("usr_cerrar_caja")).trimmed().toLower() == QLatin1String("s");
        }
    }
    if (const auto location = FindCompanyLocation(ctx, ctx.session.CurrentLocation))
        setup.locationDivision = location->text(QStringLiteral("div_codigo"));
    // For a company with inter-store payments the proposed division stays empty, and SaveCashCount
    // accepts it that way. locationDivision is filled in either case.
    if (!setup.interStorePayments)
        setup.division = setup.locationDivision;
    if (BalancesPerLocation(setup.parameters.balancingType))
        setup.locations << ctx.session.CurrentLocation;
    return setup;
}

CountDrawer AcceptCountDrawer(SessionContext ctx, const QString& code)
{
    const LookupResult drawer = FindCashRegister(ctx, code.trimmed());
    if (!drawer.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(QStringLiteral("editcaj_codigo"));
    // The shift code is handed on as stored, without trimming; WriteShiftClose trims both sides
    // when it compares it with the shift being closed.
    return {drawer.text, drawer.row->text(QStringLiteral("caj_turno")),
            drawer.row->text(QStringLiteral("caj_estado")) == DrawerOpenState()};
}

std::optional<Row> ShowInfoCaja(SessionContext ctx, const CashCountCriteria& c)
{
    Filter f;
    f.sql = QStringLiteral(" WHERE cia_codigo = ?");
    f.params << ctx.session.CurrentCompany;
    if (!c.div_codigo.isEmpty())
        f.add(QStringLiteral("div_codigo = ?"), c.div_codigo);
    f.add(LocationCondition(QStringLiteral("loc_codigo"), c.locations(), ctx.session.CurrentCompany, QString(), false));
    f.add(QStringLiteral("caj_codigo = ?"), c.caj_codigo);
    // Without a shift code the search takes in every open shift of the drawer in this currency,
    // and the descending date order below decides which one is returned.
    if (!c.turno.trimmed().isEmpty())
        f.add(QStringLiteral("cca_turno = ?"), c.turno.trimmed());
    f.add(QStringLiteral("mon_codigo = ?"), c.mon_codigo);
    f.add(QStringLiteral("cca_estado = ?"), DrawerOpenState());
    return ctx.db.row(QStringLiteral("SELECT * FROM cuadre_caja_moneda") + f.sql +
                          QStringLiteral(" ORDER BY cca_fecha_inicio DESC"),
                      f.params);
}

bool turnocerrado(SessionContext ctx, CashCountCriteria& c)
{
    // Writes the company's currency into the caller's criteria, which is why they are not const
    // here. Later calls with the same criteria then use that currency.
    if (c.mon_codigo.isEmpty())
        c.mon_codigo = ctx.session.CompanyCurrency;
    const QDate from = QDate::fromString(c.fechaDesde.trimmed(), kDateFormat);
    Filter f;
    f.sql = QStringLiteral(" WHERE cia_codigo = ?");
    f.params << ctx.session.CurrentCompany;
    if (!c.div_codigo.isEmpty())
        f.add(QStringLiteral("div_codigo = ?"), c.div_codigo);
    const QStringList locations = c.locations();
    // Only the first location is compared; SaveCashCount follows this with openQryDatos, which
    // looks at the whole list.
    if (!locations.isEmpty())
        f.add(QStringLiteral("loc_codigo = ?"), locations.first());
    f.add(QStringLiteral("caj_codigo = ?"), c.caj_codigo);
    f.add(QStringLiteral("cca_turno = ?"), c.turno);
    f.add(QStringLiteral("cca_fecha_inicio = ?"), from);
    f.add(QStringLiteral("mon_codigo = ?"), c.mon_codigo);
    const auto row = ctx.db.row(QStringLiteral("SELECT cca_estado FROM cuadre_caja_moneda") + f.sql, f.params);
    // False means either that the shift is not closed or that no row matches, so it does not prove
    // that the shift exists.
    return row && row->text(QStringLiteral("cca_estado")) == DrawerClosedState();
}

// The names come through left joins, so a shift whose company, user or location has no row of its
// own is still returned, with null names.
std::optional<Row> openQryDatos(SessionContext ctx, const CashCountCriteria& c)
{
    const QString company = ctx.session.CurrentCompany;
    Filter f;
    // The columns need the m. prefix because the joined tables share names such as cia_codigo and
    // usr_codigo.
    f.sql = QStringLiteral(" WHERE m.cia_codigo = ?");
    f.params << company;
    if (!c.div_codigo.isEmpty())
        f.add(QStringLiteral("m.div_codigo = ?"), c.div_codigo);
    f.add(LocationCondition(QStringLiteral("m.loc_codigo"), c.locations(), company, c.div_codigo, true));
    f.add(QStringLiteral("m.caj_codigo = ?"), c.caj_codigo);
    f.add(QStringLiteral("m.cca_turno = ?"), c.turno);
    f.add(QStringLiteral("m.mon_codigo = ?"), c.mon_codigo);
    // A blank user drops the condition instead of falling back to the logged-in user as countUser
    // does, so a shift opened by another cashier can be found.
    if (!c.usr_codigo.trimmed().isEmpty())
        f.add(QStringLiteral("m.usr_codigo = ?"), c.usr_codigo.trimmed());
    f.add(QStringLiteral("m.cca_fecha_inicio = ?"), QDate::fromString(c.fechaDesde.trimmed(), kDateFormat));
    // The location's name heads the breakdown.
    return ctx.db.row(QStringLiteral("SELECT m.*, co.cia_descripcion, u.usr_nombre, l.loc_descripcion "
                                     "FROM cuadre_caja_moneda m "
                                     "LEFT JOIN companias co ON co.cia_codigo = m.cia_codigo "
                                     "LEFT JOIN usuarios u ON u.usr_codigo = m.usr_codigo "
                                     "LEFT JOIN localidades l ON l.cia_codigo = m.cia_codigo AND "
                                     "l.loc_codigo = m.loc_codigo") +
                          f.sql,
                      f.params);
}

std::optional<Row> openqrycuadrecajadetalleefectivo(SessionContext ctx, const CashCountCriteria& c)
{
    // This is the filter WriteCashCount deletes with, so the row read here is among those the next
    // save replaces.
    const Filter f = CountRowFilter(ctx, c, QDate::fromString(c.fechaDesde.trimmed(), kDateFormat));
    return ctx.db.row(QStringLiteral("SELECT * FROM cuadre_caja_detalle_efectivo") + f.sql, f.params);
}

Money CountAmount(const QString& typed)
{
    // Rounding each amount on its own, before any addition, makes the saved total equal the sum of
    // the saved amounts.
    return TypedAmount(typed).roundTo2Decimals();
}

Money DenominationTotal(const QString& typedQuantity, int denomination)
{
    // The quantity is multiplied as a number and only the product is rounded: 3 notes of 500 give
    // 1500.00.
    return Money::fromProduct(AmountTextToNumber(typedQuantity), denomination, Rounding::RoundTo2Decimals());
}

CashCountAmounts CashCountTotals(const CashCount& count)
{
    CashCountAmounts a;
    const QList<int>& denominations = CashDenominations();
    for (int i = 0; i < denominations.size(); ++i) {
        // value(i) gives an empty text when fewer quantities than denominations were passed,
        // instead of reading past the end of the list.
        const QString typed = count.quantities.value(i);
        a.quantities << AmountTextToNumber(typed);
        a.rowTotals << DenominationTotal(typed, denominations.at(i));
        a.efectivo += a.rowTotals.last();
    }
    a.tarjeta = CountAmount(count.tarjeta);
    a.cheque = CountAmount(count.cheque);
    a.transferencia = CountAmount(count.transferencia);
    a.otros = CountAmount(count.otros);
    // Two notes of 2000 and three of 500 make efectivo 5500.00; with 250.50 on cards the total is
    // 5750.50. The dollar and euro totals stay out of this sum and are saved in columns of their
    // own.
    a.total = a.efectivo + a.tarjeta + a.transferencia + a.cheque + a.otros;
    a.totalUs = CountAmount(count.totalUs);
    a.totalEu = CountAmount(count.totalEu);
    return a;
}

bool SaveCashCount(SessionContext ctx, CashCountCriteria& c, const CashCount& count, const CashCountSetup& setup)
{
    // The save is one transaction of its own, and its questions come before it.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede grabar el cuadre mientras otra transacción está en curso."));
    // The date is written back to the caller's criteria, and it stays there even if a later check
    // refuses the save.
    if (c.fechaHasta.trimmed().isEmpty())
        c.fechaHasta = ctx.db.serverDate().toString(kDateFormat);
    if (c.caj_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una caja.")).withFocus(QStringLiteral("editcaj_codigo"));
    if (c.div_codigo.trimmed().isEmpty() && !setup.interStorePayments)
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una división.")).withFocus(QStringLiteral("editdiv_codigo"));
    if (BalancesPerLocation(ctx.session.DrawerBalancingType) && c.locations().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una localidad.")).withFocus(QStringLiteral("memoLocalidad"));
    if (c.usr_codigo.trimmed().isEmpty() && !ConfirmWithoutUser(ctx.prompt))
        return false;
    if (c.mon_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una moneda")).withFocus(QStringLiteral("editmon_codigo"));
    if (c.fechaDesde.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una fecha")).withFocus(QStringLiteral("editfac_fechad"));
    if (c.fechaHasta.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una fecha.")).withFocus(QStringLiteral("editfechah"));
    if (c.turno.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar un turno.")).withFocus(QStringLiteral("editcaj_turno"));
    // The dates are parsed after the blank checks, so an empty field gets its own message and only
    // text that is not a date reaches this one.
    const QDate from = TypedDate(c.fechaDesde, QStringLiteral("editfac_fechad"));
    const QDate to = TypedDate(c.fechaHasta, QStringLiteral("editfechah"));
    if (turnocerrado(ctx, c))
        throw Refusal(QStringLiteral("STOP!!! Este turno está cerrado."));
    // Looks wider than turnocerrado: it takes all the listed locations, or those of the division
    // when none is listed, and the typed user if there is one. A closed row at the second listed
    // location is found here.
    if (const auto shift = openQryDatos(ctx, c);
        shift && shift->text(QStringLiteral("cca_estado")) == DrawerClosedState())
        throw Refusal(QStringLiteral("STOP!!! Este turno ya fue cerrado anteriormente."));

    // The sums are done before the transaction opens, so the drawer is not locked while the typed
    // texts are being read.
    const CashCountAmounts amounts = CashCountTotals(count);
    try {
        // A Refusal from the write, such as the one for no open shift, is passed on unchanged;
        // other user errors get the cancelled prefix. The Refusal handler has to stay first for
        // that.
        WriteCashCount(ctx, c, amounts, from, to);
    } catch (const Refusal&) {
        throw;
    } catch (const UserError& e) {
        Cancelled(e);
    }
    return true;
}

bool CloseCashShift(SessionContext ctx, const CashCountCriteria& c, const CashCountSetup& setup)
{
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede cerrar la caja mientras otra transacción está en curso."));
    if (!setup.mayClose)
        throw Refusal(QStringLiteral("STOP!!! Usted no tiene acceso a cerrar caja."));
    if (c.caj_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe digitar una caja.")).withFocus(QStringLiteral("editcaj_codigo"));
    if (c.turno.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Debe digitar un turno.")).withFocus(QStringLiteral("editcaj_turno"));
    if (c.usr_codigo.trimmed().isEmpty() && !ConfirmWithoutUser(ctx.prompt))
        return false;
    // Without a location the close reaches this drawer code at all the division's locations, or in
    // the whole company if the division is empty too. That wide reach is put to the user twice
    // before going on.
    if (c.locations().isEmpty() &&
        (!ctx.prompt.confirm(QStringLiteral("NO HA DIGITADO NINGUNA LOCALIDAD, desea continuar de todos modos?")) ||
         !ctx.prompt.confirm(QStringLiteral("Está seguro(a) de continuar SIN DIGITAR NINGUNA LOCALIDAD?"))))
        return false;
    if (!ctx.prompt.confirm(QStringLiteral("¿Desea cerrar esta caja?")) ||
        !ctx.prompt.confirm(QStringLiteral("¿Está seguro(a) de cerrar esta caja?")))
        return false;
    // Both dates must be dates: the opening date names the shift rows closed, and the
    // audit row keeps the period.
    QDate from;
    // The refusal is built again to add the cancelled prefix, so the focus has to be carried over
    // by hand or the window would lose the field at fault.
    try {
        from = TypedDate(c.fechaDesde, QStringLiteral("editfac_fechad"));
        // Called only for its check: the closing date is not used by the updates and goes into the
        // audit text as typed.
        TypedDate(c.fechaHasta, QStringLiteral("editfechah"));
    } catch (const Refusal& e) {
        throw Refusal(kCancelled + e.text()).withFocus(e.focus());
    }
    // Passing all the values in one arg call fills the marks in a single pass. With chained calls,
    // a percent sign and digit typed in one field could be taken for a mark by the next call.
    const QString auditText =
        QStringLiteral("Caja: %1 | Turno: %2 | Usuario: %3 | Localidad: %4 | Division: %5 | Fecha inicio: %6 | "
                       "Fecha fin: %7 | Moneda: %8 | Tipo de cuadre: Desglosado")
            .arg(c.caj_codigo, c.turno, c.usr_codigo, c.locationText, c.div_codigo, c.fechaDesde, c.fechaHasta,
                 c.mon_codigo);
    try {
        WriteShiftClose(ctx, c, from, auditText);
    } catch (const Refusal&) {
        throw;
    } catch (const UserError& e) {
        Cancelled(e);
    }
    return true;
}

QList<Row> OpenShiftList(SessionContext ctx, const QString& drawer, const QString& user, const QDate& from)
{
    Filter f;
    // Only rows whose state equals the open one are listed. A blank drawer or user and an invalid
    // date each drop their condition, so with none of them the list covers the whole company.
    f.sql = QStringLiteral(" WHERE m.cia_codigo = ? AND m.cca_estado = ?");
    f.params << ctx.session.CurrentCompany << DrawerOpenState();
    if (!drawer.trimmed().isEmpty())
        f.add(QStringLiteral("m.caj_codigo = ?"), drawer.trimmed());
    if (!user.trimmed().isEmpty())
        f.add(QStringLiteral("m.usr_codigo = ?"), user.trimmed());
    if (from.isValid())
        f.add(QStringLiteral("m.cca_fecha_inicio >= ?"), from);
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT m.cca_fecha_inicio, m.cca_hora_inicio, m.caj_codigo, m.cca_turno, m.usr_codigo, "
                       "u.usr_nombre FROM cuadre_caja_moneda m LEFT JOIN usuarios u ON u.usr_codigo = m.usr_codigo") +
            f.sql + QStringLiteral(" ORDER BY m.cca_fecha_inicio DESC, m.usr_codigo, m.caj_codigo"),
        f.params);
    // An empty result is thrown as a refusal, so a caller that gets a list back can count on at
    // least one row.
    if (rows.isEmpty())
        throw Refusal(QStringLiteral("STOP!!! No hay turnos abiertos en esta caja."));
    return rows;
}

}  // namespace quorbit
