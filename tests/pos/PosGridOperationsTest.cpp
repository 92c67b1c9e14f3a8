/*
 * Tests what the sales grid does with a typed code or key: finding a row, quoting a price,
 * deleting a row and guarding the price column. Four articles with different other prices and
 * offers are inserted for each test, and sale lines are built in memory from bare article codes.
 * Where a right is missing, a scripted supervisor stands in for the prompt and counts its calls,
 * so the tests check both the outcome and whether anyone was asked.
 */
#include "pos/PosArticleLookup.h"
#include "pos/PosGridOperations.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

class PosGridOperations : public test::PosTest {
protected:
    void SetUp() override
    {
        PosTest::SetUp();
        // A1 can be found by bar code and has no other price and no offer, which makes it the
        // plain case of the price inquiry.
        article("A1", 100, {{"art_codigo_barra", "7501000000017"}, {"art_otro_precio", 0}});
        article("B1", 200, {{"art_otro_precio", 150}});
        article("OFP", 100);
        article("OFD", 80);
        // OFP is offered at a price of 90 without a discount. OFD has no offer price but 12.5 %
        // off, which on its price of 80 is 10.00 and leaves 70.00.
        offer("OFP", 1, 90, 0);
        offer("OFD", 1, 0, 12.5);
        // The serial number belongs to B1, so a search for SER-9 has to be translated into that
        // article before a row can match.
        insert("articulo_serie", {"cia_codigo", "tpi_codigo", "ser_codigo", "art_codigo"},
               {"01", "T1", "SER-9", "B1"});
    }

    static PosLine Item(const QString& code)
    {
        PosLine line;
        line.articleCode = code;
        line.quantity = 1;
        return line;
    }
};

