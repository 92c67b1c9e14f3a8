/*
 * Supplies the rules and queries behind the drawer balancing reports: reading period dates, giving
 * movements a sign by document class, judging a count against a balance, and fetching opening
 * floats and counted totals. The two functions that read cuadre_caja_moneda build their conditions
 * through shiftRowConditions, so a change there affects both.
 */
#include "cash/DrawerBalancing.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"

namespace quorbit {

// The second pattern accepts a day or month typed with one digit, which the first refuses. A day
// that does not exist, such as 31 February, fails both and is refused with the focus on the field
// the caller names.
QDate BalancingPeriodDate(const QString& typed, const QString& field)
{
    const QString text = typed.trimmed();
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw Refusal(QStringLiteral("Fecha no válida.")).withFocus(field);
    return date;
}

// Blanks and letter case in the class do not matter. A class outside both lists gives 0 and so
// counts neither as income nor as outgoing.
int ShiftReportSign(const QString& documentClass)
{
    const QString c = documentClass.trimmed().toUpper();
    if (c == QLatin1String("OI") || c == QLatin1String("RI") || c == QLatin1String("RE") || c == QLatin1String("FT"))
        return 1;
    if (c == QLatin1String("DV") || c == QLatin1String("NC") || c == QLatin1String("ND") || c == QLatin1String("DE"))
        return -1;
    return 0;
}

// Not interchangeable with ShiftReportSign: RE is negative here and positive there, and DE gives 0
// here and -1 there.
int DocumentTypeReportSign(const QString& documentClass)
{
    const QString c = documentClass.trimmed().toUpper();
    if (c == QLatin1String("RI") || c == QLatin1String("OI") || c == QLatin1String("FT"))
        return 1;
    if (c == QLatin1String("DV") || c == QLatin1String("ND") || c == QLatin1String("RE") || c == QLatin1String("NC"))
        return -1;
    return 0;
}

// Both totals grow by the amount as given, so out is not kept as a negative: a DV of 80.00 raises
// out by 80.00.
void DrawerFlow::add(const QString& documentClass, const Money& amount)
{
    const int sign = ShiftReportSign(documentClass);
    if (sign > 0)
        in += amount;
    else if (sign < 0)
        out += amount;
}

// The difference is kept without sign and the verdict tells its direction: 950.00 counted against
// 1,000.00 is Short by 50.00.
OverShort CompareWithCount(const Money& counted, const Money& finalBalance)
{
    OverShort c;
    c.verdict = counted < finalBalance ? OverShortVerdict::Short
                : counted > finalBalance ? OverShortVerdict::Over
                                         : OverShortVerdict::Even;
    c.difference = (counted - finalBalance).abs();
    return c;
}

// The captions for Short and Over end in a colon and a blank, ready for an amount to follow;
// narrow changes only the even caption.
QString OverShortCaption(OverShortVerdict verdict, bool narrow)
{
    switch (verdict) {
    case OverShortVerdict::Short:
        return QStringLiteral("FALTANTE: ");
    case OverShortVerdict::Over:
        return QStringLiteral("SOBRANTE: ");
    case OverShortVerdict::Even:
        break;
    }
    return narrow ? QStringLiteral("CUADRADA") : QStringLiteral("CAJA CUADRADA");
}

// Ends with the view's name, so callers append their conditions and order. Rows are read by column
// name, here and in the layout's fields, so a column dropped from the list would be missed there.
QString BalancingListingSelect()
{
    return QStringLiteral(
        "SELECT cia_codigo, loc_codigo, tdo_codigo, trs_numero, ccd_item, usr_codigo, caj_codigo, trs_fecha, "
        "trs_hora, trs_monto, mon_codigo, fpa_codigo, ccd_estado, ccd_turno, cliente_suplidor_beneficiario, "
        "tdo_tipo, tdo_descripcion, fpa_descripcion, mon_descripcion, cia_descripcion, loc_descripcion, "
        "loc_telefono FROM viewcuadre_caja_detalle");
}

namespace {

// Listed locations take precedence over the division, which counts only when there are none and
// divisionCondition is set. With neither, the rows of the whole company qualify. Drawer and
// currency are required in each case.
BoundConditions shiftRowConditions(const BalancingShiftRows& c)
{
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {c.company});
    if (!c.locations.isEmpty())
        where.addIn(QStringLiteral("loc_codigo"), c.locations);
    else if (c.divisionCondition)
        where.add(QStringLiteral("COALESCE(div_codigo, '') = ?"), {c.division});
    where.add(QStringLiteral("caj_codigo = ?"), {c.drawer});
    where.add(QStringLiteral("mon_codigo = ?"), {c.currency});
    if (!c.shift.isEmpty())
        where.add(QStringLiteral("cca_turno = ?"), {c.shift});
    return where;
}

}  // namespace

Money DrawerOpeningFloat(Database& db, const BalancingShiftRows& criteria, const QDate& from, const QDate& to,
                         bool onlyOpen)
{
    BoundConditions where = shiftRowConditions(criteria);
    where.add(QStringLiteral("cca_fecha_inicio >= ?"), {from});
    where.add(QStringLiteral("cca_fecha_inicio <= ?"), {to});
    if (onlyOpen)
        where.add(QStringLiteral("cca_estado = ?"), {QStringLiteral("A")});
    // Takes one row and does not add several up; the order makes it the earliest opening date,
    // then the lowest shift and user. With no matching row the float is zero.
    const std::optional<Row> row =
        db.row(QStringLiteral("SELECT cca_balance_inicial FROM cuadre_caja_moneda") + where.sql
                   + QStringLiteral(" ORDER BY cca_fecha_inicio, cca_turno, usr_codigo"),
               where.params);
    return row ? row->money(QStringLiteral("cca_balance_inicial")).roundTo2Decimals() : Money();
}

Money DrawerCountedTotal(Database& db, const BalancingShiftRows& criteria, const QString& user,
                         const QDate& openingDate)
{
    // Unlike the opening float, this asks for one exact opening date and sets no condition on the
    // shift's state; an empty user leaves the cashier open.
    BoundConditions where = shiftRowConditions(criteria);
    if (!user.isEmpty())
        where.add(QStringLiteral("usr_codigo = ?"), {user});
    where.add(QStringLiteral("cca_fecha_inicio = ?"), {openingDate});
    const std::optional<Row> row = db.row(
        QStringLiteral("SELECT total FROM cuadre_caja_moneda") + where.sql + QStringLiteral(" ORDER BY cca_turno, usr_codigo"),
        where.params);
    // A missing count is returned as zero, so the caller cannot tell it from a drawer counted at
    // 0.00.
    return row ? row->money(QStringLiteral("total")).roundTo2Decimals() : Money();
}

}  // namespace quorbit
