/*
 * Turns the exceptions of a screen action into messages and a result, so callers test the result
 * instead of catching; a refusal alone carries a focus back.
 */
#include "platform/ActionHandler.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"

namespace quorbit {

void ShowRefusal(Prompt& prompt, const Refusal& refusal)
{
    // A refusal without a text only sends the cursor back to its focus.
    if (!refusal.text().isEmpty())
        prompt.warning(refusal.text());
    if (!refusal.followingError().isEmpty())
        prompt.showFailure(refusal.followingError());
}

ActionResult RunAction(Prompt& prompt, const std::function<void()>& action)
{
    try {
        action();
        return {true, {}};
    } catch (const SilentAbort&) {
    } catch (const Refusal& e) {
        ShowRefusal(prompt, e);
        return {false, e.focus()};
    } catch (const UserError& e) {
        prompt.showFailure(e.text());
    } catch (const std::exception& e) {
        prompt.showFailure(QString::fromUtf8(e.what()));
    }
    // Reached after a silent abort, a UserError or another std::exception: not completed, and no
    // focus to return to.
    return {false, {}};
}

}  // namespace quorbit
