#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace quorbit {

class Database;

// Every message box and Yes/No question of the program goes through this interface.
// None is shown while a transaction is open: a routine inside one throws its refusal
// (Refusal) and collects its warnings (Notices), which its caller shows afterwards.
class Prompt {
public:
    enum class Kind { Information, Warning, Error };
    virtual ~Prompt() = default;

    virtual void message(const QString& text, Kind kind = Kind::Information) = 0;
    // A Yes/No question captioned "Confirmación" with No as the default answer.
    virtual bool confirm(const QString& text) = 0;
    // A line of text typed by the user into `value`; false when cancelled.
    virtual bool askText(const QString& text, QString& value, bool secret = false) = 0;

    void info(const QString& text) { message(text, Kind::Information); }
    void warning(const QString& text) { message(text, Kind::Warning); }
    void error(const QString& text) { message(text, Kind::Error); }

    // Shows the text, then throws SilentAbort: the "show a message and abort" refusal.
    [[noreturn]] void refuse(const QString& text);
    // Shows "Proceso Cancelado debido al siguiente error:" and then the error text.
    void showFailure(const QString& errorText);
};

// For tests: records every text shown or asked, answers questions from a queue.
// Asking with an empty queue fails the test through an exception naming the question.
// A text shown while a watched database is inside a transaction is recorded in
// `shownInTransaction` (the test fixtures fail the test on it) and throws.
class ScriptedPrompt : public Prompt {
public:
    void message(const QString& text, Kind kind) override;
    bool confirm(const QString& text) override;
    bool askText(const QString& text, QString& value, bool secret) override;

    void queueAnswer(bool yes) { m_answers.push_back(yes); }
    void queueText(const QString& text) { m_texts.push_back(text); }
    // Messages and questions are refused while this connection has a transaction open.
    void watch(const Database& db) { m_watched.push_back(&db); }
    void unwatch(const Database& db);

    QStringList shown;     // every text, messages and questions, in order
    QStringList questions; // only the questions
    QStringList shownInTransaction;
    bool contains(const QString& part) const;
    void clear() { shown.clear(); questions.clear(); }

private:
    void checkNoTransaction(const QString& text);

    std::deque<bool> m_answers;
    std::deque<QString> m_texts;
    std::vector<const Database*> m_watched;
};

}  // namespace quorbit
