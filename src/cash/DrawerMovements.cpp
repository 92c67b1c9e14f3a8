#include "cash/DrawerMovements.h"

#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

// Whether the shift a stored movement was written in is closed. The movement names its
// drawer and shift code; the shift is the latest opening of that code on or before the
// movement's date, preferring the movement's location and then its currency (a shift
// keeps one row per currency, and the count closes the rows of one currency). A partial
// close marks the movements closed but leaves the shift open, so the shift row decides.
bool MovementShiftClosed(Database& db, const QString& company, const Row& movement)
{
    const QString shift = movement.text(QStringLiteral("ccd_turno")).trimmed();
    const QString drawer = movement.text(QStringLiteral("caj_codigo")).trimmed();
    if (shift.isEmpty() || drawer.isEmpty())
        return false;
    const std::optional<Row> row = db.row(
        QStringLiteral("SELECT cca_estado FROM cuadre_caja_moneda WHERE cia_codigo = ? AND caj_codigo = ? AND "
                       "cca_turno = ? AND cca_fecha_inicio <= ? ORDER BY CASE WHEN loc_codigo = ? THEN 0 ELSE 1 END, "
                       "cca_fecha_inicio DESC, CASE WHEN mon_codigo = ? THEN 0 ELSE 1 END"),
        {company, drawer, shift, movement.date(QStringLiteral("trs_fecha")),
         movement.text(QStringLiteral("loc_codigo")), movement.text(QStringLiteral("mon_codigo"))});
    return row && row->text(QStringLiteral("cca_estado")).trimmed() == DrawerClosedState();
}

}  // namespace

QString DrawerMovementTime(const QTime& time) { return time.toString(QStringLiteral("hhmm")); }

QString CompanyCashForm(SessionContext ctx)
{
    if (const auto parameters = OpenModuleParameters(ctx, QStringLiteral("FAC")))
        return parameters->text(QStringLiteral("par_fpa_codigo")).trimmed().toUpper();
    return QString();
}

void WriteDrawerMovement(Database& db, const DrawerMovement& m)
{
    db.insert(BaseTable("cuadre_caja_detalle"), Row{{"cia_codigo", m.cia_codigo},
                                                    {"loc_codigo", m.loc_codigo},
                                                    {"tdo_codigo", m.tdo_codigo},
                                                    {"trs_numero", m.trs_numero},
                                                    {"ccd_item", m.ccd_item},
                                                    {"usr_codigo", m.usr_codigo},
                                                    {"caj_codigo", m.caj_codigo},
                                                    {"trs_fecha", m.trs_fecha},
                                                    {"trs_hora", m.trs_hora},
                                                    {"trs_monto", m.trs_monto.toVariant()},
                                                    {"mon_codigo", m.mon_codigo},
                                                    {"mon_tasa", m.mon_tasa},
                                                    {"fpa_codigo", m.fpa_codigo},
                                                    {"ccd_estado", m.ccd_estado},
                                                    {"ccd_turno", m.ccd_turno},
                                                    {"cliente_suplidor_beneficiario", m.cliente_suplidor_beneficiario}});
}

void DeleteDrawerMovements(Database& db, const QString& company, const QString& location, const QString& documentType,
                           qint64 number)
{
    const QList<Row> stored = db.rows(
        QStringLiteral("SELECT loc_codigo, caj_codigo, ccd_turno, trs_fecha, mon_codigo FROM cuadre_caja_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND trs_numero = ?"),
        {company, location, documentType, number});
    for (const Row& movement : stored) {
        if (MovementShiftClosed(db, company, movement))
            throw Refusal(QStringLiteral("El turno de caja de este documento ya fue cerrado: no puede modificarse."));
    }
    db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND "
                              "tdo_codigo = ? AND trs_numero = ?"),
               {company, location, documentType, number});
}

QString StoredMovementShift(Database& db, const QString& company, const QString& location, const QString& documentType,
                            qint64 number)
{
    for (const Row& movement :
         db.rows(QStringLiteral("SELECT ccd_turno FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                "tdo_codigo = ? AND trs_numero = ? ORDER BY ccd_item"),
                 {company, location, documentType, number})) {
        const QString shift = movement.text(QStringLiteral("ccd_turno")).trimmed();
        if (!shift.isEmpty())
            return shift;
    }
    return QString();
}

QList<Money> DrawerAmounts(const QList<Money>& payments, const Money& advance)
{
    QList<Money> out;
    Money left = advance > Money() ? advance : Money();
    for (const Money& p : payments) {
        const Money taken = p < left ? p : left;
        out << p - taken;
        left -= taken;
    }
    return out;
}

}  // namespace quorbit
