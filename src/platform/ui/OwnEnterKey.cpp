/*
 * Stores the mark as a dynamic property on the window, so the widget given to KeepOwnEnterKey must
 * itself be the top-level window.
 */
#include "platform/ui/OwnEnterKey.h"

#include <QVariant>
#include <QWidget>

namespace quorbit {

namespace {
constexpr const char* kProperty = "quorbitKeepsOwnEnterKey";
}

void KeepOwnEnterKey(QWidget* window) { window->setProperty(kProperty, true); }

bool KeepsOwnEnterKey(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && window->property(kProperty).toBool();
}

}  // namespace quorbit
