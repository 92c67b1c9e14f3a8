/*
 * Writes one audit row to the main database and, for a notified process, a second row to the
 * support desk's database. LogProcess turns the number into an integer, calls writeLocalRow and
 * then copyToHelpdesk, each in a try of its own, and clears the session's audit images last,
 * because the local row still has to read them. auditRow fills the columns both rows share, and
 * each writer adds its own. The local row joins a transaction already open on the main connection,
 * while the copy commits separately on the support desk's connection.
 */
#include "session/AuditLog.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QtDebug>
#include <QSqlRecord>
#include <memory>

namespace quorbit {

namespace {

// Rows are notified from program version 13 on.
bool notifiedVersion(const QString& caption)
{
    // The caption is the program's own ("V13.4"): its major number follows the letters.
    const QRegularExpressionMatch major = QRegularExpression(QStringLiteral("^\\D*(\\d+)")).match(caption);
    // "V13.4" captures 13 and passes; "V9.12" captures 9 and does not, because only the first run
    // of digits counts. A caption without digits is not notified.
    return major.hasMatch() && major.captured(1).toInt() >= 13;
}

// Gives a null value for blank text, so the column holds NULL instead of spaces; other text is
// kept untrimmed.
QVariant unlessBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

// The columns that the local row and its support-desk copy share.
Row auditRow(const Session& s, const QString& proceso, const QString& tdoCodigo, int number, const QDateTime& now,
             const QString& comentario)
{
    // Date and time are split from the same `now`, so the two columns cannot fall on different
    // sides of midnight.
    return {{{"proceso", proceso},
             {"cia_codigo", s.CurrentCompany},
             {"loc_codigo", s.CurrentLocation},
             {"tdo_codigo", tdoCodigo},
             {"numero", number},
             {"fecha", now.date()},
             {"hora", now.time().toString(QStringLiteral("HH:mm:ss"))},
             {"usr_codigo", s.CurrentUser},
             {"nombre_equipo", s.StationName},
             {"ip_equipo", s.StationAddress},
             {"comentario", comentario}}};
}

void writeLocalRow(Database& db, const Session& s, const QString& proceso, const QString& tdoCodigo, int number,
                   const QString& comentario, bool notified)
{
    // Joined: a savepoint, so that a failing insert leaves the caller's transaction
    // usable (PostgreSQL aborts the whole transaction on any error).
    const bool joined = db.inTransaction();
    // Exactly one of these two guards is set, and the insert ends with either a release or a
    // commit.
    std::unique_ptr<Transaction> own;
    std::unique_ptr<Savepoint> savepoint;
    if (joined)
        savepoint = std::make_unique<Savepoint>(db);
    else
        own = std::make_unique<Transaction>(db);
    // Read after the guard is in place, so a failure of this query is covered by it as well.
    const QDateTime now = db.serverDateTime();
    // "S" with "N" marks a row to be notified and not yet sent; a row that is not notified holds
    // NULL in both columns.
    const QVariant flagS = notified ? QVariant(QStringLiteral("S")) : QVariant();
    const QVariant flagN = notified ? QVariant(QStringLiteral("N")) : QVariant();
    Row row = auditRow(s, proceso, tdoCodigo, number, now, comentario);
    row.insert(QStringLiteral("enviar_notificacion"), flagS);
    row.insert(QStringLiteral("notificacion_enviada"), flagN);
    row.insert(QStringLiteral("before_edit"), unlessBlank(s.AuditBefore));
    row.insert(QStringLiteral("after_post"), unlessBlank(s.AuditAfter));
    db.insert(BaseTable(QStringLiteral("proceso_ejecutado")), row);
    // Releasing the savepoint does not commit: when joined, the audit row lasts only if the
    // caller's transaction is committed.
    if (savepoint)
        savepoint->release();
    else
        own->commit();
}

// The before and after images and the edit mode belong to one audit row.
void clearAuditImages(Session& s)
{
    s.AuditBefore.clear();
    s.AuditAfter.clear();
    s.DocumentEditMode.clear();
}

// Finds the recipients of the current location's division in the main database, then inserts the
// copy in the support desk's. Without a division, recipients, an available vendor database or a
// connection, it returns quietly and writes nothing.
void copyToHelpdesk(SessionContext ctx, const QString& proceso, const QString& tdoCodigo, int number,
                    const QString& comentario)
{
    const Session& s = ctx.session;
    Database& db = ctx.db;
    std::optional<Row> division;
    {
        // The savepoint protects the caller's transaction from a failing query, and this block
        // ends it before the support desk is contacted.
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
    // Asked for last, since this call may open the connection; divisions without recipients never
    // cause that.
    Database* helpdesk = ctx.audit ? ctx.audit->supportDesk() : nullptr;
    if (!helpdesk)
        return;
    const QString text = "Enviado por [" + s.CurrentUser + "] en la sucursal [" +
                         division->value("div_descripcion").toString() + "] \r\r" + comentario;
    // The installation's server clock, as on the local row: a workstation's clock may
    // be wrong.
    const QDateTime now = db.serverDateTime();
    // Independent of the main connection: once committed, the copy stays even if the caller later
    // rolls back the work it describes.
    Transaction tx(*helpdesk);
    Row row = auditRow(s, proceso, tdoCodigo, number, now, text);
    row.insert(QStringLiteral("enviar_notificacion"), QStringLiteral("S"));
    row.insert(QStringLiteral("notificacion_enviada"), QStringLiteral("N"));
    row.insert(QStringLiteral("enviar_a"), recipients);
    row.insert(QStringLiteral("enviar_a_cc"), division->value("email_cc").toString());
    row.insert(QStringLiteral("enviar_a_cco"), division->value("email_cco").toString());
    helpdesk->insert(BaseTable(QStringLiteral("proceso_ejecutado")), row);
    tx.commit();
}

}  // namespace

void LogProcess(SessionContext ctx, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool notify)
{
    Session& s = ctx.session;
    const bool notified = notify && notifiedVersion(s.ProgramVersionCaption);
    bool ok = false;
    // " 12 " is read as 12 and "0" is a valid number; empty or non-numeric text leaves `ok` false
    // and skips the local row.
    const int number = numero.trimmed().toInt(&ok);
    if (ok) {
        try {
            writeLocalRow(ctx.db, s, proceso, tdoCodigo, number, comentario, notified);
        } catch (const UserError& e) {
            // A lost audit row is accepted; the work it describes goes on.
            qWarning("audit row %s not written: %s", qPrintable(proceso), qPrintable(e.text()));
        }
    }
    if (notified) {
        // A separate try, so a local row that failed does not prevent the copy, nor the reverse.
        try {
            copyToHelpdesk(ctx, proceso, tdoCodigo, number, comentario);
        } catch (const UserError& e) {
            qWarning("support-desk copy of audit row %s not written: %s", qPrintable(proceso), qPrintable(e.text()));
        }
    }
    // Runs after a caught failure too; otherwise the next audit row would carry the images of this
    // one.
    clearAuditImages(s);
}

void LogProcess(Tfdatamodulo& dm, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool notify)
{
    // The context is requested only once a main database exists, as the other overload works on
    // its connection.
    if (dm.hasMainDatabase()) {
        LogProcess(dm.context(), proceso, tdoCodigo, numero, comentario, notify);
        return;
    }
    clearAuditImages(dm.session());
}

QString ServerDate(SessionContext ctx)
{
    // Case matters in Qt formats: MM is the month, mm the minutes.
    return ctx.db.serverDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString ServerTime(SessionContext ctx)
{
    return ctx.db.serverTime().toString(QStringLiteral("HH:mm:ss"));
}

QString RecordAsText(const QSqlRecord& record)
{
    QStringList parts;
    // A null column leaves nothing after the colon: columns a = 1 and b = NULL give "a : 1 | b :
    // ".
    for (int i = 0; i < record.count(); ++i)
        parts << record.fieldName(i) + QStringLiteral(" : ") + record.value(i).toString();
    return parts.join(QStringLiteral(" | "));
}

}  // namespace quorbit
