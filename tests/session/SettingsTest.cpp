/*
 * Follows the settings from disk to a connection: the folder is chosen, quorbit.ini is loaded, the
 * five scrambled lines of korvelssl.txt are read, and their values go into the place-holders of
 * the template kept in quorbit.txt. Scrambling is its own inverse, so the tests write files with
 * the same function that the expected text is recovered by, and the key used for writing must be
 * the one in the settings given to the reader. Unusable input raises UserError, and the tests look
 * in its text for the file and line at fault.
 */
#include "platform/Errors.h"
#include "session/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Each line is scrambled by itself and the CRLF is added afterwards in the clear, so the file can
// still be split into lines before unscrambling. The key must equal the scrambleKey of the
// settings later passed to ReadConnectionFile, or the values will not come back.
void writeLines(const QString& path, const QStringList& lines, ushort key)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& line : lines)
        f.write((ScrambleText(line, key) + "\r\n").toUtf8());
}

TEST(Scrambling, TwiceGivesTheTextBackAndKeepsTheLength)
{
    // The empty text has to stay empty, as a blank instance line does in the connection file. It
    // is also its own scrambled form, which is why the check for a changed text leaves it out.
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("Clave$Segura;=ñ"), QStringLiteral("  ")}) {
        const QString once = ScrambleText(text, 11);
        EXPECT_EQ(once.size(), text.size());
        EXPECT_EQ(ScrambleText(once, 11), text);
        if (!text.isEmpty()) {
            EXPECT_NE(once, text);
        }
    }
}

