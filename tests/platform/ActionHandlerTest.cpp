/*
 * Runs actions that succeed or throw through RunAction, and checks the outcome it returns and the
 * messages it sends to a scripted prompt. No exception may escape: each becomes a result that is
 * not completed, with a focus name where the refusal gave one.
 */
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace quorbit;

namespace {

TEST(RunAction, ShowsEachKindOfEndInItsOneForm)
{
    const QString cancelled = QStringLiteral("Proceso Cancelado debido al siguiente error:");
    // A refusal shows its own text alone, whereas other errors put the cancellation heading before
    // theirs. A refusal with a second text does both, giving three messages. The accent in
    // "número" checks that the bytes of what() are read as UTF-8.
    const struct {
        const char* name;
        std::function<void()> action;
        bool completed;
        QStringList shown;
        QString focus;
    } cases[] = {
        {"completed", [] {}, true, {}, {}},
        {"silent abort", [] { throw SilentAbort(); }, false, {}, {}},
        {"refusal", [] { throw Refusal("STOP!!! No puede."); }, false, {"STOP!!! No puede."}, {}},
        {"refusal with a focus", [] { throw Refusal("Caja no encontrada.").withFocus("editcaj_codigo"); }, false,
         {"Caja no encontrada."}, "editcaj_codigo"},
        {"refusal without a text: only the focus", [] { throw Refusal(QString()).withFocus("editrnc"); }, false, {},
         "editrnc"},
        {"refusal with a following error",
         [] { throw Refusal("Secuencia de documento no encontrada.!", "Secuencia de documento no encontrada."); },
         false, {"Secuencia de documento no encontrada.!", cancelled, "Secuencia de documento no encontrada."}, {}},
        {"user error", [] { throw UserError("Secuencia no encontrada."); }, false, {cancelled, "Secuencia no encontrada."}, {}},
        {"database error", [] { throw DatabaseError("deadlock"); }, false, {cancelled, "deadlock"}, {}},
        {"other exception", [] { throw std::runtime_error("número"); }, false, {cancelled, "número"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompt for each case keeps the messages of earlier cases out of the comparison.
        ScriptedPrompt prompt;
        const ActionResult result = RunAction(prompt, c.action);
        EXPECT_EQ(bool(result), c.completed);
        EXPECT_EQ(result.focus, c.focus);
        EXPECT_EQ(prompt.shown, c.shown);
    }
}

// The refusal's text is a warning, its following error a failure.
TEST(RunAction, ShowsARefusalAsAWarningAndItsFollowingErrorAsAFailure)
{
    struct KindsPrompt : ScriptedPrompt {
        // Notes the kind and then passes the call on, so the base class still handles the message
        // as usual.
        void message(const QString& text, Kind kind) override
        {
            kinds.push_back(kind);
            ScriptedPrompt::message(text, kind);
        }
        std::vector<Kind> kinds;
    } prompt;
    RunAction(prompt, [] { throw Refusal("Secuencia de documento no encontrada.!", "Secuencia de documento no encontrada."); });
    // The warning is the refusal's text; the two errors are the cancellation heading and the
    // following error.
    EXPECT_EQ(prompt.kinds,
              (std::vector<Prompt::Kind>{Prompt::Kind::Warning, Prompt::Kind::Error, Prompt::Kind::Error}));
}

}  // namespace
