/*
 * Checks that a session can work as another location for a while and then get its own back.
 * ReadLocationValues fetches a location's values from the database, and a LocationScope writes
 * them into the session and restores the earlier ones when it is destroyed. The tests follow that
 * through a normal end of the block, an exception and two nested scopes.
 */
#include "session/LocationScope.h"
#include "SessionRoutinesFixture.h"

#include <stdexcept>

using namespace quorbit;

namespace {

class LocationScopeTest : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        // Must come first: the insert and the session values below build on what the base fixture
        // prepares, such as current location 001.
        SessionRoutinesTest::SetUp();
        insert("localidades",
               {"cia_codigo", "loc_codigo", "loc_descripcion", "div_codigo", "loc_tipo_impresion", "loc_ind_ncf",
                "loc_indicador", "alm_default", "loc_template"},
               {"01", "002", "SUCURSAL", "D2", "ADM", "N", "S", "A2", "t2"});
        // Each of these differs from row 002 (D1 against D2, FISCAL against ADM), so a value that
        // is not swapped or not put back shows up.
        session.CurrentDivision = "D1";
        session.LocationDescription = "PRINCIPAL";
        session.LocationPrintType = "FISCAL";
        session.LocationIssuesNcf = true;
    }
};

TEST_P(LocationScopeTest, ReadsALocationOfTheCurrentCompany)
{
    const auto values = ReadLocationValues(ctx(), "002");
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->CurrentLocation, "002");
    EXPECT_EQ(values->CurrentDivision, "D2");
    EXPECT_EQ(values->DefaultWarehouse, "A2");
    EXPECT_EQ(values->LocationTemplate, "t2");
    EXPECT_EQ(values->LocationDescription, "SUCURSAL");
    EXPECT_FALSE(values->LocationIsSalesPoint);  // "ADM" prints no sales documents
    EXPECT_TRUE(values->LocationIndicator);
    EXPECT_FALSE(values->LocationIssuesNcf);
    EXPECT_FALSE(ReadLocationValues(ctx(), "999").has_value());
    // Location 002 is still stored, but under company 01; the company comes from the session, so
    // nothing is found.
    session.CurrentCompany = "02";
    EXPECT_FALSE(ReadLocationValues(ctx(), "002").has_value());
}

TEST_P(LocationScopeTest, PutsTheSessionsLocationBackAtTheEndOfTheScope)
{
    const LocationValues own = LocationValues::of(session);
    {
        // The scope needs a name: an unnamed temporary would be destroyed at the end of this
        // statement and the checks would see the old location. The optional is read unchecked
        // because SetUp stores row 002.
        LocationScope here(session, *ReadLocationValues(ctx(), "002"));
        EXPECT_EQ(session.CurrentLocation, "002");
        EXPECT_EQ(session.CurrentDivision, "D2");
        EXPECT_EQ(session.LocationPrintType, "ADM");
        EXPECT_FALSE(session.LocationIssuesNcf);
    }
    EXPECT_EQ(session.CurrentLocation, "001");
    EXPECT_EQ(session.CurrentDivision, "D1");
    EXPECT_EQ(session.LocationPrintType, "FISCAL");
    EXPECT_TRUE(session.LocationIssuesNcf);
    EXPECT_EQ(LocationValues::of(session).LocationDescription, own.LocationDescription);
}

TEST_P(LocationScopeTest, PutsTheSessionsLocationBackWhenAnExceptionLeavesTheScope)
{
    try {
        LocationScope here(session, *ReadLocationValues(ctx(), "002"));
        // Leaving the try block destroys the scope before the handler runs, so the session is
        // already restored when the checks below are reached.
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(session.CurrentLocation, "001");
    EXPECT_EQ(session.CurrentDivision, "D1");
    EXPECT_EQ(session.LocationDescription, "PRINCIPAL");
}

TEST_P(LocationScopeTest, NestedScopesUnwindInOrder)
{
    // A copy that differs from 002 in its code alone, so CurrentLocation is what tells the two
    // scopes apart.
    LocationValues third = *ReadLocationValues(ctx(), "002");
    third.CurrentLocation = "003";
    {
        LocationScope outer(session, *ReadLocationValues(ctx(), "002"));
        {
            LocationScope inner(session, third);
            EXPECT_EQ(session.CurrentLocation, "003");
        }
        // The inner scope puts back what it found, 002, and not the 001 the session began with.
        EXPECT_EQ(session.CurrentLocation, "002");
    }
    EXPECT_EQ(session.CurrentLocation, "001");
}

QUORBIT_ON_ALL_ENGINES(LocationScopeTest);

}  // namespace