TEST(SettingsFolder, ProgramFolderWinsOnlyWhenItHoldsTheConnectionFile)
{
    QTemporaryDir program, fixed;
    // Neither folder holds the file yet, and the fixed one is still the answer: it is the fallback
    // and is not itself checked for the file. The result ends in a slash, so a file name can be
    // added directly.
    EXPECT_EQ(ResolveSettingsFolder(program.path(), fixed.path()), fixed.path() + '/');
    // An empty file is enough to make the program folder win; the choice rests on the file being
    // there, not on its content.
    QFile f(program.filePath("korvelssl.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ResolveSettingsFolder(program.path(), fixed.path()), program.path() + '/');
}

// One korvelssl.txt and the server it must give. The lines are, in order, server, instance,
// database, user and password; an empty vendorHost means that none is configured.
struct ConnectionFileCase {
    const char* name;
    QStringList lines;
    QString vendorHost;
    QString expectedServer;
};

TEST(ConnectionFile, ServerLineRules)
{
    // The server line is trimmed and compared without regard to case before the alias is
    // recognised, so "  KorVel " becomes "hosted.example". The instance "INST" of that case is
    // dropped, since the configured host replaces server and instance together. For an ordinary
    // server a filled instance is joined with a backslash, and a blank one adds no backslash.
    const std::vector<ConnectionFileCase> cases = {
        {"blank instance keeps the server", {"srv01", "", "ventas", "sa", "pw"}, "", "srv01"},
        {"instance is appended", {"srv01", "SQLEXPRESS", "ventas", "sa", "pw"}, "", "srv01\\SQLEXPRESS"},
        {"vendor alias in any case selects the vendor host", {"  KorVel ", "INST", "ventas", "sa", "pw"},
         "hosted.example", "hosted.example"},
        {"alias without a configured host stays as written", {"korvel", "", "ventas", "sa", "pw"}, "", "korvel"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ProgramSettings settings;
        settings.vendorHost = c.vendorHost;
        writeLines(dir.filePath("korvelssl.txt"), c.lines, settings.scrambleKey);
        const auto file = ReadConnectionFile(dir.path(), settings);
        ASSERT_TRUE(file.has_value()) << c.name;
        EXPECT_EQ(file->server, c.expectedServer) << c.name;
        EXPECT_EQ(file->database, "ventas") << c.name;
        EXPECT_EQ(file->password, "pw") << c.name;
    }
}

TEST(ConnectionFile, MissingIsNotAnErrorShortOneNamesTheFile)
{
    QTemporaryDir dir;
    ProgramSettings settings;
    // A folder without the file gives an empty optional, which lets a caller tell "not configured"
    // from "configured wrongly", the case that throws.
    EXPECT_FALSE(ReadConnectionFile(dir.path(), settings).has_value());
    // Five lines are needed and three are written. The message must give the count that was found,
    // so the text is searched for "3 líneas".
    writeLines(dir.filePath("korvelssl.txt"), {"srv", "", "db"}, settings.scrambleKey);
    try {
        ReadConnectionFile(dir.path(), settings);
        FAIL() << "short file accepted";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("korvelssl.txt"));
        EXPECT_TRUE(e.text().contains("3 líneas"));
    }
}

TEST(ConnectionFile, ScramblingKeyComesFromTheSettings)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("quorbit.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[security]\nscramble_key=29\n");
    // QFile buffers what is written, so the file is closed before load() opens it again by its
    // path.
    ini.close();
    const ProgramSettings settings = ProgramSettings::load(dir.path());
    EXPECT_EQ(settings.scrambleKey, 29);
    // The file is scrambled with a literal 29 and read with the loaded settings, so "srv" comes
    // back only if the reader uses the key that they carry.
    writeLines(dir.filePath("korvelssl.txt"), {"srv", "", "db", "u", "p"}, 29);
    EXPECT_EQ(ReadConnectionFile(dir.path(), settings)->server, "srv");
}

TEST(ConnectionTemplate, PlaceHoldersFillEachValue)
{
    const QString templ = "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=@servername;"
                          "Initial Catalog=@database;User ID=@username;Password=@password";
    // The server argument is taken apart after it is put in the template: "srv\INST" gives the
    // host "srv" and the instance "INST".
    const ConnectionSettings s = ConnectionFromTemplate(templ, "srv\\INST", "default", "sa", "p;w=x");
    EXPECT_EQ(s.engine, Engine::SqlServer);
    EXPECT_EQ(s.host, "srv");
    EXPECT_EQ(s.instance, "INST");
    EXPECT_EQ(s.database, "default");
    EXPECT_EQ(s.user, "sa");
    // A value holding ';' and '=' stays one value: it adds no attribute.
    EXPECT_EQ(s.password, "p;w=x");

    // An empty server is no error when the connection is built from plain strings; the host is
    // simply empty and the other values are still filled in.
    const ConnectionSettings empty = ConnectionFromTemplate(templ, "", "default", "", "");
    EXPECT_EQ(empty.host, "");
    EXPECT_EQ(empty.database, "default");
    const ConnectionSettings docs = ConnectionFromTemplate(templ, "", "default_documento", "", "");
    EXPECT_EQ(docs.database, "default_documento");
}

TEST(ConnectionTemplate, EngineFollowsTheProvider)
{
    EXPECT_EQ(ConnectionFromTemplate("Provider=PostgreSQL;Host=@servername;Port=5433;Database=@database", "h", "d", "", "")
                  .engine,
              Engine::PostgreSQL);
    // Values written straight into the template need no place-holder, and the arguments that no
    // place-holder asks for have no effect.
    EXPECT_EQ(ConnectionFromTemplate("Provider=PostgreSQL;Host=h;Port=5433;Database=d", "", "", "", "").port, 5433);
    EXPECT_EQ(ConnectionFromTemplate("Provider=SQLite;Database=/tmp/x.db", "", "", "", "").engine, Engine::SQLite);
    // An unknown provider is refused with UserError instead of falling back to one of the known
    // engines.
    EXPECT_THROW(ConnectionFromTemplate("Provider=Oracle;Data Source=x", "", "", "", ""), UserError);
    // A place-holder may appear more than once and both occurrences are replaced, so
    // "@database@database" with "d" gives "dd".
    EXPECT_EQ(ConnectionFromTemplate("Provider=SQLOLEDB.1;Data Source=h,1444;Initial Catalog=@database@database", "",
                                     "d", "", "")
                  .database,
              "dd");
}

TEST(ConnectionTemplate, QuorbitTxtMissingOrEmptyNamesTheFile)
{
    QTemporaryDir dir;
    try {
        ReadConnectionTemplate(dir.path());
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("quorbit.txt"));
    }
    QFile f(dir.filePath("quorbit.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A lone line break counts as empty, so a file that exists but holds no template is refused
    // like a missing one.
    f.write("\n");
    f.close();
    EXPECT_THROW(ReadConnectionTemplate(dir.path()), UserError);
}

// Text that was just inserted must not be searched for place-holders again. With the user "u" and
// the password "Pa@username1", replacing the names one after another could turn the password into
// "Pau1"; a single pass gives "xPa@username1!", where "x" and "!" come from the template around
// the place-holder.
TEST(ConnectionTemplate, PlaceHoldersAreReplacedInOnePass)
{
    const QString templ = "Provider=PostgreSQL;Host=@servername;Database=@database;User ID=@username;"
                          "Password=x@password!";
    struct Case {
        const char* name;
        QString server, database, user, password;
    };
    const Case cases[] = {
        {"a password holding a place-holder's name", "srv", "ventas", "u", "Pa@username1"},
        {"a database holding @password", "srv", "db@password", "u", "S3cret"},
        {"a server holding place-holders", "@database@servername", "d", "@password", "p"},
        {"a user holding all of them", "s", "d", "@servername@database@username@password", "p"},
    };
    for (const Case& c : cases) {
        const ConnectionSettings s = ConnectionFromTemplate(templ, c.server, c.database, c.user, c.password);
        EXPECT_EQ(s.host, c.server) << c.name;
        EXPECT_EQ(s.database, c.database) << c.name;
        EXPECT_EQ(s.user, c.user) << c.name;
        EXPECT_EQ(s.password, "x" + c.password + "!") << c.name;
    }
    // A 440 kB server line made of place-holders is inserted once, as it is.
    const QString huge = QStringLiteral("@servername").repeated(40000);
    // This is elapsed time, not processor time, so a heavily loaded machine counts against the two
    // seconds. The limit guards against work that grows with the number of place-holder names
    // inside the inserted value.
    QElapsedTimer clock;
    clock.start();
    const ConnectionSettings s = ConnectionFromTemplate(templ, huge, "d", "u", "p");
    EXPECT_EQ(s.host, huge);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(ConnectionTemplate, ServerCommaPortIsSqlServersAndAnExplicitPortWins)
{
    struct Case {
        const char* templ;
        const char* host;
        int port;
    };
    // "h,1444" is split into host and port for SQL Server only; PostgreSQL keeps it whole as the
    // host. A Port= attribute wins whether it stands before or after Data Source, so the port from
    // the comma must not overwrite one already given. Where no port is given at all, the value is
    // 0.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=@servername;Initial Catalog=d", "h", 1444},
        {"Provider=SQLOLEDB.1;Data Source=@servername;Port=1500;Initial Catalog=d", "h", 1500},
        {"Provider=SQLOLEDB.1;Port=1500;Data Source=@servername;Initial Catalog=d", "h", 1500},
        {"Provider=PostgreSQL;Host=@servername;Database=d", "h,1444", 0},
        {"Provider=PostgreSQL;Host=@servername;Port=5433;Database=d", "h,1444", 5433},
    };
    for (const Case& c : cases) {
        const ConnectionSettings s = ConnectionFromTemplate(c.templ, "h,1444", "d", "u", "p");
        EXPECT_EQ(s.host, c.host) << c.templ;
        EXPECT_EQ(s.port, c.port) << c.templ;
    }
    // Not a port after the comma: the server stays as written.
    EXPECT_EQ(ConnectionFromTemplate("Provider=SQLOLEDB.1;Data Source=h,x;Initial Catalog=d", "", "", "", "").host,
              "h,x");
    // Instance and port can come together: from "h\INST,1444" the part after the comma is the port
    // and the part after the backslash is the instance.
    const ConnectionSettings named =
        ConnectionFromTemplate("Provider=SQLOLEDB.1;Data Source=@servername;Initial Catalog=d", "h\\INST,1444", "", "", "");
    EXPECT_EQ(named.host, "h");
    EXPECT_EQ(named.instance, "INST");
    EXPECT_EQ(named.port, 1444);
}

TEST(ConnectionTemplate, ServerBackslashInstanceIsSqlServers)
{
    struct Case {
        const char* templ;
        const char* server;
        const char* host;
        const char* instance;
    };
    // The same server text is read by the engine's own rules. For SQL Server a backslash starts
    // the instance; for PostgreSQL it is an ordinary character, so "h\x\y" stays the host and the
    // instance is empty.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=@servername;Initial Catalog=d", "h\\INST", "h", "INST"},
        {"Provider=SQLOLEDB.1;Data Source=@servername;Initial Catalog=d", "h", "h", ""},
        {"Provider=PostgreSQL;Host=@servername;Database=d", "h\\x", "h\\x", ""},
        {"Provider=PostgreSQL;Host=@servername;Database=d", "h", "h", ""},
        {"Provider=PostgreSQL;Host=@servername;Port=5433;Database=d", "h\\x\\y", "h\\x\\y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " / " + c.server);
        const ConnectionSettings s = ConnectionFromTemplate(c.templ, c.server, "d", "u", "p");
        EXPECT_EQ(s.host, QString(c.host));
        EXPECT_EQ(s.instance, QString(c.instance));
    }
}

const QString kSqlServerTemplate = "Provider=SQLOLEDB.1;Data Source=@servername;Initial Catalog=@database;"
                                   "User ID=@username;Password=@password";
const QString kPostgresTemplate = "Provider=PostgreSQL;Host=@servername;Database=@database;User ID=@username;"
                                  "Password=@password";

// Reading korvelssl.txt accepts these values, because the engine is known only once the template
// is applied. The refusal therefore has to come from ConnectionFromTemplate, using the origins
// that the reader stored with each value.
TEST(ConnectionFile, SqlServerRefusesWhatItsDriverCannotCarryNamingFileAndLineNotTheValue)
{
    struct Case {
        int line;  // 1 server ... 5 password
        QString value;
        const char* problem;
    };
    // A closing brace is refused on each of the five lines, since ODBC encloses a value in braces
    // and that character ends it. A database name ending in ".dsn" is refused in any case, as
    // "ventas.DSN" shows, and a password of 129 characters is one over the limit of 128.
    const Case cases[] = {
        {5, "x};UID=evil;{", "llave de cierre"},
        {5, "a};PORT=1433;{", "llave de cierre"},
        {5, "Clave}", "llave de cierre"},
        {4, "us}er", "llave de cierre"},
        {3, "ventas}", "llave de cierre"},
        {2, "INST}", "llave de cierre"},
        {1, "srv}", "llave de cierre"},
        {3, "ventas.DSN", "«.dsn»"},
        {5, QString(129, 'k'), "128 caracteres"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ProgramSettings settings;
        QStringList lines = {"srv", "", "ventas", "sa", "Secreto1"};
        lines[c.line - 1] = c.value;
        writeLines(dir.filePath("korvelssl.txt"), lines, settings.scrambleKey);
        const auto file = ReadConnectionFile(dir.path(), settings);
        ASSERT_TRUE(file.has_value());
        // This origin belongs to text written in the template itself. A value that came through a
        // place-holder must be reported under korvelssl.txt instead, which the checks below rely
        // on.
        const SettingOrigin templ{dir.filePath("quorbit.txt"), 1};
        try {
            ConnectionFromTemplate(kSqlServerTemplate, templ, *file);
            ADD_FAILURE() << "accepted line " << c.line;
        } catch (const UserError& e) {
            const QString text = e.text();
            EXPECT_TRUE(text.contains(dir.filePath("korvelssl.txt"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("(línea %1)").arg(c.line))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.problem))) << text.toStdString();
            // The message may describe the problem but not quote the value. The usual password is
            // looked for as well, so a refusal of the user or the database must not reveal it
            // either.
            EXPECT_FALSE(text.contains(c.value)) << text.toStdString();
            EXPECT_FALSE(text.contains("Secreto1")) << text.toStdString();
        }
        // PostgreSQL carries the same value as written; it has no instances, so the
        // instance line stays part of the server: "srv\INST}".
        const ConnectionSettings pg = ConnectionFromTemplate(kPostgresTemplate, templ, *file);
        // Indexed by line number less one. The server and the instance both end up in the host for
        // PostgreSQL, hence its two entries.
        const QString arrived[] = {pg.host, pg.host, pg.database, pg.user, pg.password};
        EXPECT_EQ(arrived[c.line - 1], c.line == 2 ? "srv\\" + c.value : c.value) << c.line;
        EXPECT_EQ(pg.instance, "");
    }
}

TEST(ConnectionFile, RefusalsNameTheTemplateOrTheIniLineAValueCameFrom)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("quorbit.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[vendor]\nhost=vendor}host\n"
              "central_connection=Provider=SQLOLEDB;Data Source=h;Initial Catalog=c;Password={a}}b}\n");
    ini.close();
    const ProgramSettings settings = ProgramSettings::load(dir.path());
    writeLines(dir.filePath("korvelssl.txt"), {"korvel", "", "ventas", "sa", "pw"}, settings.scrambleKey);
    const auto file = ReadConnectionFile(dir.path(), settings);
    ASSERT_TRUE(file.has_value());
    const SettingOrigin templ{dir.filePath("quorbit.txt"), 1};
    // Gives the text of the UserError, or an empty string when nothing was thrown. An empty string
    // holds none of the expected paths, so a missing refusal also fails the checks.
    auto refusal = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const UserError& e) {
            return e.text();
        }
        return QString();
    };
    const QString iniPath = dir.filePath("quorbit.ini");
    EXPECT_TRUE(refusal([&] { ConnectionFromTemplate(kSqlServerTemplate, templ, *file); })
                    .contains(iniPath + QStringLiteral(" (línea 2)")));
    EXPECT_TRUE(refusal([&] {
                    ConnectionFromSetting(settings.vendorConnection, settings.originOf("vendor/central_connection"));
                }).contains(iniPath + QStringLiteral(" (línea 3)")));
    // Here the password is written in the template and not taken from the file, so the template's
    // own origin has to appear.
    const QString fromTemplate =
        refusal([&] { ConnectionFromTemplate("Provider=SQLOLEDB;Data Source=h;Password={p}}w}", templ, *file); });
    EXPECT_TRUE(fromTemplate.contains(dir.filePath("quorbit.txt") + QStringLiteral(" (línea 1)")))
        << fromTemplate.toStdString();
    // The documents database gets its suffix and still names line 3.
    const QString documents = refusal([&] {
        // The 120 characters would pass by themselves; with the 10 of "_documento" they make 130,
        // over the limit of 128. The length must be checked after the suffix is added. The third
        // of the five origins is the database's, and the only one filled in.
        ConnectionFromTemplate("Provider=SQLOLEDB;Data Source=h;Initial Catalog=@database", templ,
                               ConnectionFile{"h", "", QString(120, 'd'), "u", "p", {}, {}, {dir.path(), 3}, {}, {}},
                               "_documento");
    });
    EXPECT_TRUE(documents.contains(QStringLiteral("(línea 3)"))) << documents.toStdString();
}

TEST(ConnectionFile, EveryLineMustUnscrambleToTextThePasswordToo)
{
    for (int line = 1; line <= 5; ++line) {
        QTemporaryDir dir;
        ProgramSettings settings;
        QStringList lines = {"srv", "", "ventas", "sa", "pw"};
        // A control character marks a line that did not unscramble to text. It is put on one line
        // at a time, the instance and the password included, and the message must give that line's
        // number.
        lines[line - 1] = QStringLiteral("a\x01b");
        writeLines(dir.filePath("korvelssl.txt"), lines, settings.scrambleKey);
        try {
            ReadConnectionFile(dir.path(), settings);
            ADD_FAILURE() << "accepted line " << line;
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("la línea %1 no se puede descifrar").arg(line)))
                << e.text().toStdString();
        }
    }
}

TEST(ConnectionSetting, EmptyMeansNotAvailable)
{
    EXPECT_FALSE(ConnectionFromSetting("").has_value());
    // A host without a database is also "not available": the result is an empty optional and no
    // exception, so callers have to test it before use.
    EXPECT_FALSE(ConnectionFromSetting("Provider=PostgreSQL;Host=h").has_value());
    EXPECT_TRUE(ConnectionFromSetting("Provider=PostgreSQL;Host=h;Database=central").has_value());
}

