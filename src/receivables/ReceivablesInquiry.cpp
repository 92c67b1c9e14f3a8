/*
 * Searches customers by the state of their invoice instalments and then opens the result step by
 * step, from companies and locations to invoices, instalments, articles and payment history.
 * SearchInquiryCustomers turns the typed fields into bound conditions and keeps them in its
 * result, from which ReadInquiryCustomerPage and CountInquiryCustomers work, so pages and count
 * follow the same filter. The detail queries build their own conditions, most of them from a row
 * of the level above, whose key columns must be present. Day counts start from the date ServerDate
 * gives, and wrong input is thrown as a Refusal, often naming the control to focus.
 */
#include "receivables/ReceivablesInquiry.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/AuditLog.h"
#include "session/LikePattern.h"
#include "session/MainMenu.h"

namespace quorbit {

namespace {

// Rows of this balance or less count as settled in the inquiry.
const QVariant kSettledBalance = Money::fromUnits(5000).toVariant();  // 0.50

QDate Today(SessionContext ctx)
{
    // The pattern must match the text ServerDate returns; otherwise the date is invalid and the
    // day counts and due-date limits built on it lose their meaning.
    return QDate::fromString(ServerDate(ctx), QStringLiteral("dd/MM/yyyy"));
}

QString DateText(const QDate& date)
{
    // Uses the same pattern DateField reads, so a date written back into the filter fields can be
    // parsed again. An invalid date gives an empty text.
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<qint64> WholeNumber(const QString& text, const QString& caption, const QString& control)
{
    const QString t = text.trimmed();
    // Blank means no filter on this field, which is why the result is optional: a typed 0 stays a
    // real value.
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // The conversion also fails for a number too large for 64 bits, so an overflow is refused like
    // any other wrong text.
    if (!ok)
        throw Refusal(QStringLiteral("\"%1\" debe ser un número entero: '%2'.").arg(caption, t)).withFocus(control);
    return value;
}

std::optional<int> DayCount(const QString& text, const QString& caption, const QString& control)
{
    const std::optional<qint64> value = WholeNumber(text, caption, control);
    // The upper bound keeps the narrowing to int below exact and the date arithmetic of the
    // callers within reach. A negative count would turn days overdue into a due date in the
    // future.
    if (value && (*value < 0 || *value > 100000))
        throw Refusal(QStringLiteral("\"%1\" debe ser un número de días entre 0 y 100000.").arg(caption))
            .withFocus(control);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

QDate DateField(const QString& text, const QString& caption, const QString& control)
{
    const QString t = text.trimmed();
    // A blank field gives an invalid date, which the callers read as no limit on that side; a
    // wrong date is refused instead of being dropped.
    if (t.isEmpty())
        return QDate();
    // The parse also checks the calendar, so 31/02/2024 is refused although it fits the pattern.
    const QDate date = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw Refusal(QStringLiteral("\"%1\" no tiene una fecha válida (dd/mm/aaaa): '%2'.").arg(caption, t))
            .withFocus(control);
    return date;
}

QString ClientName(const Database& db, const QString& alias)
{
    // Each part has its own COALESCE because in standard SQL one null part makes a whole
    // concatenation null, which would lose the name of a customer without a surname. The alias is
    // pasted into the SQL as it stands, so it has to be a fixed alias of the statement and not
    // typed text. With both parts empty a single blank remains, which the customer page trims off.
    return db.dialect().concat({QStringLiteral("COALESCE(%1.clt_nombres, '')").arg(alias), QStringLiteral("' '"),
                                QStringLiteral("COALESCE(%1.clt_apellidos, '')").arg(alias)});
}


QStringList UserLocationsOf(SessionContext ctx, const QString& company)
{
    // Reads the locations assigned to the session's user in the given company. The list may be
    // empty, and the caller must handle that before it builds an IN condition.
    QStringList codes;
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT loc_codigo FROM usuarios_localidades WHERE cia_codigo = ? "
                                                   "AND usr_codigo = ? ORDER BY loc_codigo"),
                                    {company, ctx.session.CurrentUser}))
        codes << r.text(QStringLiteral("loc_codigo")).trimmed();
    return codes;
}

QString StateText(const QString& state, const QString& before)
{
    if (state == u"A")
        return QStringLiteral("Aplicado(a)");
    if (state == u"P")
        return QStringLiteral("Pendiente");
    if (state == u"N" || state == u"R")
        return QStringLiteral("Nula");
    // Any other state, a blank one included, repeats the text passed in. GetDetalle passes the
    // state of the line before, so a line whose document row was not found shows what the line
    // above it shows.
    return before;
}

QString Amount(Money m)
{
    return m.toText(2);
}

}  // namespace

QString InvoiceDebitCondition()
{
    // The condition refers to the outer table by the alias cxc, so a statement that uses it must
    // name transacciones_cxc that way. As an EXISTS it adds no rows to the sums of the outer
    // query, and it brings no parameters.
    return QStringLiteral("EXISTS (SELECT 1 FROM tipos_documentos tdo WHERE tdo.cia_codigo = cxc.cia_codigo "
                          "AND tdo.tdo_codigo = cxc.tdo_codigo AND tdo.tdo_tipo = 'FT' AND tdo.tdo_debito_credito = 'D')");
}

