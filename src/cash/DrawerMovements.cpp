#include "cash/DrawerMovements.h"

#include "platform/Database.h"
#include "schema/BaseSchema.h"

namespace quorbit {

QString DrawerMovementTime(const QTime& time) { return time.toString(QStringLiteral("hhmm")); }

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
    db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND "
                              "tdo_codigo = ? AND trs_numero = ?"),
               {company, location, documentType, number});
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
