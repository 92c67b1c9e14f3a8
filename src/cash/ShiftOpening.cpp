/*
 * Opens a cash drawer for a cashier's shift, from the checks on single fields to the rows that
 * record the opening. PrepareShiftOpening gives the setup that OpenShift later takes back, while
 * the Accept functions check a drawer or a cashier as soon as it is entered. OpenShift then
 * completes the opening, logs the attempt, derives the shift code, looks for a repeated shift and
 * asks for confirmation before WriteShiftOpening stores everything in one transaction. Rule
 * violations leave as a Refusal, most of them naming the field to focus, and a question answered
 * with no ends the work quietly.
 */
#include "cash/ShiftOpening.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/LoginRoutines.h"

#include <QTime>

namespace quorbit {

namespace {

// Also takes the focus when the opening date is missing, because that date comes from choosing a
// drawer.
const QString kDrawerField = QStringLiteral("editcaj_codigo");

// The refusal of an opening that repeats a shift: the wording tells whether the shift
// found is still open.
Refusal DuplicateShift(const Row& found)
{
    if (found.text(QStringLiteral("cca_estado")) == DrawerOpenState())
        return Refusal(QStringLiteral("STOP!!! Esta caja ya fue abierta con los datos digitados. Si los datos son "
                                      "correctos, debe cambiar el estado de la caja manualmente y abrirla con otro "
                                      "número de turno."));
    return Refusal(QStringLiteral("STOP!!! Esta caja ya fue abierta con los datos digitados. Si los datos digitados "
                                  "son correctos, trate con otro número de turno."));
}

QString OpeningDateText(const QDate& date)
{
    // OpenShift builds the audit text before it checks the date, so an invalid date can arrive
    // here and is logged as empty text.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The shift's rows, one per currency of the grid (rows without a currency skipped).
QList<Row> ShiftRows(SessionContext ctx, const ShiftOpening& o, const QString& shiftCode)
{
    const DrawerStepEffect opened = DrawerStepEffectOf(DrawerStep::Open);
    // The rows need a concrete location, so an empty one becomes the session's. CajaAbierta and
    // MarkDrawerOpen read the same empty field as no limit on location.
    const QString location = o.loc_codigo.isEmpty() ? ctx.session.CurrentLocation : o.loc_codigo;
    QList<Row> rows;
    for (const ShiftFloat& f : o.floats) {
        if (f.mon_codigo.trimmed().isEmpty())
            continue;
        // The currency is trimmed and upper-cased exactly as CajaAbierta does it, so " usd" is
        // stored and searched as "USD". Changing one side alone would let a repeated shift go
        // unnoticed by the lookup.
        rows << Row{{"cia_codigo", ctx.session.CurrentCompany},
                    {"div_codigo", o.div_codigo},
                    {"loc_codigo", location},
                    {"usr_codigo", o.usr_codigo},
                    {"caj_codigo", o.caj_codigo},
                    {"mon_codigo", f.mon_codigo.trimmed().toUpper()},
                    {"cca_fecha_inicio", o.openingDate},
                    {"cca_hora_inicio", o.openingTime},
                    {"cca_total_ingreso", Money().toVariant()},
                    {"cca_balance_inicial", f.amount.toVariant()},
                    {"cca_estado", opened.shiftState},
                    {"cca_turno", shiftCode}};
    }
    return rows;
}

// The drawer is marked open with the shift code: at the typed location, else at every
// location of the typed division, else at every location of the company.
void MarkDrawerOpen(SessionContext ctx, const ShiftOpening& o, const QString& shiftCode)
{
    const QString state = DrawerStepEffectOf(DrawerStep::Open).drawerState;
    const QString company = ctx.session.CurrentCompany;
    const QString update = QStringLiteral("UPDATE caja SET caj_estado = ?, caj_turno = ? WHERE cia_codigo = ? AND "
                                          "caj_codigo = ?");
    // A typed location wins over the division, which needs no condition of its own because
    // OpenShift has already checked that the location belongs to it. The added conditions come
    // last in the statement, so their values must follow the four shared ones.
    if (!o.loc_codigo.isEmpty())
        ctx.db.execute(update + QStringLiteral(" AND loc_codigo = ?"),
                       {state, shiftCode, company, o.caj_codigo, o.loc_codigo});
    else if (!o.div_codigo.isEmpty())
        ctx.db.execute(update + QStringLiteral(" AND loc_codigo IN (SELECT loc_codigo FROM localidades WHERE "
                                               "cia_codigo = ? AND div_codigo = ?)"),
                       {state, shiftCode, company, o.caj_codigo, company, o.div_codigo});
    else
        ctx.db.execute(update, {state, shiftCode, company, o.caj_codigo});
}

// Inside the opening's transaction: the duplicate check again, the shift rows, the
// drawer, the cashier's drawer and the audit row.
void WriteShiftOpening(SessionContext ctx, const ShiftOpening& o, const QString& shiftCode, const QString& auditText)
{
    Transaction t(ctx.db);
    // OpenShift made this check before its two questions, and the user may have taken any time to
    // answer them.
    if (const auto found = CajaAbierta(ctx, o, shiftCode))
        throw DuplicateShift(*found);
    {
        // Another workstation may have written the same shift since the check: its
        // key refuses these rows, and the shift it wrote gives the message.
        Savepoint rows(ctx.db);
        try {
            ctx.db.insertBatch(BaseTable(QStringLiteral("cuadre_caja_moneda")), ShiftRows(ctx, o, shiftCode));
            rows.release();
        } catch (const DatabaseError&) {
            // The rollback must come before the new lookup: on PostgreSQL a failed statement
            // blocks the transaction until it returns to a savepoint. The lookup then tells a
            // repeated shift from any other database error, which is passed on unchanged.
            rows.rollback();
            if (const auto found = CajaAbierta(ctx, o, shiftCode))
                throw DuplicateShift(*found);
            throw;
        }
    }
    MarkDrawerOpen(ctx, o, shiftCode);
    ctx.db.execute(QStringLiteral("UPDATE usuarios SET caj_codigo = ? WHERE cia_codigo = ? AND usr_codigo = ?"),
                   {o.caj_codigo, ctx.session.CurrentCompany, o.usr_codigo});
    // Logged inside the transaction, so this row is committed together with the opening, unlike
    // the attempt that OpenShift logs beforehand.
    LogProcess(ctx, QStringLiteral("cajaabierta"), o.caj_codigo, o.shiftDigit, auditText, false);
    t.commit();
}

}  // namespace

ShiftOpeningSetup PrepareShiftOpening(SessionContext ctx)
{
    ShiftOpeningSetup setup;
    const auto company = ctx.db.row(QStringLiteral("SELECT cia_pago_intertienda FROM companias WHERE cia_codigo = ?"),
                                    {ctx.session.CurrentCompany});
    // A company row that is not found counts as having no payments between stores, which makes the
    // division mandatory in OpenShift.
    setup.interStorePayments = company && company->text(QStringLiteral("cia_pago_intertienda")) == QLatin1String("S");
    setup.parameters = LoadDrawerParameters(ctx);
    const auto location = FindCompanyLocation(ctx, ctx.session.CurrentLocation);
    if (location)
        setup.locationDivision = location->text(QStringLiteral("div_codigo"));
    // Without payments between stores the division is preset from the session's location. If that
    // location is not found the user is told and the division stays empty, so OpenShift refuses
    // until one is given.
    if (!setup.interStorePayments) {
        if (!location)
            ctx.prompt.info(QStringLiteral("Localidad no encontrada. Por favor verifique."));
        setup.division = setup.locationDivision;
    }
    if (BalancesPerLocation(setup.parameters.balancingType))
        setup.location = ctx.session.CurrentLocation;
    return setup;
}

// Ends in one of three ways: a Refusal, nullopt when an administrator decides not to go on, or the
// drawer with the server's date, which keeps the workstation's clock out of the opening date.
std::optional<OpeningDrawer> AcceptOpeningDrawer(SessionContext ctx, const QString& code)
{
    if (code.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una caja.")).withFocus(kDrawerField);
    const LookupResult drawer = FindCashRegister(ctx, code);
    if (!drawer.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(kDrawerField);
    if (drawer.row->text(QStringLiteral("caj_estado")) != DrawerStepEffectOf(DrawerStep::Open).requiredDrawerState) {
        // A drawer in another state than the one opening requires stops ordinary users; an
        // administrator may go on after confirming.
        if (!ctx.session.UserIsAdministrator)
            throw Refusal(QStringLiteral("Esta caja no está cerrada!!!")).withFocus(kDrawerField);
        if (!ctx.prompt.confirm(QStringLiteral("Esta caja no está cerrada. ¿Desea abrirla de todas formas?")))
            return std::nullopt;
    }
    return OpeningDrawer{drawer.text, ctx.db.serverDate()};
}

void AcceptOpeningCashier(SessionContext ctx, const QString& user, const QString& location)
{
    // An empty user is let through here so that the field can be left blank for now; OpenShift
    // refuses it at the end.
    if (user.trimmed().isEmpty())
        return;
    const QString field = QStringLiteral("editusr_codigo");
    if (!FindUser(ctx, user).found())
        throw Refusal(QStringLiteral("Usuario no encontrado.")).withFocus(field);
    const QString at = location.trimmed().isEmpty() ? ctx.session.CurrentLocation : location;
    if (!UserHasLocation(ctx, ctx.session.CurrentCompany, at, user))
        throw Refusal(QStringLiteral("STOP!!! Este usuario no tiene acceo a esta localidad")).withFocus(field);
}

bool OpeningCurrencyExists(SessionContext ctx, const QString& currency)
{
    return ctx.db.row(QStringLiteral("SELECT mon_codigo FROM monedas WHERE mon_codigo = ?"), {currency}).has_value();
}

QString OpeningShiftCode(const ShiftOpening& opening, bool dayInShiftCode)
{
    return DrawerShiftCode(ShiftDigit(opening.shiftDigit), opening.openingDate, dayInShiftCode);
}

// Finds a shift already recorded for the same user, drawer, shift code, date and first currency of
// the grid; the other currencies are not compared. An empty division or location adds no
// condition, so a match at any of them counts.
std::optional<Row> CajaAbierta(SessionContext ctx, const ShiftOpening& o, const QString& shiftCode)
{
    QString sql = QStringLiteral("SELECT * FROM cuadre_caja_moneda WHERE cia_codigo = ?");
    QVariantList params{ctx.session.CurrentCompany};
    if (!o.div_codigo.isEmpty()) {
        sql += QStringLiteral(" AND div_codigo = ?");
        params << o.div_codigo;
    }
    if (!o.loc_codigo.isEmpty()) {
        sql += QStringLiteral(" AND loc_codigo = ?");
        params << o.loc_codigo;
    }
    sql += QStringLiteral(" AND usr_codigo = ? AND caj_codigo = ? AND cca_turno = ? AND mon_codigo = ? AND "
                          "cca_fecha_inicio = ?");
    const QString currency = o.floats.isEmpty() ? QString() : o.floats.first().mon_codigo.trimmed().toUpper();
    // Values must be appended in the order of the placeholders, after the optional division and
    // location.
    params << o.usr_codigo << o.caj_codigo << shiftCode << currency << o.openingDate;
    return ctx.db.row(sql, params);
}

// Returns true once the opening is written and false when the user declines a question; the rest
// are exceptions. The opening passed in is modified along the way, so after a false result its
// floats may already hold the default currency.
bool OpenShift(SessionContext ctx, ShiftOpening& o, const ShiftOpeningSetup& setup, const QTime& now)
{
    // The opening is one transaction of its own, and its questions come before it.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede abrir la caja mientras otra transacción está en curso."));
    if (o.div_codigo.isEmpty() && !setup.interStorePayments)
        throw Refusal(QStringLiteral("STOP!!! Debe digitar una división.")).withFocus(QStringLiteral("editdiv_codigo"));
    if (!o.loc_codigo.isEmpty()) {
        const auto location = FindCompanyLocation(ctx, o.loc_codigo);
        // A typed location must carry its own division, even where payments between stores make
        // the division optional.
        if (!location || location->text(QStringLiteral("div_codigo")) != o.div_codigo)
            throw Refusal(QStringLiteral("STOP!!! Esta localidad no existe o no pertence a la división seleccionada."))
                .withFocus(QStringLiteral("editloc_codigo"));
        if (!ctx.prompt.confirm(QStringLiteral("Solo se abrirá la caja que corresponde a la localidad seleccionada. "
                                               "Desea continuar con el proceso?")))
            return false;
    }
    if (o.floats.isEmpty())
        o.floats << ShiftFloat{};
    // A first row without currency is replaced whole by the company's currency with a zero float,
    // giving CajaAbierta a currency to search by and ShiftRows a row to write.
    if (o.floats.first().mon_codigo.trimmed().isEmpty())
        o.floats.first() = ShiftFloat{ctx.session.CompanyCurrency, Money()};
    if (o.shiftDigit.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un turno.")).withFocus(QStringLiteral("editcaj_turno"));
    if (o.usr_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un usuario.")).withFocus(QStringLiteral("editusr_codigo"));

    const QString auditText = QStringLiteral("Caja: %1 | Turno: %2 | Usuario: %3 | Localidad: %4 | Division: %5 | "
                                             "Fecha: %6")
                                  .arg(o.caj_codigo, o.shiftDigit, o.usr_codigo, o.loc_codigo, o.div_codigo,
                                       OpeningDateText(o.openingDate));
    // Logged before the date, duplicate and confirmation steps, so attempts that are refused or
    // declined there also leave a trace, outside the opening's transaction.
    LogProcess(ctx, QStringLiteral("intentoabrircaja"), o.caj_codigo, o.shiftDigit, auditText, false);

    // Must precede the shift code and the duplicate lookup, since both use the date.
    if (!o.openingDate.isValid())
        throw Refusal(QStringLiteral("STOP!!! La caja no tiene fecha de apertura. Seleccione una caja cerrada para "
                                     "tomar la fecha del servidor."))
            .withFocus(kDrawerField);
    // The code comes from the date the opening is written with, whatever date the
    // shift field saw when it was left.
    const QString shiftCode = OpeningShiftCode(o, setup.parameters.dayInShiftCode);
    if (const auto found = CajaAbierta(ctx, o, shiftCode))
        throw DuplicateShift(*found);
    if (!ctx.prompt.confirm(QStringLiteral("¿Desea abrir esta caja?")) ||
        !ctx.prompt.confirm(QStringLiteral("¿Está seguro(a) de abrir esta caja?")))
        return false;
    // Set after the last confirmation, from the time the caller passed in: 08:05 is stored as
    // "0805".
    o.openingTime = now.toString(QStringLiteral("hhmm"));
    WriteShiftOpening(ctx, o, shiftCode, auditText);
    return true;
}

}  // namespace quorbit