void AddInquiryRowConditions(BoundConditions& where, const InquiryFilter& f, const QDate& today,
                             InquiryBalanceRule balance)
{
    // Adds the filter parts that concern a single instalment row, for the detail pages. Customer,
    // company and location are left to the caller, because each page takes them from a different
    // place.
    if (f.number)
        where.add(QStringLiteral("cxc.cxc_codigo = ?"), {*f.number});
    if (!f.pagare.isEmpty())
        where.add(QStringLiteral("cxc.pag_codigo = ?"), {f.pagare});
    // With the without-payment option the two dates describe the period searched for receipts, so
    // they must not limit the due dates as well.
    if (!f.withoutPayment) {
        if (f.from.isValid())
            where.add(QStringLiteral("cxc.cxc_fecha_vence >= ?"), {f.from});
        if (f.to.isValid())
            where.add(QStringLiteral("cxc.cxc_fecha_vence <= ?"), {f.to});
    }
    // today − due ≥ n days is a due date on or before today − n.
    if (f.daysFrom)
        where.add(QStringLiteral("cxc.cxc_fecha_vence <= ?"), {today.addDays(-*f.daysFrom)});
    // The larger day count gives the earlier date. On 31 March, from 10 to 30 days overdue means
    // due dates from 1 March to 21 March, both included.
    if (f.daysTo)
        where.add(QStringLiteral("cxc.cxc_fecha_vence >= ?"), {today.addDays(-*f.daysTo)});
    // Rows at or below the settled balance stay in only when the Pages rule is used, zero balances
    // are asked for and follow-up is off; follow-up overrides the zero-balance option here.
    if (balance == InquiryBalanceRule::AboveSettled || f.followUp || !f.zeroBalance)
        where.add(QStringLiteral("cxc.cxc_balance > ?"), {kSettledBalance});
    // Follow-up on the pages is about debt already due, and a row due today counts.
    if (balance == InquiryBalanceRule::Pages && f.followUp)
        where.add(QStringLiteral("cxc.cxc_fecha_vence <= ?"), {today});
}

InquiryFilter ReadInquiryFilter(const InquiryFilterFields& f)
{
    // Parses the fields without touching the database. The first wrong field stops the reading, in
    // the order number, dates, days, and the Refusal names its control.
    InquiryFilter r;
    // Customer, cédula and group are put in capitals before they are compared; the other codes are
    // matched as typed, apart from outer blanks.
    r.customer = f.clt_codigo.trimmed().toUpper();
    r.cedula = f.clt_cedula.trimmed().toUpper();
    r.number = WholeNumber(f.cxc_codigo, QStringLiteral("Número"), QStringLiteral("editcxc_codigo"));
    r.pagare = f.cxc_referencia.trimmed();
    r.location = f.loc_codigo.trimmed();
    r.company = f.cia_codigo.trimmed();
    r.from = DateField(f.fechaInicio, QStringLiteral("Fecha Inicio"), QStringLiteral("editFechaInicio"));
    r.to = DateField(f.fechaFin, QStringLiteral("Fecha Fin"), QStringLiteral("editFechaFin"));
    r.daysFrom = DayCount(f.desdeDia, QStringLiteral("Desde"), QStringLiteral("editDesdeDia"));
    r.daysTo = DayCount(f.hastaDia, QStringLiteral("Hasta"), QStringLiteral("edithastaDia"));
    r.collector = f.cob_codigo.trimmed();
    r.group = f.cgr_codigo.trimmed().toUpper();
    r.zeroBalance = f.balanceCero;
    r.followUp = f.seguimiento;
    r.withNotes = f.considerarNotas;
    r.withoutPayment = f.sinPago;
    return r;
}

InquiryFilterFields DaysOverdueAsDates(const InquiryFilterFields& fields, const QDate& today)
{
    // Works on a copy of the fields. A typed day count overwrites the date field it stands for,
    // while a blank one leaves the typed date alone. The day fields themselves keep their text.
    InquiryFilterFields r = fields;
    // The sides cross over, because more days overdue means an earlier due date: on 31 March,
    // "Desde" 10 sets Fecha Fin to 21 March and "Hasta" 30 sets Fecha Inicio to 1 March.
    if (const std::optional<int> from = DayCount(fields.desdeDia, QStringLiteral("Desde"), QStringLiteral("editDesdeDia")))
        r.fechaFin = DateText(today.addDays(-*from));
    if (const std::optional<int> to = DayCount(fields.hastaDia, QStringLiteral("Hasta"), QStringLiteral("edithastaDia")))
        r.fechaInicio = DateText(today.addDays(-*to));
    return r;
}

QString InquiryCompanyName(SessionContext ctx, const QString& company)
{
    // Serves both as a lookup of the name and as an existence check; the search calls it for the
    // Refusal alone and drops the name.
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT cia_descripcion FROM companias WHERE cia_codigo = ?"), {company.trimmed()});
    if (!row)
        throw Refusal(QStringLiteral("STOP!!! Compañía no encontrada. Por favor, verifique y trate nuevamente."))
            .withFocus(QStringLiteral("editcia_codigo"));
    return row->text(QStringLiteral("cia_descripcion")).trimmed();
}

QString InquiryLocationName(SessionContext ctx, const QString& company, const QString& location)
{
    // A location code is looked up within a company, so a blank company has to be replaced by the
    // session's current one before the query.
    const QString cia = company.trimmed().isEmpty() ? ctx.session.CurrentCompany : company.trimmed();
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT loc_descripcion FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
        {cia, location.trimmed()});
    if (!row)
        throw Refusal(QStringLiteral("STOP!!! Localidad no encontrada. Por favor, verifique y trate nuevamente."))
            .withFocus(QStringLiteral("editloc_codigo"));
    return row->text(QStringLiteral("loc_descripcion")).trimmed();
}

