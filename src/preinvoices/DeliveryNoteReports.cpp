/*
 * Turns the typed filters of two reports into bound SQL and yields the rows through a cursor. Both
 * Read functions parse the typed values, check the locations, fill the header's captions, collect
 * the conditions and pass the statement to a DeliveryNoteReportReading. The Load functions drain
 * such a reading into a list, so the two forms share one query. Parsing and lookups come before
 * the reading is built, because an open cursor keeps its connection from running anything else.
 */
#include "preinvoices/DeliveryNoteReports.h"

#include "cash/DrawerBalancing.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "platform/TypedFilterValues.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

#include <QDate>

namespace quorbit {

namespace {

const QString kNoAccess = QStringLiteral("Usted no tiene acceso a esta localidad.");

QString DateText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// The locations a report covers: those typed, each one the user may use, else every
// location the user may use. Empty optional: no location condition at all.
std::optional<QStringList> CoveredLocations(const Session& session, const QStringList& typed, const QString& field)
{
    // Three outcomes must stay apart: no value means no location condition, an empty list means
    // the user has no location, and a filled list becomes the IN condition. With A and B allowed,
    // typing nothing gives A and B, typing B gives B, and typing B and C is refused because of C.
    const std::optional<QStringList> allowed = ReportLocationsOfUser(session);
    if (typed.isEmpty())
        return allowed;
    if (allowed)
        for (const QString& code : typed)
            if (!allowed->contains(code))
                throw Refusal(kNoAccess).withFocus(field);
    return typed;
}

bool LocationIndicatorFlag(SessionContext ctx)
{
    // A location that cannot be found counts as not flagged, so the title is not underlined.
    const std::optional<Row> location = FindCompanyLocation(ctx, ctx.session.CurrentLocation);
    return location && location->flag(QStringLiteral("loc_indicador"));
}

}  // namespace

std::optional<QStringList> ReportLocationsOfUser(const Session& session)
{
    // No value must not become an empty list here: the queries read the first as no location
    // condition and the second as an empty report.
    if (session.CurrentUser.trimmed().isEmpty())
        return std::nullopt;
    QStringList codes;
    // Trimmed because CoveredLocations compares these codes exactly with the typed ones.
    for (const QString& code : session.UserLocationCodes)
        codes << code.trimmed();
    return codes;
}

DeliveryNoteReportReading::DeliveryNoteReportReading(DeliveryNoteReport header, Database& db,
                                                     SqlStatement statement, bool invoiceKey)
    : m_header(std::move(header)), m_statement(std::move(statement)), m_invoiceKey(invoiceKey)
{
    // The constructor's parameters have been moved from by now, so the cursor takes its SQL and
    // values from the member.
    m_cursor.emplace(db.cursor(m_statement.sql, m_statement.params));
    // empty() looks at this flag, which next() clears when it hands over the first row, so empty()
    // has to be asked before the first next().
    m_haveFirst = m_cursor->next(m_row);
}

// The first call gives the row the constructor fetched, later calls ask the cursor. With two rows
// the calls return the waiting row, a fresh one, then false, which leaves the caller's map
// untouched. A reading built from a header alone has no cursor and returns false at once.
bool DeliveryNoteReportReading::next(QVariantMap& row)
{
    if (m_haveFirst)
        m_haveFirst = false;
    else if (!m_cursor || !m_cursor->next(m_row))
        return false;
    // Invoices of two types may share a number: the group breaks on both.
    if (m_invoiceKey)
        m_row.insert(kPendingDeliveryInvoiceKey, m_row.text(QStringLiteral("tdo_codigo")) + QLatin1Char('-')
                                                     + QString::number(m_row.integer(QStringLiteral("fac_codigo"))));
    // Swapping hands the map over without copying its values; m_row is left with what the caller's
    // map held.
    row.swap(m_row);
    return true;
}

namespace {

// Every row of the reading in a list, under its header.
DeliveryNoteReport ReadAll(DeliveryNoteReportReading reading)
{
    DeliveryNoteReport report = reading.header();
    QVariantMap row;
    while (reading.next(row))
        report.rows.append(row);
    return report;
}

}  // namespace

DeliveryNoteReport LoadDeliveryNoteList(SessionContext ctx, const DeliveryNoteListFilter& filter)
{
    return ReadAll(ReadDeliveryNoteList(ctx, filter));
}

DeliveryNoteReport LoadPendingDeliveries(SessionContext ctx, const PendingDeliveryFilter& filter)
{
    return ReadAll(ReadPendingDeliveries(ctx, filter));
}

DeliveryNoteReportReading ReadDeliveryNoteList(SessionContext ctx, const DeliveryNoteListFilter& filter)
{
    // Each value is parsed under the name of its input control, where a refusal puts the focus. A
    // wrong number is therefore reported before a wrong date, and both before a location.
    const std::optional<qint64> numberFrom = TypedWholeNumber(filter.numberFrom, QStringLiteral("editfac_codigod"));
    const std::optional<qint64> numberTo = TypedWholeNumber(filter.numberTo, QStringLiteral("editfac_codigoh"));
    const std::optional<QDate> dateFrom = TypedFilterDate(filter.dateFrom, QStringLiteral("editfac_fechad"));
    const std::optional<QDate> dateTo = TypedFilterDate(filter.dateTo, QStringLiteral("editfac_fechah"));
    const QString location = filter.location.trimmed();
    const std::optional<QStringList> locations =
        CoveredLocations(ctx.session, location.isEmpty() ? QStringList() : QStringList{location},
                         QStringLiteral("editloc_codigo"));

    DeliveryNoteReport report;
    report.includeSerial = filter.includeSerial;
    report.underlinedTitle = LocationIndicatorFlag(ctx);
    if (locations && locations->isEmpty())
        return DeliveryNoteReportReading(std::move(report));  // a user without locations sees none

    BoundConditions where;
    where.add(QStringLiteral("con.cia_codigo = ?"), {ctx.session.CurrentCompany});
    if (locations)
        where.addIn(QStringLiteral("con.loc_codigo"), *locations);
    if (const QString type = filter.documentType.trimmed(); !type.isEmpty())
        where.add(QStringLiteral("con.tdo_codigo = ?"), {type});
    if (numberFrom)
        where.add(QStringLiteral("con.con_numero >= ?"), {*numberFrom});
    if (numberTo)
        where.add(QStringLiteral("con.con_numero <= ?"), {*numberTo});
    // Both comparisons are inclusive. With 1 and 31 March 2024 the caption becomes "Desde el
    // 01/03/2024  Hasta el 31/03/2024".
    if (dateFrom) {
        where.add(QStringLiteral("con.con_fecha >= ?"), {*dateFrom});
        report.dateCaption = QStringLiteral("Desde el ") + DateText(*dateFrom);
    }
    if (dateTo) {
        where.add(QStringLiteral("con.con_fecha <= ?"), {*dateTo});
        report.dateCaption += QStringLiteral("  Hasta el ") + DateText(*dateTo);
    }
    // A code wins over a name: with both typed, the name is ignored. The name is compared for
    // equality, not searched as a part of the column.
    if (const QString code = filter.customerCode.trimmed(); !code.isEmpty())
        where.add(QStringLiteral("con.clt_codigo = ?"), {code});
    else if (const QString name = filter.customerName.trimmed(); !name.isEmpty())
        where.add(QStringLiteral("con.clt_nombres = ?"), {name});
    if (const QString article = filter.article.trimmed(); !article.isEmpty())
        where.add(QStringLiteral("con.art_codigo = ?"), {article});

    // The note's number and line keep the rows of one note together and in order
    // within a date. Each row carries only what the report prints and groups by.
    report.printedAt = QDateTime::currentDateTime();
    // The layout starts a group when tdo_codigo or con_numero changes from row to row, so the
    // ORDER BY must keep the rows of one type together. The closing false leaves out the invoice
    // key, which that layout does not use.
    return DeliveryNoteReportReading(
        std::move(report), ctx.db,
        {QStringLiteral("SELECT con.cia_codigo, con.loc_codigo, con.tdo_codigo, con.con_numero, con.con_item, "
                       "con.con_fecha, con.clt_codigo, con.clt_nombres, con.nombre_cliente, con.art_codigo, "
                       "con.sar_codigo, con.art_descripcion, con.con_cantidad, con.fac_fecha, con.fac_numero, "
                       "con.tdo_descripcion, con.cia_descripcion, con.loc_descripcion "
                       "FROM viewconduces con")
            + where.sql
            + QStringLiteral(" ORDER BY con.cia_codigo, con.tdo_codigo, con.loc_codigo, con.con_fecha, "
                             "con.con_numero, con.con_item"),
         where.params},
        false);
}

// Two conditions hold whatever is typed: a pending quantity above zero and an invoice state other
// than R. COALESCE replaces a null state, since comparing null with R is not true and would drop
// the line.
DeliveryNoteReportReading ReadPendingDeliveries(SessionContext ctx, const PendingDeliveryFilter& filter)
{
    const std::optional<QDate> dateFrom = TypedFilterDate(filter.dateFrom, QStringLiteral("editfac_fechad"));
    const std::optional<QDate> dateTo = TypedFilterDate(filter.dateTo, QStringLiteral("editfac_fechah"));
    // One location in the memo that the user may not use refuses the whole report; it is not
    // skipped.
    const std::optional<QStringList> locations =
        CoveredLocations(ctx.session, CodeLines(filter.locations), QStringLiteral("mmoLocalidad"));

    DeliveryNoteReport report;
    report.underlinedTitle = LocationIndicatorFlag(ctx);
    report.stateCaption = QStringLiteral("Todas las facturas");
    if (locations && locations->isEmpty())
        return DeliveryNoteReportReading(std::move(report));

    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {ctx.session.CurrentCompany});
    if (locations)
        where.addIn(QStringLiteral("loc_codigo"), *locations);
    if (const QString type = filter.documentType.trimmed(); !type.isEmpty())
        where.add(QStringLiteral("tdo_codigo = ?"), {type});
    if (dateFrom) {
        where.add(QStringLiteral("fac_fecha >= ?"), {*dateFrom});
        report.dateCaption = QStringLiteral("Desde el: ") + DateText(*dateFrom);
    }
    if (dateTo) {
        where.add(QStringLiteral("fac_fecha <= ?"), {*dateTo});
        report.dateCaption += QStringLiteral("  Hasta el: ") + DateText(*dateTo);
    }
    if (const QString warehouse = filter.warehouse.trimmed(); !warehouse.isEmpty())
        where.add(QStringLiteral("alm_codigo_detalle = ?"), {warehouse});
    where.add(QStringLiteral("dfa_pendientes > 0"));
    where.add(QStringLiteral("COALESCE(fac_estado, '') <> ?"), {QStringLiteral("R")});

    report.printedAt = QDateTime::currentDateTime();
    // The closing true makes next() add the invoice key on which the layout breaks. Type and
    // number are sorted after location and date, so two types sharing a number on one day still
    // come out as separate runs of lines.
    return DeliveryNoteReportReading(
        std::move(report), ctx.db,
        {QStringLiteral("SELECT cia_codigo, loc_codigo, tdo_codigo, fac_codigo, dfa_item, fac_fecha, fac_estado, "
                       "alm_codigo_detalle, art_codigo, art_descripcion, dfa_cantidad, dfa_entregadas, dfa_pendientes, "
                       "nombre_completo, cia_descripcion, loc_descripcion FROM vwfacturas_detalle")
            + where.sql
            + QStringLiteral(" ORDER BY cia_codigo, loc_codigo, fac_fecha, tdo_codigo, fac_codigo, dfa_item"),
         where.params},
        true);
}

}  // namespace quorbit
