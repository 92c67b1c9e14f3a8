/*
 * Checks how a user's rights reach the point-of-sale state and when the e-CF button shows. Rows go
 * into usuarios, the fixture's session names the user, and LoadPosUserRights fills a PosFormState
 * from the two. The button check needs no rows, because it is decided from the session alone.
 */
#include "pos/PosSettings.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

class PosSettings : public test::PosTest {};

TEST_P(PosSettings, RightsComeOnlyFromTheLoggedInUsersRow)
{
    insert("usuarios", {"cia_codigo", "usr_codigo", "usr_modifica_precio", "usr_borra_item", "caj_codigo",
                        "ven_codigo", "tdo_factura_default"},
           {"01", "CAJERA", "N", "S", "C1", "V1", "FT"});
    // JEFE's row leaves out caj_codigo, so the supervisor case also covers a missing drawer, which
    // has to come back as an empty text.
    insert("usuarios", {"cia_codigo", "usr_codigo", "usr_modifica_precio", "usr_borra_item"},
           {"01", "JEFE", "S", "S"});
    struct Case {
        const char* name;
        QString user;
        bool mayChangePrice;
        bool mayDeleteItems;
        QString drawer;
    };
    const Case cases[] = {
        {"no user logged in: no right at all", "", false, false, ""},
        {"a user without a row: no right", "NADIE", false, false, ""},
        {"a cashier who may delete items", "CAJERA", false, true, "C1"},
        {"a supervisor", "JEFE", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.CurrentUser = c.user;
        PosFormState state;
        // Both rights start as true so that the load has to take them away. With the initial
        // false, a load that did nothing for "" or "NADIE" would still pass.
        state.userMayChangePrice = true;
        state.userMayDeleteItems = true;
        LoadPosUserRights(ctx(), state);
        EXPECT_EQ(state.userMayChangePrice, c.mayChangePrice);
        EXPECT_EQ(state.userMayDeleteItems, c.mayDeleteItems);
        EXPECT_EQ(state.userDrawer, c.drawer);
    }
}

TEST_P(PosSettings, EcfButtonFollowsTheAdministratorRight)
{
    struct Case {
        const char* name;
        QString user;
        bool administrator;
        bool visible;
    };
    // The right decides and the user code does not: "SA" with UserIsAdministrator false gets no
    // button.
    const Case cases[] = {
        {"administrator", "MARIA", true, true},
        {"the code SA without the right", "SA", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.CurrentUser = c.user;
        session.UserIsAdministrator = c.administrator;
        EXPECT_EQ(EcfButtonVisible(session), c.visible);
    }
}

QUORBIT_ON_ALL_ENGINES(PosSettings);

}  // namespace
