#pragma once

#include "session/SessionContext.h"

#include "session/MainMenu.h"

#include <QHash>
#include <QString>

namespace quorbit {


// Which items of the main menu the user may see and open, as the option groups of
// his company and module give them. Every entry point (menu, quick access, shortcut,
// the point of sale and later windows) asks `mayOpen`.
class MenuRights {
public:
    // A company without option groups: the whole menu.
    static MenuRights everything();
    // No company chosen: nothing (no item of the main menu is exempt).
    static MenuRights nothing();
    // Exactly the items marked visible (component name -> visible).
    static MenuRights of(QHash<QString, bool> visible);

    // The item itself is visible; an unknown name is not.
    bool visible(const QString& option) const;
    // The item and every item above it are visible.
    bool mayOpen(const QString& option) const;

private:
    enum class Mode { Everything, Listed };
    Mode m_mode = Mode::Listed;
    QHash<QString, bool> m_visible;
};

// The usuarioid of the company's active user with that code; 0 when there is none.
int CompanyUserId(SessionContext ctx, const QString& user);

// The rights of the user in the current company and module. When the user is in
// several groups, the row of the group with the lowest id wins; an option that no
// group of his lists is not visible.
MenuRights LoadUserMenuRights(SessionContext ctx, const QString& user);

}  // namespace quorbit
