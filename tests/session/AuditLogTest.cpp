/*
 * Checks the process log: one row per logged action, stamped with the server's clock and the
 * session's user and station. The tests follow that row through the caller's transaction, through
 * failures that must stay silent, and through the before and after images that the session hands
 * over once. The last test follows a notified entry into a second database, the support desk's,
 * and compares the date and recipients written there.
 */
#include "session/AuditLog.h"
#include "SessionRoutinesFixture.h"

#include "schema/BaseSchema.h"
#include "session/Settings.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quorbit;

namespace {

class AuditLog : public quorbit::test::SessionRoutinesTest {
protected:
    int rows() { return value("SELECT COUNT(*) FROM proceso_ejecutado").toInt(); }
};

TEST_P(AuditLog, WritesOneRowWithTheServerClock)
{
    session.CurrentUser = "ANA";
    session.StationName = "CAJA1";
    // The number is passed as text and read back below as an integer.
    LogProcess(*dm, "entradaalsistema", "erp", "0", "Entrada", false);
    const auto row = db().row("SELECT * FROM proceso_ejecutado");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value("proceso").toString(), "entradaalsistema");
    EXPECT_EQ(row->value("cia_codigo").toString(), "01");
    EXPECT_EQ(row->value("loc_codigo").toString(), "001");
    EXPECT_EQ(row->value("tdo_codigo").toString(), "erp");
    EXPECT_EQ(row->value("numero").toInt(), 0);
    EXPECT_EQ(row->value("usr_codigo").toString(), "ANA");
    EXPECT_EQ(row->value("nombre_equipo").toString(), "CAJA1");
    EXPECT_EQ(row->value("comentario").toString(), "Entrada");
    EXPECT_EQ(row->value("fecha").toDate(), db().serverDate());
    // Without a notification request the flag stays null.
    EXPECT_TRUE(row->value("enviar_notificacion").isNull());
    // Called with no transaction open, the routine must not leave one behind.
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(AuditLog, JoinsTheCallersTransaction)
{
    {
        // The guard is never committed, so leaving the block rolls back the log row together with
        // the caller's work.
        Transaction save(db());
        LogProcess(*dm, "insertando", "FT", "42", "", false);
        EXPECT_TRUE(db().inTransaction());
    }  // rolled back
    EXPECT_EQ(rows(), 0);
}

TEST_P(AuditLog, FailuresAreSwallowedAndLeaveTheCallersTransactionUsable)
{
    Transaction save(db());
    // "A12" is not a number, yet the call must neither throw, show a message nor end the caller's
    // transaction.
    LogProcess(*dm, "insertando", "FT", "A12", "", false);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(db().inTransaction());
    // Dropping the table inside the transaction makes the next insert certain to fail, and the
    // rollback below brings the table back for the final count.
    db().execute("DROP TABLE proceso_ejecutado");
    LogProcess(*dm, "insertando", "FT", "12", "", true);  // the insert itself fails
    EXPECT_TRUE(db().inTransaction());
    // PostgreSQL refuses further statements in a transaction after an error unless it is rolled
    // back to a savepoint, so this query works only if the failed insert was contained.
    EXPECT_EQ(value("SELECT COUNT(*) FROM companias").toInt(), 1);  // still usable
    save.rollback();
    EXPECT_EQ(rows(), 0);
}

TEST_P(AuditLog, ImagesAndNotificationFlags)
{
    struct Case {
        const char* version;
        bool notify;
        const char* sent;  // enviar_notificacion written
    };
    // The flag needs both the request and a recent enough version: V12.9 with a request writes
    // nothing, V13.4 and V14 write S.
    const Case cases[] = {{"V13.4", true, "S"}, {"V12.9", true, ""}, {"V13.4", false, ""}, {"V14", true, "S"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        session.ProgramVersionCaption = c.version;
        // Set again on each pass because the call clears these three fields.
        session.AuditBefore = "clt_codigo : C1";
        session.AuditAfter = " ";
        session.DocumentEditMode = "modificando";
        // The rising number gives each case its own row to read back.
        LogProcess(*dm, "cliente", "cliente", QString::number(++n), "", c.notify);
        const auto row = db().row("SELECT * FROM proceso_ejecutado WHERE numero = ?", {n});
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->value("enviar_notificacion").toString(), c.sent);
        // The sent marker starts at N only where a notification was asked for; otherwise it reads
        // as empty.
        EXPECT_EQ(row->value("notificacion_enviada").toString(), *c.sent ? "N" : "");
        EXPECT_EQ(row->value("before_edit").toString(), "clt_codigo : C1");
        EXPECT_TRUE(row->value("after_post").isNull());  // a blank image is not written
        // The images are used up by the entry, so the next logged action cannot carry them by
        // mistake.
        EXPECT_TRUE(session.AuditBefore.isEmpty());
        EXPECT_TRUE(session.AuditAfter.isEmpty());
        EXPECT_TRUE(session.DocumentEditMode.isEmpty());
    }
}

TEST_P(AuditLog, ServerDateAndTimeTexts)
{
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}$").match(ServerDate(*dm)).hasMatch());
    EXPECT_EQ(ServerDate(*dm), db().serverDate().toString("dd/MM/yyyy"));
    // The pattern also bounds the values: hours 00 to 23, minutes and seconds 00 to 59.
    EXPECT_TRUE(QRegularExpression("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$").match(ServerTime(*dm)).hasMatch());
}

// A notified row is copied to the support desk with the division's recipients and
// the main server's date; on PostgreSQL the server is put on another day than the
// workstation to tell the two clocks apart.
TEST_P(AuditLog, SupportDeskCopyCarriesTheServersDate)
{
    // Declared before the connections so that it is destroyed after them, once the database file
    // is closed.
    QTemporaryDir dir;
    const QString path = dir.filePath("helpdesk.db");
    {
        // The inner scope closes this connection once the schema exists, before the log routine
        // reaches the same file through its own settings.
        Database helpdesk;
        ConnectionSettings c;
        c.database = path;
        helpdesk.open(c);
        CreateBaseSchema(helpdesk);
    }
    ProgramSettings settings = dm->settings();
    settings.helpdeskConnection = "Provider=SQLite;Database=" + path;
    dm->setSettings(settings);
    session.VendorDbAvailable = true;
    // A version that sends notifications, as in the cases above.
    session.ProgramVersionCaption = "V13.4";
    session.CurrentUser = "ANA";
    insert("divisiones", {"cia_codigo", "div_codigo", "div_descripcion", "usr_recibe_notificacion", "email_cc"},
           {"01", "D1", "NORTE", "soporte@example.com", "jefe@example.com"});
    // SQLite runs inside the program and has no clock of its own to move.
    if (GetParam() != Engine::SQLite) {
        const QDate workstation = QDate::currentDate();
        // The offsets +14 and -12 are 26 hours apart, so they cannot both fall on the
        // workstation's day; if the first does, the second is used.
        db().execute("SET TIME ZONE 14");
        if (db().serverDate() == workstation)
            db().execute("SET TIME ZONE -12");
        ASSERT_NE(db().serverDate(), workstation);
    }
    LogProcess(*dm, "anulando", "FT", "7", "Factura anulada", true);

    Database helpdesk;
    ConnectionSettings c;
    c.database = path;
    helpdesk.open(c);
    const auto copy = helpdesk.row("SELECT * FROM proceso_ejecutado");
    ASSERT_TRUE(copy.has_value());
    // The zone set above still holds on this connection, so a date taken from the workstation
    // would differ here.
    EXPECT_EQ(copy->date("fecha"), db().serverDate());
    EXPECT_EQ(copy->text("enviar_a"), "soporte@example.com");
    EXPECT_EQ(copy->text("enviar_a_cc"), "jefe@example.com");
    // Only containment is checked, so the copy's comment may hold more than the logged text.
    EXPECT_TRUE(copy->text("comentario").contains("Factura anulada"));
    EXPECT_EQ(copy->integer("numero"), 7);
}

QUORBIT_ON_ALL_ENGINES(AuditLog);

}  // namespace
