/*
 * Hands collected warnings to a prompt, emptying the list before the first is shown.
 */
#include "platform/Notices.h"

#include "platform/Prompt.h"

namespace quorbit {

void Notices::showTo(Prompt& prompt)
{
    const QStringList texts = m_texts;
    m_texts.clear();
    for (const QString& text : texts)
        prompt.warning(text);
}

}  // namespace quorbit
