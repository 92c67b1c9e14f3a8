#pragma once

#include "platform/Database.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quorbit {
// Readable test names ("/SQLite", "/PostgreSQL") in gtest's output.
inline void PrintTo(Engine engine, std::ostream* os) { *os << EngineName(engine).toStdString(); }
}  // namespace quorbit

namespace quorbit::test {

// SQLite always; PostgreSQL too when the test command started a cluster
// (QUORBIT_TEST_PG="host=...;port=...;user=...").
std::vector<Engine> TestEngines();
std::string EngineParamName(const testing::TestParamInfo<Engine>& info);

enum class Contents { Empty, Schema, Sample };

// A database of its own for one test, dropped (or deleted) when it goes away.
class TestDatabase {
public:
    TestDatabase(Engine engine, Contents contents);
    ~TestDatabase();
    Database& db() { return *m_db; }
    // Connection settings of this database, to open further connections to it.
    ConnectionSettings settings() const { return m_settings; }
    // A new connection to the same database (for tests with several workstations).
    std::unique_ptr<Database> connect() const;

private:
    ConnectionSettings m_settings;
    QString m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// Base for database tests: each test gets a fresh database with the base schema
// and the sample, on every engine of TestEngines().
class DatabaseTest : public testing::TestWithParam<Engine> {
protected:
    virtual Contents contents() const { return Contents::Sample; }
    void SetUp() override;
    void TearDown() override;
    Database& db() { return m_test->db(); }
    TestDatabase& testDatabase() { return *m_test; }
    ScriptedPrompt prompt;

private:
    std::unique_ptr<TestDatabase> m_test;
};

}  // namespace quorbit::test

// Runs the suite's TEST_P cases on every available engine.
#define QUORBIT_ON_ALL_ENGINES(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::ValuesIn(quorbit::test::TestEngines()), \
                             quorbit::test::EngineParamName)
