#include "receivables/ui/ConfirmedAction.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

namespace quorbit {

QString RunConfirmedAction(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* from, const QString& word,
                           const QString& subject, const std::function<QString()>& action,
                           const std::function<void()>& done)
{
    Prompt& prompt = dm.prompt();
    if (!prompt.confirm(QStringLiteral("Desea %1 %2 ?").arg(word, subject))
        || !prompt.confirm(QStringLiteral("Está seguro(a) de %1 %2 ?").arg(word, subject)))
        return QString();
    QString text;
    RunAction(prompt, [&] {
        try {
            text = action();
        } catch (const UserError& failure) {
            // Shown after the rollback, in the form these actions give their failures.
            throw Refusal(QStringLiteral("Proceso cancelado debido al siguiente error: ") + failure.text());
        }
    });
    if (text.isEmpty())
        return QString();
    done();
    ShowSystemMessage(dm, registry, from, text);
    return text;
}

}  // namespace quorbit
