#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenuBar;

namespace quorbit {

class Tfdatamodulo;

// One item of the main menu, as the option groups know it: its component name
// (the action's objectName), its caption without the accelerator '&', its depth
// (0 for the top items) and the index of its parent item in the list (-1 at the top).
struct MenuOption {
    QAction* action = nullptr;
    QString name;
    QString caption;
    int level = 0;
    int parent = -1;
};

// Deepest level of the main menu that option groups cover (the top items are level 0).
constexpr int kMenuOptionLevels = 5;

// The main menu's items walked depth first (an item, then its sub-items).
QList<MenuOption> ListMenuOptions(const QMenuBar* menu);

// The usuarioid of the company's active user with that code; 0 when there is none.
int CompanyUserId(Tfdatamodulo& dm, const QString& user);

// Shows exactly the items that the user's option groups of the current company and
// module mark visible; a company without groups leaves the menu as it is. When the
// user is in several groups, the row of the group with the lowest id wins.
void LoadUserMenuPermissions(Tfdatamodulo& dm, const QString& user, QMenuBar* menu);

// Hides every item whose "tag" property is not 99 (no item of the main menu carries it).
void RestrictMenuToTag99(QMenuBar* menu);

// True when the item of that component name is visible along its whole path, which
// is what the permissions leave to the user; false for an unknown name.
bool MenuOptionAllowed(const QMenuBar* menu, const QString& optionName);

}  // namespace quorbit