InquirySearchResult SearchInquiryCustomers(SessionContext ctx, const InquiryFilterFields& fields, int pageSize)
{
    // The date is read once and stored in the result, so later pages count the days overdue from
    // the same day as the first page, even when they are read after midnight.
    const QDate today = Today(ctx);
    InquirySearchResult result;
    // The day counts must become dates before the filter is read, because the conditions below use
    // the dates and not the day counts. The changed fields go back to the caller in the result.
    result.fields = DaysOverdueAsDates(fields, today);
    InquiryFilter f = ReadInquiryFilter(result.fields);
    // Both dates are bound in the receipt condition further down, so neither may be missing. As
    // the check follows the conversion, "Desde" and "Hasta" in days can supply them too.
    if (f.withoutPayment && (!f.from.isValid() || !f.to.isValid()))
        throw Refusal(QStringLiteral("\"Clientes sin pago\" necesita \"Fecha Inicio\" y \"Fecha Fin\"."))
            .withFocus(QStringLiteral("editFechaInicio"));

    // The placeholders are positional: each condition brings its values in the order of its
    // question marks, and the values run in the order in which the conditions are added.
    BoundConditions where;
    where.add(InvoiceDebitCondition());
    // 1. collector
    if (!f.collector.isEmpty())
        where.add(QStringLiteral("clt.cob_codigo = ?"), {f.collector});
    // 2. who: the customer, else the cédula, else the company (the current one when blank)
    if (!f.customer.isEmpty()) {
        where.add(QStringLiteral("cxc.clt_codigo = ?"), {f.customer});
        // With a customer typed and the company left blank no company condition is set, so the
        // search is not held to the current company and the balance of a code is summed over the
        // companies where it is found.
        if (!f.company.isEmpty())
            where.add(QStringLiteral("cxc.cia_codigo = ?"), {f.company});
    } else if (!f.cedula.isEmpty()) {
        where.add(QStringLiteral("clt.clt_cedula") + LikeParameter(), {LikeContains(f.cedula)});
        if (!f.company.isEmpty())
            where.add(QStringLiteral("cxc.cia_codigo = ?"), {f.company});
    } else {
        if (f.company.isEmpty()) {
            // The default is also written into the result's fields, so the caller can see which
            // company the search really used.
            f.company = ctx.session.CurrentCompany;
            result.fields.cia_codigo = f.company;
        }
        // An unknown company is refused with a message here instead of giving an empty list that
        // looks like a customer without debt.
        InquiryCompanyName(ctx, f.company);
        where.add(QStringLiteral("cxc.cia_codigo = ?"), {f.company});
    }
    // Covers a company typed beside a customer or a cédula, which the first two branches add as a
    // condition without looking it up.
    if (!f.company.isEmpty())
        InquiryCompanyName(ctx, f.company);
    // 3. location: the one typed, else the user's locations of the company
    if (!f.location.isEmpty()) {
        // Called for its Refusal on an unknown location; the name it returns is not needed here.
        InquiryLocationName(ctx, f.company, f.location);
        where.add(QStringLiteral("cxc.loc_codigo = ?"), {f.location});
    } else if (!f.company.isEmpty()) {
        QStringList locations = UserLocationsOf(ctx, f.company);
        // A user without assigned locations searches the session's current one. This also keeps
        // the list for the IN condition from being empty.
        if (locations.isEmpty())
            locations << ctx.session.CurrentLocation;
        // With a customer typed his rows are found through the customer's index; the
        // list of locations only filters them (written so that no engine picks the
        // location's index instead, which would walk the whole location).
        where.addIn(f.customer.isEmpty() ? QStringLiteral("cxc.loc_codigo") : QStringLiteral("COALESCE(cxc.loc_codigo, '')"),
                    locations);
    }
    // 4. number and instalment
    if (f.number)
        where.add(QStringLiteral("cxc.cxc_codigo = ?"), {*f.number});
    if (!f.pagare.isEmpty())
        where.add(QStringLiteral("cxc.pag_codigo = ?"), {f.pagare});
    // 5. customers without an applied income receipt in the dates
    if (f.withoutPayment)
        where.add(QStringLiteral("NOT EXISTS (SELECT 1 FROM vwtransacciones_cxc v WHERE v.cia_codigo = cxc.cia_codigo "
                                 "AND v.clt_codigo = cxc.clt_codigo AND v.tdo_tipo = 'RI' AND v.tdo_debito_credito = 'C' "
                                 "AND v.cxc_estado = 'A' AND v.cxc_fecha >= ? AND v.cxc_fecha <= ?)"),
                  {f.from, f.to});
    // 6. follow-up: overdue rows of customers without a commitment from today on
    const QString noteLocation = f.location.isEmpty() ? QString() : QStringLiteral(" AND n.loc_codigo = ?");
    // Builds the values for the note conditions in the order of their placeholders: company, then
    // the location when one is typed, then the date. It must stay in step with noteLocation, which
    // adds its question mark under the same test. Notes are looked up in the session's current
    // company, whatever company the filter names.
    auto noteParams = [&](const QVariant& date) {
        QVariantList p{ctx.session.CurrentCompany};
        if (!f.location.isEmpty())
            p << f.location;
        p << date;
        return p;
    };
    // Follow-up takes the place of the due-date limits: the typed dates are not applied, and today
    // is the upper bound. One note with a commitment dated today or later is enough to leave the
    // customer out.
    if (f.followUp) {
        where.add(QStringLiteral("cxc.cxc_fecha_vence <= ?"), {today});
        where.add(QStringLiteral("NOT EXISTS (SELECT 1 FROM nota_cliente n WHERE n.cia_codigo = ? "
                                 "AND n.clt_codigo = cxc.clt_codigo") +
                      noteLocation + QStringLiteral(" AND n.ncl_fecha_relacion >= ?)"),
                  noteParams(today));
    } else if (!f.withNotes && !f.withoutPayment) {
        // The typed dates limit the due date only in this remaining case. For customers without
        // payment they have already bounded the receipts, and for a search by notes the day of the
        // note decides.
        if (f.from.isValid())
            where.add(QStringLiteral("cxc.cxc_fecha_vence >= ?"), {f.from});
        if (f.to.isValid())
            where.add(QStringLiteral("cxc.cxc_fecha_vence <= ?"), {f.to});
    }
    // 7. customers with a note dated today
    if (f.withNotes) {
        QVariantList p = noteParams(today);
        // The second date closes a half-open range from today up to but not including tomorrow, so
        // a note that carries a time of day is still found.
        p << today.addDays(1);
        where.add(QStringLiteral("EXISTS (SELECT 1 FROM nota_cliente n WHERE n.cia_codigo = ? "
                                 "AND n.clt_codigo = cxc.clt_codigo") +
                      noteLocation + QStringLiteral(" AND n.ncl_fecha >= ? AND n.ncl_fecha < ?)"),
                  p);
    }
    // 8. balance
    if (!f.zeroBalance)
        where.add(QStringLiteral("cxc.cxc_balance > ?"), {kSettledBalance});
    // 9. group
    if (!f.group.isEmpty())
        where.add(QStringLiteral("clt.cgr_codigo = ?"), {f.group});

    // The conditions are stored before a page position is added, so the result can serve the later
    // pages and the count unchanged.
    result.where = where;
    result.today = today;
    // An empty code asks for the page from the start.
    const InquiryCustomerPage first = ReadInquiryCustomerPage(ctx, result, QString(), pageSize);
    result.customers = first.customers;
    result.more = first.more;
    return result;
}

InquiryCustomerPage ReadInquiryCustomerPage(SessionContext ctx, const InquirySearchResult& search, const QString& after,
                                            int rows)
{
    // The page position goes into a copy, so the conditions in the search result stay free of it
    // and can be used for the next page.
    BoundConditions where = search.where;
    // The next page goes on from the last customer listed, in code order, so that the
    // engines walk the ledger's customer index from there rather than count rows again.
    if (!after.isEmpty())
        where.add(QStringLiteral("cxc.clt_codigo > ?"), {after});
    // The rows are grouped by customer code alone, so the descriptive columns need an aggregate
    // and MAX picks one value. MIN of the due date finds the oldest instalment, from which the
    // days overdue are counted. The collector is joined with a LEFT JOIN so that a customer
    // without one is still listed. The order by code is what makes the code of the last customer
    // usable as the start of the next page.
    QString sql =
        QStringLiteral("SELECT cxc.clt_codigo, MAX(") + ClientName(ctx.db, QStringLiteral("clt")) +
        QStringLiteral(") AS nombre_cliente, MAX(clt.clt_cedula) AS clt_cedula, MAX(clt.clt_telefono) AS clt_telefono, "
                       "MAX(clt.clt_celular) AS clt_celular, SUM(cxc.cxc_balance) AS clt_balance, "
                       "MAX(cxc.cxc_fecha_ultimo_pago) AS fecha_ultimo_pago, MIN(cxc.cxc_fecha_vence) AS fecha_vence, "
                       "MAX(cob.cob_nombre) AS cob_nombre, MAX(clt.cob_codigo) AS cob_codigo, "
                       "MAX(clt.ccl_codigo) AS ccl_codigo "
                       "FROM transacciones_cxc cxc "
                       "INNER JOIN clientes clt ON clt.cia_codigo = cxc.cia_codigo AND clt.clt_codigo = cxc.clt_codigo "
                       "LEFT JOIN cobradores cob ON cob.cia_codigo = clt.cia_codigo AND cob.cob_codigo = clt.cob_codigo") +
        where.sql + QStringLiteral(" GROUP BY cxc.clt_codigo ORDER BY cxc.clt_codigo");
    QVariantList params = where.params;
    // Zero or a negative size reads the whole list without a limit.
    if (rows > 0) {
        // One row more than the page tells whether another page follows.
        sql += QStringLiteral(" LIMIT ?");
        // Bound last because LIMIT is the last placeholder of the statement. A page of 50 asks for
        // 51 rows.
        params << rows + 1;
    }
    InquiryCustomerPage page;
    for (const Row& r : ctx.db.rows(sql, params)) {
        // The extra row proves that more customers follow; it is not added, so the next page
        // begins with it.
        if (rows > 0 && page.customers.size() == rows) {
            page.more = true;
            break;
        }
        InquiryCustomer c;
        c.ccl_codigo = r.text(QStringLiteral("ccl_codigo")).trimmed();
        c.clt_codigo = r.text(QStringLiteral("clt_codigo")).trimmed();
        c.nombre_cliente = r.text(QStringLiteral("nombre_cliente")).trimmed();
        c.clt_balance = r.money(QStringLiteral("clt_balance"));
        c.fecha_ultimo_pago = r.date(QStringLiteral("fecha_ultimo_pago"));
        const QDate due = r.date(QStringLiteral("fecha_vence"));
        // Negative while the oldest instalment is not yet due, and 0 when no due date is known.
        // Due on 1 March and searched on 31 March gives 30.
        c.dias_vencidos = due.isValid() ? int(due.daysTo(search.today)) : 0;
        c.clt_cedula = r.text(QStringLiteral("clt_cedula")).trimmed();
        c.clt_telefono = r.text(QStringLiteral("clt_telefono")).trimmed();
        c.clt_celular = r.text(QStringLiteral("clt_celular")).trimmed();
        c.cob_nombre = r.text(QStringLiteral("cob_nombre")).trimmed();
        c.cob_codigo = r.text(QStringLiteral("cob_codigo")).trimmed();
        page.customers << c;
    }
    return page;
}

int CountInquiryCustomers(SessionContext ctx, const InquirySearchResult& search)
{
    // DISTINCT matches the grouping of the page query, as a customer may have several instalments
    // that pass the filter. The join to clientes must stay although nothing is selected from it,
    // because the stored conditions may refer to clt.
    return ctx.db
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT cxc.clt_codigo) FROM transacciones_cxc cxc "
                               "INNER JOIN clientes clt ON clt.cia_codigo = cxc.cia_codigo AND "
                               "clt.clt_codigo = cxc.clt_codigo") +
                    search.where.sql,
                search.where.params)
        .toInt();
}

QList<Row> InquiryCustomerNotes(SessionContext ctx, const QString& customer)
{
    // Newest first, with the note's code deciding between notes of the same date. Only notes of
    // the session's current company are read.
    return ctx.db.rows(QStringLiteral("SELECT ncl_fecha, ncl_fecha_relacion, ncl_comentario, loc_codigo FROM nota_cliente "
                                      "WHERE cia_codigo = ? AND clt_codigo = ? ORDER BY ncl_fecha DESC, ncl_codigo DESC"),
                       {ctx.session.CurrentCompany, customer});
}

namespace {

// The company and location pages: the customer's invoice debits with the filter.
QList<Row> CustomerBalances(SessionContext ctx, const InquiryFilter& f, const QString& customer, bool perLocation)
{
    // Builds both pages from one statement, so the filter and the sums cannot drift apart;
    // perLocation merely splits the company totals into finer groups.
    BoundConditions where;
    where.add(InvoiceDebitCondition());
    where.add(QStringLiteral("cxc.clt_codigo = ?"), {customer});
    // A blank company leaves the rows open to the other companies, each of which gets its own line
    // through the grouping.
    if (!f.company.isEmpty())
        where.add(QStringLiteral("cxc.cia_codigo = ?"), {f.company});
    if (!f.location.isEmpty())
        where.add(QStringLiteral("cxc.loc_codigo = ?"), {f.location});
    if (!f.cedula.isEmpty())
        where.add(QStringLiteral("clt.clt_cedula = ?"), {f.cedula});
    // The Pages rule lets the zero-balance and follow-up options of the filter decide which
    // instalments enter the sum.
    AddInquiryRowConditions(where, f, Today(ctx), InquiryBalanceRule::Pages);
    const QString name = ClientName(ctx.db, QStringLiteral("clt"));
    // The same text is used in the SELECT and in the GROUP BY, which have to agree; it ends in a
    // comma so that it can be left out whole.
    const QString locationColumns =
        perLocation ? QStringLiteral("cxc.loc_codigo, loc.loc_descripcion, ") : QString();
    // A plain column added to the SELECT must also go into the GROUP BY. The name is built from
    // clt_nombres and clt_apellidos, which is why those two are grouped instead of the joined
    // text. The per-location form joins localidades with an INNER JOIN, so rows whose location has
    // no entry there are not shown on that page.
    const QString sql =
        QStringLiteral("SELECT cia.cia_descripcion, cxc.cia_codigo, ") + locationColumns +
        QStringLiteral("cxc.clt_codigo, ") + name +
        QStringLiteral(" AS nombre_cliente, clt.clt_cedula, clt.clt_telefono, clt.clt_celular, "
                       "SUM(cxc.cxc_balance) AS clt_balance FROM transacciones_cxc cxc"
                       " INNER JOIN clientes clt ON clt.cia_codigo = cxc.cia_codigo AND clt.clt_codigo = cxc.clt_codigo "
                       "INNER JOIN companias cia ON cia.cia_codigo = cxc.cia_codigo") +
        (perLocation ? QStringLiteral(" INNER JOIN localidades loc ON loc.cia_codigo = cxc.cia_codigo "
                                      "AND loc.loc_codigo = cxc.loc_codigo")
                     : QString()) +
        where.sql + QStringLiteral(" GROUP BY cia.cia_descripcion, cxc.cia_codigo, ") + locationColumns +
        QStringLiteral("cxc.clt_codigo, clt.clt_nombres, clt.clt_apellidos, clt.clt_cedula, clt.clt_telefono, "
                       "clt.clt_celular ORDER BY clt.clt_nombres, clt.clt_apellidos, cxc.cia_codigo") +
        (perLocation ? QStringLiteral(", cxc.loc_codigo") : QString());
    return ctx.db.rows(sql, where.params);
}

}  // namespace

QList<Row> InquiryCompanyBalances(SessionContext ctx, const InquiryFilter& filter, const QString& customer)
{
    return CustomerBalances(ctx, filter, customer, false);
}

QList<Row> InquiryLocationBalances(SessionContext ctx, const InquiryFilter& filter, const QString& customer)
{
    // The rows carry company, location and customer codes, the three keys InquiryInvoiceBalances
    // takes from the row chosen here.
    return CustomerBalances(ctx, filter, customer, true);
}

