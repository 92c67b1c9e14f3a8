#pragma once

#include <QString>
#include <stdexcept>

namespace quorbit {

// A refusal whose message has already been shown to the user. The handler wrapper
// swallows it: the caller's work stops, rolls back and says nothing more.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

// A failure that carries the text the caller shows to the user.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A refusal raised while a transaction may be open: nothing has been shown yet. The
// handler rolls back first, then shows the text as a warning, and says nothing more;
// a refusal with a following error then goes on as a UserError of that text.
class Refusal : public UserError {
public:
    using UserError::UserError;
    Refusal(const QString& text, const QString& followingError)
        : UserError(text), m_followingError(followingError) {}
    const QString& followingError() const { return m_followingError; }

private:
    QString m_followingError;
};

// A database failure; the text is the driver's own, never the connection string.
class DatabaseError : public UserError {
public:
    using UserError::UserError;
};

}  // namespace quorbit
