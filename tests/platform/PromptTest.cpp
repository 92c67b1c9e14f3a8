#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using quorbit::test::Contents;

namespace {

class ScriptedPromptInTransactions : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
};

// A routine that warns while its rows are locked is caught at once, with a reason
// that names the text; the fixture then fails the test (here the record is cleared
// to keep this test green).
TEST_P(ScriptedPromptInTransactions, MessageInsideATransactionFailsWithItsText)
{
    {
        Transaction tx(db());
        try {
            prompt.warning("Quedan 3 comprobantes");
            FAIL() << "the prompt accepted a message inside a transaction";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("transaction is open: Quedan 3 comprobantes"), std::string::npos);
        }
        EXPECT_THROW(prompt.confirm("¿Continuar?"), std::logic_error);
    }
    EXPECT_EQ(prompt.shownInTransaction, QStringList({"Quedan 3 comprobantes", "¿Continuar?"}));
    prompt.shownInTransaction.clear();
}

// The shape every handler follows: refusals thrown inside, shown after the rollback;
// warnings collected inside, shown after the commit.
TEST_P(ScriptedPromptInTransactions, RefusalsAndNoticesReachTheUserAfterTheTransaction)
{
    Notices notices;
    {
        Transaction tx(db());
        notices.add("Quedan 3 comprobantes");
        tx.commit();
    }
    notices.showTo(prompt);
    EXPECT_TRUE(notices.isEmpty());

    EXPECT_FALSE(RunAction(prompt, [&] {
        Transaction tx(db());
        throw Refusal("STOP!!! Secuencia agotada.");
    }));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(prompt.shown, QStringList({"Quedan 3 comprobantes", "STOP!!! Secuencia agotada."}));
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
}

QUORBIT_ON_ALL_ENGINES(ScriptedPromptInTransactions);

}  // namespace
