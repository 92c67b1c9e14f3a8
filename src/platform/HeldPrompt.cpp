/*
 * Depending on m_drop, a message is logged or queued; questions and entries get their negative
 * answer at once, so no call here waits for a user.
 */
#include "platform/HeldPrompt.h"

#include <QtGlobal>

namespace quorbit {

void HeldPrompt::message(const QString& text, Kind kind)
{
    if (m_drop)
        qWarning("Message dropped (automatic pass): %s", qUtf8Printable(text));
    else
        m_held.append({text, kind});
}

bool HeldPrompt::confirm(const QString& text)
{
    qWarning("Question answered No (held prompt): %s", qUtf8Printable(text));
    return false;
}

bool HeldPrompt::askText(const QString& text, QString&, bool)
{
    qWarning("Entry cancelled (held prompt): %s", qUtf8Printable(text));
    return false;
}

void HeldPrompt::release()
{
    // The list is emptied before the first message goes out, so a message that throws cannot be
    // shown again by a later release.
    const auto held = std::exchange(m_held, {});
    for (const auto& [text, kind] : held)
        m_target.message(text, kind);
}

}  // namespace quorbit
