/*
 * Checks the cost and stock routines for assembled articles that a session's context supplies, on
 * one kit and its single component. The fixture fills the tables, then the test takes both
 * routines from the same context and calls them with a warehouse, an article and, for stock, a
 * quantity.
 */
#include "sales/StockLinks.h"
#include "platform/Errors.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// KIT is made of 3 C1 in warehouse 01; C1 has 5 on hand at an average cost of 10.25.
class StockLinks : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        // Same type as the tpi_codigo of the rows inserted below.
        session.CurrentInventoryType = "T1";
        session.CostMethod = "P";
        for (const auto& [code, assembled] : {std::pair{"KIT", "S"}, std::pair{"C1", "N"}})
            insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_ind_ensamblado"},
                   {"01", "T1", code, code, assembled});
        insert("articulos_ensamblados",
               {"cia_codigo", "tpi_codigo", "art_codigo", "art_codigo_componente", "art_cantidad"},
               {"01", "T1", "KIT", "C1", 3});
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia", "ara_costo_promedio"},
               {"01", "T1", "01", "C1", 5, 10.25});
    }
};

TEST_P(StockLinks, PricingRulesReachTheSessionsAssembledArticleRoutines)
{
    const SessionContext c = dm->context();
    // KIT has no stock row of its own, so the cost comes from its component: 3 x 10.25 = 30.75.
    EXPECT_DOUBLE_EQ(AssembledCostOf(c)("01", "KIT"), 30.75);
    const AssemblyStockCheck check = AssemblyStockCheckOf(c);
    // One kit takes 3 of the 5 on hand.
    EXPECT_NO_THROW(check("01", "KIT", 1));
    EXPECT_THROW(check("01", "KIT", 2), Refusal);  // 6 of C1 wanted, 5 on hand
}

QUORBIT_ON_ALL_ENGINES(StockLinks);

}  // namespace
