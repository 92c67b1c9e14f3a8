#include "session/AuditLog.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QSqlField>
#include <QSqlRecord>
#include <memory>

namespace quorbit {

namespace {

const QString kInsertAudit = QStringLiteral(
    "INSERT INTO proceso_ejecutado (proceso, cia_codigo, loc_codigo, tdo_codigo, numero, fecha, hora, usr_codigo, "
    "nombre_equipo, ip_equipo, comentario, enviar_notificacion, notificacion_enviada, before_edit, after_post) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Rows are notified from program version 13 on.
bool notifiedVersion(const QString& caption)
{
    try {
        return AmountTextToNumber(caption) >= 13;
    } catch (const UserError&) {
        return false;
    }
}

QVariant unlessBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

void writeLocalRow(Database& db, const Session& s, const QString& proceso, const QString& tdoCodigo, int number,
                   const QString& comentario, bool notified)
{
    // Joined: a savepoint, so that a failing insert leaves the caller's transaction
    // usable (PostgreSQL aborts the whole transaction on any error).
    const bool joined = db.inTransaction();
    std::unique_ptr<Transaction> own;
    std::unique_ptr<Savepoint> savepoint;
    if (joined)
        savepoint = std::make_unique<Savepoint>(db);
    else
        own = std::make_unique<Transaction>(db);
    const QDateTime now = db.serverDateTime();
    const QVariant flagS = notified ? QVariant(QStringLiteral("S")) : QVariant();
    const QVariant flagN = notified ? QVariant(QStringLiteral("N")) : QVariant();
    db.execute(kInsertAudit, {proceso, s.CurrentCompany, s.CurrentLocation, tdoCodigo, number, now.date(),
                              now.time().toString(QStringLiteral("HH:mm:ss")), s.CurrentUser, s.StationName,
                              s.StationAddress, comentario, flagS, flagN, unlessBlank(s.AuditBefore),
                              unlessBlank(s.AuditAfter)});
    if (savepoint)
        savepoint->release();
    else
        own->commit();
}

void copyToHelpdesk(Tfdatamodulo& dm, const QString& proceso, const QString& tdoCodigo, int number,
                    const QString& comentario)
{
    const Session& s = dm.session();
    Database& db = dm.db();
    std::optional<Row> division;
    {
        std::unique_ptr<Savepoint> savepoint;
        if (db.inTransaction())
            savepoint = std::make_unique<Savepoint>(db);
        division = db.row(db.dialect().selectFirst(
                              "v.div_descripcion, d.usr_recibe_notificacion, d.email_cc, d.email_cco "
                              "FROM viewlocalidad_usuario v INNER JOIN divisiones d ON d.cia_codigo = v.cia_codigo "
                              "AND d.div_codigo = v.div_codigo WHERE v.cia_codigo = ? AND v.loc_codigo = ?",
                              1),
                          {s.CurrentCompany, s.CurrentLocation});
        if (savepoint)
            savepoint->release();
    }
    if (!division)
        return;
    const QString recipients = division->value("usr_recibe_notificacion").toString();
    if (recipients.isEmpty() || !s.VendorDbAvailable)
        return;
    Database* helpdesk = dm.helpdesk();
    if (!helpdesk)
        return;
    const QString text = "Enviado por [" + s.CurrentUser + "] en la sucursal [" +
                         division->value("div_descripcion").toString() + "] \r\r" + comentario;
    const QDateTime now = QDateTime::currentDateTime();
    Transaction tx(*helpdesk);
    helpdesk->execute(
        QStringLiteral("INSERT INTO proceso_ejecutado (proceso, cia_codigo, loc_codigo, tdo_codigo, numero, fecha, "
                       "hora, usr_codigo, nombre_equipo, ip_equipo, comentario, enviar_notificacion, "
                       "notificacion_enviada, enviar_a, enviar_a_cc, enviar_a_cco) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {proceso, s.CurrentCompany, s.CurrentLocation, tdoCodigo, number, now.date(),
         now.time().toString(QStringLiteral("HH:mm:ss")), s.CurrentUser, s.StationName, s.StationAddress, text,
         QStringLiteral("S"), QStringLiteral("N"), recipients, division->value("email_cc").toString(),
         division->value("email_cco").toString()});
    tx.commit();
}

}  // namespace

void LogProcess(Tfdatamodulo& dm, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool notify)
{
    Session& s = dm.session();
    const bool notified = notify && notifiedVersion(s.ProgramVersionCaption);
    bool ok = false;
    const int number = numero.trimmed().toInt(&ok);
    if (ok && dm.hasMainDatabase()) {
        try {
            writeLocalRow(dm.db(), s, proceso, tdoCodigo, number, comentario, notified);
        } catch (...) {
        }
    }
    if (notified && dm.hasMainDatabase()) {
        try {
            copyToHelpdesk(dm, proceso, tdoCodigo, number, comentario);
        } catch (...) {
        }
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

QString RecordAsText(const QSqlRecord& record)
{
    QStringList parts;
    for (int i = 0; i < record.count(); ++i)
        parts << record.fieldName(i) + QStringLiteral(" : ") + record.value(i).toString();
    return parts.join(QStringLiteral(" | "));
}

}  // namespace quorbit