QList<Row> InquiryInvoiceBalances(SessionContext ctx, const InquiryFilter& f, const Row& locationRow)
{
    // Company, location and customer come from the chosen row and not from the filter, so the list
    // belongs to that line even when the filter left these fields blank.
    BoundConditions where;
    where.add(InvoiceDebitCondition());
    where.add(QStringLiteral("cxc.cia_codigo = ?"), {locationRow.text(QStringLiteral("cia_codigo")).trimmed()});
    where.add(QStringLiteral("cxc.loc_codigo = ?"), {locationRow.text(QStringLiteral("loc_codigo")).trimmed()});
    where.add(QStringLiteral("cxc.clt_codigo = ?"), {locationRow.text(QStringLiteral("clt_codigo")).trimmed()});
    // This statement does not join clientes, so the cédula is tested through an EXISTS of its own.
    if (!f.cedula.isEmpty())
        where.add(QStringLiteral("EXISTS (SELECT 1 FROM clientes clt WHERE clt.cia_codigo = cxc.cia_codigo "
                                 "AND clt.clt_codigo = cxc.clt_codigo AND clt.clt_cedula = ?)"),
                  {f.cedula});
    AddInquiryRowConditions(where, f, Today(ctx), InquiryBalanceRule::Pages);
    // Folds the instalments of an invoice into one line: amounts are summed, the earliest date
    // stands for the invoice and the latest payment for its last payment. Just the instalments
    // that pass the filter are summed, so with a date or instalment filter the total can be less
    // than the whole invoice.
    return ctx.db.rows(
        QStringLiteral("SELECT tdo.tdo_descripcion, cxc.cia_codigo, cxc.loc_codigo, cxc.clt_codigo, cxc.tdo_codigo, "
                       "cxc.cxc_codigo, MIN(cxc.cxc_fecha) AS cxc_fecha, SUM(cxc.cxc_monto_original) AS cxc_monto_original, "
                       "SUM(cxc.cxc_balance) AS cxc_balance, MAX(cxc.cxc_fecha_ultimo_pago) AS cxc_fecha_ultimo_pago "
                       "FROM transacciones_cxc cxc LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = cxc.cia_codigo "
                       "AND tdo.tdo_codigo = cxc.tdo_codigo") +
            where.sql +
            QStringLiteral(" GROUP BY cxc.cia_codigo, cxc.clt_codigo, cxc.loc_codigo, cxc.tdo_codigo, cxc.cxc_codigo, "
                           "tdo.tdo_descripcion ORDER BY cxc.tdo_codigo, cxc.cxc_codigo"),
        where.params);
}

QList<Row> InquiryInstalments(SessionContext ctx, const InquiryFilter& f, const Row& invoiceRow)
{
    // Read once, so the filter and the days overdue computed below use the same day.
    const QDate today = Today(ctx);
    // The invoice is identified by company, location, type and number, taken from the chosen row,
    // which therefore must contain these four columns.
    BoundConditions where;
    where.add(QStringLiteral("cxc.cia_codigo = ?"), {invoiceRow.text(QStringLiteral("cia_codigo")).trimmed()});
    where.add(QStringLiteral("cxc.loc_codigo = ?"), {invoiceRow.text(QStringLiteral("loc_codigo")).trimmed()});
    where.add(QStringLiteral("cxc.tdo_codigo = ?"), {invoiceRow.text(QStringLiteral("tdo_codigo")).trimmed()});
    where.add(QStringLiteral("cxc.cxc_codigo = ?"), {invoiceRow.integer(QStringLiteral("cxc_codigo"))});
    if (!f.cedula.isEmpty())
        where.add(QStringLiteral("EXISTS (SELECT 1 FROM clientes clt WHERE clt.cia_codigo = cxc.cia_codigo "
                                 "AND clt.clt_codigo = cxc.clt_codigo AND clt.clt_cedula = ?)"),
                  {f.cedula});
    AddInquiryRowConditions(where, f, today, InquiryBalanceRule::Pages);
    QList<Row> rows = ctx.db.rows(QStringLiteral("SELECT cxc.* FROM transacciones_cxc cxc") + where.sql +
                                      QStringLiteral(" ORDER BY cxc.clt_codigo, cxc.loc_codigo, cxc.tdo_codigo, "
                                                     "cxc.cxc_codigo, cxc.cxc_fecha_vence, cxc.cxc_item"),
                                  where.params);
    for (Row& r : rows) {
        const Money balance = r.money(QStringLiteral("cxc_balance"));
        // The paid amount is derived and not read from a column: an original amount of 1000.00
        // with a balance of 400.00 gives 600.00.
        r.insert(QStringLiteral("cxc_total_pagado"), (r.money(QStringLiteral("cxc_monto_original")) - balance).toVariant());
        const QDate due = r.date(QStringLiteral("cxc_fecha_vence"));
        // A balance of exactly zero shows no days overdue, however old its due date; a small
        // remainder such as 0.30 still does. Before the due date the count is negative.
        r.insert(QStringLiteral("dias_vencidos"),
                 balance == Money() || !due.isValid() ? qint64(0) : qint64(due.daysTo(today)));
    }
    return rows;
}

