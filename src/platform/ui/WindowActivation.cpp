/*
 * Reports a window's activation through a watcher object that the window owns. The watcher filters
 * the window's events and, when its parent changes, connects to the MDI frame now around it; both
 * routes end in run().
 */
#include "platform/ui/WindowActivation.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace quorbit {

namespace {

class ActivationWatcher : public QObject {
public:
    ActivationWatcher(QWidget* window, std::function<void()> activated)
        : QObject(window)
        , m_window(window)
        , m_activated(std::move(activated))
    {
        window->installEventFilter(this);
        watchFrame();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::ParentChange)
                watchFrame();
            else if (event->type() == QEvent::WindowActivate && m_window->isWindow())
                run();
        }
        // The filter only observes: false lets the window handle the event itself.
        return false;
    }

private:
    void watchFrame()
    {
        // UniqueConnection keeps a window that returns to the same frame from calling run() twice
        // for one activation.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(m_window->parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &ActivationWatcher::run, Qt::UniqueConnection);
    }

    void run()
    {
        if (m_running)
            return;
        m_running = true;
        m_activated();
        m_running = false;
    }

    QWidget* m_window;
    std::function<void()> m_activated;
    bool m_running = false;
};

}  // namespace

void OnWindowActivated(QWidget* window, std::function<void()> activated)
{
    new ActivationWatcher(window, std::move(activated));
}

}  // namespace quorbit
