/*
 * Turns the exceptions of a screen action into messages on the prompt and a false result, trying
 * the specific kinds before std::exception because the first matching handler wins.
 */
#include "platform/ui/ActionHandler.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QString>

namespace quorbit {

bool RunAction(Prompt& prompt, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const SilentAbort&) {
    } catch (const Refusal& e) {
        prompt.warning(e.text());
    } catch (const UserError& e) {
        prompt.showFailure(e.text());
    } catch (const std::exception& e) {
        prompt.showFailure(QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace quorbit