QList<Row> InquiryInvoiceArticles(SessionContext ctx, const Row& invoiceRow)
{
    // The invoice is found by the type and number of its receivable, with cxc_codigo matched to
    // fac_codigo. The article is joined with a LEFT JOIN, so a line whose article is not found
    // still appears, without description and reference.
    return ctx.db.rows(
        QStringLiteral("SELECT f.tdo_codigo, f.fac_codigo, f.fac_fecha, d.alm_codigo, f.clt_codigo, d.art_codigo, "
                       "d.dfa_cantidad, d.dfa_precio, d.dfa_neto, a.art_descripcion, a.art_referencia "
                       "FROM facturas f INNER JOIN facturas_detalle d ON d.cia_codigo = f.cia_codigo "
                       "AND d.loc_codigo = f.loc_codigo AND d.tdo_codigo = f.tdo_codigo AND d.fac_codigo = f.fac_codigo "
                       "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.art_codigo = d.art_codigo "
                       "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ? "
                       "ORDER BY f.clt_codigo, f.fac_fecha, f.tdo_codigo, f.fac_codigo, d.dfa_item"),
        {invoiceRow.text(QStringLiteral("cia_codigo")).trimmed(), invoiceRow.text(QStringLiteral("loc_codigo")).trimmed(),
         invoiceRow.text(QStringLiteral("tdo_codigo")).trimmed(), invoiceRow.integer(QStringLiteral("cxc_codigo"))});
}

QList<InquiryHistoryLine> GetDetalle(SessionContext ctx, const InquiryFilter& f, const Row& invoiceRow)
{
    // Builds the history in two steps: first the instalments of the invoice, then for each one the
    // detail lines that reference it. The output keeps that order, so the payments stand directly
    // below their instalment.
    const QString company = invoiceRow.text(QStringLiteral("cia_codigo")).trimmed();
    const QString location = invoiceRow.text(QStringLiteral("loc_codigo")).trimmed();
    BoundConditions where;
    where.add(QStringLiteral("cxc.cia_codigo = ?"), {company});
    where.add(QStringLiteral("cxc.loc_codigo = ?"), {location});
    where.add(QStringLiteral("cxc.tdo_codigo = ?"), {invoiceRow.text(QStringLiteral("tdo_codigo")).trimmed()});
    where.add(QStringLiteral("cxc.cxc_codigo = ?"), {invoiceRow.integer(QStringLiteral("cxc_codigo"))});
    where.add(QStringLiteral("tdo.tdo_tipo = 'FT' AND cxc.cxc_estado <> 'R'"));
    // The bound here is zero and not the settled balance of the other pages, so an instalment that
    // still owes 0.30 keeps its history.
    if (!f.zeroBalance)
        where.add(QStringLiteral("cxc.cxc_balance > 0"));
    if (!f.customer.isEmpty())
        where.add(QStringLiteral("cxc.clt_codigo = ?"), {f.customer});
    if (!f.pagare.isEmpty())
        where.add(QStringLiteral("cxc.pag_codigo = ?"), {f.pagare});
    if (!f.cedula.isEmpty())
        where.add(QStringLiteral("EXISTS (SELECT 1 FROM clientes clt WHERE clt.cia_codigo = cxc.cia_codigo "
                                 "AND clt.clt_codigo = cxc.clt_codigo AND clt.clt_cedula = ?)"),
                  {f.cedula});
    const QList<Row> instalments = ctx.db.rows(
        QStringLiteral("SELECT cxc.*, tdo.tdo_tipo, tdo.tdo_debito_credito FROM transacciones_cxc cxc "
                       "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = cxc.cia_codigo AND tdo.tdo_codigo = cxc.tdo_codigo") +
            where.sql +
            QStringLiteral(" ORDER BY cxc.cia_codigo, cxc.loc_codigo, cxc.clt_codigo, cxc.cxc_fecha, cxc.tdo_codigo, "
                           "cxc.cxc_codigo, cxc.cxc_item, cxc.pag_codigo"),
        where.params);

    QList<InquiryHistoryLine> lines;
    // Runs across instalments as well as payments, so an unknown state takes over the text of
    // whatever line came before it. On the first line it is empty.
    QString lastState;
    // An invoice type shows the seller's code, other types the collector's.
    auto cobVen = [](const Row& document) {
        return document.text(QStringLiteral("tdo_tipo")).trimmed() == u"FT"
                   ? document.text(QStringLiteral("ven_codigo")).trimmed()
                   : document.text(QStringLiteral("cob_codigo")).trimmed();
    };
    for (const Row& i : instalments) {
        const QString tipo = i.text(QStringLiteral("tdo_codigo")).trimmed();
        const qint64 factura = i.integer(QStringLiteral("cxc_codigo"));
        const QString pagare = i.text(QStringLiteral("pag_codigo")).trimmed();
        const QString rowLocation = i.text(QStringLiteral("loc_codigo")).trimmed();
        // Counts detail rows recorded under the document's own type and number, not those that
        // merely reference it. The test is on the document, so the answer is the same for all its
        // instalments.
        const bool ownLines =
            ctx.db
                .scalar(QStringLiteral("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE cia_codigo = ? "
                                       "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?"),
                        {company, rowLocation, tipo, factura})
                .toLongLong() > 0;
        // Without detail rows of its own, the instalment itself supplies the line with the
        // original amount. Otherwise no such line is added and the loop below gives the rows.
        if (!ownLines) {
            InquiryHistoryLine line;
            // This line shows the due date, whereas the lines of applied documents show the date
            // of the application.
            line.fecha = DateText(i.date(QStringLiteral("cxc_fecha_vence")));
            line.tipo = tipo;
            line.factura = QString::number(factura);
            line.pagare = pagare;
            line.cobVen = cobVen(i);
            // The text goes to the debit column for a type marked 'D' and to the credit column for
            // anything else; the choice is made between the two fields themselves.
            const QString amount = Amount(i.money(QStringLiteral("cxc_monto_original")));
            (i.text(QStringLiteral("tdo_debito_credito")).trimmed() == u"D" ? line.debito : line.credito) = amount;
            lastState = line.estado = StateText(i.text(QStringLiteral("cxc_estado")).trimmed(), lastState);
            line.company = company;
            line.location = rowLocation;
            lines << line;
        }
        QVariantList params{company, location, tipo, factura};
        QString pagareCondition;
        // The placeholder and its value are added under one test so that they stay paired. An
        // instalment without a code takes the lines of the whole invoice.
        if (!pagare.isEmpty()) {
            pagareCondition = QStringLiteral(" AND d.pag_codigo_referencia = ?");
            params << pagare;
        }
        // The document behind a detail line is joined by its first item alone, so a document with
        // several items does not repeat the line. The LEFT JOIN keeps a line whose document row is
        // not found, with blank state and codes. COALESCE is needed because a null state compared
        // with 'R' is not true in SQL and would drop the line.
        const QList<Row> applied = ctx.db.rows(
            QStringLiteral("SELECT d.*, tdo.tdo_debito_credito, tdo.tdo_tipo AS linea_tdo_tipo, "
                           "doc.cxc_estado AS doc_estado, doc.cob_codigo AS doc_cob_codigo, "
                           "doc.ven_codigo AS doc_ven_codigo FROM transacciones_cxc_detalle d "
                           "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = d.cia_codigo AND tdo.tdo_codigo = d.tdo_codigo "
                           "LEFT JOIN transacciones_cxc doc ON doc.cia_codigo = d.cia_codigo AND doc.loc_codigo = d.loc_codigo "
                           "AND doc.tdo_codigo = d.tdo_codigo AND doc.cxc_codigo = d.cxc_codigo AND doc.cxc_item = 1 "
                           "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo_referencia = ? "
                           "AND d.cxc_codigo_referencia = ?") +
                pagareCondition +
                QStringLiteral(" AND COALESCE(d.dcc_estado, '') <> 'R' ORDER BY d.cia_codigo, d.loc_codigo, d.dcc_fecha, "
                               "d.tdo_codigo, d.cxc_codigo, d.pag_codigo_referencia, d.dcc_item"),
            params);
        for (const Row& a : applied) {
            InquiryHistoryLine line;
            line.fecha = DateText(a.date(QStringLiteral("dcc_fecha")));
            line.tipo = a.text(QStringLiteral("tdo_codigo")).trimmed();
            // This is the invoice being paid, while docum below holds the number of the document
            // that pays it. The type above belongs to the paying document too, and
            // ResolveDrillDown relies on this split.
            line.factura = QString::number(a.integer(QStringLiteral("cxc_codigo_referencia")));
            line.pagare = a.text(QStringLiteral("pag_codigo_referencia")).trimmed();
            line.docum = QString::number(a.integer(QStringLiteral("cxc_codigo")));
            line.cobVen = a.text(QStringLiteral("linea_tdo_tipo")).trimmed() == u"FT"
                              ? a.text(QStringLiteral("doc_ven_codigo")).trimmed()
                              : a.text(QStringLiteral("doc_cob_codigo")).trimmed();
            const Money fee = a.money(QStringLiteral("dcc_cargo"));
            // A zero fee leaves the column blank instead of showing 0.00; the discount below
            // follows the same rule.
            if (fee > Money())
                line.mora = Amount(fee);
            const QString amount = Amount(a.money(QStringLiteral("dcc_monto")));
            (a.text(QStringLiteral("tdo_debito_credito")).trimmed() == u"D" ? line.debito : line.credito) = amount;
            const Money discount = a.money(QStringLiteral("dcc_descuento"));
            if (discount > Money())
                line.descto = Amount(discount);
            // The state comes from the document and not from the detail row.
            lastState = line.estado = StateText(a.text(QStringLiteral("doc_estado")).trimmed(), lastState);
            line.company = company;
            line.location = a.text(QStringLiteral("loc_codigo")).trimmed();
            lines << line;
        }
    }
    return lines;
}

