/*
 * Checks who may clear the screen, delete rows, type prices and give discounts. The rules take the
 * form state, an approval callback or both, and report a refusal by throwing Refusal, which
 * RefusalOf turns into text to compare. Approval and the Supervisor rows play the part of the
 * supervisor, so a case can fix the answer and, where it matters, see whether anyone was asked. No
 * database or window is needed.
 */
#include "pos/PosSupervisorRules.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// An approval that records the right asked for and answers as told.
struct Approval {
    bool answer = false;
    QStringList asked;
    RightApproval function()
    {
        // The lambda keeps a pointer to this Approval, so the object has to outlive the function
        // and stay where it is. The answer is read at the time of the call.
        return [this](const QString& right) {
            asked << right;
            return answer;
        };
    }
};

// Runs a step and gives the text of its refusal, or an empty string when it went through. Only
// Refusal is caught; another exception leaves the helper and fails the test.
QString RefusalOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Refusal& refusal) {
        return refusal.text();
    }
    return {};
}

// Builds an approver's row with just the right ("S" or "N") and the highest discount in percent.
Row Supervisor(const char* mayChangePrice, double limit)
{
    Row row;
    row.insert("usr_modifica_precio", QString::fromLatin1(mayChangePrice));
    row.insert("usr_descuento_venta", limit);
    return row;
}

}  // namespace

TEST(PosSupervisorRules, ClearingAndDeletingNeedTheRightOrAnApproval)
{
    struct Case {
        const char* name;
        bool userMayDelete;
        bool saveWithoutPrinting;
        bool justPrinted;
        bool approved;
        QString clearing;   // refusal of "Limpiar"
        QString clearKey;   // refusal of Ctrl+F9
        QString deletion;   // refusal of deleting a row
        bool asked;
    };
    // Printing, or saving without printing, frees only the "Limpiar" button. In those two cases
    // the key and the row deletion still ask and are refused, which is why asked is true although
    // clearing gives "".
    const Case cases[] = {
        {"cashier with the right: no prompt", true, false, false, false, "", "", "", false},
        {"cashier without the right, supervisor approves", false, false, false, true, "", "", "", true},
        {"cashier without the right, no approval", false, false, false, false,
         "STOP!!! Usted no Puede Limpiar esta pantalla", "Usted no tiene acceso a limpiar la pantalla.",
         "Usted no puede borrar item.", true},
        {"after printing clearing is free", false, false, true, false, "",
         "Usted no tiene acceso a limpiar la pantalla.", "Usted no puede borrar item.", true},
        {"saving without printing makes clearing free", false, true, false, false, "",
         "Usted no tiene acceso a limpiar la pantalla.", "Usted no puede borrar item.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosFormState state;
        state.userMayDeleteItems = c.userMayDelete;
        state.saveWithoutPrintingAllowed = c.saveWithoutPrinting;
        state.justPrinted = c.justPrinted;
        // One Approval serves all three calls of a case, so asked means that at least one of them
        // prompted, not that each did.
        Approval approval{c.approved, {}};
        EXPECT_EQ(RefusalOf([&] { AuthoriseClearing(state, approval.function()); }), c.clearing);
        EXPECT_EQ(RefusalOf([&] { AuthoriseClearingKey(state, approval.function()); }), c.clearKey);
        EXPECT_EQ(RefusalOf([&] { AuthoriseRowDeletion(state, approval.function()); }), c.deletion);
        EXPECT_EQ(!approval.asked.isEmpty(), c.asked);
        // When nobody was asked the list is empty and this loop checks nothing; the line before
        // covers that case.
        for (const QString& right : approval.asked)
            EXPECT_EQ(right, "usr_borra_item");
    }
}

TEST(PosSupervisorRules, RightsNeverFailOpenWithoutAnApprover)
{
    PosFormState state;  // a session without a user holds neither right
    EXPECT_FALSE(state.userMayDeleteItems);
    EXPECT_FALSE(state.userMayChangePrice);
    // A null approval function counts as no approval: the step ends in the ordinary refusal text
    // instead of a call through an empty function.
    EXPECT_EQ(RefusalOf([&] { AuthoriseRowDeletion(state, nullptr); }), "Usted no puede borrar item.");
    EXPECT_EQ(RefusalOf([&] { AuthorisePriceTyping(state, false, nullptr); }),
              "Usted no puede modificar este precio.");
}

TEST(PosSupervisorRules, PriceTyping)
{
    struct Case {
        const char* name;
        bool userMayChange;
        bool generic;
        bool approved;
        QString refusal;
    };
    // Each of the first three cases has exactly one reason to pass, so the user's right, the
    // generic article and the approval are each shown to be enough alone.
    const Case cases[] = {
        {"user with the right", true, false, false, ""},
        {"generic article", false, true, false, ""},
        {"supervisor approves", false, false, true, ""},
        {"no approval", false, false, false, "Usted no puede modificar este precio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosFormState state;
        state.userMayChangePrice = c.userMayChange;
        Approval approval{c.approved, {}};
        EXPECT_EQ(RefusalOf([&] { AuthorisePriceTyping(state, c.generic, approval.function()); }), c.refusal);
    }
}

TEST(PosSupervisorRules, GlobalDiscountStaysWithinTheApproversLimit)
{
    struct Case {
        const char* name;
        std::optional<Row> approver;
        double percent;
        QString refusal;
    };
    // The limit itself is allowed: 10 passes against 10, while 10.5 is refused. The approver with
    // "N" is refused although 5 is well below 50, so the right comes before the limit.
    const Case cases[] = {
        {"within the limit", Supervisor("S", 10), 10, ""},
        {"above the approver's limit", Supervisor("S", 10), 10.5, "STOP!!! Este descuento no es válido para este usuario."},
        {"a blank limit lets only 0 pass", Supervisor("S", 0), 1, "STOP!!! Este descuento no es válido para este usuario."},
        {"approver without the right", Supervisor("N", 50), 5, "Usted no puede dar ningun descuento."},
        {"cancelled", std::nullopt, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = RefusalOf([&] {
            // Two steps in order: the first asks for the approver and refuses one without the
            // right, the second compares the percentage. A cancelled prompt gives no limit, so the
            // comparison is skipped and no refusal appears.
            const auto limit = GlobalDiscountLimit([&] { return c.approver; });
            if (limit)
                CheckGlobalDiscount(c.percent, *limit);
        });
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST(PosSupervisorRules, LineDiscountButton)
{
    PosFormState state;
    // A limit of 0 does not matter here, since the button looks only at the right and no
    // percentage is known yet.
    EXPECT_TRUE(AuthoriseLineDiscount(state, [] { return std::optional<Row>(Supervisor("S", 0)); }));
    EXPECT_EQ(RefusalOf([&] { AuthoriseLineDiscount(state, [] { return std::optional<Row>(Supervisor("N", 0)); }); }),
              "Usted no puede dar ningun descuento.");
    // Cancelling returns false without throwing, unlike the missing right above, so the caller can
    // stop without a message.
    EXPECT_FALSE(AuthoriseLineDiscount(state, [] { return std::optional<Row>(); }));
    state.customerTakesDiscounts = false;
    bool asked = false;
    // This approver would agree, so the false can come only from the customer's flag, which has to
    // be tested before the prompt.
    EXPECT_FALSE(AuthoriseLineDiscount(state, [&] {
        asked = true;
        return std::optional<Row>(Supervisor("S", 0));
    }));
    EXPECT_FALSE(asked) << "a customer without discounts gets no prompt";
}
