/*
 * Tests looking up a taxpayer's name by id in the identificacion table. Attaching the main
 * database to the data module decides whether that database serves as the registry, and records
 * the answer in the session. The lookup functions then work on whichever database pointer they are
 * given, including none.
 */
#include "session/TaxpayerRegistry.h"

#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

class TaxpayerRegistry : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Ids are stored without dashes, the form that the lookups must reduce their input to.
        const QString add = "INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)";
        db().execute(add, {"101000001", "FERRETERIA EL MARTILLO SRL"});
        db().execute(add, {"00112345678", "JUAN PEREZ"});
    }
    Session session;
};

TEST_P(TaxpayerRegistry, LooksUpTheIdWithoutItsDashes)
{
    Tfdatamodulo dm(session, prompt);
    dm.AttachMainDatabase(db());
    ASSERT_EQ(dm.registry(), &db()) << "the business database holds the registry";
    EXPECT_TRUE(session.TaxpayerRegistryAvailable);

    // Dashes are dropped wherever they stand, so 1-01-00000-1 becomes 101000001. Everything else
    // counts: a trailing space prevents a match, and the quoted text is compared as one literal
    // id.
    const struct {
        QString id;
        std::optional<QString> name;
    } cases[] = {
        {"101000001", "FERRETERIA EL MARTILLO SRL"},
        {"1-01-00000-1", "FERRETERIA EL MARTILLO SRL"},
        {"001-1234567-8", "JUAN PEREZ"},
        {"00112345678", "JUAN PEREZ"},
        {"101000002", std::nullopt},
        {"101000001 ", std::nullopt},  // only dashes are taken out
        {"", std::nullopt},
        {"101000001' OR '1'='1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(RegisteredTaxpayerName(dm.registry(), c.id), c.name);
        // Both functions must agree on every id, found or not.
        EXPECT_EQ(TaxpayerIdExists(dm.registry(), c.id), c.name.has_value());
    }
}

TEST_P(TaxpayerRegistry, WithoutARegistryNoIdExists)
{
    // The table has to go before the database is attached, because attaching is what sets the
    // registry pointer and the session flag.
    db().execute("DROP TABLE identificacion");
    Tfdatamodulo dm(session, prompt);
    dm.AttachMainDatabase(db());
    EXPECT_EQ(dm.registry(), nullptr);
    EXPECT_FALSE(session.TaxpayerRegistryAvailable);
    // A null registry is a valid argument and gives the same answer as an unknown id.
    EXPECT_FALSE(TaxpayerIdExists(dm.registry(), "101000001"));
    EXPECT_EQ(RegisteredTaxpayerName(dm.registry(), "101000001"), std::nullopt);
}

// A registry database apart from the business database (the registry connection).
TEST_P(TaxpayerRegistry, ReadsTheRegistryConnectionItIsGiven)
{
    // Created empty on the same test parameter, so the table is made by hand and the rows added in
    // SetUp exist only in db().
    TestDatabase other(GetParam(), Contents::Empty);
    other.db().execute("CREATE TABLE identificacion (identificacion VARCHAR(20) NOT NULL PRIMARY KEY, "
                       "descripcion VARCHAR(255) NOT NULL)");
    other.db().execute("INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)",
                       {"401500001", "DISTRIBUIDORA DEL CIBAO"});
    EXPECT_TRUE(TaxpayerIdExists(&other.db(), "401-50000-1"));
    EXPECT_FALSE(TaxpayerIdExists(&other.db(), "101-00000-1")) << "held only by the business database";
}

QUORBIT_ON_ALL_ENGINES(TaxpayerRegistry);

}  // namespace
