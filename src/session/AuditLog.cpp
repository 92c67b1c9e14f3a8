#include "session/AuditLog.h"

#include "platform/Database.h"
#include "session/DataModule.h"

namespace quorbit {

void LogProcess(Tfdatamodulo& dm, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool)
{
    Session& s = dm.session();
    try {
        bool ok = false;
        const int number = numero.toInt(&ok);
        if (ok && dm.hasMainDatabase()) {
            Database& db = dm.db();
            Transaction tx(db);
            const QDateTime now = db.serverDateTime();
            db.execute(QStringLiteral("INSERT INTO proceso_ejecutado (proceso, cia_codigo, loc_codigo, tdo_codigo, "
                                      "numero, fecha, hora, usr_codigo, nombre_equipo, ip_equipo, comentario) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {proceso, s.CurrentCompany, s.CurrentLocation, tdoCodigo, number, now.date(),
                        now.time().toString(QStringLiteral("HH:mm:ss")), s.CurrentUser, s.StationName,
                        s.StationAddress, comentario});
            tx.commit();
        }
    } catch (...) {
    }
    s.AuditBefore.clear();
    s.AuditAfter.clear();
    s.DocumentEditMode.clear();
}

QString ServerDate(Tfdatamodulo& dm)
{
    return dm.db().serverDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString ServerTime(Tfdatamodulo& dm)
{
    return dm.db().serverTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace quorbit
