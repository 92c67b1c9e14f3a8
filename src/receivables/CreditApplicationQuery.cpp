/*
 * Builds and runs the query that lists credit applications, and supplies the words shown for their
 * codes. Each condition is added together with its values, which keeps the question marks and the
 * parameters in the same order. Building the statement needs only the session and the filters; the
 * reader then runs it and adds two word columns to each row. The date range for the reports parses
 * the typed dates with the same function as the query, so the caption and the filter read them
 * alike.
 */
#include "receivables/CreditApplicationQuery.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/TypedFilterValues.h"
#include "session/Session.h"

#include <QDate>

namespace quorbit {

namespace {

// Shared by the query and the date range text, so that both name the same field when they refuse a
// date.
const QString kDateFromField = QStringLiteral("editdfecha");
const QString kDateToField = QStringLiteral("edithfecha");

// The application number as a whole number: the goods keep it as an integer, and the
// number bounds and the order compare it as one ("10" after "9").
const QString kNumber = QStringLiteral("CAST(scr.clt_codigo AS INTEGER)");

// The columns each row shows.
const QString kColumns = QStringLiteral(
    "scr.clt_codigo, scr.clt_fecha_ingreso, scr.codigo_cliente, scr.clt_nombres, scr.clt_apellidos, "
    "scr.clt_estado, scr.clt_ind_facturada, scr.ven_codigo, scr.numero_factura");

// Gives the part of ORDER BY between the date and the number. It ends in a comma and a blank
// because the number always follows. Date and Number both give nothing and so produce the same
// order.
QString OrderColumn(CreditApplicationOrder order)
{
    switch (order) {
    case CreditApplicationOrder::Date:
        return {};
    case CreditApplicationOrder::CustomerCode:
        return QStringLiteral("scr.codigo_cliente, ");
    case CreditApplicationOrder::Number:
        return {};  // the number closes every order
    case CreditApplicationOrder::FirstNames:
        return QStringLiteral("scr.clt_nombres, ");
    case CreditApplicationOrder::LastNames:
        return QStringLiteral("scr.clt_apellidos, ");
    }
    // Reached only by a value outside the enumeration, which then sorts by date and number.
    return {};
}

// Invoiced tests a flag of its own while the other choices test the state, so an approved
// application that has been invoiced is listed under both. All adds no condition and therefore
// includes the annulled ones.
void AddState(BoundConditions& where, CreditApplicationStateChoice state)
{
    switch (state) {
    case CreditApplicationStateChoice::All:
        break;
    case CreditApplicationStateChoice::Pending:
        where.add(QStringLiteral("scr.clt_estado = ?"), {QStringLiteral("P")});
        break;
    case CreditApplicationStateChoice::Approved:
        where.add(QStringLiteral("scr.clt_estado = ?"), {QStringLiteral("A")});
        break;
    case CreditApplicationStateChoice::Invoiced:
        where.add(QStringLiteral("scr.clt_ind_facturada = ?"), {QStringLiteral("S")});
        break;
    case CreditApplicationStateChoice::Annulled:
        where.add(QStringLiteral("scr.clt_estado = ?"), {QStringLiteral("N")});
        break;
    }
}

}  // namespace

bool IsStandardInvoiceScreen(const QString& formName)
{
    return formName.trimmed().toUpper() == QLatin1String("FPROFACTURAS");
}

CreditApplicationStatement CreditApplicationQueryStatement(const Session& session, const CreditApplicationFilter& filter,
                                                           CreditApplicationListing listing,
                                                           bool fromStandardInvoiceScreen)
{
    // Every typed bound is read before anything is asked of the database.
    const std::optional<QDate> dateFrom = TypedFilterDate(filter.dateFrom, kDateFromField);
    // A bound left without a value adds no condition further down.
    const std::optional<QDate> dateTo = TypedFilterDate(filter.dateTo, kDateToField);
    const std::optional<qint64> numberFrom = TypedWholeNumber(filter.numberFrom, QStringLiteral("editdnumero"));
    const std::optional<qint64> numberTo = TypedWholeNumber(filter.numberTo, QStringLiteral("edithnumero"));

    BoundConditions where;
    where.add(QStringLiteral("scr.cia_codigo = ?"), {session.CurrentCompany});
    if (listing == CreditApplicationListing::AtOpening)
        where.add(QStringLiteral("scr.loc_codigo = ?"), {session.CurrentLocation});
    const QString customer = filter.customerCode.trimmed();
    // A customer code of blanks counts as none and leaves every customer in the list.
    if (!customer.isEmpty())
        where.add(QStringLiteral("scr.codigo_cliente = ?"), {customer});
    // Each bound works alone and includes its own day. A start later than the end is not refused
    // here; it simply matches nothing.
    if (dateFrom)
        where.add(QStringLiteral("scr.clt_fecha_ingreso >= ?"), {*dateFrom});
    if (dateTo)
        where.add(QStringLiteral("scr.clt_fecha_ingreso <= ?"), {*dateTo});
    // Compared as integers, a range from 9 to 10 finds both applications; as text, "10" would sort
    // before "9" and the range would be empty.
    if (numberFrom)
        where.add(kNumber + QStringLiteral(" >= ?"), {*numberFrom});
    if (numberTo)
        where.add(kNumber + QStringLiteral(" <= ?"), {*numberTo});
    // The test for NULL is needed because NULL <> 'S' is not true in SQL, so applications without
    // the flag would drop out. The parentheses keep the OR from escaping the state condition.
    if (listing == CreditApplicationListing::AtOpening && fromStandardInvoiceScreen)
        where.add(QStringLiteral("scr.clt_estado <> ? AND (scr.clt_ind_facturada <> ? OR scr.clt_ind_facturada IS NULL)"),
                  {QStringLiteral("N"), QStringLiteral("S")});
    else
        AddState(where, filter.state);

    // The goods of each application are summed and counted where they are kept, by
    // the goods' own index, so that the applications are found by the index of their
    // filters; an application without goods is not listed.
    const QString goods = QStringLiteral(
                              " FROM solicitud_credito_articulo art WHERE art.cia_codigo = scr.cia_codigo "
                              "AND art.clt_codigo = ")
                          + kNumber;
    where.add(QStringLiteral("EXISTS (SELECT 1") + goods + QLatin1Char(')'));
    // The goods fragment goes in twice, once for the sum and once in EXISTS. It holds no question
    // mark, only references to the outer row; a bound value in it would stand in the select list
    // before those of WHERE and shift all parameters.
    CreditApplicationStatement statement;
    // The date comes before the chosen column because the reports group by day. Ordering by last
    // names therefore sorts "scr.clt_fecha_ingreso, scr.clt_apellidos, number": names are
    // alphabetical within a day, not over the whole list.
    statement.sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(", (SELECT SUM(art.art_total)") + goods
                    + QStringLiteral(") AS art_total FROM solicitud_credito scr") + where.sql + QStringLiteral(" ORDER BY scr.cia_codigo, scr.clt_fecha_ingreso, ")
                    + OrderColumn(filter.order) + kNumber;
    statement.params = where.params;
    return statement;
}

QList<Row> ReadCreditApplications(SessionContext ctx, const CreditApplicationFilter& filter,
                                  CreditApplicationListing listing, bool fromStandardInvoiceScreen)
{
    const CreditApplicationStatement statement =
        CreditApplicationQueryStatement(ctx.session, filter, listing, fromStandardInvoiceScreen);
    QList<Row> rows = ctx.db.rows(statement.sql, statement.params);
    // The rows hold their columns in lower case: read without the readers' folding.
    const QString state = QStringLiteral("clt_estado");
    const QString invoiced = QStringLiteral("clt_ind_facturada");
    const QString stateWord = QStringLiteral("cltestado");
    const QString invoicedWord = QStringLiteral("cltindfacturada");
    // The words are added beside the codes, which stay in the row. A null code reads as an empty
    // text, giving an empty state and "No" for invoiced.
    for (Row& row : rows) {
        row.insert(stateWord, CreditApplicationStateText(row.value(state).toString()));
        row.insert(invoicedWord, CreditApplicationInvoicedText(row.value(invoiced).toString()));
    }
    return rows;
}

// Surrounding blanks are ignored but case is not: "P " gives "Pendiente", "p" gives an empty text.
QString CreditApplicationStateText(const QString& state)
{
    const QString s = state.trimmed();
    if (s == QLatin1String("P"))
        return QStringLiteral("Pendiente");
    if (s == QLatin1String("A"))
        return QStringLiteral("Aprobada");
    if (s == QLatin1String("N"))
        return QStringLiteral("Nula");
    return {};
}

// Only a capital S, with or without blanks around it, counts as invoiced.
QString CreditApplicationInvoicedText(const QString& invoiced)
{
    return invoiced.trimmed() == QLatin1String("S") ? QStringLiteral("Si") : QStringLiteral("No");
}

// Plural words that describe the filter, unlike the singular ones given for a single row.
QString CreditApplicationStateChoiceWord(CreditApplicationStateChoice choice)
{
    switch (choice) {
    case CreditApplicationStateChoice::All:
        return QStringLiteral("Todas");
    case CreditApplicationStateChoice::Pending:
        return QStringLiteral("Pendientes");
    case CreditApplicationStateChoice::Approved:
        return QStringLiteral("Aprobadas");
    case CreditApplicationStateChoice::Invoiced:
        return QStringLiteral("Facturadas");
    case CreditApplicationStateChoice::Annulled:
        return QStringLiteral("Nulas");
    }
    return {};
}

// With both dates the blank before "Hasta" separates the two halves; with only the end date the
// text begins with that blank.
QString CreditApplicationDateRange(const CreditApplicationFilter& filter)
{
    const std::optional<QDate> from = TypedFilterDate(filter.dateFrom, kDateFromField);
    const std::optional<QDate> to = TypedFilterDate(filter.dateTo, kDateToField);
    QString range;
    if (from)
        range = QStringLiteral("Desde el ") + from->toString(QStringLiteral("dd/MM/yyyy"));
    if (to)
        range += QStringLiteral(" Hasta el ") + to->toString(QStringLiteral("dd/MM/yyyy"));
    return range;
}

}  // namespace quorbit
