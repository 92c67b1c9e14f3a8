/*
 * Ties a window shortcut to a button: pressing the key runs the box's check and then clicks the
 * button, or runs the substitute step while the button is hidden.
 */
#include "platform/ui/CaptionKeys.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace quorbit {

void PressCaptionKey(const CaptionKey& key)
{
    QPushButton* button = key.button;
    if (!button)
        return;
    const bool shown = button->isVisible();
    if (!shown && !key.whenHidden)
        return;
    // Tested before the box, so the key of a disabled button does not run the box's exit.
    if (shown && !button->isEnabled())
        return;
    if (key.boxAccepted && !key.boxAccepted())
        return;
    if (shown)
        button->click();
    else
        key.whenHidden();
}

void BindCaptionKey(QWidget* window, CaptionKey key)
{
    auto* shortcut = new QShortcut(QKeySequence(key.key), window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [key = std::move(key)] { PressCaptionKey(key); });
}

}  // namespace quorbit
