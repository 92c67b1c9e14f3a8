/*
 * Carries a user's approval or annulment through check, two questions, action, refresh and success
 * message, in that order, each step running only if the one before went through.
 */
#include "receivables/ui/ConfirmedAction.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

namespace quorbit {

QString RunConfirmedAction(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* from, const QString& word,
                           const QString& subject, const std::function<void()>& check,
                           const std::function<QString()>& action, const std::function<void()>& done)
{
    Prompt& prompt = dm.prompt();
    // A failure is shown after the rollback, in the form these actions give their failures.
    const auto asFailure = [](const std::function<void()>& step) {
        // Only UserError is reworded; any other exception passes on unchanged. The new Refusal
        // leaves through RunAction, which wraps both uses of this helper.
        try {
            step();
        } catch (const UserError& failure) {
            throw Refusal(QStringLiteral("Proceso cancelado debido al siguiente error: ") + failure.text());
        }
    };
    if (!RunAction(prompt, [&] { asFailure(check); }))
        return QString();
    if (!prompt.confirm(QStringLiteral("Desea %1 %2 ?").arg(word, subject))
        || !prompt.confirm(QStringLiteral("Está seguro(a) de %1 %2 ?").arg(word, subject)))
        return QString();
    QString text;
    RunAction(prompt, [&] { asFailure([&] { text = action(); }); });
    // After a failure the text is still empty, and that is the only sign of it here. An action
    // that succeeds must therefore return some text, or neither the refresh nor the message
    // follows.
    if (text.isEmpty())
        return QString();
    done();
    ShowSystemMessage(dm, registry, from, text, Prompt::Kind::Information);
    return text;
}

}  // namespace quorbit
