#include "platform/ui/FieldExits.h"

#include "platform/ActionHandler.h"

#include <QFocusEvent>
#include <QWidget>

namespace quorbit {

namespace {

// The control a refusal names: the nearest one of that name around the field (a
// window's controls are found from the field's own panel outwards, so that another
// window's control of the same name is never taken); the field itself when the refusal
// names none or no such control exists.
QWidget* RefusedControl(QWidget* field, const QString& focus)
{
    if (focus.isEmpty())
        return field;
    for (QWidget* around = field; around; around = around->parentWidget()) {
        if (around->objectName() == focus)
            return around;
        if (auto* named = around->findChild<QWidget*>(focus))
            return named;
        if (around->isWindow())
            break;
    }
    return field;
}

}  // namespace

FieldExits::FieldExits(Prompt& prompt, QObject* parent)
    : QObject(parent)
    , m_prompt(prompt)
{
}

void FieldExits::add(QWidget* field, std::function<void()> exit)
{
    m_exits.insert(field, std::move(exit));
    field->installEventFilter(this);
}

void FieldExits::run(const std::function<void()>& step)
{
    // A step run from inside another keeps the guard up until the outer one ends, even
    // when it throws.
    struct Restore {
        bool& flag;
        bool previous;
        ~Restore() { flag = previous; }
    } restore{m_running, m_running};
    m_running = true;
    step();
}

void FieldExits::runExit(QWidget* field, const std::function<void()>& exit)
{
    // The exit is an action of its own: nothing it refuses reaches the event loop.
    ActionResult done;
    run([&] { done = RunAction(m_prompt, exit); });
    if (done)
        return;
    QWidget* back = RefusedControl(field, done.focus);
    run([back] { back->setFocus(); });
}

bool FieldExits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_running) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const auto exit = m_exits.constFind(watched);
        if (exit != m_exits.constEnd() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // A copy: the exit may replace or drop the exits of the window.
            const std::function<void()> step = *exit;
            runExit(static_cast<QWidget*>(watched), step);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorbit
