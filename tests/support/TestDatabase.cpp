/*
 * Gives a test its own database and removes it afterwards. On SQLite that is a file in a temporary
 * folder, filled directly; on PostgreSQL it is a clone of a template filled earlier, which spares
 * filling it again for every test. DatabaseTest creates the database in SetUp, lets the scripted
 * prompt watch it, and releases both in TearDown.
 */
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"

#include <QUuid>

namespace quorbit::test {

namespace {

void fill(Database& db, Contents contents, const QString& folder)
{
    if (contents == Contents::Empty)
        return;
    CreateBaseSchema(db);
    if (contents == Contents::Sample) {
        SampleOptions options;
        options.certificateFolder = folder;
        CreateSampleData(db, options);
    }
}

// The PostgreSQL template of each kind of content is built once per test run (the
// cluster is thrown away afterwards); an advisory lock serialises the test programs
// that run side by side.
QString pgTemplate(Database& admin, Contents contents)
{
    // Anything but Schema gets the sample template, so callers must deal with Empty themselves.
    const QString name = contents == Contents::Schema ? QStringLiteral("quorbit_tmpl_schema")
                                                      : QStringLiteral("quorbit_tmpl_sample");
    admin.exec(QStringLiteral("SELECT pg_advisory_lock(4711)"));
    try {
        // Checked under the lock; otherwise two programs could both miss the template and both
        // build it.
        if (!admin.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isValid()) {
            // Filled under a temporary name and renamed when complete, so a database with the
            // final name is a finished template. A leftover from an interrupted build is dropped
            // first.
            const QString building = name + "_building";
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + building);
            admin.exec(QStringLiteral("CREATE DATABASE ") + building);
            {
                // The inner block ends this connection before the rename, which PostgreSQL refuses
                // while another session is in the database.
                Database db;
                db.open(TestPostgresServer(building));
                QTemporaryDir dir;
                fill(db, contents, dir.path() + '/');
            }
            admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        }
    } catch (...) {
        admin.exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
        throw;
    }
    // A session lock outlives the statement, and the caller goes on using `admin`, so it is
    // released explicitly.
    admin.exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    return name;
}

}  // namespace

std::vector<Engine> TestEngines()
{
    std::vector<Engine> engines{Engine::SQLite};
    if (!qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG"))
        engines.push_back(Engine::PostgreSQL);
    return engines;
}

std::string EngineParamName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : info.param == Engine::PostgreSQL ? "PostgreSQL" : "SqlServer";
}

TestDatabase::TestDatabase(Engine engine, Contents contents)
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_db(std::make_unique<Database>())
{
    if (engine == Engine::SQLite) {
        m_settings.engine = Engine::SQLite;
        m_settings.database = m_dir->filePath(QStringLiteral("test.db"));
        m_db->open(m_settings);
        fill(*m_db, contents, m_dir->path() + '/');
        return;
    }
    Database admin;
    admin.open(TestPostgresServer(QStringLiteral("postgres")));
    // Id128 gives 32 hex digits without braces or hyphens, so the 35-character name needs no
    // quoting and stays below PostgreSQL's limit of 63 bytes.
    m_pgName = QStringLiteral("qt_") + QUuid::createUuid().toString(QUuid::Id128);
    // PostgreSQL cannot clone a database that has other sessions, so nothing may stay connected to
    // a template.
    if (contents == Contents::Empty)
        admin.exec(QStringLiteral("CREATE DATABASE ") + m_pgName);
    else
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_pgName, pgTemplate(admin, contents)));
    m_settings = TestPostgresServer(m_pgName);
    m_db->open(m_settings);
}

TestDatabase::~TestDatabase()
{
    // The test's own connection goes first; FORCE ends those still open from connect(). An empty
    // m_pgName means SQLite, where the temporary folder takes the file with it.
    m_db.reset();
    if (!m_pgName.isEmpty()) {
        // An exception leaving a destructor would end the whole test program, so a failed drop is
        // swallowed.
        try {
            Database admin;
            admin.open(TestPostgresServer(QStringLiteral("postgres")));
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (...) {
        }
    }
}

std::unique_ptr<Database> TestDatabase::connect() const
{
    auto db = std::make_unique<Database>();
    db->open(m_settings);
    return db;
}

void DatabaseTest::SetUp()
{
    // contents() is virtual and is called here rather than in a constructor, so a suite's override
    // takes effect.
    m_test = std::make_unique<TestDatabase>(GetParam(), contents());
    prompt.watch(m_test->db());
}

void DatabaseTest::TearDown()
{
    // EXPECT rather than ASSERT, so that the cleanup below still runs after a failure.
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty())
        << "shown while a transaction was open: " << prompt.shownInTransaction.join(" | ").toStdString();
    // Must come before the reset, which destroys the watched database.
    prompt.unwatch(m_test->db());
    m_test.reset();
}

}  // namespace quorbit::test