TEST_P(PosGridOperations, LocatingAnItemSelectsItsFirstRow)
{
    // B1 stands on rows 0 and 2 and A1 on row 1, so a search that ran from the end would give 2
    // instead of 0.
    const QList<PosLine> lines{Item("B1"), Item("A1"), Item("B1")};
    struct Case {
        const char* name;
        QString code;
        int row;
        QString refusal;
    };
    // OFP exists as an article but has no row in these lines, while ZZ'9 exists nowhere; the two
    // situations must give different texts.
    const Case cases[] = {
        {"article code on two rows: the first", "B1", 0, ""},
        {"bar code", "7501000000017", 1, ""},
        {"serial number", "SER-9", 0, ""},
        {"an article not in the sale", "OFP", -1, "Item no encontrado en esta factura"},
        {"no such code", "ZZ'9", -1, "Codigo no encontrado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal leaves the assignment undone, so -1 survives and proves that no row was given.
        int row = -1;
        EXPECT_EQ(refusalOf([&] { row = LocateItem(ctx(), lines, c.code); }), c.refusal);
        EXPECT_EQ(row, c.row);
    }
}

TEST_P(PosGridOperations, PriceInquiryShowsTheOtherPriceOrTheOffer)
{
    struct Case {
        const char* name;
        QString code;
        QString article;
        const char* otherPrice;
        const char* offerDiscount;
    };
    // B1 costs 200 but has an other price of 150, and that is what the inquiry must show. With
    // neither an other price nor an offer, as for A1, the result is 0 and not the normal price.
    const Case cases[] = {
        {"an other price above 0 ignores the offers", "SER-9", "B1", "150.00", "0"},
        {"an offer price", "OFP", "OFP", "90.00", "0"},
        {"an offer discount: the price less it, the amount kept", "OFD", "OFD", "70.00", "10.00"},
        {"neither", "7501000000017", "A1", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PriceInquiry inquiry = InquirePrice(ctx(), c.code, sale.header.saleDate, 1);
        EXPECT_EQ(inquiry.articleCode, c.article);
        EXPECT_EQ(inquiry.otherPrice, Money::parse(c.otherPrice));
        EXPECT_EQ(inquiry.offerDiscountAmount, Money::parse(c.offerDiscount));
    }
    EXPECT_EQ(refusalOf([&] { InquirePrice(ctx(), "NO'EXISTE", sale.header.saleDate, 1); }),
              "Código no encontrado. Por favor, verifique y trate nuevamente.");
}

TEST(PosPriceColumnKeys, TheSecondKeySinceClearingRunsTheCheckOnce)
{
    // The state is new, so no earlier key has armed the check. The third call returns false again
    // because the second one used up the arming.
    PosFormState state;
    EXPECT_FALSE(PriceKeyRunsCheck(state)) << "the first key arms the check";
    EXPECT_TRUE(PriceKeyRunsCheck(state));
    EXPECT_FALSE(PriceKeyRunsCheck(state)) << "once";
}

// The supervisor prompt as a test answers it: the approver's row holding one right
// ('S' or 'N'), or nothing when cancelled; counts how often it was shown.
struct Supervisor {
    std::optional<QString> holds;  // no value: cancelled
    QString right;
    int prompts = 0;

    SupervisorRow prompt()
    {
        // The callback holds a pointer to this Supervisor, so the object must outlive every use of
        // the callback.
        return [this]() -> std::optional<Row> {
            ++prompts;
            if (!holds)
                return std::nullopt;
            Row row;
            // The row holds a single column, so a check that read a different right would not find
            // the 'S' given here.
            row.insert(right, *holds);
            return row;
        };
    }
};

TEST_P(PosGridOperations, DeletingARowNeedsTheRightOrASupervisorHoldingIt)
{
    struct Case {
        const char* name;
        bool userMayDelete;
        std::optional<QString> supervisor;
        int prompts;
        QString refusal;
        QStringList left;
    };
    // Cancelling and lacking the right both keep the two rows, but only the second gives a text.
    const Case cases[] = {
        {"the user holds the right", true, std::nullopt, 0, "", {"B1"}},
        {"the prompt is cancelled: nothing is deleted, nothing said", false, std::nullopt, 1, "", {"A1", "B1"}},
        {"a supervisor without the right", false, "N", 1, "Usted no puede borrar item.", {"A1", "B1"}},
        {"a supervisor with the right", false, "S", 1, "", {"B1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosSale s;
        s.lines = {Item("A1"), Item("B1")};
        PosFormState st;
        st.userMayDeleteItems = c.userMayDelete;
        Supervisor supervisor{c.supervisor, "usr_borra_item"};
        // Starts false so that a refusal, which skips the assignment, counts as nothing deleted.
        bool deleted = false;
        EXPECT_EQ(refusalOf([&] { deleted = DeletePosRowAuthorised(s, st, 0, supervisor.prompt()); }), c.refusal);
        EXPECT_EQ(supervisor.prompts, c.prompts);
        QStringList left;
        for (const PosLine& line : s.lines)
            left << line.articleCode;
        EXPECT_EQ(left, c.left);
        // The sale starts with two rows, so one row left must go together with a result of true,
        // and two with false.
        EXPECT_EQ(deleted, left.size() == 1);
    }
}

TEST_P(PosGridOperations, ThePriceColumnsSecondKeyAsksASupervisorUnlessThePriceMayBeChanged)
{
    article("GEN", 0, {{"art_ind_generico", "S"}});
    struct Case {
        const char* name;
        bool userMayChangePrice;
        const char* row;  // the row's article
        std::optional<QString> supervisor;
        int prompts;
        QString refusal;
    };
    // The first two cases supply a supervisor without the right; passing with 0 prompts shows that
    // he was not asked. Unlike a deletion, a cancelled prompt here gives the refusal text.
    const Case cases[] = {
        {"the user holds the right", true, "A1", "N", 0, ""},
        {"a generic article", false, "GEN", "N", 0, ""},
        {"cancelled", false, "A1", std::nullopt, 1, "Usted no puede modificar este precio."},
        {"a supervisor without the right", false, "A1", "N", 1, "Usted no puede modificar este precio."},
        {"a supervisor with the right", false, "A1", "S", 1, ""},
        {"an article code holding a quote is no generic article", false, "GEN'", "S", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosSale s;
        s.lines = {Item(c.row)};
        PosFormState st;
        st.userMayChangePrice = c.userMayChangePrice;
        Supervisor supervisor{c.supervisor, "usr_modifica_precio"};
        // The same state goes through all three calls, because the arming is kept there between
        // keys.
        EXPECT_EQ(refusalOf([&] { CheckPriceColumnKey(ctx(), s, st, 0, supervisor.prompt()); }), "")
            << "the first key only arms the check";
        EXPECT_EQ(supervisor.prompts, 0);
        EXPECT_EQ(refusalOf([&] { CheckPriceColumnKey(ctx(), s, st, 0, supervisor.prompt()); }), c.refusal);
        EXPECT_EQ(supervisor.prompts, c.prompts);
        EXPECT_EQ(refusalOf([&] { CheckPriceColumnKey(ctx(), s, st, 0, supervisor.prompt()); }), "")
            << "the check runs once";
        EXPECT_EQ(supervisor.prompts, c.prompts);
    }
}

// Parameterised tests run only once their suite is instantiated; the plain TEST above needs no
// such line.
QUORBIT_ON_ALL_ENGINES(PosGridOperations);

}  // namespace
