/*
 * Builds the common refusal and failure messages on each prompt's own message, and implements a
 * prompt that answers from queues and records what it is shown. The scripted calls record their
 * text before they check the watched databases, so it stays in shown even when the check throws.
 */
#include "platform/Prompt.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <algorithm>
#include <stdexcept>

namespace quorbit {

void Prompt::refuse(const QString& text)
{
    message(text, Kind::Warning);
    throw SilentAbort();
}

void Prompt::showFailure(const QString& errorText)
{
    message(QStringLiteral("Proceso Cancelado debido al siguiente error:"), Kind::Error);
    message(errorText, Kind::Error);
}

void ScriptedPrompt::unwatch(const Database& db)
{
    // The list holds plain pointers, so a database must be removed before it is destroyed; each
    // entry for it goes.
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), &db), m_watched.end());
}

void ScriptedPrompt::checkNoTransaction(const QString& text)
{
    for (const Database* db : m_watched) {
        if (db->inTransaction()) {
            shownInTransaction << text;
            throw std::logic_error("message shown while a transaction is open: " + text.toStdString());
        }
    }
}

void ScriptedPrompt::message(const QString& text, Kind)
{
    shown << text;
    checkNoTransaction(text);
}

bool ScriptedPrompt::confirm(const QString& text)
{
    shown << text;
    questions << text;
    checkNoTransaction(text);
    // A question without a prepared answer is an error, whereas askText without a prepared text
    // counts as cancelled and leaves value untouched.
    if (m_answers.empty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

bool ScriptedPrompt::askText(const QString& text, QString& value, bool)
{
    shown << text;
    questions << text;
    checkNoTransaction(text);
    if (m_texts.empty())
        return false;
    value = m_texts.front();
    m_texts.pop_front();
    return true;
}

bool ScriptedPrompt::contains(const QString& part) const
{
    for (const QString& s : shown)
        if (s.contains(part))
            return true;
    return false;
}

}  // namespace quorbit
