/*
 * Tries the rules of a return's grid on a single line: its warehouse, unit, quantity, article and
 * discount. A rule that fails throws a Refusal, and the tests turn that into its text, so an empty
 * text stands for a pass and each rule can be driven from a table of cases. Some rules also write
 * to what they are given, clearing a bad code or filling in the article's data, so those tests
 * compare the value left behind as well. The fixture puts the session's codes in place first and
 * then adds the rows that make the rules fail.
 */
#include "returns/ReturnGridRules.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample (company 01, location 01, warehouse 01 that invoices, article 0001 in
// UND with 100 in stock) and: warehouse 02 that does not invoice, warehouse 03 of a
// location the company lacks, unit DOC with its conversion to UND and unit CAJ without.
class ReturnGridRulesTest : public DatabaseTest {
protected:
    // The base class goes first because the attach and the inserts below use its database. The
    // codes set here match the company of the inserted rows, and location 01 is what makes
    // warehouse 03, stored under location 99, a foreign one.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        dm.AttachMainDatabase(db());
        db().insert(BaseTable("almacenes"), {{"cia_codigo", "01"}, {"alm_codigo", "02"},
                                             {"alm_descripcion", "NO FACTURA"}, {"alm_ind_facturable", "N"}});
        db().insert(BaseTable("almacenes"), {{"cia_codigo", "01"}, {"alm_codigo", "03"},
                                             {"alm_descripcion", "OTRA LOCALIDAD"}, {"alm_ind_facturable", "S"},
                                             {"loc_codigo", "99"}});
        db().insert(BaseTable("unidades_medidas"), {{"unm_codigo", "DOC"}, {"unm_descripcion", "DOCENA"}});
        db().insert(BaseTable("unidades_medidas"), {{"unm_codigo", "CAJ"}, {"unm_descripcion", "CAJA"}});
        db().insert(BaseTable("unidades_medidas_conversion"),
                    {{"unm_codigo", "DOC"}, {"unm_codigo_base", "UND"}, {"unm_cantidad", 12}});
    }

    // A line with a warehouse and an article already valid, so that the unit or the quantity a
    // case passes is what decides its outcome.
    ReturnLine Line(const char* unit, double quantity = 1) const
    {
        ReturnLine line;
        line.warehouse = "01";
        line.article = "0001";
        line.unit = unit;
        line.quantity = quantity;
        return line;
    }

    // The refusal's text, or empty when the routine passed.
    template <typename Check>
    static QString RefusalOf(Check check)
    {
        // Only a Refusal becomes text. An exception that is not one leaves the helper and fails
        // the test instead of being taken for a pass.
        try {
            check();
        } catch (const Refusal& refusal) {
            return refusal.text();
        }
        return {};
    }

    // Declared before dm, whose initialiser takes it: members are built in this order and
    // destroyed in reverse, so the session outlives the data module.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

