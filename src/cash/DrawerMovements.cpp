/*
 * Keeps the drawer movements stored for a document in line with what its latest save gives, and
 * finds the shift they belong to. SaveDrawerMovements is the main path: it locks the drawers,
 * reads the stored rows, compares them with the given ones, and only on a difference deletes the
 * old rows and writes new ones. The locks, the delete and the inserts are separate statements, so
 * the caller's transaction has to hold them together.
 */
#include "cash/DrawerMovements.h"

#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/ModuleParameters.h"

#include <QStringList>
#include <algorithm>

namespace quorbit {

namespace {

// The part of a stored row a re-save needs: the first four fields are compared, the state decides
// whether the row may be replaced, and the shift can pass to its replacement.
struct StoredMovement {
    QString drawer;
    Money amount;
    QString currency;
    QString form;
    QString state;
    QString shift;
};

QString Code(const QString& text) { return text.trimmed().toUpper(); }

// What a re-save compares: the drawer, the amount, the currency and the form.
bool SameMovement(const StoredMovement& stored, const DrawerMovement& m)
{
    // Only these four decide. A change of user, date, rate or beneficiary alone counts as the same
    // movement, and the stored row stays as it was.
    return Code(stored.drawer) == Code(m.caj_codigo) && stored.amount == m.trs_monto &&
           Code(stored.currency) == Code(m.mon_codigo) && Code(stored.form) == Code(m.fpa_codigo);
}

}  // namespace

bool MovementClosed(const QString& ccd_estado) { return ccd_estado.trimmed() == DrawerClosedState(); }

// The hours run from 00 to 23 because the format has no AM/PM mark: five past three in the
// afternoon is "1505".
QString DrawerMovementTime(const QTime& time) { return time.toString(QStringLiteral("hhmm")); }

QString CompanyCashForm(SessionContext ctx)
{
    if (const auto parameters = OpenModuleParameters(ctx, QStringLiteral("FAC")))
        return parameters->text(QStringLiteral("par_fpa_codigo")).trimmed().toUpper();
    return QString();
}

void WriteDrawerMovement(Database& db, const DrawerMovement& m)
{
    // State and shift go in as they stand in m. SaveDrawerMovements sets both before it calls;
    // another caller has to do so itself.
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

QString SaveDrawerMovements(Database& db, const DrawerDocument& d, QList<DrawerMovement> movements)
{
    // The values follow the order of the placeholders below. Two reads and the delete share both,
    // so they have to change together.
    const QVariantList key{d.company, d.location, d.documentType, d.number};
    const QString where =
        QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND trs_numero = ?");
    // The stored rows are read by item and compared position by position, so items given as 2, 1
    // would otherwise look like a change.
    std::sort(movements.begin(), movements.end(),
              [](const DrawerMovement& x, const DrawerMovement& y) { return x.ccd_item < y.ccd_item; });

    // The drawers are locked before their movements are read, in one order, so that two
    // saves never wait for each other's second drawer.
    QStringList drawers;
    for (const DrawerMovement& m : movements)
        drawers << m.caj_codigo.trimmed();
    for (const Row& r : db.rows(QStringLiteral("SELECT DISTINCT caj_codigo FROM cuadre_caja_detalle") + where, key))
        drawers << r.text(QStringLiteral("caj_codigo")).trimmed();
    // A blank code names no drawer to lock. The list 02, 01, 02 ends as 01, 02, so each is locked
    // once.
    drawers.removeAll(QString());
    drawers.sort();
    drawers.removeDuplicates();
    // The state returned is ignored on purpose of the rule below: a closed drawer does not stop a
    // save whose movements are unchanged. DrawerShiftOpenNow refuses it later, when rows have to
    // be written.
    for (const QString& drawer : drawers)
        LockDrawerNow(db, d.company, d.location, drawer);

    QList<StoredMovement> stored;
    for (const Row& r : db.rows(QStringLiteral("SELECT caj_codigo, trs_monto, mon_codigo, fpa_codigo, ccd_estado, "
                                               "ccd_turno FROM cuadre_caja_detalle") +
                                    where + QStringLiteral(" ORDER BY ccd_item"),
                                key))
        stored << StoredMovement{r.text(QStringLiteral("caj_codigo")).trimmed(), r.money(QStringLiteral("trs_monto")),
                                 r.text(QStringLiteral("mon_codigo")), r.text(QStringLiteral("fpa_codigo")),
                                 r.text(QStringLiteral("ccd_estado")), r.text(QStringLiteral("ccd_turno")).trimmed()};
    QString storedShift;
    for (const StoredMovement& s : stored) {
        if (!s.shift.isEmpty()) {
            storedShift = s.shift;
            break;
        }
    }

    // Two empty lists are the same too: nothing is written and the shift returned is empty.
    bool same = stored.size() == movements.size();
    for (int i = 0; same && i < stored.size(); ++i)
        same = SameMovement(stored.at(i), movements.at(i));
    if (same)
        return storedShift;

    // One closed row blocks the whole replacement, also when the new list is empty, so this check
    // has to run before the delete.
    for (const StoredMovement& s : stored) {
        if (MovementClosed(s.state))
            throw Refusal(QStringLiteral("El turno %1 de la caja %2 de este documento ya fue cerrado: no puede "
                                         "modificarse.")
                              .arg(s.shift, s.drawer));
    }
    db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle") + where, key);
    if (movements.isEmpty())
        return QString();

    const QString drawer = movements.first().caj_codigo.trimmed();
    // Called even when the stored shift will be used, because it also refuses a closed or unknown
    // drawer. The delete has run by then, so the caller must roll back on that refusal.
    const QString now = DrawerShiftOpenNow(db, d.company, d.location, drawer);
    QString shift = now;
    // A document stored in drawer 01 under shift 1 keeps shift 1 when its amount changes, even if
    // the drawer is now in shift 2. Moved to drawer 02, it takes the shift open there.
    if (!storedShift.isEmpty() && Code(stored.first().drawer) == Code(drawer))
        shift = storedShift;
    for (DrawerMovement& m : movements) {
        m.ccd_estado = DrawerOpenState();
        m.ccd_turno = shift;
        WriteDrawerMovement(db, m);
    }
    return shift;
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

}  // namespace quorbit
