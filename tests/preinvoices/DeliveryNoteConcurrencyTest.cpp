#include "preinvoices/DeliveryNoteFixture.h"
#include "support/Workstations.h"

#include <atomic>

using namespace quorbit;

namespace {

class DeliveryNoteConcurrency : public quorbit::test::DeliveryNoteTest {};

// Four workstations listed the same invoice and each delivers 3 of the line's 10 at
// once: three notes are made, the fourth is refused and leaves nothing, and the line
// ends with 9 delivered and 1 pending.
TEST_P(DeliveryNoteConcurrency, WorkstationsDeliveringOneLineDeliverOnlyWhatIsPending)
{
    const DeliveryNoteRequest listed = marking({{0, 3}});
    std::atomic<int> made{0};
    std::atomic<int> refused{0};
    const QStringList errors = test::RunWorkstations(testDatabase(), 4, [&](Database& connection, int w) {
        Session s;
        s.CurrentCompany = "01";
        s.CurrentLocation = "001";
        s.CurrentUser = QStringLiteral("CAJA%1").arg(w);
        s.CurrentInventoryType = "01";
        s.DeliveryNoteDocumentType = "CO";
        ScriptedPrompt p;
        const SessionContext context{connection, s, p};
        if (GenerateDeliveryNote(context, listed, DeliveryNoteOptions{false, kNow}))
            ++made;
        else
            ++refused;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(made.load(), 3);
    EXPECT_EQ(refused.load(), 1);
    const Row line = invoiceLine(1);
    EXPECT_DOUBLE_EQ(line.number("dfa_entregadas"), 9);
    EXPECT_DOUBLE_EQ(line.number("dfa_pendientes"), 1);
    EXPECT_EQ(count("conduces"), 3);
    EXPECT_EQ(counter("CO"), 3) << "the refused note gave its number back";
    EXPECT_DOUBLE_EQ(stock("A1"), 91);
    // Each note's row tells what was delivered up to it.
    QList<double> deliveredSoFar;
    for (const Row& row : db().rows("SELECT con_entregadas FROM conduces ORDER BY con_numero"))
        deliveredSoFar << row.number("con_entregadas");
    EXPECT_EQ(deliveredSoFar, (QList<double>{3, 6, 9}));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(DeliveryNoteConcurrency);
