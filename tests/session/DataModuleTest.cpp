/*
 * Checks how the data module keeps the session in step with its queries, how it picks a connection
 * at start-up and what leaving the system records. Attaching a database puts the company query on
 * its first row, and that row decides the locations, inventory types and cost method loaded into
 * the shared Session. Some tests attach a seeded database directly and then move the queries; the
 * others write settings files, or none, into temporary folders and go through DataModuleCreate.
 */
#include "platform/Errors.h"
#include "session/DataModule.h"
#include "session/SystemExit.h"
#include "session/Settings.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// Two companies; company 01 has two locations (one the start-up user may use, one
// only user ANA may use) and two inventory types; company 02 one of each.
class DataModuleQueries : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Database& d = db();
        auto ins = [&](const QString& sql, const QVariantList& v) { d.execute(sql, v); };
        const QString cia = "INSERT INTO companias (cia_codigo, cia_descripcion, cia_tipo_empresa, cia_secuencia_clt, "
                            "cia_itbis, mon_codigo, cia_ind_financiera, cia_ncf_cialoc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        // The business type is in lower case here and expected as FERRETERIA in the session, so
        // loading a company turns it into upper case. The last value, C or L, decides
        // NcfSequencesByCompany: true for C, false for L.
        ins(cia, {"01", "PRIMERA", "ferreteria", "A", 18, "DOP", "S", "C"});
        ins(cia, {"02", "SEGUNDA", "GRANCERA", "M", 16, "USD", "N", "L"});
        const QString loc = "INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion, div_codigo, alm_default, "
                            "loc_tipo_impresion, loc_indicador, loc_tipo_financiera, loc_ind_ncf, loc_template) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        ins(loc, {"01", "001", "TIENDA", "D1", "A1", "ADM", "S", "N", "S", QVariant()});
        ins(loc, {"01", "002", "ALMACEN", "D2", "A2", "FISCAL", "N", "S", "N", "t2"});
        ins(loc, {"02", "001", "UNICA", "D9", "B1", "NOFISCAL", "N", "N", "S", "t9"});
        const QString ul = "INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo) VALUES (?, ?, ?)";
        // These rows decide what the location query returns: before a user is set it finds one
        // location in company 01, while ANA gets both 001 and 002.
        ins(ul, {"01", "001", ""});
        ins(ul, {"01", "001", "ANA"});
        ins(ul, {"01", "002", "ANA"});
        ins(ul, {"02", "001", ""});
        const QString tpi = "INSERT INTO tipos_inventario (cia_codigo, tpi_codigo, tpi_descripcion) VALUES (?, ?, ?)";
        ins(tpi, {"01", "T1", "UNO"});
        ins(tpi, {"01", "T2", "DOS"});
        ins(tpi, {"02", "T9", "NUEVE"});
        ins("INSERT INTO parametros_inv (cia_codigo, par_costo_utilizado) VALUES (?, ?)", {"01", "P"});
        ins("INSERT INTO parametros_inv (cia_codigo, par_costo_utilizado) VALUES (?, ?)", {"02", "U"});
    }
    Session s;
};

TEST_P(DataModuleQueries, StartTakesFirstCompanyItsOnlyLocationAndFirstInventoryType)
{
    Tfdatamodulo dm(s, prompt);
    dm.AttachMainDatabase(db());
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CompanyName, "PRIMERA");
    EXPECT_EQ(s.CompanyBusinessType, "FERRETERIA");
    EXPECT_DOUBLE_EQ(s.CompanyTaxRate, 18);
    EXPECT_TRUE(s.CompanyIsFinancial);
    EXPECT_TRUE(s.NcfSequencesByCompany);
    EXPECT_EQ(s.CurrentLocation, "001");
    EXPECT_EQ(s.CurrentDivision, "D1");
    EXPECT_FALSE(s.LocationIsSalesPoint);  // print type ADM
    EXPECT_TRUE(s.LocationIndicator);
    EXPECT_TRUE(s.LocationIssuesNcf);
    // The column is null for this location; the session holds an empty text instead.
    EXPECT_EQ(s.LocationTemplate, "");
    EXPECT_EQ(s.CurrentInventoryType, "T1");  // two types: the first until the user chooses
    EXPECT_EQ(s.CostMethod, "P");
    EXPECT_EQ(s.DatabaseEngine, EngineName(GetParam()));
}

