#include "platform/Errors.h"
#include "session/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

void writeLines(const QString& path, const QStringList& lines, ushort key)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& line : lines)
        f.write((ScrambleText(line, key) + "\r\n").toUtf8());
}

TEST(Scrambling, TwiceGivesTheTextBackAndKeepsTheLength)
{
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
    EXPECT_EQ(ResolveSettingsFolder(program.path(), fixed.path()), fixed.path() + '/');
    QFile f(program.filePath("korvelssl.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ResolveSettingsFolder(program.path(), fixed.path()), program.path() + '/');
}

struct ConnectionFileCase {
    const char* name;
    QStringList lines;
    QString vendorHost;
    QString expectedServer;
};

TEST(ConnectionFile, ServerLineRules)
{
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
    EXPECT_FALSE(ReadConnectionFile(dir.path(), settings).has_value());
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
    ini.close();
    const ProgramSettings settings = ProgramSettings::load(dir.path());
    EXPECT_EQ(settings.scrambleKey, 29);
    writeLines(dir.filePath("korvelssl.txt"), {"srv", "", "db", "u", "p"}, 29);
    EXPECT_EQ(ReadConnectionFile(dir.path(), settings)->server, "srv");
}

TEST(ConnectionTemplate, PlaceHoldersFillEachValue)
{
    const QString templ = "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=@servername;"
                          "Initial Catalog=@database;User ID=@username;Password=@password";
    const ConnectionSettings s = ConnectionFromTemplate(templ, "srv\\INST", "default", "sa", "p;w=x");
    EXPECT_EQ(s.engine, Engine::SqlServer);
    EXPECT_EQ(s.host, "srv");
    EXPECT_EQ(s.instance, "INST");
    EXPECT_EQ(s.database, "default");
    EXPECT_EQ(s.user, "sa");
    // A value holding ';' and '=' stays one value: it adds no attribute.
    EXPECT_EQ(s.password, "p;w=x");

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
    EXPECT_EQ(ConnectionFromTemplate("Provider=PostgreSQL;Host=h;Port=5433;Database=d", "", "", "", "").port, 5433);
    EXPECT_EQ(ConnectionFromTemplate("Provider=SQLite;Database=/tmp/x.db", "", "", "", "").engine, Engine::SQLite);
    EXPECT_THROW(ConnectionFromTemplate("Provider=Oracle;Data Source=x", "", "", "", ""), UserError);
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
    f.write("\n");
    f.close();
    EXPECT_THROW(ReadConnectionTemplate(dir.path()), UserError);
}

TEST(ConnectionSetting, EmptyMeansNotAvailable)
{
    EXPECT_FALSE(ConnectionFromSetting("").has_value());
    EXPECT_FALSE(ConnectionFromSetting("Provider=PostgreSQL;Host=h").has_value());
    EXPECT_TRUE(ConnectionFromSetting("Provider=PostgreSQL;Host=h;Database=central").has_value());
}

}  // namespace
