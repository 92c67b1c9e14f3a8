/*
 * Checks that the two main window flags of a user are read from that user's row.
 */
#include "session/MainWindowRoutines.h"
#include "SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

class MainWindowRoutines : public quorbit::test::SessionRoutinesTest {};

// Each flag shows only with "S"; a user that is not there gives nothing.
TEST_P(MainWindowRoutines, UserFlagsOfTheMainWindow)
{
    struct Case {
        const char* user;
        const char* operations;
        const char* cost;
    };
    // The flags are crossed between ANA and LUIS, so mixing up the two columns fails. EVA has both
    // blank: her row still gives a result, with both flags false.
    const Case cases[] = {{"ANA", "S", "N"}, {"LUIS", "N", "S"}, {"EVA", "", ""}};
    int id = 0;
    // All users are stored before any is read, so a lookup that ignored the code would be noticed.
    for (const Case& c : cases)
        insert("usuarios", {"usr_codigo", "usr_nombre", "usuarioid", "usr_accesos_operaciones", "usr_ver_costo"},
               {c.user, c.user, ++id, c.operations, c.cost});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const auto flags = ReadMainWindowUserFlags(ctx(), c.user);
        ASSERT_TRUE(flags.has_value());
        EXPECT_EQ(flags->operationsAccess, QString(c.operations) == "S");
        EXPECT_EQ(flags->seesCost, QString(c.cost) == "S");
    }
    EXPECT_FALSE(ReadMainWindowUserFlags(ctx(), "NADIE").has_value());
}

QUORBIT_ON_ALL_ENGINES(MainWindowRoutines);

}  // namespace
