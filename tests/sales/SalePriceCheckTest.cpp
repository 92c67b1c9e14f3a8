#include "sales/SalePriceCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quorbit;

namespace {

Row Approver(const char* right)
{
    Row row;
    row.insert("usr_modifica_precio", right);
    return row;
}

// A supervisor prompt answering from a list (nothing: cancelled), counting the asks.
struct ScriptedApprover {
    std::vector<std::optional<Row>> answers;
    int asked = 0;
    SupervisorAuthorisation authorise()
    {
        return [this]() -> std::optional<Row> {
            const std::optional<Row> answer = asked < int(answers.size()) ? answers.at(asked) : std::nullopt;
            ++asked;
            return answer;
        };
    }
};

// One step of the operator in the price cell (0, 5).
struct Step {
    enum Kind { Enter, Type, Leave, Elsewhere } kind;
    QString text;  // the cell's text before the character, or when leaving
};

}  // namespace

// However the cursor came into the cell, the right is asked once per price entry,
// before the first character; an approved entry asks no more until the cursor leaves.
TEST(SalePriceCheck, AsksOncePerEntryHoweverTheCursorCameIn)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::optional<Row>> answers;
        int asked;
        std::vector<bool> allowed;  // per character, in order
    };
    const Case cases[] = {
        // A click, Tab or Enter all tell the check the cursor came in.
        {"click, Tab or Enter into the cell, then typing",
         {{Step::Enter, "250.00"}, {Step::Type, "250.00"}, {Step::Type, "3"}, {Step::Type, "30"}},
         {Approver("S")},
         1,
         {true, true, true}},
        // A cursor placed by the screen without a move the grid reports.
        {"typing straight away", {{Step::Type, "250.00"}, {Step::Type, "3"}}, {Approver("S")}, 1, {true, true}},
        {"editing again after the approval, the cursor still in the cell",
         {{Step::Enter, "250.00"}, {Step::Type, "250.00"}, {Step::Type, "300"}, {Step::Type, "3"}},
         {Approver("S")},
         1,
         {true, true, true}},
        {"a new entry after leaving asks again",
         {{Step::Enter, "250.00"},
          {Step::Type, "250.00"},
          {Step::Leave, "300.00"},
          {Step::Elsewhere, ""},
          {Step::Enter, "300.00"},
          {Step::Type, "300.00"}},
         {Approver("S"), Approver("S")},
         2,
         {true, true}},
        {"cancelled, then approved on the next character",
         {{Step::Enter, "250.00"}, {Step::Type, "250.00"}, {Step::Type, "250.00"}, {Step::Type, "3"}},
         {std::nullopt, Approver("S")},
         2,
         {false, true, true}},
        {"an approver without the right", {{Step::Enter, "250.00"}, {Step::Type, "250.00"}}, {Approver("N")}, 1, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedApprover approver{c.answers};
        SalePriceCheck check;
        std::vector<bool> allowed;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Enter:
                check.enterCell(0, 5, step.text);
                break;
            case Step::Type:
                try {
                    check.beforeCharacter(0, 5, step.text, false, approver.authorise());
                    allowed.push_back(true);
                } catch (const Refusal& refusal) {
                    EXPECT_EQ(refusal.text(), "Usted no puede modificar este precio.");
                    allowed.push_back(false);
                }
                break;
            case Step::Leave:
                EXPECT_EQ(check.leaveCell(0, 5, step.text, false, approver.authorise()), std::nullopt);
                break;
            case Step::Elsewhere:
                check.endEntry();
                break;
            }
        }
        EXPECT_EQ(approver.asked, c.asked);
        EXPECT_EQ(allowed, c.allowed);
    }
}

// Leaving the cell with a price never approved asks once more; a refusal (or no
// user, no approver) puts the entry's first price back.
TEST(SalePriceCheck, LeavingWithAnUnapprovedChange)
{
    struct Case {
        const char* name;
        QString left;  // the price the cell holds when left
        bool userRight;
        std::vector<std::optional<Row>> answers;
        bool approvedWhileTyping;
        std::optional<QString> restore;
        int asked;
    };
    const Case cases[] = {
        {"changed, the approver cancels", "300.00", false, {std::nullopt}, false, "250.00", 1},
        {"changed, the approver lacks the right", "300.00", false, {Approver("N")}, false, "250.00", 1},
        {"changed, approved at leaving", "300.00", false, {Approver("S")}, false, std::nullopt, 1},
        {"changed after an approval", "300.00", false, {Approver("S")}, true, std::nullopt, 1},
        {"unchanged, in another format", "250", false, {}, false, std::nullopt, 0},
        {"the user holds the right", "300.00", true, {}, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedApprover approver{c.answers};
        SalePriceCheck check;
        check.enterCell(2, 5, "250.00");
        if (c.approvedWhileTyping)
            check.beforeCharacter(2, 5, "250.00", c.userRight, approver.authorise());
        EXPECT_EQ(check.leaveCell(2, 5, c.left, c.userRight, approver.authorise()), c.restore);
        EXPECT_EQ(approver.asked, c.asked);
    }

    // Without any approver (a screen that has none) nothing is granted.
    SalePriceCheck check;
    check.enterCell(0, 5, "10.00");
    EXPECT_EQ(check.leaveCell(0, 5, "1.00", false, SupervisorAuthorisation()), QString("10.00"));
    EXPECT_THROW(check.beforeCharacter(0, 5, "10.00", false, SupervisorAuthorisation()), Refusal);
}
