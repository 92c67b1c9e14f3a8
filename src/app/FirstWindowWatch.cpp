/*
 * Filters events at the application object until a QWindow is really exposed, then removes the
 * filter and queues the callback on the event loop.
 */
#include "app/FirstWindowWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace quorbit {

FirstWindowWatch::FirstWindowWatch(std::function<void()> afterFirstWindow)
    : m_afterFirstWindow(std::move(afterFirstWindow))
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstWindowWatch::~FirstWindowWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool FirstWindowWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_fired && event->type() == QEvent::Expose) {
        auto* window = qobject_cast<QWindow*>(watched);
        // Expose events also arrive when a window stops being exposed, so the type alone does not
        // prove that it is on screen.
        if (window && window->isExposed()) {
            // Set before the callback is queued, so a second window exposed meanwhile cannot queue
            // it again.
            m_fired = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the window paints while its expose event is handled, after this filter.
            QTimer::singleShot(0, this, [this] {
                if (m_afterFirstWindow)
                    m_afterFirstWindow();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorbit
