#pragma once

#include "session/SessionContext.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quorbit {

class Notices;

// One option as the profile editor lists it: the menu item's component name and its
// caption indented with 8 blanks per level below the top.
struct ProfileOption {
    QString name;
    QString caption;
    bool visible = false;
};

struct OptionGroup {
    int id = 0;  // 0 for a group not saved yet
    QString modulo;
    QString codigo;
    QString descripcion;
};

// The main menu as the option list of a group, in menu order.
QList<ProfileOption> ProfileOptionsOfMenu();

// The current company code as the integer the option groups store.
int CompanyIdOf(const QString& company);

QList<OptionGroup> LoadOptionGroups(SessionContext ctx);
// Component names marked visible for the group.
QSet<QString> VisibleOptionsOfGroup(SessionContext ctx, int groupId);

// Saves the group and one detail row per option, numbered from 1 in list order, in
// one transaction; a new group gets its id from the counter. Returns the id. Refuses
// (Refusal, nothing saved) a code that another group of the company and module has,
// and a save after which no active user of the company could open the profile
// editor. A new group saved while nobody could open the editor makes the current
// user its member (noticed), so that the first groups of a company can be made.
int SaveOptionGroup(SessionContext ctx, OptionGroup& group, const QList<ProfileOption>& options, Notices& notices);

QList<int> GroupMembers(SessionContext ctx, int groupId);
// Members join or leave a group at once; either refuses (Refusal, nothing changed)
// when afterwards no active user could open the profile editor.
void AddGroupMember(SessionContext ctx, int groupId, int userId);
void RemoveGroupMember(SessionContext ctx, int groupId, int userId);

// The next id of an option group, from the counter "id_grupo_opciones" (started
// above the highest id in use), inside the caller's transaction.
int NextOptionGroupId(SessionContext ctx);

// True when some active user of the current company may open the profile editor
// under the option groups as they stand (inside the caller's transaction, as it
// sees them).
bool SomeUserMayOpenProfiles(SessionContext ctx);

}  // namespace quorbit
