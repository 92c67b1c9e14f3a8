#pragma once

#include "session/MenuRights.h"

#include <QList>
#include <QString>

class QAction;
class QMenuBar;

namespace quorbit {

// One item of a built menu bar: its action, component name (the action's
// objectName), caption without the accelerator '&', depth and parent index.
struct MenuOption {
    QAction* action = nullptr;
    QString name;
    QString caption;
    int level = 0;
    int parent = -1;
};

// The menu bar's items walked depth first (an item, then its sub-items).
QList<MenuOption> ListMenuOptions(const QMenuBar* menu);

// Shows exactly the items the rights leave visible.
void ApplyMenuRights(QMenuBar* menu, const MenuRights& rights);

}  // namespace quorbit
