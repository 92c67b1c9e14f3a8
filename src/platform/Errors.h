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

// What a screen branches on when a refusal reaches it; most refusals are of no kind.
enum class RefusalKind {
    None,
    ExhaustedSequence,  // the fiscal receipt sequence is used up or expired
};

// A refusal raised while a transaction may be open: nothing has been shown yet. The
// handler rolls back first, then shows the text as a warning and, when the refusal
// has a following error, that error as a failure. Its focus names where the cursor
// goes back to: a control's object name or a document field (a grid column's field
// name); empty when the cursor stays where it is. Its kind is for the screen that
// must act on one particular refusal, never its text.
class Refusal : public UserError {
public:
    using UserError::UserError;
    Refusal(const QString& text, const QString& followingError)
        : UserError(text), m_followingError(followingError) {}
    const QString& followingError() const { return m_followingError; }
    const QString& focus() const { return m_focus; }
    RefusalKind kind() const { return m_kind; }

    // For the throw site: throw Refusal(text).withFocus(QStringLiteral("editcaj_codigo"));
    Refusal& withFocus(const QString& focus)
    {
        m_focus = focus;
        return *this;
    }
    Refusal& withKind(RefusalKind kind)
    {
        m_kind = kind;
        return *this;
    }

private:
    QString m_followingError;
    QString m_focus;
    RefusalKind m_kind = RefusalKind::None;
};

// A database failure; the text is the driver's own, never the connection string.
class DatabaseError : public UserError {
public:
    using UserError::UserError;
};

}  // namespace quorbit
