/*
 * Rings up sample articles through the same steps for each case and checks the article, quantity
 * and price of the resulting line. The document type exit runs first, then the customer exit, then
 * the posting of the entry, all sharing one sale and one form state. The loop empties the lines
 * and the entry between cases, but the rest of the header and the form state carry over.
 */
#include "platform/Errors.h"
#include "pos/PosHeaderRules.h"
#include "pos/PosItemEntry.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <memory>

using namespace quorbit;

namespace {

// The sample database as the point of sale finds it after a shift was opened on
// drawer 02: a cash sale of type FC (consumer e-CF) at the sample location.
class PosSample : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm = std::make_unique<Tfdatamodulo>(session, prompt);
        dm->AttachMainDatabase(db());
        session.CurrentCompany = "01";
        session.CurrentLocation = "01";
        session.CurrentDivision = "01";
        session.CurrentInventoryType = "01";
        session.LocationIssuesNcf = true;
        session.CostMethod = "P";
        session.StockControlEnabled = true;
        sale.header.documentType = "FC";
        sale.header.drawerCode = "02";
        sale.header.saleDate = QDate::currentDate();
        state.warehouse = "01";
    }

    void TearDown() override
    {
        // The data module is attached to the test database, so it is released before the base
        // class tears that down.
        dm.reset();
        DatabaseTest::TearDown();
    }

    Session session;
    std::unique_ptr<Tfdatamodulo> dm;
    PosSale sale;
    PosFormState state;
};

TEST_P(PosSample, EveryWayOfRingingUpAnItemHasItsArticle)
{
    struct Case {
        const char* name;
        const char* customer;
        bool cashier;
        const char* code;
        const char* article;
        double quantity;
        double price;
    };
    // No case sets a quantity on the entry, so the 2.5 of the weighed article has to come out of
    // the scanned code.
    const Case cases[] = {
        {"article code", "1", true, "0001", "0001", 1, 250},
        {"bar code", "1", true, "0000000004", "0004", 1, 395},
        {"serial number of a unit", "1", true, "LIC-0002", "0016", 1, 2450},
        {"weighed code: 2.50 lb", "1", true, "9912345002507", "0013", 2.5, 160},
        {"offer price from the first unit", "1", true, "0014", "0014", 1, 49},
        {"customer price for a user who is no cashier", "3", false, "0015", "0015", 1, 100},
        {"a cashier keeps the list price over the customer's", "3", true, "0015", "0015", 1, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the exits and the posting because the price depends on it: article 0015 for
        // customer 3 costs 100 without the flag and 120 with it.
        session.UserIsCashier = c.cashier;
        sale.lines.clear();
        sale.entry = PosEntry{};
        sale.entry.articleCode = c.code;
        PostResult result;
        try {
            // The header as the window takes it: the type's and the customer's flags.
            DocumentTypeExit(dm->context(), sale, state);
            // The code must be in the header before the customer exit, which reads the customer
            // from the sale it is given.
            sale.header.customerCode = c.customer;
            CustomerExit(dm->context(), sale, state);
            result = PostEntryLine(dm->context(), sale, state, -1, false);
        } catch (const Refusal& refusal) {
            // FAIL leaves the test body, so a refusal in one case also skips the cases after it.
            FAIL() << refusal.text().toStdString();
        }
        EXPECT_EQ(result.outcome, PostOutcome::Posted);
        // Guards the index 0 below: without a posted line the test stops here.
        ASSERT_EQ(sale.lines.size(), 1);
        EXPECT_EQ(sale.lines[0].articleCode, c.article);
        EXPECT_DOUBLE_EQ(sale.lines[0].quantity, c.quantity);
        EXPECT_DOUBLE_EQ(sale.lines[0].price, c.price);
        EXPECT_TRUE(sale.lines[0].allowsDiscount) << "the global discount reaches it";
    }
}

QUORBIT_ON_ALL_ENGINES(PosSample);

}  // namespace
