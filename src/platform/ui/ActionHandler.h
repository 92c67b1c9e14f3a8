#pragma once

#include <functional>

namespace quorbit {

class Prompt;

// Runs one screen action (a click, a key, a field's exit) and shows how it ended,
// each kind in its one form:
//   SilentAbort           nothing more (its message was shown before it was thrown);
//   Refusal               its text, as a warning;
//   UserError, any other  "Proceso Cancelado debido al siguiente error:" and the text.
// Every transaction the action opened has been rolled back by its guard before the
// message appears. True when the action ran to its end.
bool RunAction(Prompt& prompt, const std::function<void()>& action);

}  // namespace quorbit
