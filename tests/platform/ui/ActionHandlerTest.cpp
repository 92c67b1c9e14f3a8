/*
 * Checks that RunAction turns whatever an action throws into a false result and prompt texts, so
 * that no exception reaches the caller. A silent abort shows nothing and a refusal shows its own
 * text alone.
 */
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/ActionHandler.h"

#include <functional>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

TEST(RunAction, ShowsEachKindOfEndInItsOneForm)
{
    const QString cancelled = QStringLiteral("Proceso Cancelado debido al siguiente error:");
    const struct {
        const char* name;
        std::function<void()> action;
        bool completed;
        // Texts in the order shown: for errors other than a refusal, the cancelled heading comes
        // first and the cause second.
        QStringList shown;
    } cases[] = {
        {"completed", [] {}, true, {}},
        {"silent abort", [] { throw SilentAbort(); }, false, {}},
        {"refusal", [] { throw Refusal("STOP!!! No puede."); }, false, {"STOP!!! No puede."}},
        {"user error", [] { throw UserError("Secuencia no encontrada."); }, false, {cancelled, "Secuencia no encontrada."}},
        {"database error", [] { throw DatabaseError("deadlock"); }, false, {cancelled, "deadlock"}},
        {"other exception", [] { throw std::runtime_error("número"); }, false, {cancelled, "número"}},
    };
    for (const auto& c : cases) {
        ScriptedPrompt prompt;
        EXPECT_EQ(RunAction(prompt, c.action), c.completed) << c.name;
        EXPECT_EQ(prompt.shown, c.shown) << c.name;
    }
}

}  // namespace