InquiryDrillDown ResolveDrillDown(SessionContext ctx, const InquiryHistoryLine& line)
{
    const Session& s = ctx.session;
    if (line.tipo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Seleccione una línea del detalle."));
    // A document number is unique only together with its company and location, and the target is
    // passed on as type and number alone. Opening it from another place could show a different
    // document with the same number.
    if (line.company != s.CurrentCompany || line.location != s.CurrentLocation)
        throw Refusal(QStringLiteral("Este documento es de la compañía %1, localidad %2: para verlo, cambie a esa "
                                     "compañía y localidad.")
                          .arg(line.company, line.location));
    const std::optional<Row> type =
        ctx.db.row(QStringLiteral("SELECT tdo_tipo FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
                   {line.company, line.tipo.trimmed()});
    // A type that is not found counts as no invoice and goes to the transactions window.
    const bool invoice = type && type->text(QStringLiteral("tdo_tipo")).trimmed() == u"FT";
    InquiryDrillDown result;
    // An invoice opens in the screen the main menu opens for the company's kind.
    result.windowClass = invoice ? InvoiceWindowClass(ctx, false) : QStringLiteral("TFProTransacciones");
    result.documentType = line.tipo.trimmed();
    bool ok = false;
    // An invoice opens by its own number, another document by the number of the paying document:
    // on a line where receipt 45 pays invoice 1200, 45 is opened. The conversion fails on a blank
    // text and on a number beyond the range of int, and both end in the refusal below.
    result.documentNumber = (invoice ? line.factura : line.docum).trimmed().toInt(&ok);
    if (!ok || result.documentNumber <= 0)
        throw Refusal(QStringLiteral("Esta línea no tiene un documento que abrir."));
    return result;
}

}  // namespace quorbit
