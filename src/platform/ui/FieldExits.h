#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace quorbit {

class Prompt;

// The exits of a window's fields: a field's exit runs when the cursor leaves it for
// another control of the window, not when a message box or another window takes the
// focus for a while. Each exit runs as a screen action (RunAction): a refusal shows its
// message and puts the cursor back where it names, or in the field left when it names
// none. While an exit (or another step run here) is running, the cursor it moves
// leaves no field.
class FieldExits : public QObject {
public:
    // `prompt` shows what an exit refuses.
    explicit FieldExits(Prompt& prompt, QObject* parent = nullptr);

    // The exit of the field; the field is watched from now on.
    void add(QWidget* field, std::function<void()> exit);
    // Runs the step as an exit runs: the fields it moves the cursor out of run no exit.
    // The step's refusal reaches the caller.
    void run(const std::function<void()>& step);
    bool running() const { return m_running; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runExit(QWidget* field, const std::function<void()>& exit);

    Prompt& m_prompt;
    QHash<QObject*, std::function<void()>> m_exits;
    bool m_running = false;
};

}  // namespace quorbit
