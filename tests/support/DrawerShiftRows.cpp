/*
 * Helpers for tests on drawer movements: one derives shift rows from the movements a document has
 * already stored, so those must be written first; the other turns tables into text that can be
 * compared before and after a save.
 */
#include "support/DrawerShiftRows.h"

#include "platform/Database.h"
#include "schema/BaseSchema.h"

namespace quorbit::test {

void RecordShiftOfDocument(Database& db, const QString& type, qint64 number, const QString& state)
{
    // DISTINCT folds movements with the same values into one row, so a second line in the same
    // shift inserts no duplicate. A document without movements inserts nothing.
    const QList<Row> shifts = db.rows(
        QStringLiteral("SELECT DISTINCT cia_codigo, loc_codigo, caj_codigo, ccd_turno, trs_fecha, mon_codigo, usr_codigo "
                       "FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?"),
        {type, number});
    for (const Row& m : shifts)
        db.insert(BaseTable(QStringLiteral("cuadre_caja_moneda")),
                  Row{{"cia_codigo", m.text(QStringLiteral("cia_codigo"))},
                      {"div_codigo", QStringLiteral("01")},
                      {"loc_codigo", m.text(QStringLiteral("loc_codigo"))},
                      {"caj_codigo", m.text(QStringLiteral("caj_codigo"))},
                      {"cca_fecha_inicio", m.date(QStringLiteral("trs_fecha"))},
                      {"cca_turno", m.text(QStringLiteral("ccd_turno"))},
                      {"mon_codigo", m.text(QStringLiteral("mon_codigo"))},
                      {"usr_codigo", m.text(QStringLiteral("usr_codigo"))},
                      {"cca_estado", state}});
    if (state == QLatin1String("C"))
        db.execute(QStringLiteral("UPDATE cuadre_caja_detalle SET ccd_estado = ? WHERE tdo_codigo = ? AND trs_numero = ?"),
                   {state, type, number});
}

QStringList EveryRow(Database& db, const QStringList& tables)
{
    QStringList out;
    for (const QString& table : tables) {
        for (const Row& r : db.rows(QStringLiteral("SELECT * FROM ") + table)) {
            QStringList values;
            // Each value carries its column's name, so a difference shows which column changed.
            for (auto it = r.constBegin(); it != r.constEnd(); ++it)
                values << it.key() + QLatin1Char('=') + it.value().toString();
            out << table + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
    }
    // The SELECT asks for no order, so sorting keeps two snapshots comparable.
    out.sort();
    return out;
}

}  // namespace quorbit::test
