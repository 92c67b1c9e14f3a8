// What reaches a SQL Server through Qt's ODBC driver, unixODBC and FreeTDS: the
// settings files are read, the connection is built and opened against a stand-in
// server that records the login.
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "support/TdsLoginDouble.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorbit;
using quorbit::test::TdsLogin;
using quorbit::test::TdsLoginDouble;

namespace {

// Connect Timeout bounds the wait when nothing answers. The template ends without a semicolon, so
// a test that appends an attribute has to start with one.
const QString kTemplate = "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=@servername;"
                          "Initial Catalog=@database;User ID=@username;Password=@password;Connect Timeout=5";

// Runs real logins against a local test server. As that server ends each login, openError() gives
// a text even when the values were sent correctly, so the tests judge by server.logins() and not
// by whether the connection opened. GoogleTest builds a new fixture for each test, which gives
// each one its own server.
class SqlServerLogin : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            GTEST_SKIP() << "Qt's ODBC driver is not installed (package libqt6sql6-odbc)";
        // unixODBC answers by itself when the FreeTDS driver is not registered.
        ConnectionSettings probe = settings("probe", "probe", "probe");
        // The trial login shows whether the driver chain works at all. Only an error from the
        // driver manager with no login recorded skips the test; any other failure lets it run and
        // be reported.
        const QString error = openError(probe);
        if (server.logins().isEmpty() && error.contains(QStringLiteral("Driver Manager")))
            GTEST_SKIP() << "the FreeTDS ODBC driver is not installed (package tdsodbc): " << error.toStdString();
        // Removes the trial login, since the tests count the recorded ones.
        server.clear();
    }

    // Builds the settings in code, without files, so there is no file or line for a refusal to
    // name.
    ConnectionSettings settings(const QString& database, const QString& user, const QString& password)
    {
        ConnectionSettings s;
        s.engine = Engine::SqlServer;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.database = database;
        s.user = user;
        s.password = password;
        s.connectTimeoutSeconds = 5;
        return s;
    }

    // Opens (the stand-in always ends the login) and gives the refusal text.
    static QString openError(const ConnectionSettings& s)
    {
        // Only UserError is turned into text; an empty result means that open() returned without
        // throwing. The Database lives inside the try block, so it is gone before the caller looks
        // at the server.
        try {
            Database db;
            db.open(s);
        } catch (const UserError& e) {
            return e.text();
        }
        return QString();
    }

    // korvelssl.txt and quorbit.txt in a folder of their own.
    void writeFiles(const QTemporaryDir& dir, const QStringList& lines, const QString& templ = kTemplate)
    {
        QFile file(dir.filePath("korvelssl.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Uses the default scrambling key, the same one fromFiles() reads with; the two must
        // change together.
        for (const QString& line : lines)
            file.write((ScrambleText(line, ProgramSettings().scrambleKey) + "\r\n").toUtf8());
        file.close();
        QFile t(dir.filePath("quorbit.txt"));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(templ.toUtf8() + "\n");
    }

    // The connection as the program builds it from the two files.
    ConnectionSettings fromFiles(const QTemporaryDir& dir)
    {
        const auto file = ReadConnectionFile(dir.path(), ProgramSettings());
        if (!file)
            throw UserError(QStringLiteral("no korvelssl.txt"));
        // The template's origin goes along so that a refusal can tell a value written in
        // quorbit.txt from one taken from korvelssl.txt.
        return ConnectionFromTemplate(ReadConnectionTemplate(dir.path()), ConnectionTemplateOrigin(dir.path()), *file);
    }

    // The port is known only once the server is listening, so it travels in the server line in SQL
    // Server's "host,port" form.
    QString serverLine() const { return QStringLiteral("127.0.0.1,%1").arg(server.port()); }

    TdsLoginDouble server;
};

TEST_F(SqlServerLogin, ValuesFromTheSettingsFilesArriveExactlyAsWritten)
{
    struct Case {
        const char* name;
        QString database, user, password;
    };
    // Semicolons, braces and quotes have a meaning in a connection string, so these values arrive
    // whole only if they are quoted on the way. If "x;UID=evil;PWD=y" were split, the recorded
    // user or password would differ. The last case is the longest accepted length.
    const Case cases[] = {
        {"plain", "ventas", "sa", "Clave2024"},
        {"attribute separators", "ven;tas=1", "u;UID=evil", "x;UID=evil;PWD=y"},
        {"opening braces", "{ventas", "{u{", "a{b{;"},
        {"quotes", "o'neil\"db", "\"sa\"", "'p\"w'"},
        {"letters beyond ASCII", "compañía", "José", "ñandú á é ü"},
        {"blanks at the ends", " ventas ", " sa", "clave  "},
        {"place-holder names", "db@password", "@username", "Pa@username1@servername"},
        {"backslash and comma in the password", "ventas", "sa", "a\\b,1433"},
        {"emoji", "ventas", "sa", "clave\U0001F600"},
        {"128 characters", QString(128, 'd'), QString(128, 'u'), QString(128, 'p')},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        writeFiles(dir, {serverLine(), "", c.database, c.user, c.password});
        server.clear();
        const QString error = openError(fromFiles(dir));
        const QList<TdsLogin> logins = server.logins();
        // Exactly one login: none would mean that the values were refused or the port was lost,
        // and the indexing below needs an entry.
        ASSERT_EQ(logins.size(), 1) << c.name << ": " << error.toStdString();
        EXPECT_EQ(logins[0].database, c.database) << c.name;
        EXPECT_EQ(logins[0].userName, c.user) << c.name;
        EXPECT_EQ(logins[0].password, c.password) << c.name;
        EXPECT_EQ(logins[0].serverName, "127.0.0.1") << c.name;
        EXPECT_FALSE(error.contains(c.password)) << c.name << ": " << error.toStdString();
    }
}

TEST_F(SqlServerLogin, WhatTheDriverWouldChangeIsRefusedAndNothingIsSent)
{
    struct Case {
        int line;
        QString value;
    };
    const Case cases[] = {
        {5, "x};UID=evil;{"},  // would log in as "evil"
        {5, "a};PORT=1;{"},    // would go to another port
        {5, "clave}"},         {4, "sa}"}, {3, "ventas}x"}, {3, "ventas.dsn"}, {5, QString(129, 'p')},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QStringList lines = {serverLine(), "", "ventas", "sa", "Secreto1"};
        lines[c.line - 1] = c.value;
        writeFiles(dir, lines);
        server.clear();
        try {
            // fromFiles() runs before openError() is entered, so the UserError caught below comes
            // from building the connection. One thrown by open() would be turned into text inside
            // openError() and end in the failure on the next line.
            openError(fromFiles(dir));
            ADD_FAILURE() << "sent line " << c.line;
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains(dir.filePath("korvelssl.txt"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("(línea %1)").arg(c.line))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(c.value)) << e.text().toStdString();
        }
        EXPECT_TRUE(server.logins().isEmpty()) << c.value.toStdString();
        // Settings made in code are refused by the connection itself, naming no value.
        ConnectionSettings direct = settings("ventas", "sa", "Secreto1");
        (c.line == 5 ? direct.password : c.line == 4 ? direct.user : direct.database) = c.value;
        // This time the refusal happens in open(), which is why its text is returned and not
        // thrown. The server must again have seen nothing.
        const QString error = openError(direct);
        EXPECT_TRUE(error.contains(QStringLiteral("no lo enviaría"))) << error.toStdString();
        EXPECT_FALSE(error.contains(c.value)) << error.toStdString();
        EXPECT_TRUE(server.logins().isEmpty()) << c.value.toStdString();
    }
}

TEST_F(SqlServerLogin, PortFromTheServerLineOrAnExplicitPortInTheTemplate)
{
    QTemporaryDir viaLine, viaTemplate;
    writeFiles(viaLine, {serverLine(), "", "ventas", "sa", "pw"});
    openError(fromFiles(viaLine));
    EXPECT_EQ(server.logins().size(), 1);

    // Without this the first login would still be counted and the next check would find two.
    server.clear();
    // The template's Port= wins over a wrong port on the server line.
    writeFiles(viaTemplate, {"127.0.0.1,1", "", "ventas", "sa", "pw"},
               kTemplate + QStringLiteral(";Port=%1").arg(server.port()));
    openError(fromFiles(viaTemplate));
    // Port 1 from the server line would not reach the test server, so a recorded login proves that
    // the template's port was used.
    ASSERT_EQ(server.logins().size(), 1);
    EXPECT_EQ(server.logins()[0].database, "ventas");
}

TEST_F(SqlServerLogin, NoMessageShowsThePassword)
{
    // The database name holds the place-holder and the password itself; the user
    // and the server line other place-holders.
    const QString password = QStringLiteral("Ultra$ecreta9");
    // In the second round the database name contains the password, so a message that quoted the
    // name unchanged would show the password too. In the first, the name must reach the server
    // with "@password" still in it, not filled in.
    for (const QString& database : {QStringLiteral("db@password"), QStringLiteral("db_") + password}) {
        QTemporaryDir program, fixed;
        writeFiles(program, {serverLine(), "", database, "@password", password});
        server.clear();
        Session s;
        ScriptedPrompt prompt;
        Tfdatamodulo dm(s, prompt);
        // The program folder holds the connection file and is the one used; the other stays empty.
        // The result is false because the server ends the login.
        EXPECT_FALSE(dm.DataModuleCreate({program.path(), fixed.path()}));
        // Shows that the failure came after the values were sent, so the message checked below is
        // the one for a login the server turned away.
        ASSERT_EQ(server.logins().size(), 1);
        EXPECT_EQ(server.logins()[0].database, database);
        EXPECT_EQ(server.logins()[0].userName, "@password");
        EXPECT_EQ(server.logins()[0].password, password);
        // All messages shown are joined, so the password is looked for in each of them and not
        // just the last.
        const QString shown = prompt.shown.join('\n');
        EXPECT_TRUE(shown.contains(QStringLiteral("No se pudo abrir la base de datos"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(password)) << shown.toStdString();
    }
}

}  // namespace