TEST_P(DataModuleQueries, MovingTheQueriesMovesTheSession)
{
    Tfdatamodulo dm(s, prompt);
    dm.AttachMainDatabase(db());

    // Moving to another row is enough: the session's company, location, inventory type and cost
    // method all follow without a further call.
    ASSERT_TRUE(dm.qry_companias.locate("cia_codigo", "02"));
    EXPECT_EQ(s.CurrentCompany, "02");
    EXPECT_EQ(s.CompanyCurrency, "USD");
    EXPECT_FALSE(s.NcfSequencesByCompany);
    EXPECT_EQ(s.CurrentLocation, "001");
    // Both companies have a location 001, so only the description shows that the location now
    // comes from company 02.
    EXPECT_EQ(s.LocationDescription, "UNICA");
    EXPECT_EQ(s.CurrentInventoryType, "T9");
    EXPECT_EQ(s.CostMethod, "U");

    ASSERT_TRUE(dm.qry_companias.locate("cia_codigo", "01"));
    s.CurrentUser = "ANA";
    // The new user must be in the session before the locations are reopened, since the query picks
    // its rows by that user.
    dm.ReopenLocations();
    ASSERT_EQ(dm.qryLocalidades.recordCount(), 2);
    ASSERT_TRUE(dm.qryLocalidades.locate("loc_codigo", "002"));
    EXPECT_EQ(s.CurrentLocation, "002");
    EXPECT_EQ(s.CurrentDivision, "D2");
    EXPECT_EQ(s.DefaultWarehouse, "A2");
    // Print type FISCAL makes this a sales point, where ADM at location 001 did not.
    EXPECT_TRUE(s.LocationIsSalesPoint);
    EXPECT_TRUE(s.LocationIsFinancial);
    EXPECT_EQ(s.LocationTemplate, "t2");

    ASSERT_TRUE(dm.qry_tipos_inventario.locate("tpi_codigo", "T2"));
    EXPECT_EQ(s.CurrentInventoryType, "T2");
}

TEST_P(DataModuleQueries, LocationAccessCheckOnlyWithUserGroups)
{
    Tfdatamodulo dm(s, prompt);
    dm.AttachMainDatabase(db());
    s.CurrentUser = "LUIS";  // has no location rows
    dm.qryLocalidad.open({"01", "002"});  // no user groups in the company: no check

    // One group row for company 01 turns the check on. LUIS has no row for location 002, so the
    // same lookup that passed above now throws.
    db().execute("INSERT INTO usuarios_grupo (cia_codigo) VALUES (?)", {"01"});
    try {
        dm.qryLocalidad.open({"01", "002"});
        FAIL() << "access granted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Usted no tiene acceso a esta Localidad. Por favor verifique.");
    }
    // Switching the check off lasts for one lookup: opening the query sets the flag again, so the
    // third lookup throws.
    s.AccessCheckEnabled = false;
    EXPECT_NO_THROW(dm.qryLocalidad.open({"01", "002"}));
    EXPECT_TRUE(s.AccessCheckEnabled);  // the next lookup checks again
    EXPECT_THROW(dm.qryLocalidad.open({"01", "002"}), UserError);
}

TEST_P(DataModuleQueries, CompanyFilterAndDescription)
{
    Tfdatamodulo dm(s, prompt);
    // Set before attaching, because attaching opens the company query and loads the session from
    // its first row.
    dm.SetCompanyFilter({"02"});
    dm.AttachMainDatabase(db());
    EXPECT_EQ(s.CurrentCompany, "02");
    EXPECT_EQ(dm.qry_companias.recordCount(), 1);
    // The description is looked up outside the filter, so company 01 is found although the query
    // holds only 02.
    EXPECT_EQ(dm.CompanyDescription("01"), "PRIMERA");
    // The whole text is compared as a code and matches no company; an unknown code gives an empty
    // description. Read as part of the SQL, OR 1=1 would have matched a row.
    EXPECT_EQ(dm.CompanyDescription("' OR 1=1 --"), "");
}

TEST_P(DataModuleQueries, LeavingWritesOneExitRowAndClosesTheConnection)
{
    Tfdatamodulo dm(s, prompt);
    dm.AttachMainDatabase(db());
    bool terminated = false;
    // LeaveSystem ends by way of this callback, so the test can note the call and carry on.
    dm.onTerminate = [&] { terminated = true; };
    LeaveSystem(dm);
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(s.Leaving);
    EXPECT_FALSE(dm.hasMainDatabase());
    // Read through the fixture's own database, as the module has already let go of its connection.
    const auto rows = db().rows("SELECT proceso, tdo_codigo, numero, comentario FROM proceso_ejecutado");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["proceso"].toString(), "salidadelsistema");
    EXPECT_EQ(rows[0]["tdo_codigo"].toString(), "erp");
    EXPECT_EQ(rows[0]["numero"].toInt(), 0);
    EXPECT_EQ(rows[0]["comentario"].toString(), "PRIMERA | TIENDA");
}

QUORBIT_ON_ALL_ENGINES(DataModuleQueries);

// Settings files pointing at a server database: the program connects there.
class ServerConnection : public quorbit::test::DatabaseTest {};

TEST_P(ServerConnection, SettingsFilesSelectTheServer)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "needs a database server";
    const ConnectionSettings target = testDatabase().settings();
    // The settings files go into the first folder; the second is where an embedded database would
    // be created, which the last check rules out.
    QTemporaryDir program, fixed;
    ProgramSettings settings;
    QFile file(program.filePath("korvelssl.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The order of the lines matters, and each is scrambled with the key that the default settings
    // hold.
    for (const QString& line : {target.host, QString(), target.database, target.user, target.password})
        file.write((ScrambleText(line, settings.scrambleKey) + "\n").toUtf8());
    file.close();
    QFile templ(program.filePath("quorbit.txt"));
    ASSERT_TRUE(templ.open(QIODevice::WriteOnly));
    // The port is filled in here because the connection file has no line for it; the @ names stay
    // for the module to replace.
    templ.write(QStringLiteral("Provider=PostgreSQL;Host=@servername;Port=%1;Database=@database;User ID=@username;"
                               "Password=@password\n")
                    .arg(target.port)
                    .toUtf8());
    templ.close();

    Session s;
    Tfdatamodulo dm(s, prompt);
    ASSERT_TRUE(dm.DataModuleCreate({program.path(), fixed.path()})) << prompt.shown.join("\n").toStdString();
    EXPECT_EQ(dm.db().engine(), Engine::PostgreSQL);
    EXPECT_EQ(s.DatabaseEngine, "PostgreSQL");
    EXPECT_EQ(s.SettingsFolder, program.path() + '/');
    EXPECT_EQ(s.DbName, target.database);
    EXPECT_FALSE(s.CurrentCompany.isEmpty());
    EXPECT_FALSE(QFile::exists(fixed.filePath("quorbit.db")));
}

TEST_P(ServerConnection, BrokenSettingsEndWithAMessageNamingTheFile)
{
    // Start-up stops at the settings files before any engine is involved, so one run is enough.
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "engine does not matter";
    QTemporaryDir program, fixed;
    QFile file(program.filePath("korvelssl.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("only one line\n");
    file.close();
    Session s;
    Tfdatamodulo dm(s, prompt);
    EXPECT_FALSE(dm.DataModuleCreate({program.path(), fixed.path()}));
    EXPECT_TRUE(prompt.contains("korvelssl.txt"));
    EXPECT_FALSE(dm.hasMainDatabase());

    // A full connection file but no template.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five lines make the connection file complete in length, so start-up gets past it and fails
    // on the absent quorbit.txt.
    for (int i = 0; i < 5; ++i)
        file.write("x\n");
    file.close();
    prompt.clear();
    Session s2;
    Tfdatamodulo dm2(s2, prompt);
    EXPECT_FALSE(dm2.DataModuleCreate({program.path(), fixed.path()}));
    EXPECT_TRUE(prompt.contains("No se puede refrescar la conexion (quorbit.txt)"));
    EXPECT_TRUE(prompt.contains("quorbit.txt"));
}

QUORBIT_ON_ALL_ENGINES(ServerConnection);

TEST(EmbeddedDatabase, CreatedAtFirstStartAndReusedAfterwards)
{
    // Both folders start empty, and without settings files the module falls back to SQLite.
    QTemporaryDir program, fixed;
    ScriptedPrompt prompt;
    {
        // The block destroys the first module and session before the second start opens the same
        // file.
        Session s;
        Tfdatamodulo dm(s, prompt);
        ASSERT_TRUE(dm.DataModuleCreate({program.path(), fixed.path()})) << prompt.shown.join("\n").toStdString();
        EXPECT_EQ(dm.db().engine(), Engine::SQLite);
        EXPECT_EQ(s.DatabaseEngine, "SQLite");
        EXPECT_FALSE(s.CurrentCompany.isEmpty());
        EXPECT_FALSE(s.CurrentLocation.isEmpty());
        EXPECT_FALSE(s.CurrentInventoryType.isEmpty());
        // A marker row: had the second start made a new database, the count below would be 0
        // instead of 1.
        dm.db().execute("INSERT INTO proceso_ejecutado (proceso, cia_codigo, numero) VALUES (?, ?, ?)",
                        {"marca", s.CurrentCompany, 1});
    }
    ASSERT_TRUE(QFile::exists(fixed.filePath("quorbit.db")));
    Session s;
    Tfdatamodulo dm(s, prompt);
    ASSERT_TRUE(dm.DataModuleCreate({program.path(), fixed.path()}));
    EXPECT_EQ(dm.db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ?", {"marca"}).toInt(), 1);
    // The prompt is shared and not cleared in between, so this covers both starts.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("\n").toStdString();
}

}  // namespace