TEST(UpdateSettings, ReleaseDownloadAddressAndTimeOutWithTheirDefaults)
{
    const struct {
        const char* ini;
        const char* release;
        const char* url;
        int timeout;
    } cases[] = {
        {"", "V20.0.2026.06.10", "", 600},
        {"[update]\nrelease=V20.1.2026.09.01\ndownload_url=https://v.example/k.zip\ndownload_timeout=90\n",
         "V20.1.2026.09.01", "https://v.example/k.zip", 90},
        // A blank release or a time-out that is not a positive number keeps the default.
        {"[update]\nrelease=\ndownload_timeout=0\n", "V20.0.2026.06.10", "", 600},
        {"[update]\ndownload_timeout=diez\n", "V20.0.2026.06.10", "", 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        QTemporaryDir dir;
        QFile ini(dir.filePath("quorbit.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.ini);
        ini.close();
        // load() must take an ini file that is empty or has only some of the keys, and each
        // setting falls back on its own: a blank release does not affect the time-out, nor the
        // reverse.
        const ProgramSettings settings = ProgramSettings::load(dir.path());
        EXPECT_EQ(settings.releaseText, c.release);
        EXPECT_EQ(settings.companionUrl, c.url);
        EXPECT_EQ(settings.downloadTimeoutSeconds, c.timeout);
    }
}

}  // namespace
