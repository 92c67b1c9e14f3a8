#pragma once

#include "platform/Prompt.h"

#include <QList>
#include <QString>
#include <utility>

namespace quorbit {

// Messages and questions of a routine that must not reach the user while it runs: a
// step that holds a transaction open keeps them for after its end (release), and an
// automatic pass with no one to read them drops them (drop: logged with qWarning).
// Questions cannot be asked here and are answered No; text entries are cancelled.
class HeldPrompt : public Prompt {
public:
    HeldPrompt(Prompt& target, bool drop) : m_target(target), m_drop(drop) {}
    void message(const QString& text, Kind kind) override;
    bool confirm(const QString& text) override;
    bool askText(const QString& text, QString& value, bool secret) override;
    // Shows the kept messages through the target, in order, and forgets them.
    void release();

private:
    Prompt& m_target;
    bool m_drop;
    QList<std::pair<QString, Kind>> m_held;
};

}  // namespace quorbit
