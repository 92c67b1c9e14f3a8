/*
 * Keeps requests to change a customer's data apart from the customer until somebody else approves
 * them. A request is a full copy of the customer's columns, which is edited and stored under its
 * own number. Approving and annulling both read it through PendingChangeRequest, check it and end
 * in closeRequest, whose update succeeds only while the state is still 'P'. Approval alone writes
 * to `clientes`, in the same transaction as the change of state, so neither can be stored without
 * the other. The remaining methods check identities while the user types and list or look up
 * requests.
 */
#include "receivables/CustomerChangeRequests.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/TableDef.h"
#include "receivables/CustomerStoreRules.h"
#include "schema/BaseSchema.h"
#include "session/DocumentNumbering.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quorbit {

namespace {

const QString kTable = QStringLiteral("solicitud_cambio_datos_cliente");
// NewChangeRequest reads this counter to show a number, StoreChangeRequest draws the real one from
// it.
const QString kSequence = QStringLiteral("cdc");

const QString kApprovedText = QStringLiteral("No puede modificar una Solicitud Aprobada.");
const QString kAnnulledText = QStringLiteral("No puede modificar una Solicitud Nula.");

const TableDef& requestTable()
{
    return BaseTable(kTable);
}

// The name must be a column of the request table. ApproveChangeRequest asks for each column it
// copies to the customer, so every copied column has to exist in the request table as well.
const ColumnDef& requestColumn(const QString& name)
{
    const ColumnDef* column = FindColumn(requestTable(), name);
    Q_ASSERT(column);
    return *column;
}

// Gives an empty text when there is no such request. That is not 'P', so StoreChangeRequest
// refuses it like a closed one.
QString requestState(SessionContext ctx, const QString& number)
{
    return ctx.db
        .scalar(QStringLiteral("SELECT clt_estado FROM solicitud_cambio_datos_cliente "
                               "WHERE cia_codigo = ? AND clt_codigo = ?"),
                {ctx.session.CurrentCompany, number})
        .toString();
}

// The refusal of a request that is no longer pending, by its state.
Refusal notPending(const QString& state)
{
    return Refusal(state == QLatin1String("N") ? kAnnulledText : kApprovedText);
}

// Another customer of the company than the request's holding the identity in a column.
void checkIdentityTaken(SessionContext ctx, const Row& request, const QString& column, const QString& text,
                        const QString& focus)
{
    // Approval stores identities without dashes, so the typed one is brought to that form before
    // it is compared. An empty identity is never taken.
    const QString plain = IdentityWithoutDashes(request.text(column));
    if (plain.isEmpty())
        return;
    // A column name cannot be a bound parameter, so it is put into the text; the two callers pass
    // fixed names. The request's own customer is left out, because keeping one's own identity is
    // no conflict.
    const QVariant other = ctx.db.scalar(
        QStringLiteral("SELECT clt_codigo FROM clientes WHERE cia_codigo = ? AND %1 = ? AND clt_codigo <> ?").arg(column),
        {ctx.session.CurrentCompany, plain, request.text(QStringLiteral("codigo_cliente"))});
    if (other.isValid() && !other.isNull())
        throw Refusal(text + other.toString().trimmed()).withFocus(focus);
}

// Turns a typed bound of the list into a date. A day that does not exist, such as 31/02/2024, is
// refused like any other malformed text, and the caption tells the user which field is meant.
QDate typedDate(const QString& text, const QString& caption)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw Refusal(QStringLiteral("La fecha \"%1\" no es válida (dd/mm/aaaa).").arg(caption));
    return date;
}

// Up to 15 digits fit a qint64 without overflow. Leading zeros are accepted, so "007" gives 7;
// signs and decimals are refused.
qint64 typedNumber(const QString& text, const QString& caption)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text.trimmed()).hasMatch())
        throw Refusal(QStringLiteral("El número \"%1\" debe ser un número entero.").arg(caption));
    return text.trimmed().toLongLong();
}

// The time of closing is stored as text on the 24-hour clock, for example 14:05:09, next to a
// separate date column.
QString currentTimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace

// Approval writes exactly this list back to the customer, apart from the balance. A column added
// to the shared list is therefore written too and must exist in the request table.
const QStringList& ChangeRequestCustomerColumns()
{
    return CustomerCopyColumns();
}

// An unknown state gives an empty text, not a refusal.
QString ChangeRequestStateWord(const QString& state)
{
    if (state == QLatin1String("A"))
        return QStringLiteral("Aprobada");
    if (state == QLatin1String("P"))
        return QStringLiteral("Pendiente");
    if (state == QLatin1String("N"))
        return QStringLiteral("Nula");
    return QString();
}

// The number is the counter's last one plus 1 and is only a preview: the counter is not advanced,
// so two open forms can show the same one. Nothing is written here.
Row NewChangeRequest(SessionContext ctx)
{
    const Session& s = ctx.session;
    if (s.CustomerCodeSequence.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe definir el tipo de secuencia para los clientes."));
    const auto counter = ctx.db.row(
        QStringLiteral("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = ? AND sec_codigo = ?"),
        {s.CurrentCompany, kSequence});
    if (!counter)
        throw Refusal(
            QStringLiteral("Debe definir la secuencia para los cambios de datos a clientes ==> \"CDC\""));
    return Row{{QStringLiteral("cia_codigo"), s.CurrentCompany},
               {QStringLiteral("clt_codigo"), QString::number(counter->integer(QStringLiteral("sec_ultimo")) + 1)},
               {QStringLiteral("clt_paga_itbis"), QStringLiteral("S")},
               {QStringLiteral("clt_estado"), QStringLiteral("P")},
               {QStringLiteral("clt_casa_propia_alquilada"), QStringLiteral("A")},
               {QStringLiteral("clt_fecha_ingreso"), QDate::currentDate()},
               {QStringLiteral("clt_ind_facturada"), QStringLiteral("N")},
               {QStringLiteral("loc_codigo"), s.CurrentLocation},
               {QStringLiteral("usr_codigo"), s.CurrentUser}};
}

// The customer code must already be in the request. Unlike the credit applications, no column is
// named here to be left out.
void CopyCustomerIntoRequest(SessionContext ctx, Row& request)
{
    CopyCustomerColumns(ctx, requestTable(), request.text(QStringLiteral("codigo_cliente")), request);
}

// Tests the row in hand and passes any state but 'A' and 'N'. It gives an early refusal;
// closeRequest has the last word by its condition on 'P'.
void CheckChangeRequestEditable(const Row& request)
{
    const QString state = request.text(QStringLiteral("clt_estado"));
    if (state == QLatin1String("A") || state == QLatin1String("N"))
        throw notPending(state);
}

// Runs on storing, approving and annulling, and stops at the first blank column. The customer code
// is not among the checks; a code without a customer is refused on approval.
void CheckChangeRequestBeforeStore(const Row& request)
{
    if (request.text(QStringLiteral("tcl_codigo")).trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un tipo de cliente.")).withFocus(QStringLiteral("tcl_codigo"));
    if (request.text(QStringLiteral("cob_codigo")).trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un cobrador.")).withFocus(QStringLiteral("cob_codigo"));
    if (request.text(QStringLiteral("ven_codigo")).trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un vendedor.")).withFocus(QStringLiteral("ven_codigo"));
}

void CheckRequestCedula(SessionContext ctx, const Row& request)
{
    checkIdentityTaken(ctx, request, QStringLiteral("clt_cedula"),
                       QStringLiteral("Esta CEDULA esta asignado al cliente No.: "), QStringLiteral("clt_cedula"));
}

void CheckRequestRncTaken(SessionContext ctx, const Row& request)
{
    checkIdentityTaken(ctx, request, QStringLiteral("clt_rnc"), QStringLiteral("Este RNC esta asignado al cliente No.: "),
                       QStringLiteral("clt_rnc"));
}

// Meant for the moment the field is left: an empty one passes, then the length is tested, and only
// a plausible length is worth the query.
void CheckRequestCedulaExit(SessionContext ctx, const Row& request)
{
    const QString typed = request.text(QStringLiteral("clt_cedula")).trimmed();
    if (typed.isEmpty())
        return;
    // The length is that of the text as typed, dashes included, without the surrounding spaces.
    if (typed.size() != 9 && typed.size() != 11)
        throw Refusal(QStringLiteral("Stop!!! Longitud incorrecta. Por favor, revise y trate nuevamente!!!"))
            .withFocus(QStringLiteral("clt_cedula"));
    CheckRequestCedula(ctx, request);
}

// Only a pending request can be stored again. The required columns are checked before the
// transaction opens, everything that depends on the database after it.
void StoreChangeRequest(SessionContext ctx, Row& request, bool isNew)
{
    CheckChangeRequestBeforeStore(request);
    Transaction tx(ctx.db);
    const QString company = ctx.session.CurrentCompany;
    if (isNew) {
        request.insert(QStringLiteral("cia_codigo"), company);
        // Replaces the number shown by the form, which another station may have used since.
        request.insert(QStringLiteral("clt_codigo"), QString::number(NextSequenceValue(ctx, kSequence, false)));
    } else {
        const QString state = requestState(ctx, request.text(QStringLiteral("clt_codigo")));
        if (state != QLatin1String("P"))
            throw notPending(state);
    }
    request.insert(QStringLiteral("clt_observaciones"), request.text(QStringLiteral("clt_observaciones")).toUpper());
    // Whoever stores the request last becomes its requester, also on an edit, and
    // ApproveChangeRequest then refuses that same user as approver.
    request.insert(QStringLiteral("usr_codigo"), ctx.session.CurrentUser);
    // Only the request's own columns are written (the list joins the customer's names).
    Row values;
    for (auto it = request.cbegin(); it != request.cend(); ++it)
        if (const ColumnDef* column = FindColumn(requestTable(), it.key()))
            values.insert(column->name, it.value());
    if (isNew) {
        ctx.db.insert(requestTable(), values);
    } else {
        const Row key{{QStringLiteral("cia_codigo"), company},
                      {QStringLiteral("clt_codigo"), request.text(QStringLiteral("clt_codigo"))}};
        // The key finds the row and is not itself rewritten.
        values.remove(QStringLiteral("cia_codigo"));
        values.remove(QStringLiteral("clt_codigo"));
        if (ctx.db.update(requestTable(), key, values) != 1)
            throw Refusal(QStringLiteral("Cliente no encontrado."));
    }
    tx.commit();
}

// Reads the view, not the table, so the row can carry joined columns that StoreChangeRequest
// filters out again.
std::optional<Row> ReadChangeRequest(SessionContext ctx, const QString& number)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM viewsolicitud_cambio_datos_cliente "
                                     "WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {ctx.session.CurrentCompany, number.trimmed()});
}

// Each bound that is filled in adds a condition and a blank one adds none, so an empty filter
// lists every request of the company. A malformed date or number refuses before the query runs.
QList<Row> ListChangeRequests(SessionContext ctx, const ChangeRequestFilter& filter)
{
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {ctx.session.CurrentCompany});
    if (!filter.fromDate.trimmed().isEmpty())
        where.add(QStringLiteral("clt_fecha_ingreso >= ?"), {typedDate(filter.fromDate, QStringLiteral("Desde"))});
    if (!filter.toDate.trimmed().isEmpty())
        where.add(QStringLiteral("clt_fecha_ingreso <= ?"), {typedDate(filter.toDate, QStringLiteral("Hasta"))});
    // Compared as integers, because as text "10" would come before "9". The ordering below casts
    // for the same reason.
    if (!filter.fromNumber.trimmed().isEmpty())
        where.add(QStringLiteral("CAST(clt_codigo AS INTEGER) >= ?"), {typedNumber(filter.fromNumber, QStringLiteral("Desde"))});
    if (!filter.toNumber.trimmed().isEmpty())
        where.add(QStringLiteral("CAST(clt_codigo AS INTEGER) <= ?"), {typedNumber(filter.toNumber, QStringLiteral("Hasta"))});
    // The position is the filter's choice: 1 pending, 2 approved, 3 annulled. With 0 or a value
    // outside the list no condition on the state is added.
    static const QStringList states{QString(), QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("N")};
    if (filter.state > 0 && filter.state < states.size())
        where.add(QStringLiteral("clt_estado = ?"), {states.at(filter.state)});
    return ctx.db.rows(QStringLiteral("SELECT * FROM viewsolicitud_cambio_datos_cliente") + where.sql
                           + QStringLiteral(" ORDER BY cia_codigo, clt_fecha_ingreso, CAST(clt_codigo AS INTEGER)"),
                       where.params);
}

// When a customer has several pending requests, the one with the earliest entry date is given, and
// on the same date the lowest number.
std::optional<QString> PendingChangeRequestOfCustomer(SessionContext ctx, const QString& customer)
{
    if (customer.trimmed().isEmpty())
        return std::nullopt;
    // The way to ask for only the first row differs between databases, so the dialect completes
    // the query; it is handed over without its SELECT.
    const QVariant number = ctx.db.scalar(
        ctx.db.dialect().selectFirst(QStringLiteral("clt_codigo FROM solicitud_cambio_datos_cliente "
                                                    "WHERE cia_codigo = ? AND codigo_cliente = ? AND clt_estado = ? "
                                                    "ORDER BY clt_fecha_ingreso, CAST(clt_codigo AS INTEGER)"),
                                     1),
        {ctx.session.CurrentCompany, customer.trimmed(), QStringLiteral("P")});
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    return number.toString().trimmed();
}

namespace {

// Moves the request from 'P' to its final state; the condition on 'P' makes a request
// approved or annulled meanwhile by another station refuse instead of being overwritten.
void closeRequest(SessionContext ctx, const QString& number, const QString& state, const QString& userColumn,
                  const QString& dateColumn, const QString& timeColumn, const QString& remarks)
{
    // The column names differ between approval and annulment and are put into the text, while the
    // values are bound in the order of the placeholders. The user, date and time are those of the
    // closing.
    const int changed = ctx.db.execute(
        QStringLiteral("UPDATE solicitud_cambio_datos_cliente SET clt_estado = ?, %1 = ?, %2 = ?, %3 = ?, "
                       "clt_observaciones = ? WHERE cia_codigo = ? AND clt_codigo = ? AND clt_estado = ?")
            .arg(userColumn, dateColumn, timeColumn),
        {state, ctx.session.CurrentUser, QDate::currentDate(), currentTimeText(), remarks.toUpper(),
         ctx.session.CurrentCompany, number, QStringLiteral("P")});
    if (changed != 1)
        throw notPending(requestState(ctx, number));
}

}  // namespace

// Read inside the caller's transaction when it has one.
Row PendingChangeRequest(SessionContext ctx, const QString& number)
{
    // Refused before the query, with a text of its own, when no request has been chosen.
    if (number.trimmed().isEmpty())
        throw Refusal(QStringLiteral("No se puede insertar ningun registro en esta pantalla."));
    const auto request = ctx.db.row(QStringLiteral("SELECT * FROM solicitud_cambio_datos_cliente "
                                                   "WHERE cia_codigo = ? AND clt_codigo = ?"),
                                    {ctx.session.CurrentCompany, number.trimmed()});
    if (!request)
        throw Refusal(QStringLiteral("Cliente no encontrado."));
    CheckChangeRequestEditable(*request);
    return *request;
}

// The checks come first: the request is pending, the approver is not the requester, the required
// columns are filled and the customer exists. Only then are the customer, the verifier and the
// state written, in that order.
QString ApproveChangeRequest(SessionContext ctx, const QString& number, const ApprovalEdits& edits)
{
    Transaction tx(ctx.db);
    Row request = PendingChangeRequest(ctx, number);
    // Spaces around the names and upper or lower case do not make a different user: "ana " and
    // "ANA" are the same person.
    if (request.text(QStringLiteral("usr_codigo")).trimmed().compare(ctx.session.CurrentUser.trimmed(), Qt::CaseInsensitive)
        == 0)
        throw Refusal(QStringLiteral("La solicitud debe ser aprobada por un usuario distinto al que la solicitó."));
    // The edits go into the row read from the database before it is checked, so the checks and the
    // customer both see the approver's values. An edit that is not given leaves the stored value.
    if (edits.remarks)
        request.insert(QStringLiteral("clt_observaciones"), *edits.remarks);
    if (edits.verifier)
        request.insert(QStringLiteral("ver_codigo"), *edits.verifier);
    CheckChangeRequestBeforeStore(request);

    const QString customerCode = request.text(QStringLiteral("codigo_cliente")).trimmed();
    const Row key{{QStringLiteral("cia_codigo"), ctx.session.CurrentCompany}, {QStringLiteral("clt_codigo"), customerCode}};
    // Asked first, so that a request for a customer who no longer exists is refused before
    // anything is written.
    const auto customer = ctx.db.row(QStringLiteral("SELECT clt_codigo FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                                     {ctx.session.CurrentCompany, customerCode});
    if (!customer)
        throw Refusal(QStringLiteral("El codigo del cliente no pudo ser encontrado o no existe. Por favor, revise y trate "
                                     "nuevamente."));

    // Every requested value but the balance, which belongs to the postings; the
    // identity as every customer store keeps it.
    Row values;
    for (const QString& column : ChangeRequestCustomerColumns()) {
        // The request holds the balance from when the customer was copied. Writing it back would
        // undo the effect of every posting made since.
        if (column == QLatin1String("clt_balance"))
            continue;
        values.insert(column, CustomerCopyValue(requestColumn(column), request.value(column)));
    }
    // These four assignments must follow the loop, since they replace the plain copies it may have
    // put there.
    values.insert(QStringLiteral("clt_cedula"), IdentityWithoutDashes(request.text(QStringLiteral("clt_cedula"))));
    values.insert(QStringLiteral("clt_rnc"), IdentityWithoutDashes(request.text(QStringLiteral("clt_rnc"))));
    values.insert(QStringLiteral("clt_observaciones"), request.text(QStringLiteral("clt_observaciones")).toUpper());
    // In the request this column is the state of the request itself, not of the customer. The
    // customer's state is therefore worked out from the requested status.
    values.insert(QStringLiteral("clt_estado"), CustomerStateForStatus(ctx, request.text(QStringLiteral("stc_codigo"))));
    ctx.db.update(BaseTable(QStringLiteral("clientes")), key, values);

    // closeRequest writes only the columns that approval and annulment share, so the verifier
    // needs a statement of its own.
    if (edits.verifier)
        ctx.db.execute(QStringLiteral("UPDATE solicitud_cambio_datos_cliente SET ver_codigo = ? "
                                      "WHERE cia_codigo = ? AND clt_codigo = ?"),
                       {*edits.verifier, ctx.session.CurrentCompany, number.trimmed()});
    // Comes last: if another station closed the request meanwhile, this throws and the customer's
    // new data is not committed.
    closeRequest(ctx, number.trimmed(), QStringLiteral("A"), QStringLiteral("usr_codigo_aprueba"),
                 QStringLiteral("fecha_aprobacion"), QStringLiteral("hora_aprobacion"),
                 request.text(QStringLiteral("clt_observaciones")));
    tx.commit();
    return QStringLiteral("Solicitud de Cambio fue Aprobada Satisfactoriamente. Los datos del cliente han sido "
                          "actualizados!!!");
}

// Closes the request without touching the customer. The requester may annul his own request, as no
// second user is asked for here. Remarks that are given replace the stored ones; without them the
// stored remarks are written back in upper case.
QString AnnulChangeRequest(SessionContext ctx, const QString& number, const std::optional<QString>& remarks)
{
    Transaction tx(ctx.db);
    const Row request = PendingChangeRequest(ctx, number);
    CheckChangeRequestBeforeStore(request);
    closeRequest(ctx, number.trimmed(), QStringLiteral("N"), QStringLiteral("usr_codigo_anula"),
                 QStringLiteral("fecha_anulacion"), QStringLiteral("hora_anulacion"),
                 remarks.value_or(request.text(QStringLiteral("clt_observaciones"))));
    tx.commit();
    return QStringLiteral("Solicitud de Cambio fue Anulada Satisfactoriamente!!!");
}

}  // namespace quorbit