// A refused warehouse is cleared in the caller's variable, an accepted one is kept, and an empty
// code passes with nothing said.
TEST_P(ReturnGridRulesTest, WarehouseMustInvoiceAndBelongToTheLocation)
{
    struct Case {
        const char* warehouse;
        const char* refusal;
        const char* after;
    };
    const Case cases[] = {
        {"01", "", "01"},
        {"02", "Almace no valido. Por favor, verifique y trate nuevamente.", ""},
        {"03", "Este almacén no es válido para la localidad actual.", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since the check may clear it.
        QString warehouse = c.warehouse;
        EXPECT_EQ(RefusalOf([&] { CheckReturnWarehouse(dm, warehouse); }), c.refusal) << c.warehouse;
        EXPECT_EQ(warehouse, c.after) << c.warehouse;
    }
    // A code without a row is expected as a UserError by its type; its text is not compared.
    QString missing = "77";
    EXPECT_THROW(CheckReturnWarehouse(dm, missing), UserError);
}

// The two refusals leave the line differently: the unknown ZZZ stays on it, while CAJ, which
// exists but has no conversion to UND, is cleared.
TEST_P(ReturnGridRulesTest, UnitMustExistAndConvertToTheArticlesBaseUnit)
{
    struct Case {
        const char* unit;
        const char* refusal;
        const char* after;
    };
    const Case cases[] = {
        {"UND", "", "UND"},
        {"DOC", "", "DOC"},
        {"ZZZ", "Unidad no encontrada.", "ZZZ"},
        {"CAJ", "Conversion no definida para esta unidad de medida.", ""},
    };
    for (const Case& c : cases) {
        ReturnLine line = Line(c.unit);
        EXPECT_EQ(RefusalOf([&] { CheckReturnUnit(dm.context(), line); }), c.refusal) << c.unit;
        EXPECT_EQ(line.unit, c.after) << c.unit;
    }
}

// The conversion matters only once there is a quantity: CAJ is refused with 2 units and passes
// with 0.
TEST_P(ReturnGridRulesTest, QuantityNeedsTheConversionOfItsUnit)
{
    struct Case {
        const char* unit;
        double quantity;
        const char* refusal;
    };
    const Case cases[] = {
        {"UND", 2, ""},
        {"DOC", 2, ""},
        {"CAJ", 2, "No ha definido las conversiones de unidades de medidas."},
        {"CAJ", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalOf([&] { CheckReturnQuantityUnit(dm.context(), Line(c.unit, c.quantity)); }), c.refusal)
            << c.unit << " " << c.quantity;
}

TEST_P(ReturnGridRulesTest, ArticleFillsTheLineAndItsStockInTheLinesWarehouse)
{
    const auto article = FindReturnArticle(dm.context(), "0001");
    // Stops the test here when nothing was found, because the article is dereferenced below.
    ASSERT_TRUE(article);
    EXPECT_FALSE(FindReturnArticle(dm.context(), "NOEXISTE"));

    // The empty unit lets the fill put in the article's own, UND; the second line below starts
    // with DOC to show the opposite.
    ReturnLine line = Line("");
    EXPECT_TRUE(FillReturnLineArticle(dm.context(), line, *article));
    EXPECT_EQ(line.description, "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(line.unit, "UND");
    EXPECT_EQ(line.controlsStock, "S");
    EXPECT_EQ(line.stock, 100);

    // A unit already on the line is kept; a warehouse without the article reads no stock.
    ReturnLine other = Line("DOC");
    other.warehouse = "02";
    EXPECT_FALSE(FillReturnLineArticle(dm.context(), other, *article));
    EXPECT_EQ(other.unit, "DOC");
    EXPECT_EQ(other.stock, 0);
}

// A plain TEST with a suite name of its own, as the check needs only the line and no database;
// GoogleTest does not let one suite mix TEST with TEST_P. Each failing case leaves out a single
// value, so the order of the three checks is not fixed here.
TEST(ReturnGridRules, EnterOnTheDiscountNeedsArticleQuantityAndPrice)
{
    struct Case {
        const char* article;
        double quantity;
        double price;
        const char* refusal;
    };
    const Case cases[] = {
        {"0001", 1, 10, ""},
        {"", 1, 10, "Debe especificar un articulo"},
        {"0001", 0, 10, "Debe especificar una cantidad."},
        {"0001", 1, 0, "Debe especificar un precio."},
    };
    for (const Case& c : cases) {
        ReturnLine line;
        line.article = c.article;
        line.quantity = c.quantity;
        line.price = c.price;
        QString refused;
        // The catch is written out because RefusalOf belongs to the fixture, which this test does
        // not use.
        try {
            CheckReturnLineComplete(line);
        } catch (const Refusal& refusal) {
            refused = refusal.text();
        }
        EXPECT_EQ(refused, c.refusal) << c.article << " " << c.quantity << " " << c.price;
    }
}

// TEST_P bodies run only once their suite is instantiated, and nothing else in the file does that
// for this fixture.
QUORBIT_ON_ALL_ENGINES(ReturnGridRulesTest);

}  // namespace
