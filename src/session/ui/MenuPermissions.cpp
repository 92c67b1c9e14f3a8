/*
 * Flattens a menu bar into one depth-first list, then shows or hides each listed action by its
 * name; a null bar gives an empty list.
 */
#include "session/ui/MenuPermissions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace quorbit {

namespace {

void listActions(const QList<QAction*>& actions, int level, int parent, QList<MenuOption>& out)
{
    // Deeper items are not listed, so their visibility stays as it was.
    if (level >= kMenuOptionLevels)
        return;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        MenuOption option;
        option.action = action;
        option.name = action->objectName();
        option.caption = action->text().remove(QLatin1Char('&'));
        option.level = level;
        option.parent = parent;
        out << option;
        // The item just appended sits at size - 1: the third one listed passes parent 2 to its
        // sub-items.
        if (QMenu* sub = action->menu())
            listActions(sub->actions(), level + 1, int(out.size()) - 1, out);
    }
}

}  // namespace

QList<MenuOption> ListMenuOptions(const QMenuBar* menu)
{
    QList<MenuOption> out;
    if (menu)
        listActions(menu->actions(), 0, -1, out);
    return out;
}

void ApplyMenuRights(QMenuBar* menu, const MenuRights& rights)
{
    for (const MenuOption& option : ListMenuOptions(menu))
        option.action->setVisible(rights.visible(option.name));
}

}  // namespace quorbit
