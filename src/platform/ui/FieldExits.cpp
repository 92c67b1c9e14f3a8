#include "platform/ui/FieldExits.h"

#include <QFocusEvent>
#include <QWidget>

namespace quorbit {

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

bool FieldExits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_running) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const auto exit = m_exits.constFind(watched);
        if (exit != m_exits.constEnd() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            run(*exit);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorbit
