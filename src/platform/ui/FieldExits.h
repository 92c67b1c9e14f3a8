#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace quorbit {

// The exits of a window's fields: a field's exit runs when the cursor leaves it for
// another control of the window, not when a message box or another window takes the
// focus for a while. While an exit (or another step run here) is running, the cursor
// it moves leaves no field.
class FieldExits : public QObject {
public:
    // The exit of the field; the field is watched from now on.
    void add(QWidget* field, std::function<void()> exit);
    // Runs the step as an exit runs: the fields it moves the cursor out of run no exit.
    void run(const std::function<void()>& step);
    bool running() const { return m_running; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QObject*, std::function<void()>> m_exits;
    bool m_running = false;
};

}  // namespace quorbit
