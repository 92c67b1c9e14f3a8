#pragma once

#include <QString>
#include <functional>

namespace quorbit {

class Prompt;
class Refusal;

// How a screen action ended. It converts to true when the action ran to its end;
// after a refusal, `focus` is the refusal's focus (a control's object name or a
// document field), which the screen maps to the control or cell the cursor goes
// back to.
struct ActionResult {
    bool completed = false;
    QString focus;

    operator bool() const { return completed; }
};

// Runs one screen action (a click, a key, a field's exit) and shows how it ended,
// each kind in its one form:
//   SilentAbort           nothing more (its message was shown before it was thrown);
//   Refusal               its text, as a warning; then its following error, if any,
//                         as a failure;
//   UserError, any other  "Proceso Cancelado debido al siguiente error:" and the text.
// Every transaction the action opened has been rolled back by its guard before the
// message appears.
ActionResult RunAction(Prompt& prompt, const std::function<void()>& action);

// Shows a refusal as RunAction does, for a routine that goes on after it.
void ShowRefusal(Prompt& prompt, const Refusal& refusal);

}  // namespace quorbit
